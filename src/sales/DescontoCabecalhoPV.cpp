/*
 * Supports the discount given on an order's header. It averages the discounts of the lines,
 * refuses a header discount while lines have requests pending, asks for a user who may authorise a
 * discount and reports how the order's authorisation stands. The snapshot class copies the order's
 * values, its lines and the edit texts when constructed, and puts them back on request. The
 * validation functions return the refusal as text, empty meaning accepted, whereas the check for
 * pending lines throws.
 */
#include "sales/DescontoCabecalhoPV.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/text/Valores.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "sales/FormPVLinhas.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "shell/FormLogin.h"
#include "shell/Login.h"

#include <QStringList>

#include <iterator>
#include <utility>

// A simple mean per line, not weighted by value or quantity; lines without discount count too.
// Discounts of 10, 5 and 5 give 20 / 3, rounded to 6.67, and an order without lines gives 0
// instead of dividing by zero.
double MediaDescontoFlexivelItens(TDataSet &itens)
{
    double soma = 0;
    int linhas = 0;
    LinhasPV::ParaCadaLinha(itens, [&] {
        soma += itens.FieldByName(QStringLiteral("pvidescflex")).AsFloat();
        ++linhas;
    });
    return linhas > 0 ? ArredondaDuasCasas(soma / linhas) : 0;
}

void VerificaAutorizacaoItemPendentePV(int pvcod, int empresa)
{
    // A line is held back when its request (descpvtipo 'I') has no reviewer yet, null or 0, or
    // when the verdict is 'N'. Product and sequence are both matched, so the same product on two
    // lines is judged line by line.
    auto q = AbreConsultaSQL(
        QStringLiteral("select pviprocod || ' - ' || prodes from pvi join pro on procod = "
                       "pviprocod join descpv on descpvtipo = 'I' and descpvpvcod = pvipvcod "
                       "and descpvpviprocod = pviprocod and descpvpviseq = pviseq and "
                       "(coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N') where "
                       "pvipvcod = :0 and pvipvempparcod = :1 order by pviseq"),
        VarArrayOf({pvcod, empresa}));
    QStringList produtos;
    for (; !q->Eof(); q->Next())
        produtos << q->Fields(0).AsString();
    if (!produtos.isEmpty())
        throw Exception(QStringLiteral("O desconto no cabeçalho não pode ser informado pois os "
                                       "seguintes produtos possuem autorização de desconto "
                                       "pendente.\r\n") +
                        produtos.join(QStringLiteral("\r\n")));
}

// Accept on the empty text, not on `autorizador`: it is already filled when the company check
// refuses a user whose login and password were right.
QString ValidaLoginAutorizador(int empresa, const QString &login, const QString &senha,
                               int &autorizador)
{
    // The left join keeps the user's row even without a link to the company, which lets the wrong
    // password and the missing company access give different messages. The password is compared in
    // the form ResumoSenha gives it.
    auto u = AbreConsultaSQL(
        QStringLiteral("select usuempempparcod,usufunparcod,usulogin from usu left join usuemp "
                       "on usufunparcod = usuempfunparcod and usuempempparcod = :0 where "
                       "usulogin = :1 and ususenha = :2"),
        VarArrayOf({empresa, login, ResumoSenha(senha)}));
    autorizador = u->IsEmpty() ? 0 : u->FieldByName(QStringLiteral("usufunparcod")).AsInteger();
    if (autorizador <= 0)
        return QStringLiteral("Login e/ou senha incorretos!");
    // LoginSuporte is accepted without a link to the company.
    if (login != LoginSuporte && u->FieldByName(QStringLiteral("usuempempparcod")).AsInteger() <= 0)
        return QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!");
    return QString();
}

QString ValidaAcessoAutorizacao(const QString &login)
{
    if (ExisteRegistroSQL(QStringLiteral("select 1 from priv where lower(privmenuform) = "
                                         "'formautorizdescespecial' and privusulogin = :0 "),
                          login))
        return QString();
    return QStringLiteral("O usuário ") + login +
           QStringLiteral(" não possui acesso à tela de autorização de desconto!");
}

// Repeats until a user is accepted, whose code is returned, or the dialog closes with anything but
// mrOk, which returns 0.
int PedeAutorizadorDesconto(int empresa)
{
    for (;;) {
        QString login;
        QString senha;
        {
            // The login dialog sets the session's company when it closes: the order screen's
            // session stays as it was.
            const int empresaSessao = Sessao.CodigoEmpresa;
            TFormLogin *dialogo = CreateForm<TFormLogin>();
            const TModalResult resultado = dialogo->ShowModal();
            if (Sessao.CodigoEmpresa != empresaSessao)
                DefineEmpresaSessao(empresaSessao);
            // Both texts are read before Release gives up the dialog. The login is trimmed; the
            // password is taken exactly as typed.
            login = dialogo->EditUsuario->Text().trimmed();
            senha = dialogo->EditSenha->Text();
            dialogo->Release();
            if (resultado != mrOk)
                return 0;
        }
        QString recusa;
        int autorizador = 0;
        try {
            recusa = ValidaLoginAutorizador(empresa, login, senha, autorizador);
            if (recusa.isEmpty())
                recusa = ValidaAcessoAutorizacao(login);
        } catch (const Exception &e) {
            // A failure in either query is shown like a refusal, and the user can try again
            // instead of leaving the loop by exception.
            recusa = e.Message();
        }
        if (recusa.isEmpty())
            return autorizador;
        MostraMensagem(recusa, MENS_ADVERTENCIA);
    }
}

// Situation 2 is still waiting and 1 shows the reason kept in pvbloqobs; every other value is
// treated as authorised. Only that last case can write pvbloq 'N', and only when
// `gravaDesbloqueio` asks for it.
int MostraSituacaoAutorizacaoPV(int pvcod, bool gravaDesbloqueio)
{
    const int situacao = TServicoAutorizacaoDesconto::SituacaoAutorizacao(pvcod);
    switch (situacao) {
    case 2:
        MostraMensagem(QStringLiteral("Aguardando autorização"), MENS_INFORMACAO);
        break;
    case 1:
        MostraMensagem(
            RetornaValorSQL(QStringLiteral("select pvbloqobs from pv where pvcod =:0 "), pvcod)
                .AsString(),
            MENS_INFORMACAO);
        break;
    default:
        MostraMensagem(QStringLiteral("Pedido autorizado com sucesso"), MENS_INFORMACAO);
        if (gravaDesbloqueio)
            ExecutaSQL(QStringLiteral("update pv set pvbloq = 'N' where pvcod = :0"), pvcod);
        break;
    }
    return situacao;
}

// ---- The discount's snapshot ----

namespace {
// The position in this list links each saved value to its field: the constructor fills
// valoresPedido_ in this order and Restaura reads it by the same index.
const char *const CamposPedidoInstantaneoPV[] = {"pvvldesc", "pvvltotal", "pvvltotalate",
                                                 "pvvltotalatecar", "descpvcod"};
} // namespace

// The datasets are kept by reference and the edits by pointer, so they must outlive the snapshot.
TInstantaneoDescontoPV::TInstantaneoDescontoPV(TDataSet &pedido, TDataSet &itens,
                                               std::vector<const char *> camposLinha,
                                               QList<TCustomEdit *> edits)
    : pedido_(pedido), itens_(itens), camposLinha_(std::move(camposLinha)), edits_(std::move(edits))
{
    for (const char *c : CamposPedidoInstantaneoPV)
        valoresPedido_.push_back(pedido_.FieldByName(QString::fromLatin1(c)).Value());
    for (TCustomEdit *e : edits_)
        textos_ << e->Text();
    LinhasPV::ParaCadaLinha(itens_, [this] {
        TLinha l;
        // The update status is saved with the values because Restaura must know whether the line
        // already had pending changes at this moment.
        l.Status = itens_.UpdateStatus();
        for (const char *c : camposLinha_)
            l.Valores.push_back(itens_.FieldByName(QString::fromLatin1(c)).Value());
        linhas_.push_back(l);
    });
}

void TInstantaneoDescontoPV::Restaura()
{
    TDataSet &pvi = itens_;
    // An edit still open on a line is dropped first, so the walk below starts from posted rows.
    if (pvi.State() == dsEdit || pvi.State() == dsInsert)
        pvi.Cancel();
    size_t i = 0;
    pvi.DisableControls();
    // Lines are paired by position, not by key, so their order must be the same as when the
    // snapshot was taken. The walk ends at the shorter of the two lists.
    for (pvi.First(); !pvi.Eof() && i < linhas_.size(); ++i) {
        const TLinha &l = linhas_[i];
        // A line that was clean at the snapshot is reverted rather than rewritten, so it becomes
        // unmodified again and no update is sent for it.
        if (l.Status == usUnmodified && pvi.UpdateStatus() == usModified) {
            // RevertRecord leaves the cursor where the dataset puts it: find the row again.
            pvi.RevertRecord();
            // RecNo counts from 1 and i from 0: the third line, i = 2, is record 3.
            pvi.SetRecNo(int(i) + 1);
        } else if (pvi.UpdateStatus() != usUnmodified) {
            // A line that already had pending changes, or was newly inserted, cannot be reverted
            // without losing those too. Only the fields in camposLinha_ are written back, and the
            // line stays pending. Lines unmodified now are skipped.
            pvi.Edit();
            for (size_t c = 0; c < camposLinha_.size(); ++c)
                pvi.FieldByName(QString::fromLatin1(camposLinha_[c])).SetValue(l.Valores[c]);
            pvi.Post();
        }
        pvi.Next();
    }
    pvi.First();
    pvi.EnableControls();
    // An order already in edit or insert keeps that state. It is not posted here, so the caller
    // receives it still open with the old values.
    if (pedido_.State() == dsBrowse)
        pedido_.Edit();
    // The open request (descpvcod) is read-only on the screens: written past that and kept so.
    for (size_t c = 0; c < std::size(CamposPedidoInstantaneoPV); ++c) {
        TField &f = pedido_.FieldByName(QString::fromLatin1(CamposPedidoInstantaneoPV[c]));
        const bool somenteLeitura = f.ReadOnly();
        f.SetReadOnly(false);
        f.SetValue(valoresPedido_[c]);
        f.SetReadOnly(somenteLeitura);
    }
    // textos_ was filled in the order of edits_, so the same index gives each edit its own text.
    for (int t = 0; t < edits_.size(); ++t)
        edits_[t]->SetText(textos_[t]);
}
