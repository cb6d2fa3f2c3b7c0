/*
 * Takes the money for one invoice. EntraRecebimento fixes the register and calls
 * CarregaRecebimento, which reads the totals, opens the instalments in QueryCprpg and has
 * PropoeParcela mark the first one and fill in the entry. Enter in the value box runs
 * AdicionaCobranca, which validates, narrows QueryCprpg to the marked rows and lets LancaCobranca
 * append a document to QueryDoc. While marcadas_.Total exceeds totalDocumentos_ the remainder is
 * proposed; after that both datasets go to ServicosFinanceiros and everything is loaded again.
 * Those two running totals must follow each mark, document and deletion, because their comparison
 * alone decides when to settle.
 */
#include "pos/FormCaixaBalcaoRecebTEF.h"

// The counter receipt's "Recebimento" and "Parcelas Efetivadas" pages: the invoice's open
// instalments marked, the documents entered against them one payment at a time, and the
// settlement once the documents cover the marked instalments.

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/rules/ServicosFinanceiros.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "pos/CamposCaixaBalcao.h"
#include "pos/FormCaixaBalcaoRecebDetTEF.h"
#include "pos/ListaPedidosBalcao.h"
#include "pos/SQLRecebimentoBalcao.h"

#include <QDate>

#include <cmath>

namespace {

// Amounts compared as the cents they show.
qint64 CentavosRecebimento(double valor)
{
    // Rounding to whole cents keeps binary residue out of comparisons: 0.1 + 0.2 and 0.3 differ as
    // doubles, yet both give 30 here.
    return std::llround(valor * 100);
}

QString TextoValorRecebimento(double valor)
{
    return FormatFloat(FormatoValorBalcao, valor);
}

QString CampoParcela(TDataSet &parcelas, const char *nome)
{
    // A null column becomes an empty text, so the edit it fills is left blank.
    TField &f = parcelas.FieldByName(QString::fromLatin1(nome));
    return f.IsNull() ? QString() : f.AsString();
}

// The due date typed ("dd/mm/yyyy" in its mask).
QDate DataDigitadaRecebimento(const QString &texto)
{
    // An incomplete date, or an impossible one such as 31/02/2024, parses as invalid and raises.
    // During the entry of a payment AdicionaCobranca turns that into a warning.
    const QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw Exception(QStringLiteral("Data inválida, proceda a correção."));
    return data;
}

// A card document, paid through the card terminal: never removed here.
bool EhCartao(const QString &tipoDocumento)
{
    // Trimmed first, so that blanks around the stored type do not hide a card from the comparison.
    const QString tipo = tipoDocumento.trimmed();
    return tipo == QLatin1String("CCR") || tipo == QLatin1String("CDB");
}

} // namespace

// ---- Entering "Recebimento" ----

void TFormCaixaBalcaoRecebTEF::EntraRecebimento()
{
    // The register of the user's employee record, else the listing of the registers.
    const int caixa = RetornaValorSQL(QStringLiteral("select funcxcod from fun where funparcod = "
                                                     ":0"),
                                      Sessao.CodigoUsuario)
                          .AsInteger();
    // A register found is run through the lookup as if its code had been typed; otherwise the
    // button itself is passed as sender.
    if (caixa > 0) {
        EditCxCod->Clear();
        EditCxCod->SetText(QString::number(caixa));
        bbCxClick(EditCxCod);
    } else {
        bbCxClick(bbCx);
    }
    CarregaRecebimento(NotaFiscal());
    // Going back is offered only while the NF-e sending panel is visible.
    bbVoltar->SetVisible(PainelEnvioNFeVisivel());
}

void TFormCaixaBalcaoRecebTEF::bbCxClick(QObject *sender)
{
    // The sender selects the mode: bbCx is passed on as it is, and anything else counts as the
    // code typed in EditCxCod. bbTCClick follows the same convention.
    lookupCx_->Executar(sender == bbCx ? sender : EditCxCod);
}

void TFormCaixaBalcaoRecebTEF::bbTCClick(QObject *sender)
{
    // The bank details are reconsidered only after a successful lookup, when EditTCCod holds an
    // accepted charge type.
    if (lookupTC_->Executar(sender == bbTC ? sender : EditTCCod))
        VerificaCobrancaCheque();
}

// Starts the receipt afresh, on entry and again after each settlement. The order matters: totals
// and marks are reset first, then the instalments are opened, and PropoeParcela comes last because
// it marks a row and adds it to the reset total.
void TFormCaixaBalcaoRecebTEF::CarregaRecebimento(int nota)
{
    const Variant chave = VarArrayOf({Variant(nota), Variant(pedido_.Empresa)});
    totais_.Total = RetornaValorSQL(SQLTotalNotaRecebimento(), chave).AsFloat();
    totais_.Pago = RetornaValorSQL(SQLTotalPagoRecebimento(), chave).AsFloat();
    // Decided in cents, so either the rest or the change is shown, not both. A total of 100.00
    // with 40.00 paid leaves Resta 60.00 and Troco 0; with 120.00 paid, Resta is 0 and Troco
    // 20.00.
    const bool falta = CentavosRecebimento(totais_.Total) > CentavosRecebimento(totais_.Pago);
    totais_.Resta = falta ? totais_.Total - totais_.Pago : 0;
    totais_.Troco = falta ? 0 : totais_.Pago - totais_.Total;
    MostraTotais();
    marcadas_ = {};
    totalDocumentos_ = 0;
    MostraTotaisCorrentes();

    QueryCprpg->Close();
    // After a settlement this runs with AdicionaCobranca's filter still on. Left on, it would hide
    // the freshly loaded instalments that are not marked.
    QueryCprpg->SetFiltered(false);
    QueryCprpg->SQL().SetText(SQLParcelasRecebimento());
    QueryCprpg->Params().SetValues(chave);
    AbreTabela(*QueryCprpg);
    // The caption of the first column holds the state of the mark-all toggle, so it goes back to
    // blank together with the marks.
    DBGridCprpg->Columns().Items(0)->Title().SetCaption(QStringLiteral(" "));
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLDocumentosRecebimento());
    AbreTabela(*QueryDoc);
    PropoeParcela();
    // With no instalment left open there is nothing to receive, and the page of settled ones is
    // shown instead.
    if (QueryCprpg->IsEmpty())
        MudaPagina(TabEfetivadas);
}

void TFormCaixaBalcaoRecebTEF::MostraTotais()
{
    // The same four amounts go to two sets of boxes, the second with the suffix 2. The values come
    // from totais_, so CarregaRecebimento must have filled it.
    const std::pair<TEdit *, double> caixas[] = {
        {EditTotal, totais_.Total},  {EditTotalPago, totais_.Pago}, {EditResta, totais_.Resta},
        {EditTroco, totais_.Troco},  {EditTotal2, totais_.Total},   {EditTotalPago2, totais_.Pago},
        {EditResta2, totais_.Resta}, {EditTroco2, totais_.Troco}};
    for (const auto &[caixa, valor] : caixas)
        caixa->SetText(TextoValorRecebimento(valor));
}

void TFormCaixaBalcaoRecebTEF::MostraTotaisCorrentes()
{
    LabelTotalParcelas->SetCaption(TextoValorRecebimento(marcadas_.Total));
    LabelTotalDocumentos->SetCaption(TextoValorRecebimento(totalDocumentos_));
}

// Fills the entry from the first instalment and marks it. The marking is a toggle, so this belongs
// right after a fresh load: a second run over the same rows would take the mark off again.
void TFormCaixaBalcaoRecebTEF::PropoeParcela()
{
    if (!QueryCprpg->Active() || QueryCprpg->IsEmpty())
        return;
    QueryCprpg->First();
    MarcaParcelaAtual();
    EditDocDVenc->SetText(QueryCprpg->FieldByName(QStringLiteral("cprpgdvenc"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy")));
    EditTCCod->Clear();
    EditTCCod->SetText(CampoParcela(*QueryCprpg, "cprpgtccod"));
    // The charge type is looked up before the bank is filled in: for a type that is not a cheque
    // VerificaCobrancaCheque clears the bank, and would wipe a value set earlier.
    bbTCClick(EditTCCod);
    EditBanCod->SetText(CampoParcela(*QueryCprpg, "cprpgbancod"));
    EditDocV->SetText(
        TextoValorRecebimento(QueryCprpg->FieldByName(QStringLiteral("cprpgv")).AsFloat()));
    Foca(EditDocV);
}

// ---- The instalments ----

void TFormCaixaBalcaoRecebTEF::MarcaParcelaAtual()
{
    if (!QueryCprpg->Active() || QueryCprpg->IsEmpty())
        return;
    // Passes the opposite of the row's present mark. marcadas_ goes along because it carries the
    // total of the marked rows, displayed just after.
    MarcaParcela(*QueryCprpg, !ParcelaMarcada(*QueryCprpg), DataHoraServidor(), marcadas_);
    MostraTotaisCorrentes();
}

void TFormCaixaBalcaoRecebTEF::DBGridCprpgDblClick(QObject *)
{
    MarcaParcelaAtual();
}

void TFormCaixaBalcaoRecebTEF::DBGridCprpgKeyPress(QObject *, QChar &key)
{
    // Space toggles the mark and Enter moves on through the columns. Both keys are then blanked,
    // so the grid does not handle them a second time.
    if (key == QLatin1Char(' ')) {
        key = QChar();
        MarcaParcelaAtual();
    } else if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGridCprpg, key);
        key = QChar();
    }
}

void TFormCaixaBalcaoRecebTEF::DBGridCprpgTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCprpg->Active() || QueryCprpg->IsEmpty())
        return;
    // The first title marks or unmarks all rows, the other titles search by their column. The
    // choice depends on the caption, not on the rows: with a blank title and two rows marked by
    // hand, a click marks everything and shows X; the next click unmarks everything.
    if (coluna->Index() == 0) {
        TAguardeEscopo aguarde;
        const bool marca = coluna->Title().Caption() != QLatin1String("X");
        coluna->Title().SetCaption(marca ? QStringLiteral("X") : QStringLiteral(" "));
        MarcaTodasParcelas(*QueryCprpg, marca, DataHoraServidor(), marcadas_);
        MostraTotaisCorrentes();
        return;
    }
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Parcelas"),
                      QStringLiteral("Parcela não encontrada."));
}

// ---- The payment entry ----

void TFormCaixaBalcaoRecebTEF::VerificaCobrancaCheque()
{
    // A charge type counts as a cheque when its tctdoc contains CH anywhere. An empty or
    // non-numeric code is searched as 0. Bank, agency and account are kept for cheques and cleared
    // for other types, whose entry goes straight on to the value.
    const int cheque =
        RetornaValorSQL(QStringLiteral("select tccod from tc where tctdoc like '%CH%' and tccod "
                                       "=:0"),
                        StrToIntDef(EditTCCod->Text().trimmed(), 0))
            .AsInteger();
    if (cheque > 0)
        return;
    EditBanCod->Clear();
    EditDocAg->Clear();
    EditDocCC->Clear();
    Foca(EditDocV);
}

// Leaves EditCxCod alone, because the next payment and the settlement read the register from it
// again.
void TFormCaixaBalcaoRecebTEF::LimpaCobranca()
{
    EditDocDVenc->Clear();
    EditTCCod->Clear();
    EditTCDes->Clear();
    EditBanCod->Clear();
    EditDocV->Clear();
}

void TFormCaixaBalcaoRecebTEF::EditDocVKeyPress(QObject *, QChar &key)
{
    // Enter in the value box is what adds the payment; other keys pass through the decimal filter.
    if (key == QLatin1Char('\r')) {
        key = QChar();
        AdicionaCobranca();
        return;
    }
    FiltraTeclaDecimal(key, EditDocV->Text(), false, false);
}

// Stops at the first missing item, warns and puts the focus on it. Only the presence of a date is
// checked here; whether it exists in the calendar is found out by InsereDocumento.
bool TFormCaixaBalcaoRecebTEF::ValidaCobranca()
{
    const auto recusa = [this](const char *texto, QWidget *campo) {
        MostraMensagem(QString::fromUtf8(texto), MENS_ADVERTENCIA);
        Foca(campo);
        return false;
    };
    if (EditCxCod->Text().trimmed().isEmpty())
        return recusa("Informe o Caixa.", EditCxCod);
    if (EditTCCod->Text().trimmed().isEmpty())
        return recusa("Informe o Tipo de Cobrança.", EditTCCod);
    // The digits are what count, since the separators of the mask make the text non-empty even
    // when nothing was typed.
    if (ExtraiDigitos(EditDocDVenc->Text()).isEmpty())
        return recusa("Informe a Data de Vencimento da Cobrança.", EditDocDVenc);
    if (EditDocV->Text().trimmed().isEmpty() || ExtraiValor(EditDocV->Text()) <= 0) {
        EditDocV->SetText(QStringLiteral("0"));
        return recusa("O valor da parcela deve ser maior que zero.", EditDocV);
    }
    return true;
}

// Adds one payment under a temporary filter. Refusals raised further down are caught here and
// shown, or dropped when they are an EAbort, so execution reaches the line that takes the filter
// off and the grid lists all instalments again.
void TFormCaixaBalcaoRecebTEF::AdicionaCobranca()
{
    if (!ValidaCobranca())
        return;
    TAguardeEscopo aguarde;
    // The documents take their title from the first marked instalment.
    QueryCprpg->SetFilter(QStringLiteral("check = 'X'"));
    QueryCprpg->SetFiltered(true);
    QueryCprpg->First();
    try {
        LancaCobranca();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    QueryCprpg->SetFiltered(false);
}

// Builds a document from the current instalment and the typed entry. It relies on AdicionaCobranca
// having placed QueryCprpg on the first marked row. A bad date or bank code raises halfway
// through, which is why the append is cancelled and the exception passed on.
void TFormCaixaBalcaoRecebTEF::InsereDocumento()
{
    TDataSet &parcela = *QueryCprpg;
    TDataSet &d = *QueryDoc;
    const auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };
    // The server's clock is read once, so docdsta and docdlan carry the same instant.
    const QDateTime agora = DataHoraServidor();
    d.Append();
    try {
        DocumentoDaParcela(d, parcela, Sessao.CodigoUsuario);
        CopiaCampoDaParcela(d, parcela, "docempparcod", "cprpgcprempparcod");
        campo("doctipo").SetValue(parcela.FieldByName(QStringLiteral("cprtipo")).Value());
        campo("docdsta").SetAsDateTime(agora);
        campo("docdlan").SetAsDateTime(agora);
        CopiaCampoDaParcela(d, parcela, "docdemi", "cprdemi");
        CopiaCampoDaParcela(d, parcela, "doc_arq_remessa", "cprpg_arq_remessa");
        CopiaCampoDaParcela(d, parcela, "docnn", "cprpgnn");
        const QDate vencimento = DataDigitadaRecebimento(EditDocDVenc->Text());
        // The typed day at midnight serves as both due date and doc_d_competencia.
        campo("docdvenc").SetAsDateTime(QDateTime(vencimento, QTime(0, 0)));
        campo("doc_d_competencia").SetAsDateTime(QDateTime(vencimento, QTime(0, 0)));
        campo("docv").SetAsFloat(ExtraiValor(EditDocV->Text()));
        campo("doctccod").SetAsInteger(StrToIntDef(EditTCCod->Text().trimmed(), 0));
        const QString banco = EditBanCod->Text().trimmed();
        // An empty bank is stored as null, not as bank 0. The numero flag is needed because toInt
        // also returns 0 for text that is not a number.
        if (banco.isEmpty()) {
            campo("docbancod").Clear();
        } else {
            bool numero = false;
            const int codigo = banco.toInt(&numero);
            if (!numero)
                throw Exception(QStringLiteral("Valor inválido para o campo."));
            campo("docbancod").SetAsInteger(codigo);
        }
        campo("docag").SetAsString(EditDocAg->Text());
        campo("doccc").SetAsString(EditDocCC->Text());
        campo("docnum").SetAsString(EditDocNum->Text());
        d.Post();
    } catch (...) {
        // A document that could not be added leaves the list as it was, ready for the next.
        if (d.State() == dsInsert)
            d.Cancel();
        // Rethrown so that LancaCobranca stops before it adds a value that never entered the list.
        throw;
    }
}

void TFormCaixaBalcaoRecebTEF::LancaCobranca()
{
    InsereDocumento();
    totalDocumentos_ += QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat();
    MostraTotaisCorrentes();
    // With 300.00 marked, a first document of 100.00 compares 30000 with 10000 and 200.00 is
    // proposed next. A second one of 200.00, or of more, ends the entry and goes on to the
    // settlement.
    if (CentavosRecebimento(marcadas_.Total) > CentavosRecebimento(totalDocumentos_)) {
        // The next payment of the marked instalments.
        LimpaCobranca();
        PropoeRestante();
        return;
    }
    try {
        const int carregamento = QueryCprpg->FieldByName(QStringLiteral("nfcarcod")).AsInteger();
        // AdicionaCobranca's filter is still on, so the service receives QueryCprpg reduced to the
        // marked instalments, beside all the documents entered. nfcarcod is read from the first of
        // them.
        ServicosFinanceiros().EfetivarComRenegociacao(0, StrToIntDef(EditCxCod->Text(), 0),
                                                      carregamento, *QueryDoc, *QueryCprpg);
        LimpaCobranca();
        CarregaRecebimento(NotaFiscal());
    } catch (const Exception &e) {
        // Nothing was written: the document just entered goes, and the rest is proposed again.
        if (QueryDoc->Active() && !QueryDoc->IsEmpty()) {
            // InsereDocumento appends, so the document just entered is the last row.
            QueryDoc->Last();
            QueryDoc->Delete();
        }
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// Proposes what the documents do not cover yet, with the due date and bank of the current
// instalment. The charge type is not filled in, so when it is empty ValidaCobranca will ask for
// it.
void TFormCaixaBalcaoRecebTEF::PropoeRestante()
{
    EditDocV->SetText(TextoValorRecebimento(marcadas_.Total - totalDocumentos_));
    if (QueryCprpg->Active() && !QueryCprpg->IsEmpty()) {
        EditDocDVenc->SetText(QueryCprpg->FieldByName(QStringLiteral("cprpgdvenc"))
                                  .AsDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy")));
        EditBanCod->SetText(CampoParcela(*QueryCprpg, "cprpgbancod"));
    }
    Foca(EditDocDVenc);
}

// ---- The documents ----

void TFormCaixaBalcaoRecebTEF::DBGridDocDblClick(QObject *)
{
    // The card check comes before the question, so the user is not asked to confirm a removal that
    // will be refused.
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    if (EhCartao(QueryDoc->FieldByName(QStringLiteral("tctdoc")).AsString())) {
        MostraMensagem(QStringLiteral("Não é possível excluir um documento pago com TEF."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse documento?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    QueryDoc->Delete();
}

// The amount is taken off before the deletion, while the row can still be read. With 300.00 marked
// and 250.00 entered, removing a document of 100.00 leaves 150.00 entered and proposes 150.00.
void TFormCaixaBalcaoRecebTEF::QueryDocBeforeDelete(TDataSet &d)
{
    totalDocumentos_ -= d.FieldByName(QStringLiteral("docv")).AsFloat();
    MostraTotaisCorrentes();
    PropoeRestante();
}

void TFormCaixaBalcaoRecebTEF::BitBtn7Click(QObject *)
{
    TFormCaixaBalcaoRecebDetTEF *cheque = CriaDetalhesCheque();
    cheque->ShowModal();
    // Cancelling the dialog leaves the entry as it was; confirming copies the cheque's number,
    // bank, agency and account, and the value remains to be typed.
    if (!cheque->Confirmado)
        return;
    EditDocNum->SetText(cheque->EditNumCheque->Text());
    EditBanCod->SetText(cheque->EditBanCod->Text());
    EditDocAg->SetText(cheque->EditAgencia->Text());
    EditDocCC->SetText(cheque->EditConta->Text());
    Foca(EditDocV);
}

// ---- Buttons ----

void TFormCaixaBalcaoRecebTEF::bbCancelar5Click(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar essa ação?\r\nAlgumas "
                                      "parcelas ainda precisam ser efetivadas."),
                       MENS_CONFIRMACAO) == mrYes)
        Close();
}

void TFormCaixaBalcaoRecebTEF::bbVoltarClick(QObject *)
{
    ExecutaBotao([this] { AvancaPaginas(-1); });
}

// ---- "Parcelas Efetivadas" ----

void TFormCaixaBalcaoRecebTEF::CarregaParcelasEfetivadas()
{
    // Reads the settled documents again but not the totals: MostraTotais repeats those of the last
    // CarregaRecebimento.
    QueryEfetivadas->Close();
    QueryEfetivadas->SQL().SetText(SQLDocumentosEfetivados());
    QueryEfetivadas->Params().SetValues(
        VarArrayOf({Variant(NotaFiscal()), Variant(pedido_.Empresa)}));
    AbreTabela(*QueryEfetivadas);
    MostraTotais();
}

void TFormCaixaBalcaoRecebTEF::BitBtn9Click(QObject *)
{
    Close();
}
