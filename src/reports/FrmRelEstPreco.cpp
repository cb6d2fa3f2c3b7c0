/*
 * Lets a user filter one company's stock by price book, supplier, product levels, brand, quantity
 * and price, and shows it per product or summed per supplier. The constructor builds a filter page
 * and a result page; the result page's inner tab in front decides which query runs, which sort
 * list is loaded and what is exported. Selecionar turns the filters into one statement through
 * SQLProduto, then either opens it as it is or groups it by supplier. The totals line wraps the
 * same statement and bound values, so a change to the column names in SQLProduto reaches the
 * grids, the grouping and the totals.
 */
#include "reports/FrmRelEstPreco.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFrmRelEstPreco> FrmRelEstPreco;

namespace {

// Positions matter: SQLProduto uses the index chosen here to pick from its ordens array, so "Qtde"
// at 3 means estqtde. Add, remove or move an entry in both places together.
const QStringList OrdensProduto{QStringLiteral("Codigo"),     QStringLiteral("Descrição"),
                                QStringLiteral("Referência"), QStringLiteral("Qtde"),
                                QStringLiteral("Custo"),      QStringLiteral("Valor de Venda")};
const QStringList OrdensFornecedor{QStringLiteral("Codigo Fornecedor"),
                                   QStringLiteral("Descrição Fornecedor"), QStringLiteral("Custo"),
                                   QStringLiteral("Custo Com"), QStringLiteral("Pr. Venda")};

// A typed number with a decimal comma; 0 when it does not read as one.
double ValorDigitado(const QString &texto)
{
    bool ok = false;
    const double v =
        QString(texto).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

TFrmRelEstPreco::TFrmRelEstPreco(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FrmRelEstPreco"),
                    QStringLiteral("Relatório de Estoque - Preços"), 1040, 680)
{
    // The queries come first because the field formats, the data sources and, through those, the
    // grids are all built on them.
    QRelEstPro = CriaConsulta(this, "QRelEstPro");
    QRelEstForn = CriaConsulta(this, "QRelEstForn");
    // The money columns formatted; the other columns take fields of their own.
    for (auto [query, formato] :
         {std::pair{QRelEstPro, "#,#0.00"}, std::pair{QRelEstForn, "#,##0.00"}})
        for (const char *c : {"estcustocompra", "estcustoreal", "precovlvendaatual", "total"})
            query->AddField(QLatin1String(c), ftFloat).SetDisplayFormat(QLatin1String(formato));
    DsRelEstPro = FonteConsulta(this, QRelEstPro, "DsRelEstPro");
    DsRelEstForn = FonteConsulta(this, QRelEstForn, "DsRelEstForn");
    FechaAoSair({QRelEstPro, QRelEstForn});

    // The button pointers are filled through the addresses passed here, so this has to run before
    // the handlers are attached at the end of the constructor.
    BarraConsulta(
        {{&ToolButton1, "ToolButton1", "&Selecionar"}, {&tbExportar, "tbExportar", "Exportar"}});
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    BarraTopoConsulta(Banner);
    // Fills PageControl2, TabFiltros and TabResultado, which serve as parents for the controls
    // created from here on.
    CriaPaginasConsulta(Cliente(), Coluna(), "PageControl2", PageControl2, "TabFiltros", TabFiltros,
                        "TabResultado", TabResultado);

    // Filters.
    auto *vf = new QVBoxLayout(TabFiltros);
    auto *g = new QGridLayout;
    // linhas.Linha is the next free row of the grid. Widgets placed by hand take it and advance
    // it, while Linha - 1 means the row of the combo just added, which is how a second control
    // lands beside it.
    TLinhasFiltro linhas(TabFiltros, g);
    EditLP = linhas.Lookup(QStringLiteral("Livro"), "EditLP", &EditLPDes, "EditLPDes", 1);
    EditAV2 = linhas.Lookup(QStringLiteral("Fornecedor"), "EditAV2", &EditAVDes2, "EditAVDes2", 1);
    auto *dep = new TGroupBox(TabFiltros);
    dep->SetName(QStringLiteral("gbDepartamentalizacao"));
    dep->SetCaption(QStringLiteral("Departamentalização"));
    auto *gd = new QGridLayout(dep);
    // The group box has a grid of its own, so its lookups need their own row counter; using linhas
    // here would leave gaps in the outer grid.
    TLinhasFiltro niveis(dep, gd);
    EditRelDepCod = niveis.Lookup(QStringLiteral("Departamento"), "EditRelDepCod", &EditRelDepDes,
                                  "EditRelDepDes", 1);
    EditRelSecpCod = niveis.Lookup(QStringLiteral("Seção"), "EditRelSecpCod", &EditRelSecpDes,
                                   "EditRelSecpDes", 1);
    EditRelCatCod = niveis.Lookup(QStringLiteral("Categoria"), "EditRelCatCod", &EditRelCatDes,
                                  "EditRelCatDes", 1);
    EditRelScatCod = niveis.Lookup(QStringLiteral("SubCategoria"), "EditRelScatCod",
                                   &EditRelScatDes, "EditRelScatDes", 1);
    // Takes one row across all four columns and advances the counter, so that the brand lookup
    // goes below the box.
    g->addWidget(dep, linhas.Linha++, 0, 1, 4);
    EditMarcasCod = linhas.Lookup(QStringLiteral("Marcas"), "EditMarcasCod", &EditMarcasDes,
                                  "EditMarcasDes", 1);
    // The blank entry at index 0 means no condition; 1 to 3 select the matching text in the qtde
    // array of SQLProduto.
    ComboQtde = linhas.Combo(QStringLiteral("Qtde.:"), "ComboQtde",
                             {QStringLiteral(" "), QStringLiteral("Qtde>0"),
                              QStringLiteral("Qtde=0"), QStringLiteral("Qtde<0")});
    ComboV = linhas.Combo(QStringLiteral("Valor"), "ComboV",
                          {QStringLiteral("Custo"), QStringLiteral("Valor de Venda")});
    // Shares the row of ComboV. Together with EditValor the two form one condition: ComboV picks
    // the column, this one the direction, and neither counts while EditValor is empty.
    ComboFlagV = ComboConsulta(TabFiltros, "ComboFlagV",
                               {QStringLiteral("Superior a :"), QStringLiteral("Inferior a   :")});
    g->addWidget(ComboFlagV, linhas.Linha - 1, 2);
    EditValor = EditConsulta(TabFiltros, "EditValor");
    g->addWidget(EditValor, linhas.Linha - 1, 3);
    ComboBox1 =
        linhas.Combo(QStringLiteral("Estoque mínimo"), "ComboBox1",
                     {QStringLiteral(" Qtde>Estoque mínimo"), QStringLiteral("Qtde=Estoque mínimo"),
                      QStringLiteral("Qtde<Estoque mínimo")});
    // This list has no blank entry and index 0 is already a real condition, so "no filter" has to
    // be -1.
    ComboBox1->SetItemIndex(-1);
    cbEstoque = linhas.Combo(
        QStringLiteral("Estoque"), "cbEstoque",
        {QStringLiteral("Todos"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque")});
    CheckDispVen =
        CheckConsulta(TabFiltros, "CheckDispVen", QStringLiteral("Disponíveis p/ Venda"), true);
    g->addWidget(CheckDispVen, linhas.Linha - 1, 3);
    // The label uses the current row without advancing it; the edit added below takes the same row
    // and moves the counter on.
    linhas.Rotulo(QStringLiteral("Sem venda a:"), linhas.Linha, 0);
    EditSemVenda = EditConsulta(TabFiltros, "EditSemVenda");
    EditSemVenda->setMaximumWidth(90);
    // Acts on key presses only. The text is still converted by CodigoFiltroConsulta when the
    // statement is built.
    EditSemVenda->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    g->addWidget(EditSemVenda, linhas.Linha++, 1);
    cbAgrup = linhas.Combo(QStringLiteral("Agrupamento"), "cbAgrup",
                           {QStringLiteral("Geral"), QStringLiteral("Fornecedor"),
                            QStringLiteral("Departamento"), QStringLiteral("Seção"),
                            QStringLiteral("Categoria"), QStringLiteral("Subcategoria"),
                            QStringLiteral("Marca")});
    // Hidden, yet SQLProduto still reads it. Index 1 makes the initial order prodes, until
    // PreencheOrdem refills the list and goes to index 0.
    ComboOrdem = ComboConsulta(TabFiltros, "ComboOrdem", OrdensProduto);
    ComboOrdem->SetItemIndex(1);
    ComboOrdem->hide();
    // Also hidden but read: an index above 0 adds " desc" to the order.
    ComboSeq = ComboConsulta(TabFiltros, "ComboSeq",
                             {QStringLiteral("Crescente"), QStringLiteral("Decrescente")});
    ComboSeq->hide();
    g->setColumnStretch(3, 1);
    vf->addLayout(g);
    vf->addStretch(1);

    // Result.
    auto *vr = new QVBoxLayout(TabResultado);
    // A second page control inside the result page. Its active tab is the switch that Selecionar,
    // PreencheOrdem, NomeExportacao and the export button all test.
    PageControl1 = new TPageControl(TabResultado);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabProduto = PageControl1->AddPage(QStringLiteral("por Produto"));
    TabProduto->SetName(QStringLiteral("TabProduto"));
    TabFornecedor = PageControl1->AddPage(QStringLiteral("por Fornecedor"));
    TabFornecedor->SetName(QStringLiteral("TabFornecedor"));
    // The first value of each entry is a column name or alias from the select list of SQLProduto;
    // rename them together.
    DBGrid1 = GradeConsulta(TabProduto, "DBGrid1", DsRelEstPro,
                            {{"estprocod", "Código", 72},
                             {"proref", "Referência", 81},
                             {"prodes", "Descrição", 227},
                             {"uvedes", "Embalagem", 144},
                             {"uveun", "UN", 0},
                             {"estqtde", "Qtde", 81},
                             {"proembmaster", "Master", 0},
                             {"embcompra", "Emb.Compra", 0},
                             {"qtdedisp", "Qtde. Disp.", 0},
                             {"estqtdemin", "Estoque mínimo", 0},
                             {"estcustocompra", "C. Compra", 100},
                             {"estcustoreal", "C. Real", 85},
                             {"precovlvendaatual", "Vlr. Venda", 100},
                             {"total", "Vlr Venda*Qtde", 121}});
    (new QVBoxLayout(TabProduto))->addWidget(DBGrid1);
    // These names come from the grouped statement built in Selecionar, not directly from
    // SQLProduto.
    DBGrid2 = GradeConsulta(TabFornecedor, "DBGrid2", DsRelEstForn,
                            {{"fpeforparcod", "Fornecedor", 93},
                             {"par_forn_pardes", ".", 200},
                             {"estcustoreal", "C. Real", 88},
                             {"estcustocompra", "C. Compra", 102},
                             {"precovlvendaatual", "Vlr Venda", 83},
                             {"total", "Total", 113}});
    (new QVBoxLayout(TabFornecedor))->addWidget(DBGrid2);
    vr->addWidget(PageControl1, 1);
    // Holds the totals text, which Selecionar rewrites after each successful selection.
    Panel2 = new TPanel(TabResultado);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->setMinimumHeight(28);
    vr->addWidget(Panel2);

    // Ties each code edit to its description edit and button, with one callback supplying the SQL
    // for all. BotaoLookup is given the edit's parent, so the four level lookups pass dep and the
    // others TabFiltros.
    LigaLookups({{EditLP, EditLPDes, BotaoLookup(TabFiltros, EditLP)},
                 {EditAV2, EditAVDes2, BotaoLookup(TabFiltros, EditAV2)},
                 {EditRelDepCod, EditRelDepDes, BotaoLookup(dep, EditRelDepCod)},
                 {EditRelSecpCod, EditRelSecpDes, BotaoLookup(dep, EditRelSecpCod)},
                 {EditRelCatCod, EditRelCatDes, BotaoLookup(dep, EditRelCatCod)},
                 {EditRelScatCod, EditRelScatDes, BotaoLookup(dep, EditRelScatCod)},
                 {EditMarcasCod, EditMarcasDes, BotaoLookup(TabFiltros, EditMarcasCod)}},
                [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });

    // Shared by both queries: each time one opens, exporting is allowed only if it returned rows.
    const auto comLinhas = [this](TDataSet &d) { tbExportar->SetEnabled(!d.IsEmpty()); };
    QRelEstPro->AfterOpen = {this, comLinhas};
    QRelEstForn->AfterOpen = {this, comLinhas};
    tbExportar->SetEnabled(false);
    // Changing the tab only reloads the sort list. No query runs until "&Selecionar" is pressed
    // again.
    PageControl1->OnChange = [this](QObject *) { PreencheOrdem(); };
    ToolButton1->OnClick = [this](QObject *) { Selecionar(); };
    // Exports the query behind the tab in front. NomeExportacao tests the same tab, so the file
    // name and the rows agree.
    tbExportar->OnClick = [this](QObject *) {
        const bool produto = PageControl1->ActivePage() == TabProduto;
        ExportaSelecao(produto ? QRelEstPro : QRelEstForn, NomeExportacao());
    };
    tbSair->OnClick = [this](QObject *) { Close(); };
}

TFrmRelEstPreco::~TFrmRelEstPreco() = default;

// Every showing starts on the filters with the product tab in front, whatever was left open
// before.
void TFrmRelEstPreco::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    PageControl2->SetActivePage(TabFiltros);
    PageControl1->SetActivePage(TabProduto);
}

// The base handling is handed over as a callback, so TrataTeclasCadastro decides whether it runs.
// The lambda captures by reference and must not outlive this call.
void TFrmRelEstPreco::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(nullptr, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Clearing first keeps the entries of the two tabs from mixing. The index returns to 0 because a
// position in the old list means nothing in the new one.
void TFrmRelEstPreco::PreencheOrdem()
{
    ComboOrdem->Items().Clear();
    for (const QString &o :
         PageControl1->ActivePage() == TabFornecedor ? OrdensFornecedor : OrdensProduto)
        ComboOrdem->Items().Add(o);
    ComboOrdem->SetItemIndex(0);
}

// Picks the statement by the control that asked. With tipo 1 it fetches the description of one
// code; any other tipo lists the rows whose description matches a like pattern. Both take a single
// value as :0.
void TFrmRelEstPreco::RetornaSQLLookup(QObject *s, int tipo, QString &sql) const
{
    // The request may come from the edit or from its button, and both must give the same
    // statement.
    const auto e = [s](TEdit *edit) {
        return s == edit || s == BotaoLookup(edit->parentWidget(), edit);
    };
    // fromUtf8 is needed because some listings carry accented aliases, such as Código.
    const auto par = [&](const char *codigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? codigo : listagem);
    };
    // Cleared first, so a sender that matches no lookup gets an empty statement and not the
    // caller's old text.
    sql.clear();
    // A supplier is a par row that also has a forn row; the join keeps other par rows out of the
    // lookup.
    if (e(EditAV2))
        par("select pardes as Fornecedor from forn join par on parcod =:0 and forparcod=parcod",
            "select parcod as Código,pardes as Fornecedor from forn join par on  pardes like :0 "
            "and forparcod=parcod order by Fornecedor");
    else if (e(EditLP))
        par("select lpdes from lp where lpcod=:0 order by lpdes",
            "select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes");
    else if (e(EditRelDepCod))
        par("select deppdes from depp where deppcod = :0",
            "select deppcod,deppdes from depp where deppdes like :0 order by deppdes");
    else if (e(EditRelSecpCod))
        par("select secpdes from secp where secpcod = :0",
            "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where "
            "(secpdes like :0) order by secpdes");
    else if (e(EditRelCatCod))
        par("select catdes from cat where catcod = :0",
            "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by "
            "catdes");
    else if (e(EditRelScatCod))
        par("select scatdes from scat where scatcod=:0",
            "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order "
            "by scatdes");
    else if (e(EditMarcasCod))
        par("select marcasdes from marcas where marcascod=:0",
            "select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes");
}

// Builds the product selection as text plus bound values, without running it. The pieces depend on
// their order, since many lines only continue the clause before them. An exception from a code
// conversion passes through to Selecionar, which shows it.
TSQLParametrizado TFrmRelEstPreco::SQLProduto() const
{
    TSQLParametrizado sql;
    const int livro = CodigoFiltroConsulta(EditLP->Text());
    // Bound once; the returned placeholder is then spliced into the text three times.
    const QString emp = sql.Parametro(QStringLiteral("emp"), Sessao.CodigoEmpresa);
    const QString fornecedor = EditAV2->Text().trimmed();
    // An empty forn stands for "no supplier filter" and is tested twice further down.
    const QString forn = fornecedor.isEmpty() ? QString()
                                              : sql.Parametro(QStringLiteral("forn"),
                                                              CodigoFiltroConsulta(fornecedor));
    // distinct removes only fully equal rows. The supplier columns are in the list, so a product
    // linked to two suppliers gives two rows. For qtdedisp, an estqtde of 100 with 10, 5, 0 and 2
    // in the subtracted columns gives 83; a null in one of them makes the result null.
    for (const char *l :
         {"select distinct estprocod,prodes,uvedes,uveun,proref,estqtde,",
          "(estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg) as qtdedisp,",
          // A product without a master packaging has no stock in masters.
          "(estqtde/nullif(proembmaster,0)) as embCompra,",
          "proembmaster,estqtdemin,estcustoreal,estcustocompra,precovlvendaatual,",
          "(estqtde*precovlvendaatual) as total,", "fpeforparcod,par_forn_pardes", "from est",
          "join emp on empparcod = estempparcod", "and coalesce(estforalinha,'N') <> 'S'",
          "join lp on lpempparcod = empparcod", "join par par_emp on par_emp.parcod = empparcod",
          "join mun on muncod = par_emp.parmuncod", "join pro on estprocod = procod"})
        sql.Add(QString::fromUtf8(l));
    // Continues the "on" clause of the join with pro that ends the block above, so it has to stay
    // directly after it.
    sql.Add(QStringLiteral("and estempparcod=") + emp);
    for (const char *l :
         {"join uve on uveprocod = procod", "and uvetipo = 'P'", "join depp on deppcod=prodeppcod",
          "join regtrib on regtribcod = empregtribcod",
          "join cstpiscofins on cstpiscofinscod = estcstpiscofinscod",
          "and cstpiscofins_regtribcod = regtribcod", "left join (",
          "select distinct fpeempparcod,fpeforparcod,par_forn.pardes as "
          "par_forn_pardes,fpeprocod",
          "from fpe", "join par par_forn on par_forn.parcod = fpeforparcod"})
        sql.Add(QString::fromUtf8(l));
    // Still inside the derived table f, which the line with ") as f" closes. Because f is left
    // joined, a product without a matching supplier row stays, with null supplier columns.
    sql.Add(QStringLiteral("where fpetipo = 'P' and fpeempparcod = ") + emp);
    sql.Add(forn.isEmpty() ? QString() : QStringLiteral("and fpeforparcod = ") + forn);
    sql.Add(QStringLiteral(") as f on f.fpeempparcod = ") + emp);
    // tribpro is matched by product and trib by proncm; the coalesce takes the product's own code
    // first and falls back to the other. These are left joins, so a product with no match is kept.
    for (const char *l :
         {"and f.fpeprocod = procod", "left join tribpro on tribproregtribcod = regtribcod",
          "and tribprouforig = munufsigla", "and tribproufdest = lpuf",
          "and tribproprocod = procod", "left join trib on tribregtribcod = regtribcod",
          "and tribuforig = munufsigla", "and tribufdest = lpuf", "and tribncm=proncm",
          "left join gt on gtcod = coalesce(tribprogtcod,tribgtcod)",
          "left join scat on proscatcod=scatcod", "left join cat on procatcod=catcod",
          "left join secp on prosecpcod=secpcod", "left join preco on precolpcod = lpcod",
          "and precoprocod = estprocod"})
        sql.Add(QString::fromUtf8(l));
    // Opens the outer "where", so it must precede the filters below, which all start with "and".
    // It also drops products with no price in the chosen book: their precolpcod is null after the
    // left join and never equals the value.
    sql.Add(QStringLiteral("where precolpcod = ") + sql.Parametro(QStringLiteral("livro"), livro));
    if (CheckDispVen->Checked())
        sql.Add(QStringLiteral(" and estdispven='S'"));
    // %1 marks where the value goes and the last argument names it. Keep those names distinct from
    // emp, forn, livro, dias and valor, which this statement also binds.
    FiltroCodigoConsulta(sql, EditRelScatCod->Text().trimmed(), " and scatcod = %1", "scat");
    FiltroCodigoConsulta(sql, EditRelCatCod->Text().trimmed(), " and catcod = %1", "cat");
    FiltroCodigoConsulta(sql, EditRelSecpCod->Text().trimmed(), " and secpcod = %1", "secp");
    FiltroCodigoConsulta(sql, EditRelDepCod->Text().trimmed(), " and deppcod = %1", "depp");
    // The brand is the product's (no brand table is joined).
    FiltroCodigoConsulta(sql, EditMarcasCod->Text().trimmed(), " and promarcascod = %1", "marca");
    // Needed as well as the condition inside f: that one only empties the supplier columns of
    // other products, while this one removes those rows.
    if (!forn.isEmpty())
        sql.Add(QStringLiteral("and fpeforparcod = ") + forn);
    // Index 0 adds nothing. This works alongside ComboQtde, not instead of it: "Com Estoque"
    // together with "Qtde=0" returns no rows.
    if (cbEstoque->ItemIndex() == 1)
        sql.Add(QStringLiteral("and (estqtde) > 0"));
    else if (cbEstoque->ItemIndex() == 2)
        sql.Add(QStringLiteral("and (estqtde) = 0"));
    static const char *const minimo[] = {"and estqtde > estqtdemin", "and estqtde = estqtdemin",
                                         "and estqtde < estqtdemin"};
    // The range check keeps the initial -1 from indexing the array, and leaves the filter out.
    if (ComboBox1->ItemIndex() >= 0 && ComboBox1->ItemIndex() <= 2)
        sql.Add(QString::fromLatin1(minimo[ComboBox1->ItemIndex()]));
    // Both sides are cast to dates, so the time of day does not count. With 30 typed, a difference
    // of 30 days is left out and 31 is kept; a row with no estdtultentr is kept too.
    const QString dias = EditSemVenda->Text().trimmed();
    if (!dias.isEmpty())
        sql.Add(QStringLiteral(" and ((cast(now() as date)- cast(estdtultentr as date)) > %1 or "
                               "estdtultentr is null)")
                    .arg(sql.Parametro(QStringLiteral("dias"), CodigoFiltroConsulta(dias))));
    // Entry 0 is null for the blank choice; the check below starts at 1, so it is never read.
    static const char *const qtde[] = {nullptr, " and estqtde>0", " and estqtde=0",
                                       " and estqtde<0"};
    if (ComboQtde->ItemIndex() >= 1 && ComboQtde->ItemIndex() <= 3)
        sql.Add(QString::fromLatin1(qtde[ComboQtde->ItemIndex()]));
    // With "Valor de Venda", "Inferior a" and "12,5" this adds precovlvendaatual < a placeholder
    // bound to 12.5. Both comparisons are strict, so a price equal to the typed value is left out.
    if (!EditValor->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and ") +
                (ComboV->ItemIndex() == 1 ? QStringLiteral(" precovlvendaatual ")
                                          : QStringLiteral(" estcustoreal ")) +
                (ComboFlagV->ItemIndex() == 1 ? QStringLiteral("<") : QStringLiteral(">")) +
                sql.Parametro(QStringLiteral("valor"), ValorDigitado(EditValor->Text())));
    // Same order as OrdensProduto. Each column is also in the select list, as "select distinct"
    // requires of its sort columns.
    static const char *const ordens[] = {"estprocod", "prodes",       "proref",
                                         "estqtde",   "estcustoreal", "precovlvendaatual"};
    // A column name cannot be bound as a value, so the index only picks from the fixed array. An
    // index outside 0 to 5, such as -1 for no choice, falls back to prodes.
    const int ordem = ComboOrdem->ItemIndex();
    sql.Add(QStringLiteral("order by ") +
            QString::fromLatin1(ordens[ordem >= 0 && ordem <= 5 ? ordem : 1]) +
            (ComboSeq->ItemIndex() > 0 ? QStringLiteral(" desc") : QString()));
    return sql;
}

// Wraps the product statement as a derived table, so its placeholders remain and must be bound
// with the same values. Each cost or price is multiplied by the quantity before summing: 10 units
// at 2.50 and 4 at 5.00 give 45.00. A null cost or price counts as 0; count(*) counts the inner
// rows.
QString TFrmRelEstPreco::SQLTotais(const TSQLParametrizado &produto)
{
    return QStringLiteral("select count(*) as qtde, Sum((case when (estcustoreal is null) then 0 "
                          "else estcustoreal end)*estqtde) as tcustoreal, Sum((case when "
                          "(estcustocompra is null) then 0 else estcustocompra end)*estqtde) as "
                          "tcustocompra, sum(estqtde*(case when (precovlvendaatual is null) then "
                          "0 else precovlvendaatual end)) as total from (") +
           produto.Texto() + QStringLiteral(") as j1");
}

// Returns false, after showing a message, when the price book is empty or building the statement
// raises; in both cases no query has run and the previous result stays.
bool TFrmRelEstPreco::Selecionar()
{
    if (EditLP->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos o livro de preço."), MENS_ADVERTENCIA);
        return false;
    }
    TSQLParametrizado produto;
    // Only the building of the statement is guarded. An exception raised while opening a query or
    // reading the totals leaves this method.
    try {
        produto = SQLProduto();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    if (PageControl1->ActivePage() == TabFornecedor) {
        // Copying keeps the bound values that the nested text still refers to, and leaves produto
        // unchanged for the totals. Only the lines are replaced. The price columns are plain sums
        // while total is weighted by quantity: prices 4 and 6 with quantities 10 and 1 show 10 and
        // 46. The outer "order by" decides the row order.
        TSQLParametrizado forn = produto;
        forn.Linhas = {QStringLiteral("select fpeforparcod,par_forn_pardes,"),
                       QStringLiteral("sum(estcustoreal) as estcustoreal,"),
                       QStringLiteral("sum(estcustocompra) as estcustocompra,"),
                       QStringLiteral("sum(precovlvendaatual) as precovlvendaatual,"),
                       QStringLiteral("sum(estqtde*precovlvendaatual) as total"),
                       QStringLiteral("from ("),
                       produto.Texto(),
                       QStringLiteral(") as tab1"),
                       QStringLiteral("group by fpeforparcod,par_forn_pardes"),
                       QStringLiteral("order by fpeforparcod")};
        AbreSelecao(*QRelEstForn, forn);
    } else {
        AbreSelecao(*QRelEstPro, produto);
    }
    // The totals of the selection just made, whichever page made it.
    const auto totais = TotaisSelecao(SQLTotais(produto), produto);
    // Captures totais by reference, so it can only be used while that result is alive in this
    // method.
    const auto valor = [&](const char *campo) {
        return FormatFloat(QStringLiteral("#,##0.00"),
                           totais->FieldByName(QLatin1String(campo)).AsFloat());
    };
    Panel2->SetCaption(QStringLiteral("Qtde de Produtos:") +
                       QString::number(totais->FieldByName(QStringLiteral("qtde")).AsInteger()) +
                       QStringLiteral("     Custo Real: ") + valor("tcustoreal") +
                       QStringLiteral("    Custo Compra: ") + valor("tcustocompra") +
                       QStringLiteral("        Vlr Venda * Qtde: ") + valor("total"));
    // Comes last, so the filters stay in front if anything above raises. The inner tab is left
    // alone and shows the grid just filled.
    PageControl2->SetActivePage(TabResultado);
    return true;
}

// Uses the same test as the export button, with the product name for any tab other than
// TabFornecedor.
QString TFrmRelEstPreco::NomeExportacao() const
{
    return ArquivoNaAreaDeTrabalho(PageControl1->ActivePage() == TabFornecedor
                                       ? QStringLiteral("RelatorioDeEstoqueFornecedor ")
                                       : QStringLiteral("RelatorioDeEstoqueProduto"));
}
