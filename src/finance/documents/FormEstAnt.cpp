/*
 * Lets the user pick receivables in status AN, correct the amount to take back on each, and
 * reverse their anticipation in one run. The constructor hands the base form the titles, the
 * selection statement and the grid columns, so listing and filtering run in the base while this
 * class supplies the lookups, the grid's editing rules and the save. An edited amount passes
 * QueryDocBeforePost before it reaches the row, and tbGravarClick then narrows QueryDoc to the
 * marked rows and gives that dataset to TDMDoc. The list is selected again after a successful run.
 */
#include "finance/documents/FormEstAnt.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"

QPointer<TFormEstAnt> FormEstAnt;

namespace {

// The names must match the result columns of SQLDocumentos, and the mark has to stay first because
// ConfiguraGrade recognises it by index 0, not by name.
const QList<TColunaGradeBaixa> &ColunasEstAnt()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Devedor", false},
        {"tctdoc", "Cob", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"valor_pag", "Valor.Pag", true},
        {"docdpag", "D.Pag", false},
        {"dias_atraso", "Dias.Atraso", false},
        {"docnum", "Documento", false},
        {"docbancod", "Cód.Banco", false},
        {"bandes", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "ID.Conta", false},
        {"conta_descricao", "Conta", false},
        {"doctccod", "ID.Cobrança", false},
        {"tcdes", "Cobrança", false},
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

// The base is built from SQLDocumentos and ColunasEstAnt before this object exists, which is why
// neither may depend on an instance.
TFormEstAnt::TFormEstAnt(QWidget *parent)
    : TFormEstornoDocumentos(
          {QStringLiteral("FormEstAnt"), QStringLiteral("Estorno de Antecipação"),
           QStringLiteral("ESTORNO DE ANTECIPAÇÃO"), QStringLiteral("Data de Conciliação"),
           SQLDocumentos(), ColunasEstAnt()},
          parent)
{
    OnDestroy = {this, &TFormEstAnt::FormDestroy};
    QueryDoc->BeforePost = [this](TDataSet &d) { QueryDocBeforePost(d); };
}

TFormEstAnt::~TFormEstAnt()
{
    // The handler captures this, and QueryDoc belongs to the base part, which outlives this
    // destructor; clearing it keeps a late Post from calling into a half-destroyed form.
    QueryDoc->BeforePost = nullptr;
}

QString TFormEstAnt::SQLDocumentos()
{
    // The mark starts as a blank, and valor_pag starts as a copy of docv, so the amount can be
    // edited while the row still carries the document's own value. A non-blank instalment is
    // appended to the invoice number: invoice 1234 with docparc ' 2 ' shows as 1234-2, with a
    // blank or null docparc as plain 1234. The text ends inside the where clause, so further
    // conditions can be added with "and".
    return QStringLiteral(
               "select cast(' ' as varchar(1)) as \"check\", d.doctipo, cast(d.docdlan as date) "
               "as docdlan, d.docdvenc, p.pardes, tc.tctdoc, case when d.doctipo in "
               "('CRC','CRO') and coalesce(btrim(d.docparc), '') <> '' then "
               "cast(d.doc_notafiscal as varchar(254)) || '-' || btrim(d.docparc) else "
               "cast(d.doc_notafiscal as varchar(254)) end as doc_notafiscal, cast(d.docv as "
               "double precision) as valor_pag, d.docdpag, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(
               " as dias_atraso, d.docnum, d.docbancod, ban.bandes, d.docag, d.doccc, "
               "d.doc_conta_id, conta.conta_descricao, d.doctccod, tc.tcdes, d.docsta, "
               "d.docdesc, d.docjuros, d.docdbai, d.docdevparcod, d.docdsta, d.docfunparcod, "
               "d.doccod, d.docempparcod, d.docdescb, d.docjurosb, cast(d.docobs as "
               "varchar(254)) as docobs, d.docv from doc d left join tc on tc.tccod = "
               "d.doctccod left join ban on ban.bancod = d.docbancod left join conta on "
               "conta.conta_id = d.doc_conta_id left join par p on p.parcod = d.docdevparcod "
               "where d.doctipo in ('CRC','CRO') and d.docsta in ('AN')");
}

QString TFormEstAnt::SQLPesquisa(const QString &tabela, int tipo) const
{
    // With tipo 1 the parameter is an exact code; with another value it is a pattern for like, to
    // which the statement adds no wildcard itself. A table other than tc gets the par lookup.
    const bool codigo = tipo == 1;
    if (tabela == QStringLiteral("tc"))
        return codigo ? QStringLiteral("select tcdes as Descricao from tc where tccod=:0")
                      : QStringLiteral("select tccod, tcdes as Descricao from tc where tcdes "
                                       "like :0 order by tcdes");
    return codigo ? QStringLiteral("select pardes as Descricao,parfan as Fantasia from par "
                                   "where parcod=:0")
                  : QStringLiteral("select parcod, pardes as Descricao,parfan as Fantasia from "
                                   "par where pardes like :0 order by pardes");
}

void TFormEstAnt::FormCreate(QObject *sender)
{
    TFormEstornoDocumentos::FormCreate(sender);
    TCompCtrl::Cria(EditDoc)->AceitarMaiusculas();
    TCompCtrl::Cria(EditNF)->AceitarNumeros();
    TCompCtrl::Cria(EditValor)->AceitarDecimal();
    TCompCtrl::Cria(EditDev)->AceitarNumeros();
    // The server's clock is read once, so the three pickers start from the same moment whatever
    // the workstation's date is.
    const QDateTime agora = DataHoraServidor();
    DTPVenc1->SetDateTime(agora);
    DTPVenc2->SetDateTime(agora);
    DTPcompetencia->SetDateTime(agora);
}

void TFormEstAnt::FormShow(QObject *sender)
{
    TFormEstornoDocumentos::FormShow(sender);
    // Set after the base's FormShow so that this caption is the one that remains.
    SetCaption(QStringLiteral("Estorno de Antecipação"));
}

void TFormEstAnt::FormDestroy(QObject *)
{
    // The global is cleared only if it still points to this form, so destroying one instance can't
    // drop the reference to another.
    if (FormEstAnt == this)
        FormEstAnt = nullptr;
}

void TFormEstAnt::ConfiguraGrade()
{
    // Active is tested first, so IsEmpty isn't asked of a closed query.
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns().Items(i);
        const bool editavel = coluna->FieldName() == QStringLiteral("valor_pag");
        coluna->SetReadOnly(!editavel);
        // White marks the two columns the user works in, the mark and the amount; without rows
        // both take the information colour instead.
        if (editavel || i == 0)
            coluna->SetColor(comLinhas ? clWhite : clInfoBk);
    }
    // The field is looked up only with rows present, when the open query is sure to have it.
    if (comLinhas)
        QueryDoc->FieldByName(QStringLiteral("valor_pag"))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    tbGravar->setEnabled(comLinhas);
}

void TFormEstAnt::QueryDocBeforePost(TDataSet &dataSet)
{
    // Zero and negative amounts are refused, while 0.01 passes. Throwing before the post stops it,
    // so the refused amount doesn't enter the row.
    if (!(dataSet.FieldByName(QStringLiteral("valor_pag")).AsFloat() > 0))
        throw Exception(QStringLiteral("O valor do Estorno deve ser maior que zero."));
}

void TFormEstAnt::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // An amount still being typed is posted first, so that the run uses it; a refusal by
    // QueryDocBeforePost leaves the method here, before any question is asked.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    bool estornou = false;
    {
        // The marked-rows filter lasts as long as this object. The block ends its life before the
        // list is selected again, and the early returns release it too.
        const TFiltroMarcados marcados(QueryDoc);
        if (QueryDoc->IsEmpty()) {
            MostraMensagem(QStringLiteral("Selecione pelo menos um Documento"), MENS_ADVERTENCIA);
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente efetuar o estorno de antecipação dos "
                                          "documentos marcados?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        // EAbort ends the run silently and other exceptions show their message; in both cases
        // estornou stays false and the list isn't reloaded.
        try {
            TDMDoc dm(this);
            dm.EstornarAntecipacoes(*QueryDoc, CBCompetencia->Checked(),
                                    DTPcompetencia->DateTime());
            estornou = true;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            // The whole run stays anticipated; the marks stay for another try.
            MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        }
    }
    if (estornou)
        SelecionaDocumentos();
}
