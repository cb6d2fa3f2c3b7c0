/*
 * Asks for a reason and a note, then runs the deletion or reversal that Chave selects. The opening
 * functions set Chave and either the source dataset or the Carregamento number before ShowModal.
 * tbConfirmarClick checks the inputs and calls ExecutaExclusao, and only a true result marks the
 * deletion as done, closes the dialog and refreshes the origin. A false result comes after a
 * message and leaves the dialog open with what was typed. Service notes are cancelled through a
 * function that has to be registered beforehand.
 */
#include "sales/FormExc.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales/EstornoMovimentoCaixa.h"
#include "sales/ServicoCarregamento.h"
#include "sales/ServicoExclusaoPV.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Set only by ExcluiCarregamentoComMotivo, where a non-null value means its dialog still exists.
// MostraExclusaoComMotivo leaves it alone.
QPointer<TFormExc> FormExc;

TFormExc::TFormExc(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormExc"));
    SetCaption(QStringLiteral("Confirma Exclusão"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(460, 260);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(36);
    tbConfirmar = ToolBar1->AddButton(QStringLiteral("tbConfirmar"), QStringLiteral("&Confirmar"));
    tbConfirmar->SetHint(QStringLiteral("Confirma Exclusão"));
    tbAjuda = ToolBar1->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbCancelar = ToolBar1->AddButton(QStringLiteral("tbCancelar"), QStringLiteral("Cancela&r"));
    tbCancelar->SetHint(QStringLiteral("Cancela Exclusão"));
    coluna->addWidget(ToolBar1);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("Confirmação de Exclusão [v25.09.17.01]"));
    PanelTitulo->setMinimumHeight(28);
    coluna->addWidget(PanelTitulo);

    auto *grade = new QGridLayout;
    grade->setContentsMargins(8, 8, 8, 8);
    LabelMotivo = new TLabel(QStringLiteral("Motivo"), this);
    LabelMotivo->SetName(QStringLiteral("LabelMotivo"));
    grade->addWidget(LabelMotivo, 0, 0);
    EditMotivoCod = new TEdit(this);
    EditMotivoCod->SetName(QStringLiteral("EditMotivoCod"));
    EditMotivoCod->setMaximumWidth(70);
    grade->addWidget(EditMotivoCod, 0, 1);
    bbMotivo = new TSpeedButton(this);
    bbMotivo->SetName(QStringLiteral("bbMotivo"));
    bbMotivo->SetHint(QStringLiteral("Listagem de Motivos de Exclusão"));
    bbMotivo->setText(QStringLiteral("..."));
    grade->addWidget(bbMotivo, 0, 2);
    EditMotivoDes = new TEdit(this);
    EditMotivoDes->SetName(QStringLiteral("EditMotivoDes"));
    EditMotivoDes->SetReadOnly(true);
    EditMotivoDes->SetTabStop(false);
    grade->addWidget(EditMotivoDes, 0, 3);
    LabelObs = new TLabel(QStringLiteral("Observação"), this);
    LabelObs->SetName(QStringLiteral("LabelObs"));
    grade->addWidget(LabelObs, 1, 0, 1, 4);
    MemoObs = new TMemo(this);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetWordWrap(true);
    grade->addWidget(MemoObs, 2, 0, 1, 4);
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade, 1);

    // The SQL is built in a callback because it depends on Chave, which the opener sets only after
    // this constructor has run.
    TCriadorLookup::Create(
        EditMotivoCod, {EditMotivoDes}, bbMotivo,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    TCompCtrl::Cria(EditMotivoCod);

    OnShow = {this, &TFormExc::FormShow};
    OnKeyDown = {this, &TFormExc::FormKeyDown};
    OnKeyPress = {this, &TFormExc::FormKeyPress};
    OnPaint = {this, [](QObject *) { TrazFormsAuxiliaresFrente(); }};
    tbConfirmar->OnClick = {this, &TFormExc::tbConfirmarClick};
    tbCancelar->OnClick = {this, &TFormExc::tbCancelarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(0); }};
}

// Gives the tmettme letter whose reasons suit the key. The key may be in any case: "FormCarPV"
// gives "C". An unknown key gives an empty string, which MontaSQLLookup replaces with "P".
QString TFormExc::TipoMotivo(const QString &chave)
{
    const QString c = chave.toLower();
    for (const char *k : {"formpv", "formpc", "formpc2", "formpvbalcao", "formpvserv"})
        if (c == QLatin1String(k))
            return QStringLiteral("P");
    if (c == QLatin1String("formcar") || c == QLatin1String("formcarpv"))
        return QStringLiteral("C");
    if (c == QLatin1String("formlanccx"))
        return QStringLiteral("L");
    return QString();
}

void TFormExc::MontaSQLLookup(QObject *, int tipo, QString &sql) const
{
    // The kind is one of three fixed letters, never typed text.
    const QString kind = TipoMotivo(Chave).isEmpty() ? QStringLiteral("P") : TipoMotivo(Chave);
    // Kind 1 finds the description of one code, any other kind lists reasons by description. Only
    // the letter goes into the text; the searched value stays the parameter :0. For "formlanccx"
    // and kind 1 the condition ends in tmettme='L'.
    sql =
        tipo == 1
            ? QStringLiteral("select tmedes from tme where tmecod = :0 and tmettme='%1'").arg(kind)
            : QStringLiteral("select tmecod,tmedes from tme where tmedes like :0 and "
                             "tmettme='%1' order by tmedes;")
                  .arg(kind);
}

void TFormExc::FormShow(QObject *)
{
    MemoObs->Clear();
    // ExecutaExclusao compares with lowercase literals, so a key such as "FormPV" would match none
    // of them without this. tbConfirmarClick repeats it because Chave can be set from outside
    // while the form is open.
    Chave = Chave.toLower();
    if (EditMotivoCod->CanFocus())
        EditMotivoCod->SetFocus();
    else
        SetActiveControl(EditMotivoCod);
}

void TFormExc::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        tbCancelarClick(nullptr);
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
    } else if ((key == VK_UP || key == VK_DOWN) && ActiveControl() != MemoObs) {
        // The move comes before the key is cleared because the direction is read from it: Down
        // goes to the next control, Up to the previous one. In MemoObs the arrows are left to the
        // caret.
        focusNextPrevChild(key == VK_DOWN);
        key = 0;
    }
}

void TFormExc::FormKeyPress(QObject *, QChar &key)
{
    // In the memo Enter has to stay a line break, so it is turned into Tab only elsewhere.
    if (ActiveControl() != MemoObs)
        EnterComoTab(this, key);
}

void TFormExc::tbCancelarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) == 6)
        Close();
}

void TFormExc::tbConfirmarClick(QObject *)
{
    Chave = Chave.toLower();
    // The description is read-only and belongs to the lookup, so asking for it too refuses a code
    // that was typed but not resolved.
    if (EditMotivoCod->Text().trimmed().isEmpty() || EditMotivoDes->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o motivo da exclusão."), MENS_ADVERTENCIA);
        EditMotivoCod->SetFocus();
        return;
    }
    // Spaces at both ends don't count, those between words do: "  erro  " has 4 characters here
    // and is refused.
    if (MemoObs->Text().trimmed().length() < 15) {
        MostraMensagem(QStringLiteral("Informe a observação da exclusão com no mínimo 15 "
                                      "caracteres."),
                       MENS_ADVERTENCIA);
        MemoObs->SetFocus();
        return;
    }
    if (!ExecutaExclusao())
        return;
    // Set before the message and the refresh, so the deletion counts as done even if refreshing
    // the origin raises.
    excluiu_ = true;
    MostraMensagem(QStringLiteral("Exclusão efetuada."), MENS_INFORMACAO);
    Close();
    // The form still exists after Close, as its openers release it only once ShowModal has
    // returned; the members used here are therefore still valid.
    AtualizaOrigem();
}

namespace {

std::function<void(int)> &CancelamentoNotaServico()
{
    // A local static is built at the first call, so registering works even during the start-up of
    // other static objects. It is empty until then.
    static std::function<void(int)> cancela;
    return cancela;
}

} // namespace

bool MostraExclusaoComMotivo(const QString &chave, TDataSource *origem)
{
    TFormExc *dialogo = CreateForm<TFormExc>();
    dialogo->Chave = chave;
    dialogo->FonteOrigem = origem;
    try {
        dialogo->ShowModal();
    } catch (...) {
        // Released on this path as well, so an exception from the modal run doesn't leave the form
        // behind.
        dialogo->Release();
        throw;
    }
    // Read before Release, after which the form must not be used.
    const bool excluiu = dialogo->Excluiu();
    dialogo->Release();
    return excluiu;
}

void RegistrarCancelamentoNotaServico(std::function<void(int servcod)> cancela)
{
    // Replaces an earlier registration; an empty function makes "formpvserv" answer with the
    // not-available message again.
    CancelamentoNotaServico() = std::move(cancela);
}

bool TFormExc::ExecutaExclusao()
{
    // Cash entries and loadings have handlers with their own messages; the three keys left share
    // the block below and its "Problema na exclusão!" prefix.
    if (Chave == QLatin1String("formlanccx"))
        return EstornaLancamentoCaixa();
    if (Chave == QLatin1String("formcar") || Chave == QLatin1String("formcarpv"))
        return ExcluiCarregamento();
    const bool balcao = Chave == QLatin1String("formpvbalcao");
    const bool servico = Chave == QLatin1String("formpvserv");
    if (Chave != QLatin1String("formpv") && !balcao && !servico) {
        MostraMensagem(QStringLiteral("Função ainda não disponível: ") + Chave, MENS_ADVERTENCIA);
        return false;
    }
    // May be null, without a source or without a dataset behind it; each branch tests that, and
    // for an empty dataset, before reading a field.
    TDataSet *origem = FonteOrigem ? FonteOrigem->DataSet() : nullptr;
    try {
        // Handled before the order checks because its row is identified by servcod, not pvcod. The
        // exceptions thrown here are caught below, so they reach the user as messages.
        if (servico) {
            if (!CancelamentoNotaServico())
                throw Exception(QStringLiteral("Função ainda não disponível: CancelaNotaServico"));
            if (!origem || origem->IsEmpty())
                throw Exception(QStringLiteral("Nota de serviço não encontrada."));
            CancelamentoNotaServico()(origem->FieldByName(QStringLiteral("servcod")).AsInteger());
            return true;
        }
        if (!origem || origem->IsEmpty())
            throw Exception(QStringLiteral("Pedido não encontrado."));
        const int pedido = origem->FieldByName(QStringLiteral("pvcod")).AsInteger();
        const int motivo = EditMotivoCod->Text().trimmed().toInt();
        // The order's own company, whatever company the session is in.
        const int empresa = origem->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
        if (balcao)
            TServicoCarregamento::ExcluirPedidoBalcao(pedido, empresa, motivo, MemoObs->Text());
        else
            TServicoExclusaoPV::Excluir(pedido, empresa, motivo, MemoObs->Text());
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Problema na exclusão!\r\n") + TextoExcecao(e),
                       MENS_ADVERTENCIA);
        return false;
    } catch (const std::exception &e) {
        // Standard exceptions outside the platform's Exception also end as a message and false,
        // instead of leaving the click handler.
        MostraMensagem(QStringLiteral("Problema na exclusão!\r\n") + QString::fromUtf8(e.what()),
                       MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

bool TFormExc::EstornaLancamentoCaixa()
{
    TDataSet *origem = FonteOrigem ? FonteOrigem->DataSet() : nullptr;
    try {
        if (!origem || origem->IsEmpty())
            throw Exception(QStringLiteral("Movimento de caixa não encontrado."));
        // Company and entry both come from the current row, so the reversal follows the entry's
        // company and not the session's.
        TServicoEstornoLancamentoMovCaixa::Estornar(
            origem->FieldByName(QStringLiteral("cxmvempparcod")).AsInteger(),
            origem->FieldByName(QStringLiteral("cxmvcod")).AsInteger(), MemoObs->Text(),
            EditMotivoCod->Text().trimmed().toInt());
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

bool TFormExc::ExcluiCarregamento()
{
    try {
        // No dataset is read here: the number comes from the Carregamento member and the company
        // from the session.
        TServicoCarregamento(Carregamento, Sessao.CodigoEmpresa)
            .ExcluirCarregamento(EditMotivoCod->Text().trimmed().toInt());
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormExc::AtualizaOrigem()
{
    if (TDataSet *origem = FonteOrigem ? FonteOrigem->DataSet() : nullptr) {
        // Reopening reads the rows again without the deleted one, and AoExcluir runs after it.
        // Either may be missing: a loading opened through ExcluiCarregamentoComMotivo has only the
        // callback.
        origem->Close();
        origem->Open();
    }
    if (AoExcluir)
        AoExcluir();
}

void ExcluiCarregamentoComMotivo(const QString &chave, int carregamento,
                                 std::function<void()> aoExcluir)
{
    // The callback runs inside ShowModal, while FormExc is still set, so a second deletion started
    // from it is refused here.
    if (FormExc) {
        MostraMensagem(QStringLiteral("Apenas uma exclusão com motivo pode ser efetuada por vez!"),
                       MENS_ADVERTENCIA);
        return;
    }
    TFormExc *dialogo = CreateForm<TFormExc>();
    FormExc = dialogo;
    dialogo->Chave = chave;
    dialogo->Carregamento = carregamento;
    dialogo->AoExcluir = std::move(aoExcluir);
    dialogo->ShowModal();
    // Destroying the dialog sets the QPointer back to null, which lets the next deletion open.
    delete dialogo;
}
