// TFormNF: the header editors of the page "Notas Fiscais" and the code editors of the other
// documents' panel (what happens when each is entered, changed and left).
#include "receiving/CabecalhoEntrada.h"
#include "receiving/FormNF.h"
#include "receiving/PaineisEntrada.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/FormForn.h"

#include <memory>

namespace {

// bbFornClick and EditCNPJExit share these two texts, so the listing and the typed number refuse a
// supplier in the same words.
const QString TextoSemOperacao = QStringLiteral("Informe a operação desta nota fiscal.");
const QString TextoFornecedorComItem =
    QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!");

} // namespace

// The header reads and writes in these handlers go through this reference to the field of
// QueryNF's current record, so a value set here is pending in the dataset, not stored by the call.
TField &TFormNF::CampoNF(const char *nome) const
{
    return QueryNF->FieldByName(QString::fromLatin1(nome));
}

// Binds the page's events to their handlers. The lookup objects have to exist before the first
// event fires, because the handlers dereference them without a test. Some editors bound here get
// no enter or exit; LigaEditoresCampos fills some of those empty slots with the plain highlight
// pair.
void TFormNF::LigaEditores()
{
    bbOpNF->OnClick = {this, &TFormNF::bbOpNFClick};
    bbForn->OnClick = {this, &TFormNF::bbFornClick};
    sbaddfor->OnClick = {this, &TFormNF::sbaddforClick};
    EditCNPJ->OnEnter = {this, &TFormNF::EditCNPJEnter};
    EditCNPJ->OnChange = {this, &TFormNF::EditCNPJChange};
    EditCNPJ->OnExit = {this, &TFormNF::EditCNPJExit};
    EditCNPJ->OnKeyPress = {this, &TFormNF::EditCNPJKeyPress};
    bbPed->OnClick = {this, &TFormNF::bbPedClick};
    DBEditNFNum->OnChange = {this, &TFormNF::DBEditNFNumChange};
    DBEditNFSerie->OnExit = {this, &TFormNF::DBEditNFSerieExit};
    DBEdit6->OnEnter = {this, &TFormNF::DBEdit6Enter};
    DBEdit6->OnExit = {this, &TFormNF::DBEdit6Exit};
    // The three editors share one exit, so leaving the volume or the gross weight also checks the
    // exit date again, and a refusal sends the focus to DBEdit7 whichever of them was left.
    for (TDBEdit *e : {DBEdit7, DBEditNFVol, DBEditNFPesoBruto})
        e->OnExit = {this, &TFormNF::DBEdit7Exit};
    DBEditNFCadHorario->OnExit = {this, &TFormNF::DBEditNFCadHorarioExit};
    DBRadioGroupTf->OnEnter = {this, &TFormNF::DBRadioGroupTfEnter};
    DBRadioGroupTf->OnClick = {this, &TFormNF::DBRadioGroupTfChange};
    DBEdit23->OnExit = {this, &TFormNF::DBEdit23Exit};
    DBEdit24->OnExit = {this, &TFormNF::DBEdit24Exit};
    DBEdit25->OnEnter = {this, &TFormNF::DBEdit25Enter};
    DBEdit25->OnChange = {this, &TFormNF::DBEdit25Change};
    DBEdit25->OnExit = {this, &TFormNF::DBEdit25Exit};
    DBEdit25->OnKeyPress = {this, &TFormNF::DBEdit25KeyPress};
    bbTDVNF->OnClick = {this, &TFormNF::bbTDVNFClick};

    Edit3->OnEnter = {this, &TFormNF::Edit3Enter};
    Edit3->OnChange = {this, &TFormNF::Edit3Change};
    Edit3->OnExit = {this, &TFormNF::Edit3Exit};
    bbOpNF2->OnClick = {this, &TFormNF::bbOpNF2Click};
    Edit4->OnEnter = {this, &TFormNF::Edit4Enter};
    Edit4->OnChange = {this, &TFormNF::Edit4Change};
    Edit4->OnExit = {this, &TFormNF::Edit4Exit};
    bbForn2->OnClick = {this, &TFormNF::bbForn2Click};
    // Any of these seven may be the last one filled, so each exit repeats the search for a
    // document already stored or already listed.
    for (TEdit *e : {Edit5, Edit6, MKDEmi, MKDSaid, Edit7, Edit8, Edit9})
        e->OnExit = {this, &TFormNF::Edit6Exit};
    EditTCODCod->OnEnter = {this, &TFormNF::EditTCODCodEnter};
    EditTCODCod->OnChange = {this, &TFormNF::EditTCODCodChange};
    EditTCODCod->OnExit = {this, &TFormNF::EditTCODCodExit};
    EditTCODCod->OnKeyPress = {this, &TFormNF::EditTCODCodKeyPress};
    bbTCOD->OnClick = {this, &TFormNF::bbTCODClick};
    Panel5->OnExit = {this, &TFormNF::Panel5Exit};
    DBGrid1->OnDblClick = {this, &TFormNF::DBGrid1DblClick};
}

// Operation: a choice from the list sets the screen up for the operation; so does a code typed
// that the lookup resolves to another operation than the one the screen is set up for (an
// adjustment typed by keyboard takes its Enter on the quantity).
void TFormNF::bbOpNFClick(QObject *sender)
{
    // Executar runs first, so the code compared is the one the lookup has left in the record. With
    // the screen set up for operation 5, a typed 5 changes nothing and a typed 7 sets it up again;
    // from the button, choosing 5 again also does.
    if (lookupOperacao_->Executar(sender) &&
        (sender == bbOpNF || CampoNF("nfopnfcod").AsInteger() != opnf_.Codigo))
        ConfiguraTelaOperacao();
}

// Reached from the button, from a space typed in EditCNPJ and from EditCNPJExit when the number
// finds nobody. The refusals therefore stand here, before the listing opens, and hold for the
// three routes.
void TFormNF::bbFornClick(QObject *)
{
    if (!QueryNFI->IsEmpty()) {
        MostraMensagem(TextoFornecedorComItem, MENS_INFORMACAO);
        return;
    }
    // A code of zero or less counts as no operation. The supplier is cleared as well, so the
    // record does not keep a partner chosen without one.
    if (CampoNF("nfopnfcod").AsInteger() <= 0) {
        MostraMensagem(TextoSemOperacao, MENS_ADVERTENCIA);
        CampoNF("nfparcod").Clear();
        return;
    }
    QString sql;
    RetornaSQLPesquisa(bbForn, 2, sql);
    // When the listing returns false nothing below runs: the purchase order, the exit date and the
    // instalments stay as they were.
    if (!MostraListagem(DsNF, {DBEdit1}, false, true, false, sql,
                        {EditForDes, EditCNPJ, EditForFan}))
        return;
    // The purchase order was picked for the former supplier, so it goes when the supplier changes.
    // The instalments go too, further down, after the duplicate check.
    CampoNF("nfpccod").Clear();
    PreencheDataSaida();
    VerificaNotaDuplicada(false);
    ExcluiTodosRegistros(DsCPRPg);
    FocaTipoFrete();
}

// The registration screen is modal and is destroyed when the pointer leaves scope. Nothing is read
// back from it, so a supplier registered there still has to be chosen or typed on this page.
void TFormNF::sbaddforClick(QObject *)
{
    auto tela = std::make_unique<TFormForn>(this);
    tela->ShowModal();
}

// Keeps the number and both names as they were on entering. EditCNPJExit compares with the number
// to see whether anything changed, and restores all three when it refuses the change.
void TFormNF::EditCNPJEnter(QObject *sender)
{
    cnpjEntrada_ = EditCNPJ->Text();
    forDesEntrada_ = EditForDes->Text();
    forFanEntrada_ = EditForFan->Text();
    DestacaControle(sender);
}

// A change of the number makes both names stale, so they are emptied at once. The partner code is
// cleared here only when the number becomes empty during editing; otherwise it waits for
// EditCNPJExit to resolve the new number.
void TFormNF::EditCNPJChange(QObject *)
{
    EditForDes->Clear();
    EditForFan->Clear();
    if (EditCNPJ->Text().isEmpty() && Editando())
        CampoNF("nfparcod").Clear();
}

void TFormNF::EditCNPJKeyPress(QObject *, QChar &key)
{
    // The space opens the supplier listing and is consumed by setting the key to null, so it does
    // not end up in the number.
    if (key == QLatin1Char(' ')) {
        key = QChar();
        bbFornClick(bbForn);
    }
}

void TFormNF::EditCNPJExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Outside insertion the number is not resolved again; the lookup is only marked as concluded,
    // and the supplier of the record stays.
    if (QueryNF->State() != dsInsert) {
        LookupConcluido = true;
        return;
    }
    if (CampoNF("nfopnfcod").AsInteger() <= 0) {
        MostraMensagem(TextoSemOperacao, MENS_ADVERTENCIA);
        EditCNPJ->Clear();
        CampoNF("nfparcod").Clear();
        return;
    }
    // Leaving with the text found on entering must not go on, since the steps below would drop the
    // purchase order and the instalments for no change.
    if (EditCNPJ->Text() == cnpjEntrada_)
        return;
    if (!QueryNFI->IsEmpty()) {
        MostraMensagem(TextoFornecedorComItem, MENS_INFORMACAO);
        // The former code is read again from the old number, because emptying the editor may
        // already have cleared nfparcod through EditCNPJChange.
        const Variant anterior =
            RetornaValorSQL(QStringLiteral("select parcod from par where parcnpjcpf=:0"),
                            ExtraiDigitos(cnpjEntrada_));
        CampoNF("nfparcod").SetValue(anterior);
        // The number goes back before the names: EditCNPJChange empties both names whenever it
        // runs, so the opposite order could lose them.
        EditCNPJ->SetText(cnpjEntrada_);
        EditForDes->SetText(forDesEntrada_);
        EditForFan->SetText(forFanEntrada_);
        return;
    }
    // The label's caption decides the table searched: "Fornecedor" looks among the suppliers
    // (forn), any other caption among the customers (cli). Changing that text on the screen
    // therefore changes this search.
    const bool fornecedor = LabelForn->Caption() == QLatin1String("Fornecedor");
    const QString sql = fornecedor
                            ? QStringLiteral("select parcod,pardes,parfan from forn join par on "
                                             "forparcod=parcod  and parcnpjcpf=:0")
                            : QStringLiteral("select parcod,pardes,parfan from cli join par on "
                                             "cliparcod=parcod and parcnpjcpf=:0");
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, ExtraiDigitos(EditCNPJ->Text()));
    const int codigo = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("parcod")).AsInteger();
    // A number without a match opens the listing, and bbFornClick then does its own follow-up for
    // the partner chosen, so this handler ends here.
    if (codigo <= 0) {
        bbFornClick(bbForn);
        return;
    }
    CampoNF("nfparcod").SetAsInteger(codigo);
    EditForDes->SetText(q->FieldByName(QStringLiteral("pardes")).AsString());
    EditForFan->SetText(q->FieldByName(QStringLiteral("parfan")).AsString());
    // The snapshot moves on to the accepted number, so a further exit without a new change stops
    // at the comparison above.
    cnpjEntrada_ = EditCNPJ->Text();
    CampoNF("nfpccod").Clear();
    PreencheDataSaida();
    VerificaNotaDuplicada(false);
    ExcluiTodosRegistros(DsCPRPg);
    // The instalments have just been deleted, so their total and the difference return to zero
    // before MostraTotais shows them.
    totais_.Parcelas = 0;
    totais_.DifTotalNF = 0;
    MostraTotais();
    FocaTipoFrete();
}

// Supplier, operation and absence of items are checked in this order before the order lookup
// opens. A failed check arrives as an exception; both handlers show it and clear the order, and
// differ only in where the focus goes.
void TFormNF::bbPedClick(QObject *sender)
{
    try {
        Validar::CampoPreenchidoMaiorQueZero(
            CampoNF("nfparcod"), QStringLiteral("Informe o fornecedor desta nota fiscal"));
        Validar::CampoPreenchidoMaiorQueZero(
            CampoNF("nfopnfcod"), QStringLiteral("Informe a operação desta nota fiscal"));
        if (!QueryNFI->IsEmpty())
            throw Exception(QStringLiteral(
                "Não é possivel alterar o pedido de compra pois existem itens lançados"));
        if (lookupPedido_->Executar(sender))
            CarregaDadosPedido();
    } catch (const TExcecaoDataSet &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        CampoNF("nfpccod").Clear();
        // The exception may carry no field, hence the test; when it does, the focus goes to the
        // editor of the missing value instead of the order's.
        if (e.Campo())
            e.Campo()->FocusControl();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        CampoNF("nfpccod").Clear();
        DBEditPed->SetFocus();
    }
}

void TFormNF::DBEditNFNumChange(QObject *)
{
    // The editor also changes when the dataset moves to another record. The focus test limits the
    // duplicate check to changes made while the user is in the number.
    if (DBEditNFNum->hasFocus())
        VerificaNotaDuplicada(false);
}

void TFormNF::DBEditNFSerieExit(QObject *sender)
{
    RestauraCorControle(sender);
    VerificaNotaDuplicada(false);
}

void TFormNF::DBEdit6Enter(QObject *)
{
    dataEmiEntrada_ = DBEdit6->Text();
}

// The issue date is checked only during insertion and only when its text differs from the one
// DBEdit6Enter kept. A true result means refused, and the focus returns to the date.
void TFormNF::DBEdit6Exit(QObject *)
{
    if (QueryNF->State() != dsInsert || DBEdit6->Text() == dataEmiEntrada_)
        return;
    if (entrada::RecusaDataEmissao(*QueryNF))
        DBEdit6->SetFocus();
}

void TFormNF::DBEdit7Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (QueryNF->State() == dsInsert && entrada::RecusaDataSaida(*QueryNF))
        DBEdit7->SetFocus();
}

void TFormNF::DBEditNFCadHorarioExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (QueryNF->State() == dsInsert && entrada::RecusaDataLancamento(*QueryNF))
        DBEditNFCadHorario->SetFocus();
}

void TFormNF::DBRadioGroupTfEnter(QObject *)
{
    tipoFreteEntrada_ = DBRadioGroupTf->Value();
}

bool TFormNF::ExisteDespesaFrete()
{
    return entrada::ExisteDespesaFrete(QueryNFOD);
}

// Handles the click on the freight type. RecusaMudancaTipoFrete receives the listed other
// documents, the new value and the one kept by DBRadioGroupTfEnter; false means the change stands.
void TFormNF::DBRadioGroupTfChange(QObject *)
{
    if (!entrada::RecusaMudancaTipoFrete(QueryNFOD, Editando(), DBRadioGroupTf->Value(),
                                         tipoFreteEntrada_))
        return;
    // Both the group and the field go back to the former type, so the screen and the record agree
    // after a refusal.
    DBRadioGroupTf->SetValue(tipoFreteEntrada_);
    CampoNF("nftipofrete").SetAsString(tipoFreteEntrada_);
}

// DBEdit23 and DBEdit24 run the same validation on leaving, so it happens whichever of them is
// filled last.
void TFormNF::DBEdit23Exit(QObject *)
{
    ValidaNotaDevolvida();
}

void TFormNF::DBEdit24Exit(QObject *)
{
    ValidaNotaDevolvida();
}

void TFormNF::DBEdit25Enter(QObject *sender)
{
    lookupMotivo_->EditEnter(sender);
}

// After the lookup has seen the change, a numeric code is checked for the damage flag. The message
// only informs: no item or stock is altered here.
void TFormNF::DBEdit25Change(QObject *sender)
{
    lookupMotivo_->EditChange(sender);
    const QString codigo = DBEdit25->Text().trimmed();
    bool numero = false;
    const int motivo = codigo.toInt(&numero);
    // An empty text or one that is not a whole number, such as "1a", is not searched. Typing 12
    // searches 1 and then 12, since each change comes through here.
    if (codigo.isEmpty() || !numero)
        return;
    if (RetornaValorSQL(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id=:0"),
                        motivo)
            .AsString() == QLatin1String("S"))
        MostraMensagem(QStringLiteral("Foi selecionado um \"Motivo de devolução\" com a função de "
                                      "avaria selecionada.\r\nTodos os produtos serão laçados com "
                                      "o estoque \"Pendente\"."),
                       MENS_INFORMACAO);
}

void TFormNF::DBEdit25Exit(QObject *sender)
{
    lookupMotivo_->EditExit(sender);
}

void TFormNF::DBEdit25KeyPress(QObject *sender, QChar &key)
{
    lookupMotivo_->EditKeyPress(sender, key);
}

void TFormNF::bbTDVNFClick(QObject *sender)
{
    lookupMotivo_->Executar(sender);
}

// Other-document code editors: the operation is looked up only while the entry is inserted;
// the supplier and the collection type whenever their code changed.
void TFormNF::Edit3Enter(QObject *sender)
{
    lookupOperacaoDespesa_->EditEnter(sender);
}
void TFormNF::Edit3Change(QObject *sender)
{
    lookupOperacaoDespesa_->EditChange(sender);
}
void TFormNF::Edit3Exit(QObject *sender)
{
    // When the lookup's own exit is skipped, the colour taken on entering still has to be given
    // back, which the other branch does.
    if (QueryNF->State() == dsInsert)
        lookupOperacaoDespesa_->EditExit(sender);
    else
        RestauraCorControle(sender);
}
void TFormNF::bbOpNF2Click(QObject *sender)
{
    lookupOperacaoDespesa_->Executar(sender);
}
void TFormNF::Edit4Enter(QObject *sender)
{
    lookupFornecedorDespesa_->EditEnter(sender);
}
void TFormNF::Edit4Change(QObject *sender)
{
    lookupFornecedorDespesa_->EditChange(sender);
}
void TFormNF::Edit4Exit(QObject *sender)
{
    lookupFornecedorDespesa_->EditExit(sender);
}
void TFormNF::bbForn2Click(QObject *sender)
{
    lookupFornecedorDespesa_->Executar(sender);
}
void TFormNF::EditTCODCodEnter(QObject *sender)
{
    lookupCobrancaDespesa_->EditEnter(sender);
}
void TFormNF::EditTCODCodChange(QObject *sender)
{
    lookupCobrancaDespesa_->EditChange(sender);
}
void TFormNF::EditTCODCodExit(QObject *sender)
{
    lookupCobrancaDespesa_->EditExit(sender);
}
void TFormNF::EditTCODCodKeyPress(QObject *sender, QChar &key)
{
    lookupCobrancaDespesa_->EditKeyPress(sender, key);
}
void TFormNF::bbTCODClick(QObject *sender)
{
    lookupCobrancaDespesa_->Executar(sender);
}

// Leaving a key editor of the panel: a document stored with any entry of the company is
// refused (a read for the message; the unique index is the guarantee); a document listed on
// this entry is offered for change or deletion.
void TFormNF::Edit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (EditoresOutroDocumento().JaLancado(Sessao.CodigoEmpresa)) {
        MostraMensagem(QStringLiteral("Despesa já lançada no Sistema."), MENS_ADVERTENCIA);
        // Emptying the series makes the key incomplete, so later exits do not reach
        // TrataOutroDocumentoExistente until it is filled again.
        Edit6->Clear();
        return;
    }
    // The key of an other document is operation, supplier, number and series; with one of them
    // empty there is nothing definite to look for in the list.
    if (!Edit3->Text().isEmpty() && !Edit4->Text().isEmpty() && !Edit5->Text().isEmpty() &&
        !Edit6->Text().isEmpty())
        TrataOutroDocumentoExistente();
}

void TFormNF::LimpaOutroDocumento()
{
    EditoresOutroDocumento().Limpa();
}

// Values typed but not yet added as a document do not survive leaving the panel.
void TFormNF::Panel5Exit(QObject *)
{
    LimpaOutroDocumento();
}

void TFormNF::DBGrid1DblClick(QObject *)
{
    if (QueryNFOD->IsEmpty())
        return;
    // The editors and the columns are paired by position, so both lists must keep the same order:
    // Edit3 takes nfodopnfcod, Edit4 nfodforparcod, Edit5 nfodnum and Edit6 nfodserie.
    CarregaRegistroGridEdits(DsNFOD, {Edit3, Edit4, Edit5, Edit6}, true,
                             {QStringLiteral("nfodopnfcod"), QStringLiteral("nfodforparcod"),
                              QStringLiteral("nfodnum"), QStringLiteral("nfodserie")});
}
