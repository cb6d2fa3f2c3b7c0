/*
 * Lists receivables in status CS and takes back the cheque custody of the marked ones. The base
 * form gets its statement and columns from here and does the listing; the lookups are shared
 * through SQLPesquisaCustodia. On saving, ValidaEstorno checks the marked rows and asks for
 * confirmation, their codes are collected, and TServicoCustodia does the reversal from that list
 * of codes, not from the dataset. It returns the refused documents, which are shown to the user
 * before the list is selected again.
 */
#include "finance/documents/FormEstCustCheque.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "finance/documents/FormCustCheque.h"
#include "finance/documents/ServicoCustodia.h"
#include "finance/receivables/DMCxmv.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"

QPointer<TFormEstCustCheque> FormEstCustCheque;

namespace {

// Each name must match a result column of SQLDocumentos, including the aliases cob, cobranca,
// banco and conta given there to the joined descriptions.
const QList<TColunaGradeBaixa> &ColunasEstorno()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", true},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Devedor", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", false},
        {"docjurosb", "Juros.B", false},
        {"valor_pag", "Valor.Pag", false},
        {"docdpag", "D.Pag", false},
        {"dias_atraso", "Dias.Atraso", false},
        {"docnum", "Documento", false},
        {"docbancod", "Cód.Banco", false},
        {"banco", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "ID.Conta", false},
        {"conta", "Conta", false},
        {"doctccod", "ID.Cobrança", false},
        {"cobranca", "Cobrança", false},
        {"docsta", "Status", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
        {"docdbai", "Data da Baixa", false},
        {"docdevparcod", "ID.Devedor", false},
        {"docdsta", "Data do Status", false},
        {"docfunparcod", "Funcionário", false},
        {"doccod", "ID.Doc", false},
    };
    return colunas;
}

} // namespace

// The statement and the columns are evaluated before the base is constructed, so both come from
// functions that need no instance.
TFormEstCustCheque::TFormEstCustCheque(QWidget *parent)
    : TFormEstornoDocumentos({QStringLiteral("FormEstCustCheque"),
                              QStringLiteral("Estorno de Custódia de cheque a Receber"),
                              QStringLiteral("ESTORNO DE CUSTÓDIA DE CHEQUE [v14.08.18.01]"),
                              QStringLiteral("Data de Competência"), SQLDocumentos(),
                              ColunasEstorno()},
                             parent)
{
    OnDestroy = {this, &TFormEstCustCheque::FormDestroy};
}

TFormEstCustCheque::~TFormEstCustCheque() = default;

void TFormEstCustCheque::FormCreate(QObject *sender)
{
    TFormEstornoDocumentos::FormCreate(sender);
    // A collection type found selects at once.
    const auto saida = EditTCCod->OnExit;
    // The handler present after the base's FormCreate is kept by value and run first, so the
    // description tested below is the one it leaves behind. A blank description starts no
    // selection. FormCreate should run once per form: a second run would wrap this wrapper and
    // select twice on one exit.
    EditTCCod->OnExit = [this, saida](QObject *s) {
        if (saida)
            saida(s);
        if (!EditTCDes->Text().trimmed().isEmpty())
            SelecionaDocumentos();
    };
}

void TFormEstCustCheque::FormDestroy(QObject *)
{
    // Another instance's reference is left alone; the global is emptied only when it is this
    // form's.
    if (FormEstCustCheque == this)
        FormEstCustCheque = nullptr;
}

QString TFormEstCustCheque::SQLPesquisa(const QString &tabela, int tipo) const
{
    return SQLPesquisaCustodia(tabela, tipo);
}

QString TFormEstCustCheque::SQLDocumentos()
{
    // Two of these columns carry the save: doccod identifies the documents to reverse and docdsta
    // is the date ValidaEstorno compares. Null docdescb and docjurosb come back as 0, while
    // docdesc and docjuros are left as stored. The left joins keep a document in the list even
    // when its debtor, collection type, bank or account isn't found. The where clause is last, so
    // more conditions can follow it.
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, cast(' ' as varchar(1)) as "
               "\"check\", d.doctipo, d.docsta, d.docdvenc, d.docv, d.docnum, "
               "d.doctccod, d.docbancod, coalesce(d.docdescb, 0) as docdescb, "
               "coalesce(d.docjurosb, 0) as docjurosb, d.docdesc, d.docjuros, d.docdpag, "
               "d.docdbai, d.docag, d.doccc, cast(d.docdlan as date) as docdlan, "
               "d.docdsta, d.docfunparcod, d.doc_conta_id, d.doc_notafiscal, "
               "d.docempparcod, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(" as dias_atraso, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as "
                          "banco, conta.conta_descricao as conta from doc d left join par p on "
                          "d.docdevparcod = p.parcod left join tc on tc.tccod = d.doctccod left "
                          "join ban on ban.bancod = d.docbancod left join conta on conta.conta_id "
                          "= d.doc_conta_id where d.doctipo in ('CRC','CRO') and d.docsta in "
                          "('CS')");
}

// Expects the marked-rows filter to be in force already, so an empty dataset here means nothing
// was marked. It walks the dataset, and a caller that reads the rows afterwards must go back to
// the first one.
bool TFormEstCustCheque::ValidaEstorno()
{
    if (QueryDoc->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um documento."), MENS_ADVERTENCIA);
        return false;
    }
    // With the box ticked the picker's date isn't compared at all. Otherwise a reversal can't be
    // dated before the document's status date: status 10/05 with a chosen 09/05 is refused, and
    // equal moments pass. The comparison includes the time of day, though the message shows dates
    // alone.
    if (!CBCompetencia->Checked()) {
        const QDateTime competencia = DTPcompetencia->DateTime();
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            const QDateTime custodia =
                QueryDoc->FieldByName(QStringLiteral("docdsta")).AsDateTime();
            if (custodia > competencia) {
                MostraMensagem(
                    QStringLiteral("Não é possivel estornar uma custódia de cheque usando uma "
                                   "data de competência anterior à data de competência da "
                                   "antecipação.\r\nO Documento ") +
                        QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString() +
                        QStringLiteral(" foi antecipado em  ") +
                        custodia.date().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral("\r\n") +
                        QStringLiteral("e a data selecionada para competência é ") +
                        competencia.date().toString(QStringLiteral("dd/MM/yyyy")),
                    MENS_INFORMACAO);
                // The first offending document stops the whole run, before the question is asked
                // and before anything is reversed.
                return false;
            }
        }
    }
    // The question comes last, so the user confirms a selection that has already passed the
    // checks; an answer other than yes counts as a refusal.
    return MostraMensagem(QStringLiteral("Deseja realmente efetuar o estorno de custódia dos "
                                         "cheques marcados?"),
                          MENS_CONFIRMACAO) == mrYes;
}

void TFormEstCustCheque::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    QList<int> documentos;
    bool segue = false;
    {
        // The filter is needed for both the checks and the collecting of codes, and it ends with
        // this block. The codes are copied out so that the reversal doesn't depend on the filtered
        // dataset or its cursor.
        const TFiltroMarcados marcados(QueryDoc);
        segue = ValidaEstorno();
        if (segue)
            for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
                documentos << QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
    }
    // ValidaEstorno has already told the user why, or the user declined, so nothing more is shown
    // and the list stays as it is.
    if (!segue)
        return;
    QList<TServicoCustodia::TRecusa> recusas;
    // An exception shows its message and returns without selecting again, which leaves the current
    // list on screen.
    try {
        recusas = TServicoCustodia::EstornaCustodias(documentos, CBCompetencia->Checked(),
                                                     DTPcompetencia->DateTime());
    } catch (const Exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Refusals are a normal result, not an exception: they are gathered into one message, a line
    // for each with its name and reason, for instance three lines below the heading for three
    // refused documents.
    if (!recusas.isEmpty()) {
        QString texto = QStringLiteral("Documentos não estornados:");
        for (const TServicoCustodia::TRecusa &r : recusas)
            texto += QStringLiteral("\r\n") + r.Nome + QStringLiteral(": ") + r.Motivo;
        MostraMensagem(texto, MENS_ADVERTENCIA);
    }
    // Reached with or without refusals, so the list is selected again after any call that returned
    // normally.
    SelecionaDocumentos();
}
