/*
 * Settles open receivable or payable documents and lists those already settled, on two pages of
 * one window. On the first page SelecionaDocumentos fills QueryDoc, marcacao_ and GradeDoc keep
 * its marks and totals, and tbGravarClick settles the marked rows and the CRV documents linked to
 * them in one transaction. On the second page SelecionaBaixados fills QueryDocQui, whose marks
 * choose the receipts to print. FormCreate reads the settings that the selection and the suggested
 * dates depend on. TipoConta picks kinds, titles, privilege and settings, so it must be set before
 * FormShow runs.
 */
#include "finance/receivables/FormBaiRC.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// One pointer per mode, so the receivable and the payable window can be open side by side. Each
// turns null when its window is destroyed.
QPointer<TFormBaiRC> FormBaiRCReceber;
QPointer<TFormBaiRC> FormBaiRCPagar;

namespace {

const char *const VersaoBaiRC = "v23.04.24.01";

// Any text but the exact "PAGAR" counts as receivable, so the two modes cover every value of
// TipoConta.
bool Pagar(const QString &tipoConta)
{
    return tipoConta == QStringLiteral("PAGAR");
}

// Ready text to stand behind "in". CRV is left out of the receivable kinds, so those documents do
// not show up in the lists; SelecionaValesFolha fetches them apart.
QString TiposDocumento(const QString &tipoConta)
{
    return Pagar(tipoConta) ? QStringLiteral("('CPF','CPO')") : QStringLiteral("('CRC','CRO')");
}

// MontaPaginaBaixar and ConfiguraGrade both take the columns from here, which keeps the grid and
// the set-up of its fields on the same list.
const QList<TColunaGradeBaixa> &ColunasBaiRC()
{
    return ColunasDocumentosBaixa(true);
}

// The names must match the columns of the statement in SelecionaBaixados, the computed "montante",
// "juros" and "atraso" included. "check" has to stay first, because that method resets the title
// of column 0.
const QList<TColunaGradeBaixa> &ColunasBaixados()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"doccod", "Código", false},
        {"docdvenc", "Dt.Venc", false},
        {"docdlan", "Dt.Lan", false},
        {"docdemi", "Dt.Emi", false},
        {"docdpag", "Dt.Pag", false},
        {"docdbai", "Dt.Bai", false},
        {"docv", "Valor", false},
        {"montante", "Montante", false},
        {"juros", "Juros", false},
        {"docdescb", "Desconto", false},
        {"atraso", "Atraso", false},
        {"parcod", "Cód.Parceiro", false},
        {"pardes", "Parceiro", false},
        {"parfone", "Fone", false},
        {"tctdoc", "Tipo Doc.", false},
        {"docnum", "Doc/Cheque", false},
        {"doc_notafiscal", "N.Fiscal", false},
        {"docnn", "N.Número", false},
        {"docbancod", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"docsta", "Situação", false},
        {"docobs", "Obs.", false},
        {"docobsbol", "Obs. Boleto", false},
        {"parcnpjcpf", "CNPJ/CPF", false},
        {"docrcaparcod", "RCA", false},
        {"locrotacod", "Cód. Rota", false},
        {"rotades", "Rota", false},
        {"muncod", "Cód. Município", false},
        {"mundes", "Município", false},
    };
    return colunas;
}

// "Ordenar por" of the settled documents and the expression each one orders by.
QString OrdemBaixados(const QString &item)
{
    // The labels must match the items of CBOrdQui letter for letter. The result goes into the
    // statement as text, so only the fixed expressions of this table can get there.
    static const QList<QPair<QString, QString>> ordens{
        {QStringLiteral("Dt.Venc"), QStringLiteral("cast(docdvenc as date)")},
        {QStringLiteral("Dt.Emi"), QStringLiteral("cast(docdemi as date)")},
        {QStringLiteral("Dt.Lan"), QStringLiteral("cast(docdlan as date)")},
        {QStringLiteral("Dt.Pag"), QStringLiteral("cast(docdpag as date)")},
        {QStringLiteral("Dt.Bai"), QStringLiteral("cast(docdbai as date)")},
        {QStringLiteral("Parceiro"), QStringLiteral("pardes")},
        {QStringLiteral("Valor"), QStringLiteral("docv")},
        {QStringLiteral("N.Fiscal"), QStringLiteral("doc_notafiscal")},
        {QStringLiteral("Doc/Cheque"), QStringLiteral("docnum")},
        {QStringLiteral("RCA"), QStringLiteral("docrcaparcod")},
        {QStringLiteral("Cód. Rota"), QStringLiteral("locrotacod")},
        {QStringLiteral("Município"), QStringLiteral("mundes")},
    };
    for (const auto &o : ordens)
        if (o.first == item)
            return o.second;
    // Reached for a label outside the table, such as the empty text of a combo without a choice;
    // the list is then ordered by due date.
    return ordens.first().second;
}

} // namespace

// The opener can set TipoConta only once the object exists, so whatever MontaTela derives from it
// is provisional and FormShow sets it again.
TFormBaiRC::TFormBaiRC(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBaiRC"));
    resize(1000, 680);
    SetKeyPreview(true);
    MontaTela();
}

TFormBaiRC::~TFormBaiRC() = default;

void TFormBaiRC::MontaTela()
{
    ToolBar1 = NovaBarraBaixa(this, tbGravar, ToolButton3, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    ToolButton3->OnClick = [this](QObject *s) { ToolButton3Click(s); };

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->setMinimumHeight(26);
    AdicionaBarraTopo(PanelTitulo);

    auto *coluna = new QVBoxLayout(Cliente());
    coluna->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1);
    // Both sheets must exist before the two Monta… calls below, which use them as parents of their
    // controls.
    TabSheetBaixar = PageControl1->AddPage(QStringLiteral("Baixar Documentos"));
    TabSheetBaixar->SetName(QStringLiteral("TabSheetBaixar"));
    TabSheetBaixados = PageControl1->AddPage(QStringLiteral("Documentos Baixados"));
    TabSheetBaixados->SetName(QStringLiteral("TabSheetBaixados"));
    MontaPaginaBaixar();
    MontaPaginaBaixados();
}

// Builds the filters, then query, data source, grid, GradeDoc, progress bar and marcacao_, in that
// order, since each of these is handed one or more of those before it.
QWidget *TFormBaiRC::MontaPaginaBaixar()
{
    auto *v = new QVBoxLayout(TabSheetBaixar);
    auto *filtros = new QGridLayout;
    v->addLayout(filtros);
    TLayoutFiltros l(TabSheetBaixar, filtros);

    // The index of an item picks the status in the list `situacoes` of SelecionaDocumentos, so the
    // two go together: item 1, "Aguardando Baixa", is "LA", and item 5, "Em Custódia", is "CS".
    ComboBoxSituacao = l.Combo(0, 0, "ComboBoxSituacao", "Situação",
                               {"Todos os Títulos", "Aguardando Baixa", "Aguardando Compensação",
                                "Antecipados", "Devolvidos Reapresentáveis", "Em Custódia"});
    // SelecionaDocumentos asks only whether item 0 is chosen; any other index means the due date,
    // which is the start value set below.
    ComboData = l.Combo(0, 2, "ComboData", "Data", {"Dt. Lançamento", "Dt. Vencimento"});
    ComboData->SetItemIndex(1);
    DTPVenc1 = l.Data(0, 4, "DTPVenc1", "De");
    DTPVenc2 = l.Data(0, 6, "DTPVenc2", "Até");
    CheckQData = l.Check(0, 8, "CheckQData", "Qualquer Data");

    l.Codigo(1, 0, "Tipo de Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    l.Codigo(1, 4, "Grupo de Cliente", "EditGCCod", EditGCCod, "EditGCDes", EditGCDes, "bbGC",
             bbGC);
    l.Codigo(2, 0, "Parceiro", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditDevFan = l.Edit(2, 4, "EditDevFan", "Fantasia");
    // Filled by the lookup of EditDev rather than typed, and it takes no part in the selection.
    EditDevFan->SetReadOnly(true);
    EditDoc = l.Edit(3, 0, "EditDoc", "Doc/Cheque");
    EditNF = l.Edit(3, 2, "EditNF", "N.Fiscal");
    Editnn = l.Edit(3, 4, "Editnn", "N.Número");
    EditValorAb = l.Edit(3, 6, "EditValorAb", "Valor");
    l.Codigo(4, 0, "Conta", "EditContaCod", EditContaCod, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    EditObs = l.Edit(4, 4, "EditObs", "Obs.");
    EditObsBol = l.Edit(4, 6, "EditObsBol", "Obs. Boleto");
    l.Codigo(5, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    CheckAgrupLanc = l.Check(5, 4, "CheckAgrupLanc", "Agrupa Lançamento");
    CheckOutrasCob = l.Check(5, 5, "CheckOutrasCob", "Permite Agrupamento com Cobranças Distintas");
    CBDescCheque = l.Check(5, 8, "CBDescCheque", "Desconto de Cheque");

    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    QueryDoc->SetCachedUpdates(true);
    // Both forms of SQLDocumentos return the same columns, so the plain one without interest is
    // enough for a list that stays empty.
    QueryDoc->SQL().SetText(SQLDocumentos(TipoConta, false) + QStringLiteral(" and 1 = 0"));
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);

    DBGrid1 = new TDBGrid(TabSheetBaixar);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasBaiRC());
    v->addWidget(DBGrid1, 1);
    GradeDoc = new TGradeBaixa(DBGrid1, this, TRegraBaixa::Titulos);
    GradeDoc->SetCampoMarcacao(QStringLiteral("check"));
    GradeDoc->SetBarraStatus(StatusBar1);
    // Passes on only the difference when the paid amount of a marked row changes, so the rows need
    // not be summed again. The handler uses marcacao_, which is created further down, and must not
    // fire before that.
    GradeDoc->OnValorPagMarcadoAlterado = [this](double diferenca) {
        marcacao_->AjustaPago(diferenca);
        AtualizaTotais();
    };
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };

    Prgss = new TProgressBar(TabSheetBaixar);
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    v->addWidget(Prgss);
    marcacao_ = std::make_unique<TMarcacaoBaixa>(*QueryDoc, *GradeDoc, Prgss);
    LabelLegenda = new TLabel(TabSheetBaixar);
    LabelLegenda->SetName(QStringLiteral("LabelLegenda"));
    LabelLegenda->setTextFormat(Qt::RichText);
    LabelLegenda->setText(
        QStringLiteral("Legenda - Situação: <span style='color:#0000ff'>Antecipados</span> &nbsp; "
                       "<span style='color:#ff0000'>Devolvidos Reapresentáveis</span> &nbsp; "
                       "<span style='color:#008000'>Aguardando Compensação</span> &nbsp; "
                       "<span style='color:#000000'>Aguardando Baixa</span>"));
    v->addWidget(LabelLegenda);
    StatusLanc = NovaBarraTotaisBaixa(TabSheetBaixar);
    v->addWidget(StatusLanc);
    return TabSheetBaixar;
}

QWidget *TFormBaiRC::MontaPaginaBaixados()
{
    auto *v = new QVBoxLayout(TabSheetBaixados);
    auto *filtros = new QGridLayout;
    v->addLayout(filtros);
    TLayoutFiltros l(TabSheetBaixados, filtros);

    // The order must match the column list in SelecionaBaixados: item 2, "D.Baixa", is d.docdbai
    // there. It is not the order used on the reversal screen.
    CBDataQui =
        l.Combo(0, 0, "CBDataQui", "Data", {"D.Lanc", "D.Venc", "D.Baixa", "D.Pag", "D.Emi"});
    DTP1Qui = l.Data(0, 2, "DTP1Qui", "De");
    DTP2Qui = l.Data(0, 4, "DTP2Qui", "Até");
    CBQDataQui = l.Check(0, 6, "CBQDataQui", "Qualquer Data");
    l.Codigo(1, 0, "Tipo de Cobrança", "EditTCCodQui", EditTCCodQui, "EditTCDesQui", EditTCDesQui,
             "bbTCQui", bbTCQui);
    l.Codigo(1, 4, "Parceiro", "EditParCodQui", EditParCodQui, "EditParDesQui", EditParDesQui,
             "bbParQui", bbParQui);
    // Never shown, but CriaLookups needs it as the second description box of the partner lookup,
    // next to EditParDesQui.
    EditParFanQui = new TEdit(TabSheetBaixados);
    EditParFanQui->SetName(QStringLiteral("EditParFanQui"));
    EditParFanQui->setVisible(false);
    EditNFQui = l.Edit(2, 0, "EditNFQui", "N.Fiscal");
    EditDocQui = l.Edit(2, 2, "EditDocQui", "Doc/Cheque");
    EditNNQui = l.Edit(2, 4, "EditNNQui", "N.Número");
    EditArqRemessa = l.Edit(2, 6, "EditArqRemessa", "Arq. remessa");
    EditValorQui = l.Edit(3, 0, "EditValorQui", "Valor");
    l.Codigo(3, 2, "Grupo de Cliente", "EditGCCodQui", EditGCCodQui, "EditGCDesQui", EditGCDesQui,
             "bbGCQui", bbGCQui);
    l.Codigo(4, 0, "Conta", "EditContaCodQui", EditContaCodQui, "EditContaDesQui", EditContaDesQui,
             "bbContaQui", bbContaQui);
    CBOrdQui = l.Combo(4, 4, "CBOrdQui", "Ordenar por",
                       {"Dt.Venc", "Dt.Emi", "Dt.Lan", "Dt.Pag", "Dt.Bai", "Parceiro", "Valor",
                        "N.Fiscal", "Doc/Cheque", "RCA", "Cód. Rota", "Município"});
    CheckCrescente = l.Check(4, 6, "CheckCrescente", "Crescente");

    QueryDocQui = new TQuery(&dbvux(), this);
    QueryDocQui->setObjectName(QStringLiteral("QueryDocQui"));
    // The mark is a column made up by the select. With cached updates it can be edited and posted
    // without anything going to the server.
    QueryDocQui->SetCachedUpdates(true);
    QueryDocQui->BeforeInsert = [](TDataSet &) { Abort(); };
    DsDocQui = new TDataSource(this);
    DsDocQui->setObjectName(QStringLiteral("DsDocQui"));
    DsDocQui->SetDataSet(QueryDocQui);
    DBGrid2 = new TDBGrid(TabSheetBaixados);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    // Closed to typing only: DBGrid2DblClick and DBGrid2TitleClick set the marks through the
    // dataset itself.
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DsDocQui);
    AdicionaColunasBaixa(DBGrid2, ColunasBaixados());
    DBGrid2->OnDblClick = [this](QObject *s) { DBGrid2DblClick(s); };
    DBGrid2->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };
    v->addWidget(DBGrid2, 1);

    auto *botoes = new QHBoxLayout;
    bbImprTitCob = new TBitBtn(QStringLiteral("Imprimir Recibo"), TabSheetBaixados);
    bbImprTitCob->SetName(QStringLiteral("bbImprTitCob"));
    bbImprTitCob->OnClick = [this](QObject *s) { bbImprTitCobClick(s); };
    bbEstornar = new TBitBtn(QStringLiteral("Estornar"), TabSheetBaixados);
    bbEstornar->SetName(QStringLiteral("bbEstornar"));
    bbEstornar->OnClick = [this](QObject *s) { bbEstornarClick(s); };
    botoes->addWidget(bbImprTitCob);
    botoes->addWidget(bbEstornar);
    botoes->addStretch(1);
    v->addLayout(botoes);
    return TabSheetBaixados;
}

// Ends inside the where clause, so callers add their " and …" conditions and the order, and bind
// :empresa. With docv 100, docdescb 10, suggested interest 3 and late fee 2, valor_pag is 95 when
// `sugereJuros` is on and 90 when it is off.
QString TFormBaiRC::SQLDocumentos(const QString &tipoConta, bool sugereJuros)
{
    const QString juros =
        sugereJuros ? QStringLiteral("coalesce(j.fcalcjurosvljuros, 0)") : QStringLiteral("0");
    const QString multa = sugereJuros ? QStringLiteral("coalesce(j.fcalcjurosvlmora, 0)")
                                      : QStringLiteral("coalesce(d.docmultab, 0)");
    const QString encargos = sugereJuros ? QStringLiteral(" + coalesce(j.fcalcjurosvljuros, 0) + "
                                                          "coalesce(j.fcalcjurosvlmora, 0)")
                                         : QString();
    // Payables join number and instalment with two spaces, receivables with a hyphen: "1234  2" or
    // "1234-2". A blank instalment adds neither.
    const QString separador = Pagar(tipoConta) ? QStringLiteral("'  '") : QStringLiteral("'-'");
    // The joins to tc and conta are inner, so a document without a row in either is not listed;
    // partner, client, bank and seller may be missing. cli gives no column and is there for the
    // filter on cli_cg_codigo. The lateral call works out the interest for each document, and "on
    // true" keeps the document even if the function returns no row, in which case coalesce gives
    // 0.
    return QStringLiteral(
               "select cast('' as varchar(1)) as \"check\", d.docempparcod, d.doccod, "
               "d.doctipo, d.docsta, d.docdsta, d.docdlan, d.docdemi, d.docdvenc, d.docv, "
               "cast(coalesce(d.docdescb, 0) as numeric(15,2)) as docdescb, cast(") +
           juros + QStringLiteral(" as numeric(15,2)) as docjurosb, cast(") + multa +
           QStringLiteral(" as numeric(15,2)) as docmultab, cast(d.docv - "
                          "coalesce(d.docdescb, 0)") +
           encargos +
           QStringLiteral(
               " as double precision) as valor_pag, d.docdpag, d.docdbai, d.docnum, "
               "cast(case when coalesce(btrim(d.docparc), '') <> '' then d.doc_notafiscal || ") +
           separador +
           QStringLiteral(
               " || d.docparc else d.doc_notafiscal end as varchar(40)) as doc_notafiscal, "
               "d.docnn, d.docbancod, d.docag, d.doccc, d.doc_conta_id, d.doc_cc_id, "
               "d.doctccod, d.docdevparcod, d.docrcaparcod, d.docfunparcod, d.docobs, "
               "d.docobsbol, d.docsit, d.docdsit, d.docprovisionado, d.docdesc, d.docjuros, "
               "d.doc_arq_remessa, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(
               " as dias_atraso, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as banco, "
               "conta.conta_descricao as conta, v.pardes as vend, p.pardes, p.parfan, "
               "p.parcnpjcpf from doc d join tc on tc.tccod = d.doctccod join conta on "
               "conta.conta_id = d.doc_conta_id left join ban on ban.bancod = d.docbancod left "
               "join par p on p.parcod = d.docdevparcod left join cli on cli.cliparcod = "
               "d.docdevparcod left join par v on v.parcod = d.docrcaparcod") +
           (sugereJuros ? QStringLiteral(" left join lateral f_calc_juros(d.docempparcod, "
                                         "d.docdvenc, d.docv, 'J', 'now()') j on true")
                        : QString()) +
           QStringLiteral(" where d.docempparcod = :empresa and d.doctipo in ") +
           TiposDocumento(tipoConta);
}

// Finds the open CRV documents that share a cprfolhacod with the documents listed in :1. The inner
// select takes those documents through cde to their cpr rows and collects the numbers; the outer
// exists keeps each CRV whose own cpr row has one of them. If document 10 leads to cprfolhacod 7,
// a CRV 25 that also leads to 7 is returned. The test for numbers above 0 keeps rows without a
// real number from being linked to each other.
QString TFormBaiRC::SQLValesFolha()
{
    // The aliases repeat field names of QueryDoc, so the same TDMDoc methods take either dataset:
    // "check" comes already as X, and the due date serves as the payment date docdpag. Using
    // exists rather than a join returns a document once even when several cde rows match. :0 is
    // the company and stands in two places.
    return QStringLiteral(
        "select cast('X' as varchar(1)) as \"check\", d.doccod, d.docempparcod, d.docnum, "
        "d.docsta, d.docv, cast(coalesce(d.docdescb, 0) as numeric(15,2)) as docdescb, "
        "cast(coalesce(d.docjurosb, 0) as numeric(15,2)) as docjurosb, d.docdvenc as docdpag, "
        "cast(d.docv - coalesce(d.docdescb, 0) as double precision) as valor_pag, "
        "d.doc_conta_id, d.doc_cc_id, d.doctccod, d.docbancod, d.docag, d.doccc, d.docobs, "
        "d.doc_notafiscal, p.pardes from doc d left join par p on p.parcod = d.docdevparcod "
        "where d.docempparcod = :0 and d.doctipo = 'CRV' and d.docsta not in "
        "('BA','RN','EX','DD') and exists (select 1 from cde c join cpr on cpr.cprempparcod = "
        "c.cdecprpgcprempparcod and cpr.cprcod = c.cdecprpgcprcod where c.cdedoccod = d.doccod "
        "and c.cdecprpgcprempparcod = d.docempparcod and cpr.cprfolhacod > 0 and "
        "cpr.cprfolhacod in (select f.cprfolhacod from cde cf join cpr f on f.cprempparcod = "
        "cf.cdecprpgcprempparcod and f.cprcod = cf.cdecprpgcprcod where cf.cdedoccod = "
        "any(cast(:1 as integer[])) and cf.cdecprpgcprempparcod = :0 and f.cprfolhacod > 0)) "
        "order by d.doccod");
}

void TFormBaiRC::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The settings are read once per window and kept in its fields, so a window that is already
    // open goes on with the values it started with.
    const TConfBaixa conf = LeConfBaixa();
    sugDtPagVenc_ = conf.SugDtPagVenc;
    sugDtPagVencReceber_ = conf.SugDtPagVencReceber;
    agrupDocBaixa_ = conf.AgrupDocBaixa;
    permiteAgrupCobDist_ = conf.PermiteAgrupCobDist;
    sugValorJuros_ = conf.SugValorJuros;
    // The grid helper gets the same flag that SelecionaDocumentos passes to SQLDocumentos, so both
    // agree on whether interest is suggested.
    GradeDoc->SetSugereJuros(sugValorJuros_);
    AcoplaChecksBaixa(CheckAgrupLanc, CheckOutrasCob, CBDescCheque, agrupDocBaixa_,
                      permiteAgrupCobDist_);
    ZeraTotais();
    PageControl1->SetActivePage(TabSheetBaixar);

    // One reading serves all four boxes, so both pages start with a period of the same single day.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *p : {DTPVenc1, DTPVenc2, DTP1Qui, DTP2Qui})
        p->SetDate(hoje);
    CriaLookups();
    TCompCtrl::Cria(EditNF)->AceitarNumeros();
    TCompCtrl::Cria(EditValorAb)->AceitarDecimal();
    // No Aceitar… call follows for these two, so unlike EditNF and EditValorAb they get no typing
    // rule here.
    TCompCtrl::Cria(Editnn);
    TCompCtrl::Cria(EditDoc);
}

// Serves the account lookups of both pages. It offers accounts with conta_showtela_cpr 'S' whose
// status is not 'I'; a null status counts as 'A' and passes. TipoConta is read at each call, so a
// mode set after the lookups were created is still respected.
void TFormBaiRC::RetornaSQLConta(QObject *, int tipo, QString &sql) const
{
    SQLLookupConta(tipo,
                   QStringLiteral(" and conta_showtela_cpr = 'S' and coalesce(conta_status, 'A') "
                                  "<> 'I'") +
                       CondicaoTiposContaFiltro(TipoConta),
                   sql);
}

// One TCriadorSQL serves the matching boxes of both pages, so a change to its columns affects both
// lookups.
void TFormBaiRC::CriaLookups()
{
    auto *sqlTC = TCriadorSQL::Create(QStringLiteral("tc"), QStringLiteral("tccod"),
                                      QStringLiteral("tcdes as Descrição"), this);
    // Several types can be chosen on the first page only. The code box then holds "VÁRIOS" and the
    // description box the codes, the case SelecionaDocumentos treats apart; the second page
    // filters by a single code.
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sqlTC->Callback())
        ->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditTCCodQui, {EditTCDesQui}, bbTCQui, sqlTC->Callback());
    auto *sqlGC = TCriadorSQL::Create(QStringLiteral("cliente_grupo"), QStringLiteral("cg_codigo"),
                                      QStringLiteral("cg_descricao as Descrição"), this);
    TCriadorLookup::Create(EditGCCod, {EditGCDes}, bbGC, sqlGC->Callback());
    TCriadorLookup::Create(EditGCCodQui, {EditGCDesQui}, bbGCQui, sqlGC->Callback());
    auto *sqlCx = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                      QStringLiteral("cxdes as Descrição"), this);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sqlCx->Callback());
    auto *sqlPar = TCriadorSQL::Create(
        QStringLiteral("par"), QStringLiteral("parcod"),
        QStringLiteral("pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ"), this);
    // The boxes follow the order of the columns: pardes goes to EditDevDes and parfan to
    // EditDevFan, while parcnpjcpf has no box.
    TCriadorLookup::Create(EditDev, {EditDevDes, EditDevFan}, bbDev, sqlPar->Callback());
    TCriadorLookup::Create(EditParCodQui, {EditParDesQui, EditParFanQui}, bbParQui,
                           sqlPar->Callback());
    const auto conta = [this](QObject *s, int tipo, QString &sql) {
        RetornaSQLConta(s, tipo, sql);
    };
    TCriadorLookup::Create(EditContaCod, {EditContaDes}, bbConta, conta);
    TCriadorLookup::Create(EditContaCodQui, {EditContaDesQui}, bbContaQui, conta);
}

// Each mode has its own privilege for choosing the cash box. FormShow asks for it, since TipoConta
// is known by then.
QString TFormBaiRC::PrivilegioCaixa() const
{
    return Pagar(TipoConta) ? PrivSelecionarCaixaBaixaPagar : PrivSelecionarCaixaBaixaReceber;
}

// Applies everything that depends on TipoConta. It also closes the list, so showing the window
// again drops the selected rows and their marks.
void TFormBaiRC::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QString titulo = (Pagar(TipoConta) ? QStringLiteral("Baixa de Títulos a Pagar")
                                             : QStringLiteral("Baixa de Títulos a Receber")) +
                           QStringLiteral(" - [") + QLatin1String(VersaoBaiRC) + u']';
    SetCaption(titulo);
    PanelTitulo->SetCaption(titulo);
    GradeDoc->SetTipoConta(TipoConta);
    QueryDoc->Close();
    // The kinds and the separator of the invoice text depend on the mode, so the empty statement
    // from MontaPaginaBaixar is replaced here.
    QueryDoc->SQL().SetText(SQLDocumentos(TipoConta, false) + QStringLiteral(" and 1 = 0"));
    IniciaFormulario(this, DsDoc);
    ConfiguraGrade();
    StatusBar1->Panels()[0].SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    PreparaCaixaBaixa(EditCxCod, EditCxDes, bbCx, PrivilegioCaixa());
}

// Escape is consumed by setting the key to 0 and returning, so the base class does not handle it a
// second time. Leaving goes through SaidaTelaBaixa, which is given QueryDoc.
void TFormBaiRC::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormBaiRC::FormKeyPress(QObject *sender, QChar &key)
{
    TFormBase::FormKeyPress(sender, key);
}

// One button serves both pages, and the active page decides which list is read.
// AbreBaixaTitulosPreajustada relies on this and activates the first page before calling it.
void TFormBaiRC::ToolButton3Click(QObject *)
{
    if (PageControl1->ActivePage() == TabSheetBaixados)
        SelecionaBaixados();
    else
        SelecionaDocumentos();
}

// Conditions without a typed value go into `condicoes` as fixed text, the others into `filtro`
// with parameters. Both kinds start with " and ", so they can be joined behind the statement in
// either order.
void TFormBaiRC::SelecionaDocumentos()
{
    ZeraTotais();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    // The empty first entry only keeps the positions equal to those of ComboBoxSituacao. Item 0
    // and no choice (-1) never read this list; they exclude a fixed set of statuses instead.
    static const QStringList situacoes{QString(),
                                       QStringLiteral("LA"),
                                       QStringLiteral("AC"),
                                       QStringLiteral("AN"),
                                       QStringLiteral("DR"),
                                       QStringLiteral("CS")};
    QString condicoes;
    const int situacao = ComboBoxSituacao->ItemIndex();
    if (situacao <= 0)
        condicoes += QStringLiteral(" and d.docsta not in ('EX','RN','BA','DD')");
    else
        filtro.Igual(QStringLiteral("d.docsta"), situacoes.value(situacao));
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("d.docdlan")
                                                   : QStringLiteral("d.docdvenc"),
                       DTPVenc1->Date(), DTPVenc2->Date());
    if (EditTCCod->Text().trimmed() == QStringLiteral("VÁRIOS")) {
        // A list of codes, or nothing at all: anything else selects nothing.
        try {
            // The first call serves as a check, because it throws on anything but a list of whole
            // numbers. "12, 15,16" gives "{12,15,16}" and becomes a condition; "{}" means no code
            // at all, so no condition is added and every type is listed.
            if (ListaCodigosParametro(EditTCDes->Text()) != QStringLiteral("{}"))
                filtro.Codigos(QStringLiteral("d.doctccod"), EditTCCod->Text(), EditTCDes->Text());
        } catch (const Exception &) {
            // The list is closed so that rows from an earlier selection do not stay on the screen
            // as if they answered the new filters.
            QueryDoc->Close();
            ConfiguraGrade();
            MostraMensagem(QStringLiteral("Lista de tipos de cobrança inválida."),
                           MENS_ADVERTENCIA);
            return;
        }
    } else {
        filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
    }
    filtro.Codigo(QStringLiteral("cli.cli_cg_codigo"), EditGCCod->Text());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    filtro.Contem(QStringLiteral("d.doc_notafiscal"), EditNF->Text());
    filtro.Contem(QStringLiteral("d.docnn"), Editnn->Text());
    // Rounded to cents before comparing, so a stored 10.004 is found by typing 10,00.
    filtro.Valor(QStringLiteral("round(d.docv, 2)"), EditValorAb->Text());
    filtro.Codigo(QStringLiteral("d.doc_conta_id"), EditContaCod->Text());
    // Upper case on both sides makes the search in the two remark columns ignore case.
    filtro.Contem(QStringLiteral("upper(d.docobs)"), EditObs->Text().toUpper());
    filtro.Contem(QStringLiteral("upper(d.docobsbol)"), EditObsBol->Text().toUpper());

    // Stays on only while the query is being opened. Both ways out switch it off, so an error
    // cannot leave it set.
    selecionando_ = true;
    QueryDoc->Close();
    // With sugValorJuros_ on, the server works out interest and late fee at the moment of this
    // selection; the amounts in the list are not renewed until the next one.
    QueryDoc->SQL().SetText(SQLDocumentos(TipoConta, sugValorJuros_) + condicoes + filtro.SQL() +
                            QStringLiteral(" order by d.docdvenc, d.docnum"));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryDoc);
    try {
        AbreTabela(*QueryDoc);
    } catch (...) {
        selecionando_ = false;
        // Brings button and grid in line with a query that may be closed now, before the error
        // goes on to the caller.
        ConfiguraGrade();
        throw;
    }
    selecionando_ = false;
    QueryDoc->First();
    ConfiguraGrade();
}

// A closed query counts as an empty list, so it can also be called after a failed opening;
// settling is then disabled. Column 0, the mark, is selected again at the end.
void TFormBaiRC::ConfiguraGrade()
{
    PreparaGradeBaixa(*GradeDoc, ColunasBaiRC());
    tbGravar->setEnabled(QueryDoc->Active() && !QueryDoc->IsEmpty());
    DBGrid1->SetSelectedIndex(0);
}

// Each mode has its own setting for taking the due date as the payment date.
bool TFormBaiRC::SugereDataVencimento() const
{
    return Pagar(TipoConta) ? sugDtPagVenc_ : sugDtPagVencReceber_;
}

// Reads the current row of QueryDoc, so the cursor must be on the row being marked. A document due
// on 10 March is given 10 March when the setting is on and the server's day otherwise, in both
// cases at midnight.
QDateTime TFormBaiRC::DataPagamentoSugerida() const
{
    const QDate dia = SugereDataVencimento()
                          ? QueryDoc->FieldByName(QStringLiteral("docdvenc")).AsDateTime().date()
                          : DataHoraServidor().date();
    return QDateTime(dia, QTime(0, 0));
}

void TFormBaiRC::DBGrid1DblClick(QObject *)
{
    // The totals are written again only when AlternaLinha returns true.
    if (marcacao_->AlternaLinha(DataPagamentoSugerida()))
        AtualizaTotais();
}

void TFormBaiRC::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna);
        return;
    }
    // The caption of the title is the state of the mark-all switch: with an X the next click
    // unmarks, with a blank it marks. SelecionaDocumentos puts the blank back, in step with its
    // new, unmarked rows.
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    try {
        // A function is passed rather than a date, because the suggested day can differ from row
        // to row.
        marcacao_->MarcaTodas(marcar, [this] { return DataPagamentoSugerida(); });
    } catch (...) {
        // Part of the rows may be marked already when the error comes, so the totals are brought
        // up to date before it is passed on.
        AtualizaTotais();
        throw;
    }
    AtualizaTotais();
}

// Must run while QueryDoc is filtered, since it takes the code of every row it can see; it leaves
// the cursor at the end. Codes 10 and 11 become "{10,11}" for :1, and no row gives "{}", which
// matches no document. The query returned belongs to the caller.
std::unique_ptr<TQuery> TFormBaiRC::SelecionaValesFolha()
{
    QStringList codigos;
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
        codigos << QueryDoc->FieldByName(QStringLiteral("doccod")).AsString();
    return AbreConsultaSQL(
        SQLValesFolha(),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(u'{' + codigos.join(u',') + u'}')}));
}

// Once the filter is set, the ways out go through `restaura`. The two checks on the screen come
// before the transaction, so a forgotten mark or cash box costs the user nothing but a message.
void TFormBaiRC::tbGravarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Posted before the filter is set, so a mark, date or amount still being edited is part of the
    // settlement.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    DBGrid1->setEnabled(false);
    MostraAguarde(2);
    QueryDoc->SetFilter(QStringLiteral("check = 'X'"));
    QueryDoc->SetFiltered(true);
    // Takes back the filter, the wait window and the disabled grid. With false the rows and marks
    // stay for the user to complete; with true the list is read again. The filter is lifted before
    // that, since fresh rows have no X and would all be hidden.
    const auto restaura = [this](bool selecionaDeNovo) {
        QueryDoc->SetFiltered(false);
        QueryDoc->SetFilter(QString());
        FechaAguarde();
        DBGrid1->setEnabled(true);
        if (selecionaDeNovo)
            SelecionaDocumentos();
    };
    // What is missing on the screen keeps the ticks: nothing was tried yet.
    QString falta;
    // toInt gives 0 for an empty text and for one that is no number, so the single test for 0 or
    // less covers both.
    const int caixa = EditCxCod->Text().trimmed().toInt();
    if (QueryDoc->IsEmpty())
        falta = QStringLiteral("Selecione ao menos um documento.");
    else if (caixa <= 0)
        falta = QStringLiteral("Informe o Caixa.");
    if (!falta.isEmpty()) {
        restaura(false);
        MostraMensagem(falta, MENS_ADVERTENCIA);
        return;
    }
    QString erro;
    // What was ticked, for the answer once the selection is read again.
    const int quantidade = marcacao_->Quantidade();
    const double pago = marcacao_->Pago();
    bool baixou = false;
    try {
        // Marked documents and linked CRV documents share this transaction. Confirmar is called
        // only after both have been settled, so neither group is confirmed without the other.
        TEscopoTransacao transacao(this);
        TDMDoc dm(this);
        std::unique_ptr<TQuery> vales = SelecionaValesFolha();
        const bool agrupa = CheckAgrupLanc->Checked();
        const bool outras = CheckOutrasCob->Checked();
        // The linked documents are checked only if the marked ones passed. When a check returns
        // false nothing is settled, `erro` stays empty and `baixou` stays false, so neither
        // closing message appears.
        bool segue = dm.ValidarBaixaDocumentos(*QueryDoc, caixa, agrupa, outras);
        if (segue && !vales->IsEmpty())
            segue = dm.ValidarBaixaDocumentos(*vales, caixa, agrupa, outras);
        if (segue) {
            // Nothing is settled until both groups have been validated. The linked documents go as
            // "RECEBER" even from the payable window, because CRV is a receivable kind; they also
            // differ in the last argument, true instead of false.
            dm.BaixarDocumentos(*QueryDoc, caixa, TipoConta, CBDescCheque->Checked(), agrupa,
                                false);
            if (!vales->IsEmpty())
                dm.BaixarDocumentos(*vales, caixa, QStringLiteral("RECEBER"),
                                    CBDescCheque->Checked(), agrupa, true);
            transacao.Confirmar();
            baixou = true;
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Only kept here and shown after `restaura`, so the message does not appear under the wait
        // window or over a filtered list.
        erro = MensagemExcecao(e);
    }
    // The list is read again after a failure or a refused check as well, so from here on the marks
    // are lost, unlike with the two checks at the start.
    restaura(true);
    if (!erro.isEmpty())
        MostraMensagem(erro, MENS_ADVERTENCIA);
    else if (baixou)
        MostraMensagem(
            QStringLiteral("Baixa realizada.\r\nDocumentos baixados: %1\r\nValor pago: %2")
                .arg(quantidade)
                .arg(FormataValor(pago)),
            MENS_INFORMACAO);
}

// Lists the documents with status "BA" of the current mode. An empty box adds no condition, so
// with "Qualquer Data" ticked and nothing typed all of them are read.
void TFormBaiRC::SelecionaBaixados()
{
    TFiltroSelecao filtro;
    if (!CBQDataQui->Checked()) {
        static const QStringList colunas{QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc"),
                                         QStringLiteral("d.docdbai"), QStringLiteral("d.docdpag"),
                                         QStringLiteral("d.docdemi")};
        // Without a choice ItemIndex is -1, which qMax turns into 0, so the period then applies to
        // d.docdlan.
        filtro.Periodo(colunas.value(qMax(0, CBDataQui->ItemIndex())), DTP1Qui->Date(),
                       DTP2Qui->Date());
    }
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCodQui->Text());
    filtro.Contem(QStringLiteral("d.doc_notafiscal"), EditNFQui->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDocQui->Text());
    filtro.Contem(QStringLiteral("d.docnn"), EditNNQui->Text());
    filtro.Contem(QStringLiteral("upper(d.doc_arq_remessa)"), EditArqRemessa->Text().toUpper());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditParCodQui->Text());
    filtro.Contem(QStringLiteral("upper(d.docobsbol)"), EditObsBol->Text().toUpper());
    // The amount is compared as text, so a part of it is enough: "50" finds 50 and also 150,
    // unlike the exact comparison on the first page.
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"), EditValorQui->Text());
    filtro.Codigo(QStringLiteral("cli.cli_cg_codigo"), EditGCCodQui->Text());
    filtro.Codigo(QStringLiteral("d.doc_conta_id"), EditContaCodQui->Text());
    // Serves both as select list and as group by, so a column added here reaches both. The
    // computed columns may use only fields of this list: montante takes docv, docjurosb and
    // docdescb, and atraso takes docdbai, docdvenc and docdpag.
    const QString colunas = QStringLiteral(
        "d.doccod, d.docdvenc, d.docdlan, d.docdemi, d.docdpag, d.docdbai, d.docv, p.parcod, "
        "p.pardes, p.parfone, tc.tctdoc, d.docnum, d.docbancod, d.docag, d.doccc, d.docsta, "
        "d.docjurosb, d.docdescb, d.docobs, d.doc_notafiscal, d.docnn, d.docobsbol, "
        "p.parcnpjcpf, d.docrcaparcod, d.docsit, loc.locrotacod, rota.rotades, mun.muncod, "
        "mun.mundes, d.docempparcod");
    QueryDocQui->Close();
    // A value of 100 with interest 5 and discount 10 gives a montante of 95, nulls counting as 0.
    // The joins to par, tc and mun are inner, so a document is listed only if its partner, type
    // and the partner's municipality exist. The order is descending unless CheckCrescente is
    // ticked.
    QueryDocQui->SQL().SetText(
        QStringLiteral("select cast('' as varchar(1)) as \"check\", ") + colunas +
        QStringLiteral(", cast(coalesce(d.docv, 0) + coalesce(d.docjurosb, 0) - "
                       "coalesce(d.docdescb, 0) as numeric(15,2)) as montante, "
                       "f_atraso(d.docdbai, d.docdvenc, d.docdpag) as atraso, d.docjurosb as "
                       "juros from par p join doc d on d.docdevparcod = p.parcod join tc on "
                       "tc.tccod = d.doctccod join mun on mun.muncod = p.parmuncod left join cli "
                       "on cli.cliparcod = p.parcod left join loc on loc.loccod = cli.cliloccod "
                       "left join rota on rota.rotacod = loc.locrotacod where d.docempparcod = "
                       ":empresa and d.docsta in ('BA') and d.doctipo in ") +
        TiposDocumento(TipoConta) + filtro.SQL() + QStringLiteral(" group by ") + colunas +
        QStringLiteral(" order by ") + OrdemBaixados(CBOrdQui->Text()) +
        (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc")));
    QueryDocQui->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryDocQui);
    AbreTabela(*QueryDocQui);
    // Follows the opening because it works on the fields of the open query.
    RotulaCamposBaixa(*QueryDocQui, ColunasBaixados());
    if (TColumn *marca = DBGrid2->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
}

// Turns an X into an empty text and anything else into an X. The trim makes a blank count as
// unmarked. The change stays in the cached rows.
void TFormBaiRC::DBGrid2DblClick(QObject *)
{
    if (!QueryDocQui->Active() || QueryDocQui->IsEmpty())
        return;
    QueryDocQui->Edit();
    TField &check = QueryDocQui->FieldByName(QStringLiteral("check"));
    check.SetAsString(check.AsString().trimmed() == QStringLiteral("X") ? QString()
                                                                        : QStringLiteral("X"));
    QueryDocQui->Post();
}

void TFormBaiRC::DBGrid2TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDocQui->Active())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    // As on the first page, the caption holds the state: X means that the rows were marked by the
    // last click, so this one clears them.
    const QString valor = coluna->Title().Caption() == QStringLiteral("X") ? QStringLiteral(" ")
                                                                           : QStringLiteral("X");
    coluna->Title().SetCaption(valor);
    // Without this the grid would follow the cursor and redraw for every row. The walk covers the
    // whole list and ends on its first row.
    QueryDocQui->DisableControls();
    for (QueryDocQui->First(); !QueryDocQui->Eof(); QueryDocQui->Next()) {
        QueryDocQui->Edit();
        // An unmarked title holds a blank, an unmarked row an empty text; trimming turns the first
        // into the second.
        QueryDocQui->FieldByName(QStringLiteral("check")).SetAsString(valor.trimmed());
        QueryDocQui->Post();
    }
    QueryDocQui->First();
    QueryDocQui->EnableControls();
}

void TFormBaiRC::bbImprTitCobClick(QObject *)
{
    QStringList codigos;
    if (QueryDocQui->Active()) {
        // Collecting the codes moves the cursor, so the user's row is remembered and restored
        // afterwards, provided the bookmark is still valid.
        const TBookmark marca = QueryDocQui->Bookmark();
        QueryDocQui->DisableControls();
        for (QueryDocQui->First(); !QueryDocQui->Eof(); QueryDocQui->Next())
            if (QueryDocQui->FieldByName(QStringLiteral("check")).AsString().trimmed() ==
                QStringLiteral("X"))
                codigos << QueryDocQui->FieldByName(QStringLiteral("doccod")).AsString();
        if (QueryDocQui->BookmarkValid(marca))
            QueryDocQui->GotoBookmark(marca);
        QueryDocQui->EnableControls();
    }
    // Covers both a list never opened and one without a marked row, so the print manager is not
    // opened without a document.
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um documento."), MENS_INFORMACAO);
        return;
    }
    // Marked documents 10 and 11 are passed as "P_DOCCOD=10,11,0"; the closing 0 is added whatever
    // the number of codes. The report depends on the mode.
    AbreGerenciadorImpressao(
        Pagar(TipoConta) ? QStringLiteral("RECIBO_CPAG") : QStringLiteral("RECIBO_CRECEB"),
        QStringLiteral("P_DOCCOD=") + codigos.join(u',') + QStringLiteral(",0"));
}

// Only the screen's menu name is passed on, so the rows marked on this page are not carried over
// to the reversal.
void TFormBaiRC::bbEstornarClick(QObject *)
{
    AbrirTelaPorMenuForm(Pagar(TipoConta) ? QStringLiteral("formbaiestpag")
                                          : QStringLiteral("formbaiestrec"));
}

TFormBaiRC *AbreBaixaTitulos(const QString &tipoConta)
{
    // Taken by reference, so MostrarForm works on the global pointer of the mode and not on a
    // copy.
    QPointer<TFormBaiRC> &variavel = Pagar(tipoConta) ? FormBaiRCPagar : FormBaiRCReceber;
    const QString modo = Pagar(tipoConta) ? QStringLiteral("PAGAR") : QStringLiteral("RECEBER");
    return MostrarForm<TFormBaiRC>(variavel, [modo](TFormBaiRC *f) { f->TipoConta = modo; });
}

// Fills the filters and runs the selection as if the user had pressed the button. Filters not set
// here, such as account or situation, keep what an already open window had in them.
TFormBaiRC *AbreBaixaTitulosPreajustada(const QString &tipoConta, int parceiro,
                                        const QString &numero, const QDate &data, bool qualquerData)
{
    TFormBaiRC *f = AbreBaixaTitulos(tipoConta);
    if (!f)
        return nullptr;
    f->PageControl1->SetActivePage(f->TabSheetBaixar);
    // Item 0 is "Dt. Lançamento". With both dates set to `data`, the period is that single day of
    // d.docdlan.
    f->ComboData->SetItemIndex(0);
    // A partner of 0 or less empties the box, which means no condition on the partner.
    f->EditDev->SetText(parceiro > 0 ? QString::number(parceiro) : QString());
    f->EditNF->SetText(numero);
    f->DTPVenc1->SetDate(data);
    f->DTPVenc2->SetDate(data);
    // With this box ticked SelecionaDocumentos leaves the period out, whatever the two dates say.
    if (qualquerData)
        f->CheckQData->SetChecked(true);
    f->ToolButton3Click(f->ToolButton3);
    return f;
}
