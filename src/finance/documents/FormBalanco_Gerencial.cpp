/*
 * Builds a tabbed management screen in code and fills it from queries that live in a shared data
 * module, not in the form. MontaTela runs once in the constructor and ties the grids and charts to
 * the module's data sources. After that PageControl1Change does the loading: it reopens the
 * queries behind the visible tab for the session's company, then has MostraTotal add one column
 * into that tab's panel. Some tabs share queries, so their contents are valid just for the tab
 * opened last. FormClose closes the queries and FormDestroy takes back the callback lent to the
 * module, which would otherwise point to a dead form.
 */
#include "finance/documents/FormBalanco_Gerencial.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/DMBG.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

// A QPointer turns null by itself when the form is destroyed, so code testing it never meets a
// dangling pointer.
QPointer<TFormBalanco_Gerencial> FormBalanco_Gerencial;

namespace {

// Used by both the age pie and CorAtraso, so that the last age band has one colour in the chart
// and in the grid.
constexpr TColor Laranja = RGB(0xFF, 0x80, 0x00);

using TColunas = std::initializer_list<std::tuple<const char *, const char *, int>>;

// Each entry is field name, heading and width. The list sits at namespace scope because an
// initializer_list does not own its elements: its array lives as long as this constant, so each
// call of abaDocumentos can read it.
const TColunas ColunasCobranca = {{"tccod", "Cód", 40},
                                  {"tcdes", "Tipo de Cobrança", 160},
                                  {"tctdoc", "Doc", 40},
                                  {"valor", "Valor", 90},
                                  {"part", "%", 50}};

// The slices of a pie in their own colours, red kept for negative values.
TColor CorFatia(int linha, double valor)
{
    // Ten colours without clRed, so a red slice from this function can mean nothing but a negative
    // value.
    static const TColor cores[] = {clBlue, clGreen, clYellow, clTeal,   clFuchsia,
                                   clNavy, clOlive, clLime,   clPurple, clAqua};
    // Tested before the palette, so the sign wins over the row's position; zero still takes a
    // palette colour.
    if (valor < 0)
        return clRed;
    // The row number wraps round the table: row 12 gives 12 % 10 = 2, clYellow, the same colour as
    // row 2. Dividing the sizes keeps the wrap right if colours are added.
    return cores[size_t(linha) % (sizeof cores / sizeof cores[0])];
}

} // namespace

// The widgets must exist before any handler can run, because FormShow writes to Panel1 and reads
// PageControl1; hence MontaTela comes before the events are assigned.
TFormBalanco_Gerencial::TFormBalanco_Gerencial(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormBalanco_Gerencial"));
    SetCaption(QStringLiteral("Balanço Gerencial"));
    resize(1100, 680);
    MontaTela();
    OnShow = {this, &TFormBalanco_Gerencial::FormShow};
    OnClose = {this, &TFormBalanco_Gerencial::FormClose};
    OnDestroy = {this, &TFormBalanco_Gerencial::FormDestroy};
}

// Nothing is deleted by hand: the widgets are created under the form or under its children, and
// Qt's parent ownership destroys them with it.
TFormBalanco_Gerencial::~TFormBalanco_Gerencial() = default;

// The tabs appear in the order of the calls to this method. The caption is what the user reads,
// while nome is the object name by which the page can be found.
TTabSheet *TFormBalanco_Gerencial::Aba(const QString &caption, const QString &nome)
{
    TTabSheet *aba = PageControl1->AddPage(caption);
    aba->setObjectName(nome);
    return aba;
}

// The panel holds the bare prefix until MostraTotal rewrites the whole caption, prefix included,
// so the text has to be kept equal in both places.
TPanel *TFormBalanco_Gerencial::Total(QWidget *pai, const QString &nome)
{
    auto *p = new TPanel(pai);
    p->SetName(nome);
    p->setMinimumHeight(24);
    p->SetCaption(QStringLiteral("Total: "));
    return p;
}

// The title serves as the chart's heading and as the series' name. valores names the field that
// sizes the slices and rotulos the one that labels them, both read from fonte.
TDBChart *TFormBalanco_Gerencial::Pizza(QWidget *pai, const QString &nome, const QString &titulo,
                                        TDataSource *fonte, const QString &valores,
                                        const QString &rotulos)
{
    auto *c = new TDBChart(pai);
    c->setObjectName(nome);
    c->SetTitle(titulo);
    c->SetDataSource(fonte);
    // SetPieSeries hands back the series, and its colour rule is set on it directly; a caller that
    // sets up another pie series must give it its own rule, as the overdue tab does.
    c->SetPieSeries(titulo, valores, rotulos).SliceColor = CorFatia;
    c->setMinimumSize(300, 220);
    return c;
}

void TFormBalanco_Gerencial::MontaTela()
{
    // Fetched first because the grids and charts below are bound to its data sources as they are
    // created. No query is opened here.
    TDMBG *dm = ObtemDMBG();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    tbSair->OnClick = {this, &TFormBalanco_Gerencial::tbSairClick};
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("BALANÇO GERENCIAL"));
    v->addWidget(PanelTitulo);
    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(22);
    v->addWidget(Panel1);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // The stretch of 1 gives the pages the height left over by the toolbar and the panels, which
    // have none.
    v->addWidget(PageControl1, 1);

    // Sales.
    TabVendas = Aba(QStringLiteral("Vendas Acumuladas"), QStringLiteral("TabVendas"));
    {
        auto *l = new QVBoxLayout(TabVendas);
        // Each column is given as field name, heading and width in pixels; the names must match
        // the fields of the query behind the source.
        DBGrid2 = GradeSomenteLeitura(TabVendas, QStringLiteral("DBGrid2"), dm->DSVen,
                                      {{"rca", "Vendedor", 200},
                                       {"atendido", "Atendido", 90},
                                       {"faturado", "Faturado", 90},
                                       {"custo", "Custo", 90},
                                       {"bonificado", "Bonificado", 90},
                                       {"cancelado", "Cancelado", 90},
                                       {"devolvido", "Devolvido", 90},
                                       {"corte", "Corte", 90}});
        l->addWidget(DBGrid2, 1);
        // The chart reads the same source as the grid above it but plots the atendido column
        // alone, which is also the column totalled in PanelTotalVen.
        DBChartVendas = new TDBChart(TabVendas);
        DBChartVendas->setObjectName(QStringLiteral("DBChartVendas"));
        DBChartVendas->SetTitle(QStringLiteral("Vendas Acumuladas por Vendedor"));
        DBChartVendas->SetDataSource(dm->DSVen);
        DBChartVendas->SetLabelField(QStringLiteral("rca"));
        DBChartVendas->AddBarSeries(QStringLiteral("Atendido"), QStringLiteral("atendido"), clBlue)
            .ColorEachPoint = true;
        DBChartVendas->setMinimumHeight(220);
        l->addWidget(DBChartVendas, 1);
        PanelTotalVen = Total(TabVendas, QStringLiteral("PanelTotalVen"));
        l->addWidget(PanelTotalVen);
    }

    // Registers and the statement of the one under the cursor.
    TabCaixas = Aba(QStringLiteral("Caixas/Bancos"), QStringLiteral("TabCaixas"));
    {
        auto *g = new QGridLayout(TabCaixas);
        DBGrid1 = GradeSomenteLeitura(TabCaixas, QStringLiteral("DBGrid1"), dm->DSCaixa,
                                      {{"cxcod", "Cód", 40},
                                       {"cxdes", "Caixa", 180},
                                       {"mxf_dfech", "Fechamento", 80},
                                       {"saldo_anterior", "Saldo Anterior", 100},
                                       {"saldo", "Saldo", 100}});
        DBGrid1->OnDrawColumnCell = {this, &TFormBalanco_Gerencial::DBGrid1DrawColumnCell};
        g->addWidget(DBGrid1, 0, 0);
        // A register with a negative saldo gets a red slice from CorFatia, in step with the red
        // row that DBGrid1DrawColumnCell paints for it.
        DBChartCaixa = Pizza(TabCaixas, QStringLiteral("DBChartCaixa"), QStringLiteral("Caixa"),
                             dm->DSCaixa, QStringLiteral("saldo"), QStringLiteral("cxdes"));
        g->addWidget(DBChartCaixa, 0, 1);
        GroupBoxExtrato = new TGroupBox(QStringLiteral("Extrato do Caixa"), TabCaixas);
        GroupBoxExtrato->setObjectName(QStringLiteral("GroupBoxExtrato"));
        auto *e = new QVBoxLayout(GroupBoxExtrato);
        DBGrid8 = GradeSomenteLeitura(GroupBoxExtrato, QStringLiteral("DBGrid8"), dm->DSExtrato,
                                      {{"cxmvcod", "Mov.", 60},
                                       {"documento", "Documento", 90},
                                       {"doc_notafiscal", "Nota Fiscal", 80},
                                       {"conta_descricao", "Conta", 160},
                                       {"pardes", "Parceiro", 180},
                                       {"cxmvv", "Valor", 90},
                                       {"acumulado", "Saldo", 100}});
        DBGrid8->OnDrawColumnCell = {this, &TFormBalanco_Gerencial::DBGrid8DrawColumnCell};
        e->addWidget(DBGrid8);
        g->addWidget(GroupBoxExtrato, 1, 0, 1, 2);
        PanelTotalCaixa = Total(TabCaixas, QStringLiteral("PanelTotalCaixa"));
        g->addWidget(PanelTotalCaixa, 2, 0, 1, 2);
        g->setRowStretch(0, 1);
        g->setRowStretch(1, 1);
        // The data module supplies the caption of the statement box through this callback. The
        // lambda holds the form's pointer, so it must not outlive the form; FormDestroy resets it.
        dm->OnTituloExtrato = [this](const QString &titulo) {
            GroupBoxExtrato->SetCaption(titulo);
        };
    }

    // Receivables and payables due today, by collection type and one per document.
    const auto abaDocumentos =
        [this](TTabSheet *aba, TDataSource *resumo, TDataSource *detalhe, TDBGrid *&gradeResumo,
               TDBGrid *&gradeDetalhe, TDBChart *&grafico, TPanel *&total, const QString &n1,
               const QString &n2, const QString &nomeGrafico, const QString &titulo,
               const QString &nomeTotal, const char *extra, const char *tituloExtra) {
            // Common layout: summary grid and pie side by side, the detail grid across both
            // columns, and the total at the bottom. The widget pointers come in by reference, so
            // each call fills the form's own members. The pair extra and tituloExtra sets the one
            // detail column that differs between receivables and payables.
            auto *g = new QGridLayout(aba);
            gradeResumo = GradeSomenteLeitura(aba, n1, resumo, ColunasCobranca);
            g->addWidget(gradeResumo, 0, 0);
            grafico = Pizza(aba, nomeGrafico, titulo, resumo, QStringLiteral("valor"),
                            QStringLiteral("tctdoc"));
            g->addWidget(grafico, 0, 1);
            gradeDetalhe = GradeSomenteLeitura(aba, n2, detalhe,
                                               {{"doccod", "Doc", 60},
                                                {"parcod", "Cód", 50},
                                                {"pardes", "Parceiro", 180},
                                                {extra, tituloExtra, 50},
                                                {"tctdoc", "Cob", 40},
                                                {"docsta", "Sit", 30},
                                                {"docdlan", "Lançamento", 80},
                                                {"atraso", "Atraso", 50},
                                                {"docnum", "Número", 80},
                                                {"docbancod", "Banco", 45},
                                                {"docag", "Agência", 60},
                                                {"doccc", "Conta", 70},
                                                {"docv", "Valor", 90},
                                                {"juros", "Juros", 80}});
            g->addWidget(gradeDetalhe, 1, 0, 1, 2);
            total = Total(aba, nomeTotal);
            g->addWidget(total, 2, 0, 1, 2);
            g->setRowStretch(0, 1);
            g->setRowStretch(1, 1);
        };
    TabCR = Aba(QStringLiteral("C.Receber"), QStringLiteral("TabCR"));
    // TabCR and TabCRO are bound to the same two sources. What tells them apart is the type
    // PageControl1Change passes when it opens the queries, so both tabs' grids follow whichever
    // type was opened last.
    abaDocumentos(TabCR, dm->DSCR, dm->DSCR_Det, DBGrid3, DBGrid4, DBChartCR, PanelTotalCR,
                  QStringLiteral("DBGrid3"), QStringLiteral("DBGrid4"), QStringLiteral("DBChartCR"),
                  QStringLiteral("Contas a Receber"), QStringLiteral("PanelTotalCR"), "doctipo",
                  "Tipo");
    TabCRO = Aba(QStringLiteral("C.Receber - Outras"), QStringLiteral("TabCRO"));
    abaDocumentos(TabCRO, dm->DSCR, dm->DSCR_Det, DBGrid5, DBGrid6, DBChartCRO, PanelTotalCRO,
                  QStringLiteral("DBGrid5"), QStringLiteral("DBGrid6"),
                  QStringLiteral("DBChartCRO"), QStringLiteral("Contas a Receber - Outras"),
                  QStringLiteral("PanelTotalCRO"), "doctipo", "Tipo");
    TabInad = Aba(QStringLiteral("Inadimplência"), QStringLiteral("TabInad"));
    abaDocumentos(TabInad, dm->DSInad, dm->DSInad_Det, DBGrid13, DBGrid14, DBChartInad,
                  PanelTotalInad, QStringLiteral("DBGrid13"), QStringLiteral("DBGrid14"),
                  QStringLiteral("DBChartInad"), QStringLiteral("Inadimplência"),
                  QStringLiteral("PanelTotalInad"), "doctipo", "Tipo");
    // The helper has just tied this pie to the summary by collection type. It is pointed instead
    // at a query of its own, with atraso as the label, while the two grids keep their sources.
    DBChartInad->SetDataSource(dm->DSInad_Grafico);
    DBChartInad
        ->SetPieSeries(QStringLiteral("Inadimplência"), QStringLiteral("valor"),
                       QStringLiteral("atraso"))
        .SliceColor = [](int linha, double) {
        // The colour goes by the row's position and ignores the value: first red, second green,
        // the rest orange. This agrees with CorAtraso as long as the query returns the age bands
        // from the most recent to the oldest, so keep that order if its SQL changes.
        return linha == 0 ? clRed : linha == 1 ? clGreen : Laranja;
    };
    DBGrid14->OnDrawColumnCell = {this, &TFormBalanco_Gerencial::DBGrid14DrawColumnCell};

    // Stock for sale at cost.
    TabEstoque = Aba(QStringLiteral("Estoque"), QStringLiteral("TabEstoque"));
    {
        // Four rows: departments, their total, suppliers, their total. Rows 0 and 2 hold the grids
        // and alone get stretch, so the total panels stay thin.
        auto *g = new QGridLayout(TabEstoque);
        DBGrid15 = GradeSomenteLeitura(TabEstoque, QStringLiteral("DBGrid15"), dm->DSEst_Dep,
                                       {{"deppcod", "Cód", 40},
                                        {"deppdes", "Departamento", 200},
                                        {"custo", "Custo", 100},
                                        {"part", "%", 50}});
        g->addWidget(DBGrid15, 0, 0);
        DBChartEstoque =
            Pizza(TabEstoque, QStringLiteral("DBChartEstoque"), QStringLiteral("Estoque"),
                  dm->DSEst_Dep, QStringLiteral("custo"), QStringLiteral("deppdes"));
        // Spans two rows so that the pie stands beside both the department grid and its total.
        g->addWidget(DBChartEstoque, 0, 1, 2, 1);
        PanelTotalEstDep = Total(TabEstoque, QStringLiteral("PanelTotalEstDep"));
        g->addWidget(PanelTotalEstDep, 1, 0);
        DBGrid16 = GradeSomenteLeitura(TabEstoque, QStringLiteral("DBGrid16"), dm->DSEst_Forn,
                                       {{"parcod", "Cód", 50},
                                        {"pardes", "Fornecedor", 200},
                                        {"custo", "Custo", 100},
                                        {"part", "%", 50}});
        g->addWidget(DBGrid16, 2, 0, 1, 2);
        PanelTotalEstForn = Total(TabEstoque, QStringLiteral("PanelTotalEstForn"));
        g->addWidget(PanelTotalEstForn, 3, 0, 1, 2);
        g->setRowStretch(0, 1);
        g->setRowStretch(2, 1);
    }

    TabCPF = Aba(QStringLiteral("C.Pagar - Fornecedor"), QStringLiteral("TabCPF"));
    // Payables repeat the receivables arrangement: both tabs read the same pair of sources and
    // differ by the type code given on opening, here with fortforcod as the extra detail column.
    abaDocumentos(TabCPF, dm->DSCP, dm->DSCP_Det, DBGrid9, DBGrid10, DBChartCPF, PanelTotalCPF,
                  QStringLiteral("DBGrid9"), QStringLiteral("DBGrid10"),
                  QStringLiteral("DBChartCPF"), QStringLiteral("Contas a Pagar - Fornecedor"),
                  QStringLiteral("PanelTotalCPF"), "fortforcod", "Tipo Forn.");
    TabCPO = Aba(QStringLiteral("C.Pagar - Outras"), QStringLiteral("TabCPO"));
    abaDocumentos(TabCPO, dm->DSCP, dm->DSCP_Det, DBGrid11, DBGrid12, DBChartCPO, PanelTotalCPO,
                  QStringLiteral("DBGrid11"), QStringLiteral("DBGrid12"),
                  QStringLiteral("DBChartCPO"), QStringLiteral("Contas a Pagar - Outras"),
                  QStringLiteral("PanelTotalCPO"), "fortforcod", "Tipo Forn.");

    PageControl1->OnChange = {this, &TFormBalanco_Gerencial::PageControl1Change};
    PageControl1->SetActivePage(TabVendas);
}

// The tab handler is called directly because showing the form is not a change of tab; this loads
// the page that is already active.
void TFormBalanco_Gerencial::FormShow(QObject *)
{
    IniciaFormulario(this);
    // The date comes from DataHoraServidor, not from Qt's local clock. In the Qt format MM is the
    // month; lower-case mm would print minutes.
    Panel1->SetCaption(QStringLiteral("  Data: ") +
                       DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy")));
    PageControl1Change(PageControl1);
}

// The queries belong to the data module, so freeing the form would not close them. All twelve are
// closed, whichever tabs were visited. A query added to a tab has to be added to this list too.
void TFormBalanco_Gerencial::FormClose(QObject *, TCloseAction &action)
{
    TDMBG *dm = ObtemDMBG();
    for (TQuery *q : {dm->QueryVen, dm->QueryCaixa, dm->QueryExtrato, dm->QueryCR, dm->QueryCR_Det,
                      dm->QueryCP, dm->QueryCP_Det, dm->QueryInad, dm->QueryInad_Det,
                      dm->QueryInad_Grafico, dm->QueryEst_Dep, dm->QueryEst_Forn})
        q->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    // Asks for the form to be freed rather than just hidden; the next opening therefore builds a
    // new one.
    action = caFree;
}

void TFormBalanco_Gerencial::FormDestroy(QObject *)
{
    // Tests the global pointer instead of calling ObtemDMBG, since at shutdown the module may
    // already be gone and there is then no callback to reset.
    if (DMBG)
        DMBG->OnTituloExtrato = nullptr;
    // The comparison leaves the global alone when it refers to another instance of the form.
    if (FormBalanco_Gerencial == this)
        FormBalanco_Gerencial = nullptr;
}

void TFormBalanco_Gerencial::tbSairClick(QObject *)
{
    Close();
}

// Adds up campo over the query and shows the result in painel. A closed or empty query skips the
// loop and shows zero in the normal text colour, so a total from an earlier load does not linger.
void TFormBalanco_Gerencial::MostraTotal(TPanel *painel, TQuery *query, const QString &campo)
{
    // Summed in cents over every row; the row under the cursor stays where it was.
    qint64 soma = 0;
    if (query->Active() && !query->IsEmpty()) {
        // Fetched once before the loop: the field object stays the same and gives the value of
        // whichever row is current.
        TField &f = query->FieldByName(campo);
        // Keeps the grid and chart from following the cursor through every row; it must be paired
        // with the EnableControls below, after the cursor is back in place.
        query->DisableControls();
        const int atual = query->RecNo();
        // Each value is rounded to whole cents before it is added, so binary fractions cannot pile
        // up: 0.10 and 0.20 become 10 and 20, the sum is 30, and the panel shows 0.30.
        for (query->First(); !query->Eof(); query->Next())
            soma += std::llround(f.AsFloat() * 100);
        query->SetRecNo(atual);
        query->EnableControls();
    }
    const double total = double(soma) / 100;
    painel->SetCaption(QStringLiteral("Total: ") + FormatFloat(QStringLiteral("#,##0.00"), total));
    // The colour is set on every call, so a panel that was red returns to normal once its total is
    // zero or more.
    painel->Font().SetColor(total < 0 ? clRed : clWindowText);
}

// Runs on each change of tab and once from FormShow. The queries are reopened even if the tab was
// seen before, so returning to it refreshes the data. Each branch must open its queries before
// calling MostraTotal, which reads an already open one.
void TFormBalanco_Gerencial::PageControl1Change(QObject *)
{
    TDMBG *dm = ObtemDMBG();
    // Read on each call rather than kept in the form, so the next tab shown uses the company
    // current at that moment.
    const int empresa = Sessao.CodigoEmpresa;
    TTabSheet *aba = PageControl1->ActivePage();
    if (aba == TabVendas) {
        TDMBG::Abre(dm->QueryVen, empresa);
        MostraTotal(PanelTotalVen, dm->QueryVen, QStringLiteral("atendido"));
    } else if (aba == TabCaixas) {
        TDMBG::Abre(dm->QueryCaixa, empresa);
        // With no registers there is no row for the cursor to move to, so the handler that looks
        // after the statement is called by hand.
        if (dm->QueryCaixa->IsEmpty())
            dm->QueryCaixaAfterScroll(*dm->QueryCaixa);
        MostraTotal(PanelTotalCaixa, dm->QueryCaixa, QStringLiteral("saldo"));
    } else if (aba == TabCR || aba == TabCRO) {
        // The type code selects the documents, and the same test below selects the panel. The two
        // must agree, or one tab's sum would appear in the other's panel.
        const QString tipo = aba == TabCR ? QStringLiteral("CRC") : QStringLiteral("CRO");
        TDMBG::Abre(dm->QueryCR, empresa, tipo);
        TDMBG::Abre(dm->QueryCR_Det, empresa, tipo);
        MostraTotal(aba == TabCR ? PanelTotalCR : PanelTotalCRO, dm->QueryCR,
                    QStringLiteral("valor"));
    } else if (aba == TabInad) {
        TDMBG::Abre(dm->QueryInad, empresa);
        TDMBG::Abre(dm->QueryInad_Det, empresa);
        // The pie has its own query, so it must be opened along with the grids'; the total comes
        // from the summary alone.
        TDMBG::Abre(dm->QueryInad_Grafico, empresa);
        MostraTotal(PanelTotalInad, dm->QueryInad, QStringLiteral("valor"));
    } else if (aba == TabEstoque) {
        TDMBG::Abre(dm->QueryEst_Dep, empresa);
        TDMBG::Abre(dm->QueryEst_Forn, empresa);
        MostraTotal(PanelTotalEstDep, dm->QueryEst_Dep, QStringLiteral("custo"));
        MostraTotal(PanelTotalEstForn, dm->QueryEst_Forn, QStringLiteral("custo"));
    } else if (aba == TabCPF || aba == TabCPO) {
        const QString tipo = aba == TabCPF ? QStringLiteral("CPF") : QStringLiteral("CPO");
        TDMBG::Abre(dm->QueryCP, empresa, tipo);
        TDMBG::Abre(dm->QueryCP_Det, empresa, tipo);
        MostraTotal(aba == TabCPF ? PanelTotalCPF : PanelTotalCPO, dm->QueryCP,
                    QStringLiteral("valor"));
    }
}

// Both limits belong to the lower band: 30 gives red, 31 and 60 green, 61 orange. Zero and
// negative days also fall in the first band. It is static because it depends on nothing but its
// argument.
TColor TFormBalanco_Gerencial::CorAtraso(int dias)
{
    return dias <= 30 ? clRed : dias <= 60 ? clGreen : Laranja;
}

// The test looks at the row's saldo and not at the column being drawn, so every cell of a negative
// register turns red. Activity and emptiness are checked first because painting can happen while
// the query is closed. Cells not redrawn here keep the grid's own look.
void TFormBalanco_Gerencial::DBGrid1DrawColumnCell(QObject *, const QRect &rect, int,
                                                   TColumn *column, TGridDrawState state)
{
    TDataSet *ds = DBGrid1->DataSet();
    if (ds && ds->Active() && !ds->IsEmpty() &&
        ds->FieldByName(QStringLiteral("saldo")).AsFloat() < 0)
        DesenhaCelulaGrid(DBGrid1, clRed, rect, this, state, column);
}

// The colour follows the movement's own value, cxmvv, not the running balance in acumulado: a
// credit of 50 that leaves the balance at -20 is not painted red.
void TFormBalanco_Gerencial::DBGrid8DrawColumnCell(QObject *, const QRect &rect, int,
                                                   TColumn *column, TGridDrawState state)
{
    TDataSet *ds = DBGrid8->DataSet();
    if (ds && ds->Active() && !ds->IsEmpty() &&
        ds->FieldByName(QStringLiteral("cxmvv")).AsFloat() < 0)
        DesenhaCelulaGrid(DBGrid8, clRed, rect, this, state, column);
}

// Unlike the other two drawing handlers there is no sign test: every row is coloured by its
// atraso, so 45 days gives a green row.
void TFormBalanco_Gerencial::DBGrid14DrawColumnCell(QObject *, const QRect &rect, int,
                                                    TColumn *column, TGridDrawState state)
{
    TDataSet *ds = DBGrid14->DataSet();
    if (ds && ds->Active() && !ds->IsEmpty())
        DesenhaCelulaGrid(DBGrid14,
                          CorAtraso(ds->FieldByName(QStringLiteral("atraso")).AsInteger()), rect,
                          this, state, column);
}
