/*
 * Lists the open documents in a protest status, lets the user mark rows and edit their protest
 * value and office, and hands the marked ones to EstornaSituacoesProtesto. The base screen
 * supplies the widgets, the query and the due-date pickers, while this code adds the columns, the
 * statement and the two button actions. Seleciona builds the list from TipoConta and the filters.
 * tbGravarClick copies the marked rows into a list, asks for confirmation, runs the reversal and
 * calls Seleciona again, so the grid shows the stored state.
 */
#include "finance/documents/FormEstProtesto.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/ServicoProtesto.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/ToolBar.h"

QPointer<TFormEstProtesto> FormEstProtesto;

namespace {

const QList<TColunaGradeBaixa> &ColunasEstornoProtesto()
{
    // The flag is true for just the two protest columns, the same two that ProtestoEditado
    // compares when the reversal is saved.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docdevparcod", "Cód.Devedor", false},
        {"pardes", "Devedor", false},
        {"doc_valor_protesto", "Valor Do Protesto", true},
        {"doc_orgao_protesto", "Orgao Do Protesto", true},
        {"docsta", "Status", false},
        {"doc_notafiscal", "NF", false},
        {"doctipo", "Tipo", false},
        {"docdvenc", "Dt. de Venc", false},
        {"docv", "Valor", false},
        {"docnum", "Documento", false},
        {"docbancod", "Cód.Banco", false},
        {"docag", "Agência", false},
        {"docdlan", "Dt. de Lanç.", false},
        {"doccc", "Conta Corr.", false},
    };
    return colunas;
}

// The text ends in "where ", so a caller must append at least one condition: the constructor adds
// "1 = 0" and Seleciona its real ones. The "check" column is an empty one-character text that
// gives the marking column a field of its own.
QString SQLEstornoProtesto()
{
    return QStringLiteral(
        "select doc.docdevparcod, par.pardes, doc.doccod, cast('' as varchar(1)) as \"check\", "
        "doc.doctipo, doc.docsta, doc.docdvenc, doc.docv, doc.docdpag, doc.docnum, doc.doctccod, "
        "doc.docbancod, doc.docempparcod, doc.docag, doc.doccc, doc.doc_valor_protesto, "
        "doc.doc_orgao_protesto, cast(doc.docdlan as date) as docdlan, doc.docdsta, "
        "doc.docfunparcod, doc.doc_notafiscal from doc left join par on doc.docdevparcod = "
        "par.parcod where ");
}

// Tells whether the user changed a field since it was loaded, by comparing its present text with
// its old value. With an old value that is null or empty, a field that is no longer null counts as
// edited. Otherwise both clearing it and changing its text count, so 100 turned into null is an
// edit and 100 left as 100 is not.
bool ProtestoEditado(const TField &campo)
{
    const Variant antes = campo.OldValue();
    if (antes.IsNull() || antes.IsEmpty())
        return !campo.IsNull();
    return campo.IsNull() || campo.AsString() != VarToStr(antes);
}

} // namespace

TFormEstProtesto::TFormEstProtesto(QWidget *parent)
    : TTelaProtesto(parent, ColunasEstornoProtesto())
{
    setObjectName(QStringLiteral("FormEstProtesto"));
    SetCaption(QStringLiteral("Estorno de Protestos"));
    MontaTelaProtesto(QStringLiteral("&Gravar"), true, "Devedor",
                      QStringLiteral("Documentos a Estornar"),
                      QStringLiteral("Total Documentos a Protestar"), {});
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbSelecionar->SetName(QStringLiteral("ToolButton3"));
    tbSelecionar->OnClick = {this, [this](QObject *s) { ToolButton3Click(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // The impossible condition gives the query a valid statement with its full set of columns but
    // no rows until the user selects.
    QueryDoc->SQL().SetText(SQLEstornoProtesto() + QStringLiteral("1 = 0"));
}

TFormEstProtesto::~TFormEstProtesto() = default;

void TFormEstProtesto::FormShow(QObject *sender)
{
    TTelaProtesto::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    IniciaFormulario(this, DsDoc);
    MostraTotal();
    RotulaCamposBaixa(*QueryDoc, ColunasEstornoProtesto());
    ConfiguraGrade();
}

void TFormEstProtesto::ToolButton3Click(QObject *)
{
    Seleciona();
}

void TFormEstProtesto::Seleciona()
{
    TFiltroSelecao filtro;
    AplicaFiltroProtesto(filtro);
    // Any TipoConta other than "CR" lists payables. The fixed conditions come before the filter's
    // text, which continues the same where clause, and doccod at the end of the order keeps
    // documents with equal due date and number in a stable order.
    AbreLista(SQLEstornoProtesto() +
                  (TipoConta == QStringLiteral("CR")
                       ? QStringLiteral("doc.doctipo in ('CRC','CRO')")
                       : QStringLiteral("doc.doctipo in "
                                        "('CPF','CPO')")) +
                  QStringLiteral(" and doc.docdbai is null and doc.docsta in ('EP','PT','NE')") +
                  filtro.SQL() + QStringLiteral(" order by doc.docdvenc, doc.docnum, doc.doccod"),
              filtro);
}

void TFormEstProtesto::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // The values are copied out of the dataset here, so the list no longer depends on the rows
    // when the edits are cancelled and the query is reloaded.
    QList<TEstornoSituacaoProtesto> documentos;
    PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
        TEstornoSituacaoProtesto e;
        e.Documento = d.FieldByName(QStringLiteral("doccod")).AsInteger();
        e.Empresa = d.FieldByName(QStringLiteral("docempparcod")).AsInteger();
        const TField &valor = d.FieldByName(QStringLiteral("doc_valor_protesto"));
        const TField &orgao = d.FieldByName(QStringLiteral("doc_orgao_protesto"));
        // One flag covers both fields: a change to the value or to the office alone is enough to
        // set it.
        e.ProtestoEditado = ProtestoEditado(valor) || ProtestoEditado(orgao);
        e.Valor = valor.Value();
        e.Orgao = orgao.AsString();
        documentos << e;
    });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Número de documentos a Estornar: ") +
                           QString::number(documentos.size()) +
                           QStringLiteral(". Prosseguir com Estorno?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The order matters: the reversal works on the copies, then CancelUpdates drops the edits
    // still pending in the grid, and only then is the list read again. If the reversal throws, the
    // two later steps are skipped and the typed values stay in the rows.
    EstornaSituacoesProtesto(documentos);
    QueryDoc->CancelUpdates();
    Seleciona();
}
