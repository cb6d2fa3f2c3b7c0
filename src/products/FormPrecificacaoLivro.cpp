/*
 * Drives a price-setting screen in which one dataset, QueryPreco, feeds two grids: DBGrid1 with
 * the product side and DBGrid2 with the costs, rates and prices per price book. bbSelClick turns
 * the filters into one parametrized statement, opens it and hides rows outside the value filter;
 * QueryPrecoCalcFields then derives costs, margins and suggested prices through the cost and price
 * policies. HabilitaConsulta switches between consulting and altering, and the enabled state of
 * tbGravar is what the other methods read as that mode. Changed rows are remembered by record
 * number in linhasMarcadas_, which tbGravarClick walks to save and Desiste throws away. The flags
 * percorrendo_ and EmLote keep scroll handling quiet while code, not the user, moves through the
 * rows.
 */
#include "products/FormPrecificacaoLivro.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/ComandosLotePreco.h"
#include "products/FormPreco.h"
#include "products/FormPrecoItemLivro.h"
#include "products/FormPrecoSimulacao.h"
#include "products/GravacaoPreco.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "products/PoliticaPrecoVarejo.h"
#include "products/TelaPrecificacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

// A QPointer turns null by itself when the form is destroyed, so code that reaches the screen
// through this global must test it before use.
QPointer<TFormPrecificacaoLivro> FormPrecificacaoLivro;

namespace {

// One stored field of QueryPreco. CriaDataSets hands the three values to AddField; the numeric and
// date entries carry 0 as tamanho, because a length matters for text alone.
struct TCampoLivro
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
};

// The fields of the rows, in the order of the statement.
const std::vector<TCampoLivro> &CamposLivro()
{
    // The order here follows the select list that MontaSQLPreco puts together from three pieces:
    // SelectLivro, ColunasTipoValorFpe() and SelectLivroFim. The five chkGrava fields are the
    // place of the middle piece, between precoalthorario and atualizado. A column added to the
    // statement needs its entry at the same position here, and the other way round.
    static const std::vector<TCampoLivro> campos{
        {"chk", ftString, 1},
        {"procod", ftInteger, 0},
        {"precoprocod", ftInteger, 0},
        {"proref", ftString, 60},
        {"prodes", ftString, 254},
        {"proncm", ftString, 254},
        {"uvecodbar", ftString, 0},
        {"uvedes", ftString, 60},
        {"uveun", ftString, 6},
        {"famcod", ftInteger, 0},
        {"famdes", ftString, 60},
        {"estqtde", ftFloat, 0},
        {"lpcod", ftInteger, 0},
        {"lpdes", ftString, 80},
        {"lpuf", ftString, 2},
        {"lplpcod", ftInteger, 0},
        {"lpempparcod", ftInteger, 0},
        {"lppercfrete", ftFloat, 0},
        {"emppercdespfixa", ftFloat, 0},
        {"emppercirpj", ftFloat, 0},
        {"empperccsll", ftFloat, 0},
        {"gtaliqefet", ftFloat, 0},
        {"gtibsaliqmun", ftFloat, 0},
        {"gtibspercredmun", ftFloat, 0},
        {"gtibsaliquf", ftFloat, 0},
        {"gtibspercreduf", ftFloat, 0},
        {"gtcbsaliq", ftFloat, 0},
        {"gtcbspercred", ftFloat, 0},
        {"cstpiscofins_aliq_pis", ftFloat, 0},
        {"cstpiscofins_aliq_cofins", ftFloat, 0},
        {"gtperccredicmsbenef", ftFloat, 0},
        {"tem_trib", ftString, 1},
        {"estdtultentr", ftDate, 0},
        {"estnfultentr", ftInteger, 0},
        {"estserieultentr", ftString, 4},
        {"estforparcodultentr", ftInteger, 0},
        {"estvlnfultentr", ftFloat, 0},
        {"estvlfreteultentr", ftFloat, 0},
        {"estvlipiultentr", ftFloat, 0},
        {"estvlstultentr", ftFloat, 0},
        {"estvloutrosultentr", ftFloat, 0},
        {"estvloutrosdespfornultentr", ftFloat, 0},
        {"estvldescultentr", ftFloat, 0},
        {"estvlcredicmsultentr", ftFloat, 0},
        {"estperccredicmsultentr", ftFloat, 0},
        {"estvlcredpiscofinsultentr", ftFloat, 0},
        {"estperccredpiscofinsultentr", ftFloat, 0},
        {"estaprovcredicms", ftString, 1},
        {"estcustocompra", ftFloat, 0},
        {"estcustoreal", ftFloat, 0},
        {"temcusto", ftString, 1},
        {"estempparcod", ftInteger, 0},
        {"precoperccom", ftFloat, 0},
        {"precoperccomercial", ftFloat, 0},
        {"precopercoutrasdespvenda", ftFloat, 0},
        {"precopercdespfixa", ftFloat, 0},
        {"precomargideal", ftFloat, 0},
        {"precomarkupideal", ftFloat, 0},
        {"precovlvendafuturo", ftFloat, 0},
        {"precovlvendaatual", ftFloat, 0},
        {"precodesc", ftFloat, 0},
        {"precoaum", ftFloat, 0},
        {"precopercncontr", ftFloat, 0},
        {"precoalthorario", ftDateTime, 0},
        {"chkGravaPercFrete", ftString, 1},
        {"chkGravaPercIPI", ftString, 1},
        {"chkGravaPercST", ftString, 1},
        {"chkGravaPercOutrasDesp", ftString, 1},
        {"chkGravaPercOutrasDespForn", ftString, 1},
        {"atualizado", ftString, 1},
        {"precoanthorario", ftDateTime, 0},
        {"precoantvlvenda", ftFloat, 0},
        {"ordem", ftInteger, 0},
    };
    return campos;
}

// The select list of the rows (the fields above, in their order).
const char *const SelectLivro =
    "select cast(case when precodisp = 'S' then 'X' else '' end as varchar(1)) as chk,\n"
    " procod, precoprocod, proref, prodes, proncm, uvecodbar, uvedes, uveun, famcod, famdes,\n"
    " estqtde, lpcod, lpdes, lpuf, lplpcod, lpempparcod, lppercfrete,\n"
    " coalesce(emppercdespfixa, 0) as emppercdespfixa, coalesce(emppercirpj, 0) as emppercirpj,\n"
    " coalesce(empperccsll, 0) as empperccsll, coalesce(gtaliqefet, 0) as gtaliqefet,\n"
    " coalesce(gtibsaliqmun, 0) as gtibsaliqmun, coalesce(gtibspercredmun, 0) as "
    "gtibspercredmun,\n"
    " coalesce(gtibsaliquf, 0) as gtibsaliquf, coalesce(gtibspercreduf, 0) as gtibspercreduf,\n"
    " coalesce(gtcbsaliq, 0) as gtcbsaliq, coalesce(gtcbspercred, 0) as gtcbspercred,\n"
    " coalesce(cstpiscofins_aliq_pis, 0) as cstpiscofins_aliq_pis,\n"
    " coalesce(cstpiscofins_aliq_cofins, 0) as cstpiscofins_aliq_cofins, gtperccredicmsbenef,\n"
    " cast(case when coalesce(gtcod, 0) > 0 then 'S' else 'N' end as varchar(1)) as tem_trib,\n"
    " estdtultentr, estnfultentr, estserieultentr, estforparcodultentr, estvlnfultentr,\n"
    " estvlfreteultentr, estvlipiultentr, estvlstultentr, estvloutrosultentr,\n"
    " estvloutrosdespfornultentr, estvldescultentr, estvlcredicmsultentr,\n"
    " estperccredicmsultentr, estvlcredpiscofinsultentr, estperccredpiscofinsultentr,\n"
    " estaprovcredicms, estcustocompra, estcustoreal,\n"
    " cast(case when coalesce(estcustoreal, 0) = 0 then 'N' else 'S' end as varchar(1)) as "
    "temcusto,\n"
    " estempparcod, precoperccom, precoperccomercial,\n"
    " coalesce(precopercoutrasdespvenda, 0) as precopercoutrasdespvenda,\n"
    " coalesce(precopercdespfixa, emppercdespfixa) as precopercdespfixa, precomargideal,\n"
    " precomarkupideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum,\n"
    " precopercncontr, precoalthorario,\n";
// … the fiscal entry's kinds of value, then these.
const char *const SelectLivroFim =
    " cast('S' as varchar(1)) as atualizado, localtimestamp(0) as precoanthorario,\n"
    " precovlvendaatual as precoantvlvenda,\n"
    " case when lplpcod > 0 then 1 else 0 end as ordem";

// The price grid's columns: field, title, shown, read-only.
// The price grid's columns: the books' hidden, the last entry's, then the prices'.
const std::vector<TColunaGradePreco> &ColunasPreco()
{
    // Built once, at the first call, and shared from then on. chk is present but hidden in this
    // grid, since DBGrid1 is the one that shows the mark.
    static const std::vector<TColunaGradePreco> colunas = [] {
        std::vector<TColunaGradePreco> c{
            {"chk", " ", false, false},
            {"lpcod", "Cód.Livro", false, true},
            {"lpdes", "Livro de Preço", false, true},
            {"lpuf", "UF", false, true},
        };
        // The last-entry columns are inserted between the book's four and the prices, so their
        // number shifts the position of each column after them. ColunaMargIdeal and ColunaFuturo
        // depend on that shift.
        c.insert(c.end(), ColunasUltimaEntrada().begin(), ColunasUltimaEntrada().end());
        c.insert(c.end(), {
                              {"estcustocompra", "Custo Compra", true, true},
                              {"CredICMS", "Vl Cred. ICMS", false, true},
                              {"estvlcredpiscofinsultentr", "Vl. Cred PIS/COFINS", false, false},
                              {"custoContabil", "Custo Contábil", true, false},
                              {"precoperccom", "% Comissão", true, false},
                              {"lppercfrete", "% Frete", false, false},
                              {"precopercoutrasdespvenda", "Outras Desp. Ven", false, true},
                              {"gtaliqefet", "% ICMS", false, false},
                              {"cstpiscofins_aliq_pis", "% PIS", false, false},
                              {"cstpiscofins_aliq_cofins", "% COFINS", false, false},
                              {"percfederal", "% Outros Impostos", false, false},
                              {"emppercirpj", "%IRPJ", false, true},
                              {"empperccsll", "%CSLL", false, true},
                              {"emppercdespfixa", "% Desp. Fixa", false, false},
                              {"pmz", "PMZ", false, true},
                              {"precomargideal", "% Marg. Ideal", false, false},
                              {"precomarkupideal", "% Markup Ideal", true, false},
                              {"vlvendaideal", "Preço Ideal", true, true},
                              {"precovlvendafuturo", "Preço Futuro", true, false},
                              {"margfuturo", "% Marg. Futuro", false, true},
                              {"precovlvendaatual", "Preço Atual", true, false},
                              {"margatual", "% Marg. Atual", true, true},
                              {"markupatual", "% MarkUp Atual", true, false},
                              {"precodesc", "% Desc", true, false},
                              {"precoaum", "% Aum", false, false},
                              {"precopercncontr", "% Não Contr.", false, false},
                          });
        return c;
    }();
    return colunas;
}

// Positions in ColunasPreco() used by QueryPrecoAfterScroll to lock cells. Four book columns come
// first, then the last-entry ones, then the price block, where precomargideal has offset 15 and
// precovlvendafuturo offset 18. With eight last-entry columns that gives 4 + 8 + 15 = 27 and 4 + 8
// + 18 = 30. Adding, removing or moving a column ahead of them means changing these numbers too.
constexpr int ColunaMargIdeal = 27;
constexpr int ColunaFuturo = 30;

// Calculated fields, in the order the calculation resolves them.
enum TCampoCalc {
    // These values are indexes into NomesCamposCalc(), so both lists must change together. The
    // first six names fill 0 to 5, which makes cVenda 6, the start of the block that LeVendaGrade
    // reads by offset.
    cCustoCompra,
    cVlCredICMS,
    cVlNF,
    cPercCredBenef,
    cVlCredPisCofins,
    cAprovICMS,
    // The sale's inputs read alike (TVendaGrade).
    cVenda,
    // The rates read alike (TImpostoGrade), then the screen's own.
    cImpostos = cVenda + gvQtde,
    // The block sizes gvQtde and igQtde push this value past the two shared lists, so it keeps
    // pointing at precomarkupideal when a shared list grows, provided its name array grows by the
    // same amount.
    cMarkupIdeal = cImpostos + igQtde,
    cFuturo,
    cAtual,
    cCredICMS,
    cCustoContabil,
    cPercFederal,
    cPMZ,
    cIdeal,
    cMargFuturo,
    cMargAtual,
    cMarkupAtual,
    cFinalIBS,
    cQtdeCamposCalc
};
// Their fields, in that order.
const std::vector<const char *> &NomesCamposCalc()
{
    // The list is joined in the same three stages as the enum: six own names, the shared sale and
    // tax names, then twelve names from precomarkupideal to precofinalcomibs, matching
    // cMarkupIdeal to cFinalIBS. A name out of place would raise no error here; the calculation
    // would simply read or write another field.
    static const std::vector<const char *> nomes = [] {
        std::vector<const char *> n{
            "estcustocompra",      "estvlcredicmsultentr",      "estvlnfultentr",
            "gtperccredicmsbenef", "estvlcredpiscofinsultentr", "estaprovcredicms",
        };
        n.insert(n.end(), std::begin(NomesVendaGrade), std::end(NomesVendaGrade));
        n.insert(n.end(), std::begin(NomesImpostosGrade), std::end(NomesImpostosGrade));
        n.insert(n.end(), {"precomarkupideal", "precovlvendafuturo", "precovlvendaatual",
                           "CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                           "margfuturo", "margatual", "markupatual", "precofinalcomibs"});
        return n;
    }();
    return nomes;
}

} // namespace

const QStringList &TFormPrecificacaoLivro::CamposRastreados()
{
    // The tracked fields come from the list shared by the price screens, extended with
    // precomarkupideal, which this screen lets the user type and also has saved.
    static const QStringList campos =
        CamposRastreadosPrecos({QStringLiteral("precomarkupideal")}, false);
    return campos;
}

TFormPrecificacaoLivro::TFormPrecificacaoLivro(QWidget *parent)
    : TFormGradePrecos(parent, QStringLiteral("FormPrecificacaoLivro"),
                       QStringLiteral("Precificação Livro"), 1150, 690)
{
    // The steps depend on each other. The fields must exist before MontaColunas looks them up to
    // set labels, the grids must exist before comandos_ takes a reference to DBGrid2, and the
    // buttons must exist before HabilitaConsulta switches them.
    CriaDataSets();
    TColunasGravacaoPreco colunas;
    colunas.Estoque = CamposEstoqueGravados(false);
    colunas.MarkupIdeal = true;
    // The select loads precoantvlvenda as a second copy of precovlvendaatual, with the time of
    // loading in precoanthorario. The old price therefore stays available in the row after the
    // user overwrites the current one: a product loaded at 10,00 and changed to 12,00 still
    // carries 10,00 there.
    colunas.PrecoAnterior = true;
    gravacao_ = std::make_unique<TGravacaoPreco>(*QueryPreco, colunas, casasPreco_);
    MontaLayout();
    MontaColunas();
    // The batch commands are given PercorreLinhas as their way of visiting rows, so the guards,
    // the suspended controls and the return to the starting row are written once, in that method.
    comandos_ = std::make_unique<TComandosLotePreco>(
        *DBGrid2, CamposAjustaveis(),
        [this](const TComandosLotePreco::TPasso &passo) { PercorreLinhas(passo); });
    LigaGradesPrecos();
    DBGrid1->OnTitleClick = {this, &TFormPrecificacaoLivro::DBGrid1TitleClick};
    HabilitaConsulta(true);

    // The first book as the default, its description looked up as when the edit is left.
    TEdit *livro = FrameFormPrecoFiltros1->EditLPCod;
    livro->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select lpcod from lp order by lpcod limit 1 "))));
    if (livro->OnExit)
        livro->OnExit(livro);
}

TFormPrecificacaoLivro::~TFormPrecificacaoLivro() = default;

void TFormPrecificacaoLivro::CriaDataSets()
{
    // Each float field first gets the percentage format, prices included. The loop at the end of
    // the method then replaces it for the three sale prices, so that loop has to stay after both
    // this one and the creation of vlvendaideal.
    for (const TCampoLivro &c : CamposLivro()) {
        TField &f = QueryPreco->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        if (c.tipo == ftFloat)
            f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    // Calculated fields have no column in the statement. QueryPrecoCalcFields fills them row by
    // row, and a name added here also needs a place in TCampoCalc and NomesCamposCalc() to receive
    // a value.
    for (const char *nome : {"CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                             "margfuturo", "margatual", "markupatual", "precofinalcomibs"}) {
        TField &f = QueryPreco->AddCalcField(QString::fromLatin1(nome), ftFloat);
        f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    // Prices use mascaraPreco_ in place of the percentage format, for display and editing alike,
    // so a value looks the same while it is being typed as afterwards.
    for (const char *nome : {"precovlvendafuturo", "precovlvendaatual", "vlvendaideal"})
        QueryPreco->FieldByName(QString::fromLatin1(nome))
            .SetDisplayFormat(mascaraPreco_)
            .SetEditFormat(mascaraPreco_);
    // Rows are not removed here either.
    QueryPreco->BeforeDelete = [](TDataSet &) { Abort(); };
}

void TFormPrecificacaoLivro::MontaLayout()
{
    MontaBarraPrecos(
        QStringLiteral("PRECIFICAÇÃO VAREJO [v26.08.19.01]"), [] {}, nullptr);
    QVBoxLayout *layout = nullptr;
    // The page builder returns the pricing page's layout and also sets layout, which starts null
    // and is needed again by the last call of this method to place the simulation and footer.
    QVBoxLayout *precificacao = MontaPaginasPrecos(layout);
    auto *grades = new QHBoxLayout;
    // Both grids are bound to the same data source and so share one current row: moving in one
    // moves the other, and the product shown on the left is the one whose prices are on the right.
    // The stretch factors 2 and 3 give DBGrid2 the larger share of the width.
    DBGrid1 = new TDBGrid(TabSheet2);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsPreco);
    DBGrid1->SetReadOnly(true);
    DBGrid2 = new TDBGrid(TabSheet2);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsPreco);
    grades->addWidget(DBGrid1, 2);
    grades->addWidget(DBGrid2, 3);
    precificacao->addLayout(grades, 3);

    ImageList1 = new TImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    MontaImagensPreco(*ImageList1);

    QHBoxLayout *legenda = MontaLegendaPrecos(
        true, {{0, "Preço Menor que o Preço ideal"}, {1, "Preço Maior que o Preço ideal"}});
    // The choice made here is read by ImprimeAtualizacaoPreco, so one format selector serves both
    // print buttons beside it.
    rgFormato = FormatoRelatorioConsulta(PanelLegenda, "rgFormato");
    legenda->addWidget(rgFormato);
    bbImprimirAlteracaoPreco = new TBitBtn(QStringLiteral("&Impr.Alteração"), PanelLegenda);
    bbImprimirAlteracaoPreco->SetName(QStringLiteral("bbImprimirAlteracaoPreco"));
    bbImprimirAlteracaoPreco->OnClick = {this,
                                         &TFormPrecificacaoLivro::bbImprimirAlteracaoPrecoClick};
    legenda->addWidget(bbImprimirAlteracaoPreco);
    bbImprLista = new TBitBtn(QStringLiteral("&Impr.Lista"), PanelLegenda);
    bbImprLista->SetName(QStringLiteral("bbImprLista"));
    bbImprLista->OnClick = {this, &TFormPrecificacaoLivro::bbImprListaClick};
    legenda->addWidget(bbImprLista);
    precificacao->addWidget(PanelLegenda);

    MontaSimulacaoERodape(precificacao, layout, 460);
}

void TFormPrecificacaoLivro::MontaColunas()
{
    // The mark must stay the first column: bbSelClick and MarcaTodos reach its title through
    // Columns()[0], and use that title to remember whether the whole grid is marked.
    static const TColunaGradePreco produtos[] = {{"chk", " ", true, false},
                                                 {"proref", "Referência", true, true},
                                                 {"uvecodbar", "Cód. Barras", true, true},
                                                 {"procod", "Código", true, true},
                                                 {"prodes", "Descrição", true, true},
                                                 {"famdes", "Família", true, true},
                                                 {"estqtde", "Estoque", true, true}};
    DBGrid1->Columns().BeginUpdate();
    for (const TColunaGradePreco &c : produtos)
        ColunaPreco(DBGrid1, c.campo, QString::fromUtf8(c.titulo), c.visivel, c.somenteLeitura);
    // Widths are matched to the columns by position, seven of each. A product column added above
    // needs a width at the same place and a higher loop limit.
    const int larguras[] = {20, 70, 100, 60, 220, 110, 70};
    for (int i = 0; i < 7; ++i)
        DBGrid1->Columns()[i]->SetWidth(larguras[i]);
    DBGrid1->Columns().EndUpdate();

    DBGrid2->Columns().BeginUpdate();
    for (const TColunaGradePreco &c : ColunasPreco()) {
        ColunaPreco(DBGrid2, c.campo, QString::fromUtf8(c.titulo), c.visivel, c.somenteLeitura);
        // The fields answer by the titles the user reads (messages, column search).
        if (c.titulo[0] != ' ')
            QueryPreco->FieldByName(QString::fromLatin1(c.campo))
                .SetDisplayLabel(QString::fromUtf8(c.titulo));
    }
    DBGrid2->Columns().EndUpdate();
    // The computed columns are not typed into: the next calculation would replace them.
    for (const char *nome : {"CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                             "margfuturo", "margatual", "markupatual", "precofinalcomibs"})
        QueryPreco->FieldByName(QString::fromLatin1(nome)).SetReadOnly(true);
}

// Sets the whole screen to consulting (true) or altering (false). Filters, selection and exit
// belong to consulting and saving belongs to altering, so the selection cannot be replaced while
// changes are pending.
void TFormPrecificacaoLivro::HabilitaConsulta(bool consulta)
{
    // Altering needs an open selection with at least one row. That is why bbSelClick calls this
    // method again after opening the query, even though the mode itself has not changed.
    tbAlterar->SetEnabled(consulta && QueryPreco->Active() && !QueryPreco->IsEmpty());
    DsPreco->SetAutoEdit(!consulta);
    bbSel->SetEnabled(consulta);
    bbLimpar->SetEnabled(consulta);
    tbSair->SetEnabled(consulta);
    tbGravar->SetEnabled(!consulta);
    FrameFormPrecoFiltros1->HabilitarFiltros(consulta);
    // Column locks depend on the mode as well as on the row, and the row has not moved here, so
    // the scroll handler is called by hand. It has to come after tbGravar is set, because it takes
    // the mode from that button.
    if (QueryPreco->Active())
        QueryPrecoAfterScroll(*QueryPreco);
}

// ---- selection

void TFormPrecificacaoLivro::MontaSQLPreco(TSQLParametrizado &sql) const
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    auto preenchido = [](const TEdit *edit) { return !edit->Text().trimmed().isEmpty(); };
    // The text is bound as a number, or as null when it is not a valid integer. In SQL a
    // comparison with null is not true, so a code such as "12a" selects no rows instead of raising
    // a syntax error or being ignored.
    auto codigo = [&sql](const TEdit *edit, const char *nome) {
        bool ok = false;
        const int valor = edit->Text().trimmed().toInt(&ok);
        return sql.Parametro(QString::fromLatin1(nome), ok ? Variant(valor) : Variant::Null());
    };
    // One code and several codes take the same route: they travel as a single integer array and
    // the condition reads column = any(array). Codes 3 and 7, for example, match rows whose column
    // is 3 or 7, and the shape of the statement does not depend on how many were chosen.
    auto lista = [&sql](TEdit *edit, TEdit *editLista, const char *nome) {
        return QStringLiteral("any(cast(") +
               sql.Parametro(QString::fromLatin1(nome),
                             Variant(ArrayInteiros(RetornaCodigosFiltro(edit, editLista, false)))) +
               QStringLiteral(" as integer[]))");
    };
    // The three pieces are joined without adding any comma. SelectLivro ends in one and
    // SelectLivroFim starts straight with a column, so the text from ColunasTipoValorFpe() has to
    // end with a comma as well.
    sql.Add(QString::fromLatin1(SelectLivro) + ColunasTipoValorFpe() +
            QString::fromLatin1(SelectLivroFim));
    // The plain joins decide which rows exist at all: a product needs a unit of type P, a stock
    // record that is not out of line, and a book belonging to that stock's company. A product in
    // two books of a company therefore gives two rows, one per book.
    sql.Add(QStringLiteral("from pro"));
    sql.Add(QStringLiteral(" join uve on uveprocod = procod and uvetipo = 'P'"));
    sql.Add(QStringLiteral(" join est on procod = estprocod and coalesce(estforalinha,'N') <> "
                           "'S'"));
    sql.Add(QStringLiteral(" join lp on estempparcod = lpempparcod"));
    sql.Add(QStringLiteral(" join emp on lpempparcod = empparcod"));
    sql.Add(QStringLiteral(" join par on parcod = empparcod"));
    sql.Add(QStringLiteral(" join mun on muncod = parmuncod"));
    sql.Add(QStringLiteral(" join regtrib on regtribcod = empregtribcod"));
    sql.Add(QStringLiteral(" join cstpiscofins on cstpiscofinscod = estcstpiscofinscod and "
                           "cstpiscofins_regtribcod = empregtribcod"));
    const QString clientes = f.MontaJoinLivrosCliente(&sql);
    if (!clientes.isEmpty())
        sql.Add(clientes);
    // The kinds of value are looked up for the supplier of the product's last entry in that
    // company. It is a left join, so a product with no such record stays in the list with null
    // kinds.
    sql.Add(QStringLiteral(" left join (select fpeempparcod as fpe_emp, fpeforparcod as fpe_par, "
                           "fpeprocod as fpe_pro, fpefretetipovalor, fpeipitipovalor, "
                           "fpesttipovalor, fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor "
                           "from fpe) as f2 on f2.fpe_pro = procod and f2.fpe_par = "
                           "estforparcodultentr and f2.fpe_emp = estempparcod"));
    // Left join, so that a product with no price yet in the book still appears and can receive its
    // first one. Its price columns, precoprocod among them, then come back null.
    sql.Add(QStringLiteral(" left join preco on procod = precoprocod and precolpcod = lpcod"));
    // Two sources can give the tax group: a rule for the product itself and a rule for its NCM,
    // both for the same origin and destination state. The coalesce in the gt join prefers the
    // product's rule. With neither, gtcod is null, tem_trib becomes 'N' and QueryPrecoAfterScroll
    // locks the row.
    sql.Add(QStringLiteral(" left join tribpro on tribproregtribcod = regtribcod and "
                           "tribprouforig = munufsigla and tribproufdest = lpuf and "
                           "tribproprocod = procod"));
    sql.Add(QStringLiteral(" left join trib on tribregtribcod = regtribcod and tribuforig = "
                           "munufsigla and tribufdest = lpuf and tribncm = proncm"));
    sql.Add(QStringLiteral(" left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)"));
    sql.Add(QStringLiteral(" left join fam on famcod = profamcod"));
    // This condition also gives the where clause a first term, so each optional filter below can
    // begin with " and" whether or not others precede it.
    sql.Add(QStringLiteral("where procod > 0"));
    // The product and book conditions of the frame, every value bound.
    if (preenchido(f.EditProCod))
        sql.Add(QStringLiteral(" and procod = ") + lista(f.EditProCod, f.EditProDes, "pros"));
    if (preenchido(f.EditFamCod))
        sql.Add(QStringLiteral(" and profamcod = ") + codigo(f.EditFamCod, "fam"));
    if (preenchido(f.EditScatCod))
        sql.Add(QStringLiteral(" and proscatcod = ") + codigo(f.EditScatCod, "scat"));
    if (preenchido(f.EditCatCod))
        sql.Add(QStringLiteral(" and procatcod = ") + codigo(f.EditCatCod, "cat"));
    if (preenchido(f.EditSecpCod))
        sql.Add(QStringLiteral(" and prosecpcod = ") + codigo(f.EditSecpCod, "secp"));
    if (preenchido(f.EditDepCod))
        sql.Add(QStringLiteral(" and prodeppcod = ") + codigo(f.EditDepCod, "depp"));
    if (preenchido(f.EditMarcaCod))
        sql.Add(QStringLiteral(" and promarcascod = ") + codigo(f.EditMarcaCod, "marca"));
    if (preenchido(f.EditAppCod))
        sql.Add(QStringLiteral(" and estappcod = ") + codigo(f.EditAppCod, "app"));
    // The test is on the joined f2 record, not on the product. With a supplier chosen, rows that
    // found no f2 record have null here and drop out, so for this filter the left join acts as an
    // inner one.
    if (preenchido(f.EditForn))
        sql.Add(QStringLiteral(" and f2.fpe_par = ") + codigo(f.EditForn, "forn"));
    if (cbPrecodisp->Checked())
        sql.Add(QStringLiteral(" and precodisp = 'S'"));
    // The period applies when CBQ is unticked and the first choice of cbProd is selected. The
    // column is cast to a date, so both ends are inclusive: a period ending on the 31st keeps an
    // entry made late that day.
    if (!f.CBQ->Checked() && f.cbProd->ItemIndex() == 0)
        sql.Add(QStringLiteral(" and cast(estdtultentr as date) between ") +
                sql.Parametro(QStringLiteral("dtiprod"), Variant(f.DTI_Prod->Date())) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtfprod"), Variant(f.DTF_Prod->Date())));
    if (preenchido(f.EditEmpCod))
        sql.Add(QStringLiteral(" and estempparcod = ") + lista(f.EditEmpCod, f.EditEmpDes, "emps"));
    if (preenchido(f.EditUFSigla))
        sql.Add(QStringLiteral(" and lpuf = ") +
                sql.Parametro(QStringLiteral("uf"),
                              Variant(f.EditUFSigla->Text().trimmed().toUpper())));
    // The base book and the books derived from it.
    const QString livros = lista(f.EditLPCod, f.EditLPDes, "lps");
    sql.Add(QStringLiteral(" and (lpcod = ") + livros + QStringLiteral(" or lplpcod = ") + livros +
            QStringLiteral(")"));
    // The price period: the last alteration of the price, or its creation when never altered.
    if (!f.checkUltAltPreco->Checked() && f.cbAlteracaoPreco->ItemIndex() == 0)
        sql.Add(QStringLiteral(" and cast(coalesce(precoalthorario, precocadhorario) as date) "
                               "between ") +
                sql.Parametro(QStringLiteral("dtipreco"), Variant(f.DTI_Preco->Date())) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtfpreco"), Variant(f.DTF_Preco->Date())));
    // Rows of the same product stay together, and ordem is 0 for a book with no parent and 1 for a
    // derived one. The base book therefore comes first in each product's group, followed by the
    // derived books by description.
    sql.Add(QStringLiteral("order by prodes, procod, ordem, lpdes"));
}

// Runs the selection. The base book is checked before the current rows are touched, so a missing
// book leaves the previous result open and takes the user back to the filter page.
void TFormPrecificacaoLivro::bbSelClick(QObject *)
{
    TEdit *livro = FrameFormPrecoFiltros1->EditLPCod;
    try {
        Validar::EditPreenchidoMaiorQueZero(
            livro, QStringLiteral("Selecione o livro de preço base"), false);
    } catch (const TExcecaoEdit &e) {
        PageControl1->SetActivePage(TabSheet1);
        MostraExcecaoEdit(e);
        return;
    }
    TSQLParametrizado sql;
    MontaSQLPreco(sql);

    QueryPreco->DisableControls();
    // Turns the controls back on when the method ends, by whatever way. If opening the query
    // throws, the grids would otherwise stay frozen.
    struct TReabilita
    {
        TQuery *q;
        ~TReabilita() { q->EnableControls(); }
    } reabilita{QueryPreco};
    QueryPreco->Close();
    // The value filter belongs to the previous rows. It is taken off before the new statement
    // opens and is applied again by FiltraValores once the new rows are there.
    filtrandoValores_ = false;
    QueryPreco->SetFiltered(false);
    QueryPreco->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QueryPreco);
    sqlPreco_ = sql;
    // Marks are record numbers, so they mean nothing for another result: row 5 is now a different
    // product and book. The title goes back to blank for the same reason, so the next click on it
    // marks everything.
    linhasMarcadas_.clear();
    DBGrid1->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
    AbreTabela(*QueryPreco);
    // The rows that fail the range and comparison are hidden.
    FiltraValores([](int, int) {}, true);
    HabilitaConsulta(true);
    PageControl1->SetActivePage(TabSheet2);
}

// ---- calculated columns and row rules

void TFormPrecificacaoLivro::QueryPrecoCalcFields(TDataSet &d)
{
    // The fields are looked up by name on the first call and kept as pointers in enum order,
    // because this handler runs for each row and again after edits. The pointers rely on the
    // fields being created once, in CriaDataSets, and surviving the reopening of the query.
    if (camposCalc_.empty())
        for (const char *nome : NomesCamposCalc())
            camposCalc_.push_back(&d.FieldByName(QString::fromLatin1(nome)));
    const std::vector<TField *> &c = camposCalc_;
    auto v = [&c](TCampoCalc i) { return c[i]->AsFloat(); };

    TPoliticaCustoContabil custo;
    custo.CustoCompra = v(cCustoCompra);
    custo.VlCredICMS = v(cVlCredICMS);
    // The benefit is a percentage of the invoice value, turned here into money: 5 % on an entry of
    // 200,00 gives 5 / 100 * 200 = 10,00.
    custo.VlCredICMSEfet = v(cPercCredBenef) / 100 * v(cVlNF);
    custo.VlCredPisCofins = v(cVlCredPisCofins);
    // A value other than exactly "S", an empty one included, counts as not using the ICMS credit.
    custo.AproveitaCredICMS = c[cAprovICMS]->AsString() == QLatin1String("S");
    const double custoContabil = custo.CustoContabil();
    c[cCredICMS]->SetAsFloat(custo.CredICMS());
    c[cCustoContabil]->SetAsFloat(custoContabil);

    TPoliticaPrecoVarejo preco;
    preco.VlCustoCompra = v(cCustoCompra);
    preco.VlCustoContabil = custoContabil;
    // Both are references into preco, so filling them through the two shared readers fills the
    // policy itself. Copies would leave its calculations without rates.
    Varejo::TDespesasVenda &despesas = preco.DespesasVenda();
    Varejo::TImpostos &impostos = preco.Impostos();
    // The readers ask for their inputs by offset and the lambda adds the start of the block.
    // Offset 0 is cVenda here and cImpostos in the next call, which is what lets other price grids
    // share the same readers.
    LeVendaGrade(despesas, impostos, [&c](int i) { return c[cVenda + i]->AsFloat(); });
    LeImpostosGrade(impostos, preco.Previsao(),
                    [&c](int i) { return c[cImpostos + i]->AsFloat(); });
    preco.SetMarkupIdeal(v(cMarkupIdeal));
    preco.VlPrecoFuturo = v(cFuturo);
    preco.VlPrecoAtual = v(cAtual);

    // Read after LeImpostosGrade has loaded the rates this percentage is derived from.
    c[cPercFederal]->SetAsFloat(impostos.PercPisCofins());
    // A row whose percentages reach 100 % has no PMZ nor ideal price: those cells stay empty
    // instead of stopping the whole grid.
    try {
        // The three results share one try, so the first that throws also skips those after it,
        // while anything already written in the row stays. Other kinds of exception are not caught
        // here.
        c[cPMZ]->SetAsFloat(preco.VlPMZ());
        c[cIdeal]->SetAsFloat(preco.VlPrecoIdeal());
        c[cFinalIBS]->SetAsFloat(preco.VlPrecoFinal());
    } catch (const EDivisaoPrecoPorZero &) {
    }
    // The margins are outside the try, so a row without an ideal price can still show the margins
    // of the prices it has.
    c[cMargFuturo]->SetAsFloat(preco.PercMargemFuturo());
    c[cMargAtual]->SetAsFloat(preco.PercMargemAtual());
    c[cMarkupAtual]->SetAsFloat(preco.PercMarkupAtual());
}

// Fits the editing rights to the current row and refreshes the simulation. It runs on each move of
// the cursor and is also called directly when the mode changes or a batch ends.
void TFormPrecificacaoLivro::QueryPrecoAfterScroll(TDataSet &d)
{
    // During saves, batches and undoing, the cursor passes over many rows the user never looks at.
    // Leaving here avoids a refresh per row; the code that set the flag must clear it, or the
    // locks stop following the cursor.
    if (percorrendo_)
        return;
    const bool consulta = !tbGravar->Enabled();
    const bool vazio = !d.Active() || d.IsEmpty();
    // A positive lplpcod means the book derives from another. Its ideal margin and future price
    // are locked even while altering, whereas other columns, such as the current price, stay open
    // under the grid's own rule below.
    const bool derivado = !vazio && d.FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0;
    DBGrid2->Columns()[ColunaMargIdeal]->SetReadOnly(consulta || derivado);
    DBGrid2->Columns()[ColunaFuturo]->SetReadOnly(consulta || derivado);
    // The whole grid is locked when consulting, when there is no row, or when the row has no tax
    // group. The emptiness test comes before the field is read, so tem_trib is not asked of a
    // closed or empty dataset.
    DBGrid2->SetReadOnly(consulta || vazio ||
                         d.FieldByName(QStringLiteral("tem_trib")).AsString() ==
                             QLatin1String("N"));
    if (!EmLote)
        AtualizaSimulacao();
}

// Remembers the current row as changed. The container is a set, so a row edited ten times is still
// visited once when saving.
void TFormPrecificacaoLivro::MarcaLinha(TDataSet &d)
{
    linhasMarcadas_.insert(d.RecNo());
}

// ---- saving

void TFormPrecificacaoLivro::PercorreMarcadas(const std::function<void()> &passo)
{
    // The walk uses a copy, so marks added or cleared while a step runs cannot disturb the loop. A
    // set is ordered, so rows are visited from the lowest record number up.
    const std::set<int> linhas = linhasMarcadas_;
    for (int linha : linhas) {
        QueryPreco->SetRecNo(linha);
        // The select loads atualizado as 'S', and 'N' stands for a change still waiting. A
        // remembered row that is no longer waiting is passed over.
        if (QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString() == QLatin1String("N"))
            passo();
    }
}

void TFormPrecificacaoLivro::tbGravarClick(QObject *)
{
    if (!ConfirmaGravacao())
        return;
    // The walk moves the cursor, so the user's row is noted first; 0 stands for a closed query and
    // tells the closing step to restore nothing.
    const int linhaAtual = QueryPreco->Active() ? QueryPreco->RecNo() : 0;
    percorrendo_ = true;
    auto descricao = [this] {
        return QStringLiteral("Produto: ") +
               QueryPreco->FieldByName(QStringLiteral("procod")).AsString() +
               QStringLiteral(" -  Livro: ") +
               QueryPreco->FieldByName(QStringLiteral("lpcod")).AsString() + QLatin1Char(' ') +
               QueryPreco->FieldByName(QStringLiteral("lpdes")).AsString();
    };
    // Nothing is written on a failure: every row keeps its mark and the screen stays altering.
    GravaLinhasMarcadas(
        [this](const std::function<void()> &passo) { PercorreMarcadas(passo); }, descricao,
        [&] { return QueryPreco->Active() && !QueryPreco->IsEmpty() ? descricao() : QString(); },
        [&] {
            // The row is restored while percorrendo_ is still set, so this last jump does not
            // trigger a refresh either.
            if (linhaAtual > 0)
                QueryPreco->SetRecNo(linhaAtual);
            percorrendo_ = false;
        });
    // Reached when GravaLinhasMarcadas returns normally. An exception leaving it would skip this
    // line and keep the marks for another attempt.
    linhasMarcadas_.clear();
}

// ---- marks, grid keys and drawing

void TFormPrecificacaoLivro::PercorreLinhas(const std::function<void(TDataSet &)> &passo)
{
    if (!tbGravar->Enabled() || !QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    // A cell still being edited is posted first, so the value the user just typed takes part in
    // the batch instead of being caught halfway when the cursor moves.
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Post();
    const int linha = QueryPreco->RecNo();
    EmLote = true;
    percorrendo_ = true;
    QueryPreco->DisableControls();
    // Undoes the preparation on every way out. If a step throws, the row under edit is cancelled,
    // while rows already posted keep their new values. The cursor returns before the flags are
    // cleared, and the scroll handler runs last because it would return at once with percorrendo_
    // still set.
    struct TRestaura
    {
        TFormPrecificacaoLivro &t;
        int linha;
        ~TRestaura()
        {
            if (t.QueryPreco->State() == dsEdit)
                t.QueryPreco->Cancel();
            t.QueryPreco->SetRecNo(linha);
            t.percorrendo_ = false;
            t.EmLote = false;
            t.QueryPreco->EnableControls();
            t.QueryPrecoAfterScroll(*t.QueryPreco);
        }
    } restaura{*this, linha};
    for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next()) {
        QueryPreco->Edit();
        passo(*QueryPreco);
        QueryPreco->Post();
    }
}

void TFormPrecificacaoLivro::MarcaTodos(bool marcar)
{
    const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
    // The title doubles as the memory of the last mass marking: DBGrid1TitleClick reads it to
    // decide between marking and clearing. F3 and F4 come through here too, so the title follows
    // them as well.
    DBGrid1->Columns()[0]->Title().SetCaption(marca);
    comandos_->MarcaTodosLinhas(marca);
}

const QStringList &TFormPrecificacaoLivro::CamposAjustaveis()
{
    // The columns offered to the batch commands. All eight are stored fields; a calculated one
    // would be of no use here, since its value is replaced at the next calculation.
    static const QStringList campos{
        QStringLiteral("precoperccom"),      QStringLiteral("precomargideal"),
        QStringLiteral("precomarkupideal"),  QStringLiteral("precovlvendafuturo"),
        QStringLiteral("precovlvendaatual"), QStringLiteral("precodesc"),
        QStringLiteral("precoaum"),          QStringLiteral("precopercncontr")};
    return campos;
}

void TFormPrecificacaoLivro::AtribuiPrecoSugeridoFuturo()
{
    comandos_->AtribuiPrecoSugeridoFuturo();
}

// Abandons the alteration and returns to consulting, keeping the current selection open so that
// the user need not run it again.
void TFormPrecificacaoLivro::Desiste()
{
    if (QueryPreco->Active()) {
        const int linha = QueryPreco->RecNo();
        percorrendo_ = true;
        QueryPreco->DisableControls();
        // The guard ends with the enclosing block, before HabilitaConsulta runs. That order
        // matters: the scroll handler called from there must find percorrendo_ already false, or
        // the columns would keep the locks of the altering mode.
        struct TRestaura
        {
            TFormPrecificacaoLivro &t;
            ~TRestaura()
            {
                t.percorrendo_ = false;
                t.QueryPreco->EnableControls();
            }
        } restaura{*this};
        // Every unsaved change goes back to the values loaded (or last saved), marks included.
        QueryPreco->CancelUpdates();
        linhasMarcadas_.clear();
        // The row is restored when its number still exists after the undo; an empty result gives
        // no row to return to.
        if (linha > 0 && linha <= QueryPreco->RecordCount())
            QueryPreco->SetRecNo(linha);
    }
    HabilitaConsulta(true);
}

// ---- keys

void TFormPrecificacaoLivro::FormKeyDown(QObject *, int &key, TShiftState shift)
{
    // The keys common to the price grids are tried first, and one handled there goes no further.
    // Below, a key is set to 0 once accepted, so that the focused control does not act on it as
    // well.
    if (TeclaGradePrecos(key))
        return;
    const bool alterando = tbGravar->Enabled();
    switch (key) {
    case VK_F2:
        key = 0;
        AbrePrecificacaoItem();
        return;
    case VK_F6:
        key = 0;
        // The column is found by field name, so this shortcut does not depend on the order of
        // ColunasPreco(), unlike the two fixed positions at the top.
        for (int i = 0; i < DBGrid2->Columns().Count(); ++i)
            if (DBGrid2->Columns()[i]->FieldName() == QLatin1String("emppercdespfixa")) {
                DBGrid2->SetFocus();
                DBGrid2->SetSelectedIndex(i);
                break;
            }
        return;
    default:
        break;
    }
    if (key == 'P' && shift.testFlag(ssCtrl)) {
        key = 0;
        AbrePrecificacaoItem();
        return;
    }
    // The keys above work in both modes. Those below change rows, so they are ignored, and left
    // unconsumed, while consulting.
    if (!alterando)
        return;
    switch (key) {
    case VK_F3:
    case VK_F4: {
        // The choice is taken before key is cleared. Reading key afterwards would give 0, and F3
        // would clear the marks just as F4 does.
        const bool marcar = key == VK_F3;
        key = 0;
        MarcaTodos(marcar);
        break;
    }
    case VK_F7:
        key = 0;
        AtribuiPrecoSugeridoFuturo();
        break;
    case VK_F8:
        key = 0;
        AtribuiPrecoFuturoAtual();
        break;
    case VK_F9:
        key = 0;
        // F9 and F11 act on the selected column, so they run when ColunaAjustavel() accepts it.
        // The key is consumed either way.
        if (ColunaAjustavel())
            AtribuiMesmoValor();
        break;
    case VK_F11:
        key = 0;
        if (ColunaAjustavel())
            AjustaPercentual();
        break;
    default:
        break;
    }
}

// ---- item dialog and simulations

void TFormPrecificacaoLivro::AbrePrecificacaoItem()
{
    if (!QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    // Released when this scope ends, also after an error.
    auto dialogo = std::make_unique<TFormPrecoItemLivro>();
    dialogo->DoCreate();
    // The dialog opens in both modes but may save only while altering, so consulting a product
    // through F2 cannot change it. The permission is set and the row loaded before ShowModal,
    // which holds this method until the dialog closes.
    dialogo->SetPodeGravar(tbGravar->Enabled());
    dialogo->PreencheDoLivro(*QueryPreco);
    dialogo->ShowModal();
    // The dialog is asked, with the current row, whether its values may go back; otherwise closing
    // it leaves the row as it was.
    if (dialogo->PodeRetornar(*QueryPreco))
        RetornaValoresItem(*dialogo);
}

void TFormPrecificacaoLivro::RetornaValoresItem(TFormPrecoItemLivro &dialogo)
{
    // This dialog shows the stored ICMS credit %: it goes back as it stands.
    dialogo.RetornaValores(*QueryPreco, QString());
}

void TFormPrecificacaoLivro::DBGrid1TitleClick(TColumn *coluna)
{
    if (!TituloDaMarca(coluna))
        return;
    // A title other than "X" means not everything is marked, so the first click marks all rows and
    // the next one clears them.
    MarcaTodos(coluna->Title().Caption() != QLatin1String("X"));
}

void TFormPrecificacaoLivro::DBGrid2KeyPress(QObject *, QChar &key)
{
    // The navigation helper sees the key as typed, before the replacement. The point then becomes
    // a comma, the decimal separator of Brazilian numbers, so 12.5 from the numeric keypad is
    // entered as 12,5.
    AvancaColunaGrid(DBGrid2, key);
    if (key == QLatin1Char('.'))
        key = QLatin1Char(',');
}

// ---- printing

void TFormPrecificacaoLivro::tbImprimirClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formrellivropreco"));
}

void TFormPrecificacaoLivro::ImprimeAtualizacaoPreco(bool alteracao)
{
    // The report receives the filters and not the rows on screen, so prices edited but not yet
    // saved are not part of what is passed to it.
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    auto sn = [](bool sim) { return sim ? QStringLiteral("S") : QStringLiteral("N"); };
    TRelatorioVisualizador r(QStringLiteral("ov_atualizacao_preco_produto"));
    r.AdicionarParametro(QStringLiteral("P_DTQD"), sn(f.CBQ->Checked()));
    // A date with no time of day becomes midnight in Qt, so both limits are passed as the start of
    // their day.
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(f.DTI_Prod->Date(), {}));
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(f.DTF_Prod->Date(), {}));
    // The book and the company go as the selection reads them: the code, or the description's
    // list of codes when several were chosen ("VÁRIOS").
    const std::tuple<const char *, TEdit *, TEdit *> codigos[] = {
        {"P_FORN", f.EditForn, nullptr},       {"P_LPCOD", f.EditLPCod, f.EditLPDes},
        {"P_FAMCOD", f.EditFamCod, nullptr},   {"P_DEPPCOD", f.EditDepCod, nullptr},
        {"P_SECPCOD", f.EditSecpCod, nullptr}, {"P_CATCOD", f.EditCatCod, nullptr},
        {"P_SCATCOD", f.EditScatCod, nullptr}, {"P_MARCASCOD", f.EditMarcaCod, nullptr},
        {"P_UF", f.EditUFSigla, nullptr},      {"P_EMPCOD", f.EditEmpCod, f.EditEmpDes}};
    for (const auto &[nome, edit, lista] : codigos)
        r.AdicionarParametro(QString::fromLatin1(nome),
                             lista ? RetornaCodigosFiltro(edit, lista, false) : edit->Text());
    r.AdicionarParametroData(QStringLiteral("P_UDTDE"), false, QDateTime(f.DTI_Preco->Date(), {}));
    r.AdicionarParametroData(QStringLiteral("P_UDTATE"), false, QDateTime(f.DTF_Preco->Date(), {}));
    r.AdicionarParametro(QStringLiteral("P_UDTQD"), sn(f.checkUltAltPreco->Checked()));
    r.AdicionarParametro(QStringLiteral("P_ALT"), sn(alteracao));
    // The clamp keeps the cast within the three formats: -1, when nothing is selected, becomes 0,
    // and anything above 2 becomes 2.
    const bool pedido = r.Gerar(TFormatoRelatorio(std::clamp(rgFormato->ItemIndex(), 0, 2)));
    // The moment of the last export of the changes, once the viewer has it.
    if (alteracao && pedido) {
        TRegistroWindows registro;
        registro.GravarData(QStringLiteral("DataHoraUltimaExportacaoPrecificacao"),
                            QDateTime::currentDateTime());
        registro.Fechar();
    }
}

void TFormPrecificacaoLivro::bbImprimirAlteracaoPrecoClick(QObject *)
{
    // Needs no open selection, since the report works from the filters.
    ImprimeAtualizacaoPreco(true);
}

void TFormPrecificacaoLivro::bbImprListaClick(QObject *)
{
    // The plain list is refused without rows on screen, although it too is driven by the filters,
    // so the user gets a warning before an empty report.
    if (!QueryPreco->Active() || QueryPreco->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser exportado"), MENS_ADVERTENCIA);
        return;
    }
    ImprimeAtualizacaoPreco(false);
}
