/*
 * Undoes the closing of a cash register from a chosen day onward. The constructor builds the
 * screen, and FormCreate then binds the register lookup and proposes the server's date.
 * tbGerarClick validates the register, checks that something is closed from that day on, asks for
 * confirmation and hands over to Estornar. Estornar is static and needs no open form: it moves the
 * closing rows to the history table in one transaction, holding the register's row meanwhile.
 */
#include "finance/cash/FormEstFechCX.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/FormFechCX.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

QPointer<TFormEstFechCX> FormEstFechCX;

TFormEstFechCX::TFormEstFechCX(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEstFechCX"));
    SetCaption(QStringLiteral("Estorno de Fechamento de Caixa"));
    SetKeyPreview(true);
    resize(640, 300);
    MontaTela();
}

TFormEstFechCX::~TFormEstFechCX() = default;

void TFormEstFechCX::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Estornar"),
                            QStringLiteral("Estornar"), 1);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbAjuda->SetVisible(false);
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("ESTORNO DE FECHAMENTO DE CAIXA [v19.12.02.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGerar->OnClick = {this, &TFormEstFechCX::tbGerarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    // The date picker, the register edits and the lookup button get their objects here; FormCreate
    // uses them, so this must run first.
    MontaCaixaFechamento(Cliente(), DTFech, EditCaixa, EditCaixaDes, EditBanco, EditAgencia,
                         EditConta, EditSigla, bbCaixa);
}

void TFormEstFechCX::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    TCriadorLookup::Create(
        EditCaixa, {EditCaixaDes, EditBanco, EditAgencia, EditConta, EditSigla}, bbCaixa,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
    DTFech->SetDate(DataHoraServidor().date());
}

// Serves both the lookup and the code check in tbGerarClick. For a sender other than the
// register's edit or button, sql stays as it came.
void TFormEstFechCX::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCaixa || sender == bbCaixa)
        SQLLookupCaixaFechamento(tipo, sql, true);
}

int TFormEstFechCX::Estornar(const void *dono, int caixa, const QDate &dia, int usuario)
{
    TEscopoTransacao transacao(dono);
    // Closings, reversals and postings of the register take turns on its row.
    ExecutaSQL(QStringLiteral("select cxcod from cx where cxcod = :0 for update"), Variant(caixa));
    TQuery q(&dbvux());
    // One statement deletes and copies, so the history receives exactly the rows removed. With
    // closings on the 8th, 10th and 11th and dia the 10th, the last two move and the result is 2,
    // while the 8th stays closed.
    q.SQL().SetText(QStringLiteral(
        "with estornados as (delete from cxf where cxfcxcod = :caixa and cxfdfech >= :dia "
        "returning *), copias as (insert into hcxf (hcxfid, hcxfcxempparcod, hcxfcxcod, "
        "hcxfdlanc, hcxfdfech, hcxfsaldo, hcxffunparcod, hcxffun_estornou, hcxfdata_estorno) "
        "select nextval('seq_hcxf'), cxfcxempparcod, cxfcxcod, cxfdlanc, cxfdfech, cxfsaldo, "
        "cxffunparcod, :usuario, now() from estornados order by cxfdfech, cxfcxempparcod "
        "returning 1) select count(*) from copias"));
    q.ParamByName(QStringLiteral("caixa")).SetAsInteger(caixa);
    q.ParamByName(QStringLiteral("dia")).SetAsDate(dia);
    q.ParamByName(QStringLiteral("usuario")).SetAsInteger(usuario);
    q.Open();
    // A count yields one row even when nothing was closed, so the first field can be read and
    // gives 0.
    const int linhas = q.Fields(0).AsInteger();
    q.Close();
    transacao.Confirmar();
    return linhas;
}

void TFormEstFechCX::tbGerarClick(QObject *)
{
    try {
        // The focused control is checked before the fields are read, because a code just typed
        // there is about to be used.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        });
        Validar::EditPreenchidoMaiorQueZero(EditCaixa,
                                            QStringLiteral("Informe o número do Caixa!"));
        const QDate dia = DTFech->Date();
        const int caixa = StrToIntDef(EditCaixa->Text().trimmed(), 0);
        // Same condition as the delete in Estornar, tested first so that the user is not asked to
        // confirm an empty reversal. It runs outside the register's lock; the delete evaluates the
        // condition again under it.
        if (!ExisteRegistroSQL(QStringLiteral("select cxfcxcod from cxf where cxfdfech >= :0 "
                                              "and cxfcxcod = :1 limit 1"),
                               VarArrayOf({Variant(dia), Variant(caixa)})))
            throw Exception(QStringLiteral("Não há estorno para ser realizado!"));
        if (MostraMensagem(
                QStringLiteral("Atenção! O estorno deste fechamento se estenderá progressivamente "
                               "pelas datas posteriores a ") +
                    dia.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(", ou seja, tudo que foi fechado posteriormente será estornado "
                                   "também.\r\nDeseja realmente realizar o estorno do fechamento "
                                   "deste caixa?"),
                MENS_CONFIRMACAO) != mrYes)
            return;
        Estornar(this, caixa, dia, Sessao.CodigoUsuario);
        MostraMensagem(QStringLiteral("Estorno Realizado."), MENS_INFORMACAO);
    } catch (const EAbort &) {
        // An abort is a silent exit and passes on without a message. Its handler has to stand
        // before the general one, which would otherwise take it.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}
