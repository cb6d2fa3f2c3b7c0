/*
 * Lists the sale units of a price book's products, lets the user unmark rows and change prices,
 * and prints or exports what stays marked. ToolButton1Click turns the filters into one bound query
 * and opens it in QSugCad with every row marked. The grid edits that query's cached rows, where
 * vunChange and vcxChange keep the two prices in step. Printing and export both narrow the same
 * query through TSoMarcados; printing then draws it with TFolhaSugCad, whose headings rely on the
 * rows being ordered by brand and subcategory.
 */
#include "reports/FrmSugCad.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "reports/DesenhoRave.h"

#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QVBoxLayout>

QPointer<TFrmSugCad> FrmSugCad;

namespace {

const QString MoedaSugCad = QStringLiteral("#,##0.00");
// Bound for d_.Y in the space tests: an item needs 2 and starts below 28, the totals need 3 and
// start below 27.
constexpr double LimiteSugCad = 30;

// The lookups of the screen: the code edit's name, by code and the listing.
struct TLookupSugCad
{
    // The object name the constructor gives the code edit. SQLLookup compares against it, so
    // renaming the edit leaves its lookup without a statement.
    const char *Edit;
    const char *PorCodigo;
    const char *Listagem;
};
const TLookupSugCad LookupsSugCad[] = {
    {"EditLP", "select lpdes from lp where lpcod=:0 order by lpdes",
     "select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"},
    {"EditDepCod", "select deppdes from depp where deppcod = :0",
     "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"},
    {"EditSecpCod", "select secpdes from secp where secpcod = :0",
     "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes "
     "like :0) order by secpdes"},
    {"EditCatCod", "select catdes from cat where catcod = :0",
     "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"},
    {"EditScatCod", "select scatdes from scat where scatcod=:0",
     "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by "
     "scatdes"},
    {"EditSegCod", "select segdes from seg where segcod=:0",
     "select segcod,segdes,segscatcod as SubCategoria from seg where segdes like :0 order by "
     "segdes"},
    {"EditMarca", "select marcasdes from marcas where marcascod=:0",
     "select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes"},
    {"EditFor", "select pardes as Fornecedor from forn join par on parcod =:0 and forparcod=parcod",
     "select parcod as Código,pardes as Fornecedor from forn join par on  pardes like :0 and "
     "forparcod=parcod order by Fornecedor"},
};

// The labels of the rows' fields.
struct TRotuloSugCad
{
    const char *Campo, *Rotulo;
};
// Searched by field name after each opening, so the order here is free. A field without an entry,
// such as marcascod, keeps the label it has.
const TRotuloSugCad RotulosSugCad[] = {
    {"x", "X"},
    {"marcasdes", "Marca"},
    {"scatcod", "Cod.SubCategoria"},
    {"scatdes", "Sub.Categoria"},
    {"uve_cod_barras", "Código de Barras"},
    {"prodes", "Produto"},
    {"proref", "Referência"},
    {"uvemult", "Mult"},
    {"vun", "Preço UN"},
    {"vcx", "Preço CX"},
    {"uveestprocod", "Cod.Prod"},
    {"uvessegcod", "Emb."},
    {"uveun", "UN"},
    {"uveestempparcod", "Empresa"},
};

// One run of the price sheet over the marked rows.
class TFolhaSugCad
{
public:
    TFolhaSugCad(TFrmSugCad &tela, TReportCanvas &canvas) : t_(tela), d_(canvas, LimiteSugCad, 20.8)
    {
        d_.Cabecalho = [this] { Cabecalho(); };
        // the sheet prints without the picture when the program folder has none
        const QString arquivo = QDir(ProgramFolder()).filePath(QStringLiteral("Logo.bmp"));
        logo_.load(arquivo);
    }

    // Prints the rows that the query's filter lets through, so the caller must have set the
    // filter. With no marked row the loop does nothing and the totals show 0 items.
    void Executa()
    {
        TQuery &q = *t_.QSugCad;
        // The user may have left the cursor anywhere in the grid, and the page heading takes its
        // names from the current row.
        q.First();
        // Both codes are set before Inicia, since the first page heading already names this brand
        // and subcategory; otherwise Item would see a change and print them twice.
        marca_ = Codigo(q, "marcascod");
        subcategoria_ = Codigo(q, "scatcod");
        d_.Inicia();
        for (; !q.Eof(); q.Next())
            Item(q);
        Totais();
    }

private:
    static int Codigo(TQuery &q, const char *campo)
    {
        return q.FieldByName(QLatin1String(campo)).AsInteger();
    }
    static QString Texto(TQuery &q, const char *campo)
    {
        return q.FieldByName(QLatin1String(campo)).AsString();
    }

    void Cabecalho()
    {
        const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
        d_.Separador();
        if (!logo_.isNull())
            d_.Canvas.Image(1.2, 0.3, 5.5 - 1.2, 1.3 - 0.3, logo_, TImageMode::Stretch);
        d_.Texto(DataExtensoEmpresaRave(), 21.3, dir, 10, false, true, 40);
        d_.Texto(t_.ComboBoxTitulo->Text(), 8.3, e, 10, true, true, 30);
        d_.Texto(d_.TextoPagina(), 20.8, dir, 10, false, true, 15);
        d_.Texto(QStringLiteral("Livro de preço: "), 0.6, e, 10, true, false, 15);
        d_.Texto(t_.EditLP->Text() + QStringLiteral(" - ") + t_.EditLPDes->Text(), 4.3, e, 10, true,
                 true, 15);
        d_.Texto(QStringLiteral("Cód. Barra"), 0.6, e, 10, true, false, 10, true);
        d_.Texto(QStringLiteral("Descrição"), 2.8, e, 10, true, false, 20, true);
        d_.Texto(QStringLiteral("Cod. Pro."), 13.0, e, 10, true, false, 10, true);
        d_.Texto(QStringLiteral("Emb."), 15.1, e, 10, true, false, 10, true);
        d_.Texto(QStringLiteral("Preço Un."), 16.3, e, 10, true, false, 10, true);
        d_.Texto(QStringLiteral("Preço Cx"), 18.3, e, 10, true, false, 15, true);
        d_.Linha(0.3);
        d_.Separador(true);
        // Each page repeats the brand and subcategory of the current row, so a group that
        // continues over a break is still named at the top.
        CabecalhoMarca();
    }

    // A heading centred by its length around 10.3 cm.
    void Titulo(const QString &texto, double tamanho, bool negrito)
    {
        // Counts 0.1 cm for half of each character, whatever the size or weight: a text of 20
        // characters starts at 10.3 - 2.0 = 8.3.
        d_.Texto(texto, 10.3 - texto.trimmed().length() / 10.0, QLatin1Char('e'), tamanho, negrito,
                 false, 20, true);
    }

    // The names come from the current row, not from marca_, so the query must already stand on a
    // row of the group being announced. A brand heading brings its subcategory heading with it.
    void CabecalhoMarca()
    {
        d_.Separador();
        d_.Linha(0.2);
        Titulo(Texto(*t_.QSugCad, "marcasdes"), 12, true);
        d_.Linha(0.3);
        CabecalhoSubcategoria();
    }

    void CabecalhoSubcategoria()
    {
        d_.Separador();
        Titulo(Texto(*t_.QSugCad, "scatdes"), 10, false);
        d_.Linha(0.3);
        d_.Separador();
    }

    // Makes room for one row, then prints it. Each pass of the loop does one thing, a brand
    // heading, a subcategory heading or a page break, and then tests again, since a heading uses
    // height and may itself make a break necessary. The loop ends once the row's group is the
    // current one and Y is below 28.
    void Item(TQuery &q)
    {
        const QChar e = QLatin1Char('e');
        for (;;) {
            const bool outraMarca = Codigo(q, "marcascod") != marca_;
            const bool outraSubcategoria = Codigo(q, "scatcod") != subcategoria_;
            if (d_.Y + 2 < LimiteSugCad && !outraMarca && !outraSubcategoria)
                break;
            // A new brand sets both codes because its heading includes the subcategory; with only
            // marca_ set, the next pass could print the subcategory a second time.
            if (outraMarca && d_.Y < LimiteSugCad) {
                marca_ = Codigo(q, "marcascod");
                subcategoria_ = Codigo(q, "scatcod");
                CabecalhoMarca();
            } else if (outraSubcategoria && d_.Y < LimiteSugCad) {
                subcategoria_ = Codigo(q, "scatcod");
                CabecalhoSubcategoria();
            } else {
                d_.QuebraPagina();
            }
        }
        d_.Texto(Texto(q, "uve_cod_barras"), 0.6, e, 8, false, false, 20, true);
        d_.Texto(Texto(q, "prodes"), 3.5, e, 8, false, false, 50, true);
        d_.Texto(Texto(q, "proref"), 13.0, e, 8, false, false, 10, true);
        d_.Texto(FloatToStr(q.FieldByName(QStringLiteral("uvemult")).AsFloat()), 15.1, e, 8, false,
                 false, 10, true);
        d_.Texto(FormatFloat(MoedaSugCad, q.FieldByName(QStringLiteral("vun")).AsFloat()), 16.3, e,
                 8, false, false, 10, true);
        d_.Texto(FormatFloat(MoedaSugCad, q.FieldByName(QStringLiteral("vcx")).AsFloat()), 18.3, e,
                 8, false, true, 10, true);
        // Counts printed rows, so a product listed with two multiples counts twice.
        ++itens_;
    }

    void Totais()
    {
        const QChar e = QLatin1Char('e');
        if (d_.Y + 3 >= LimiteSugCad)
            d_.QuebraPagina();
        d_.Separador();
        d_.Linha(0.2);
        d_.Texto(QStringLiteral("Totais:"), 0.6, e, 10, true);
        d_.Texto(QString::number(itens_) + QStringLiteral(" Ítens"), 2.3, e, 10, true);
        d_.Linha(0.3);
        d_.Separador();
        d_.Texto(QStringLiteral(" "), 0.6, e, 10, false, true);
    }

    TFrmSugCad &t_;
    TDesenhoRave d_;
    QImage logo_;
    int marca_ = 0, subcategoria_ = 0, itens_ = 0;
};

// The rows marked, for the sheet and the export; the filter goes off again afterwards.
class TSoMarcados
{
public:
    explicit TSoMarcados(TQuery &q) : q_(q)
    {
        // Matches the mark the select puts in x. While the filter is on, unmarked rows are skipped
        // by First, Next and Eof, so the sheet needs no test of its own.
        q_.SetFilter(QStringLiteral(" x = 'X' "));
        q_.SetFiltered(true);
    }
    // Runs on each way out of the caller, also when printing or exporting throws, so the grid gets
    // all its rows back.
    ~TSoMarcados() { q_.SetFiltered(false); }

private:
    TQuery &q_;
};

} // namespace

TFrmSugCad::TFrmSugCad(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmSugCad"),
                    QStringLiteral("Imprimir Sugestão de Cadastro"), true,
                    {{QStringLiteral("ToolButton1"), QStringLiteral("&Selecionar"),
                      QStringLiteral("Selecionar")},
                     {QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                      QStringLiteral("Exportar"), 22},
                     {QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                      QStringLiteral("Imprimir"), 6}})
{
    resize(900, 640);
    // Same order as the list handed to the base constructor; a button inserted there shifts these
    // positions.
    ToolButton1 = Botoes.at(0);
    tbExportar = Botoes.at(1);
    tbImprimir = Botoes.at(2);
    tbExportar->SetEnabled(false);
    tbImprimir->SetEnabled(false);

    // Relies on the base form having a vertical layout with the stretch as its last item. takeAt
    // hands over ownership, so the item has to be deleted here.
    auto *v = qobject_cast<QVBoxLayout *>(layout());
    delete v->takeAt(v->count() - 1); // the stretch: the grid takes the room
    auto *topo = new TGroupBox(QString(), this);
    topo->setObjectName(QStringLiteral("GroupBoxTopo"));
    auto *gt = new QGridLayout(topo);
    TLayoutFiltros lt(topo, gt);
    lt.Codigo(0, 0, "Livro", "EditLP", EditLP, "EditLPDes", EditLPDes, "bbLP", bbLP);
    ComboBoxTitulo =
        lt.Combo(1, 0, "ComboBoxTitulo", "Título",
                 {QStringLiteral("Sugestão de Cadastro"), QStringLiteral("Tabela de Preço")});
    ComboBoxTitulo->SetItemIndex(-1);
    checkContribuinte = lt.Check(1, 2, "checkContribuinte", "Contribuinte");
    checkContribuinte->SetChecked(true);
    RgCanal = new TRadioGroup(topo);
    RgCanal->setObjectName(QStringLiteral("RgCanal"));
    RgCanal->SetCaption(QStringLiteral("Canal de Atendimento"));
    RgCanal->SetColumns(3);
    // The order of the channels is the index TabelaCanal uses to pick the price table.
    for (const char *c : {"Telemarketing", "Balcão", "Força de Vendas (Zaze)"})
        RgCanal->Items().Add(QString::fromUtf8(c));
    RgCanal->SetItemIndex(0);
    gt->addWidget(RgCanal, 2, 0, 1, 4);
    v->insertWidget(1, topo);

    GroupBox1->SetCaption(QStringLiteral("Filtros"));
    TLayoutFiltros l(GroupBox1, Grade());
    l.Codigo(0, 0, "Departamento", "EditDepCod", EditDepCod, "EditDepDes", EditDepDes, "bbDepP",
             bbDepP);
    l.Codigo(0, 4, "Seção", "EditSecpCod", EditSecpCod, "EditSecpDes", EditSecpDes, "bbSec", bbSec);
    l.Codigo(1, 0, "Categoria", "EditCatCod", EditCatCod, "EditCatDes", EditCatDes, "bbCat", bbCat);
    l.Codigo(1, 4, "SubCategoria", "EditScatCod", EditScatCod, "EditScatDes", EditScatDes, "bbSCat",
             bbSCat);
    l.Codigo(2, 0, "Segmento", "EditSegCod", EditSegCod, "EditSegDes", EditSegDes, "bbRelSeg",
             bbRelSeg);
    l.Codigo(2, 4, "Marca", "EditMarca", EditMarca, "EditMarcaDes", EditMarcaDes, "bbMarca",
             bbMarca);
    l.Codigo(3, 0, "Fornecedor", "EditFor", EditFor, "EditForDes", EditForDes, "bbFor", bbFor);
    for (TEdit *d : {EditDepDes, EditSecpDes, EditCatDes, EditScatDes, EditMarcaDes}) {
        d->SetReadOnly(true);
        d->SetCharCase(ecUpperCase);
        d->SetMaxLength(40);
        d->SetColor(clInfoBk);
    }

    QSugCad = new TQuery(&dbvux(), this);
    QSugCad->setObjectName(QStringLiteral("QSugCad"));
    // Marks and prices are edited in memory: x and vun are computed by the select and have no
    // table column to go back to.
    QSugCad->SetCachedUpdates(true);
    // rows are never added: the list is the selection's
    QSugCad->BeforeInsert = [](TDataSet &) { Abort(); };
    DSSugCad = new TDataSource(this);
    DSSugCad->setObjectName(QStringLiteral("DSSugCad"));
    DSSugCad->SetDataSet(QSugCad);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DSSugCad);
    DBGrid1->SetFixedColor(TColor(12615680));
    // vunChange and vcxChange know the price columns by position, vun at 5 and vcx at 6, and the
    // mark is taken from position 0, so a column added or moved here has to be followed there. A
    // width of -1 keeps the grid's default.
    const struct
    {
        const char *Campo;
        int Largura;
        bool Editavel;
    } colunas[] = {{"x", -1, true},       {"uve_cod_barras", 134, false}, {"prodes", 300, false},
                   {"proref", -1, false}, {"uvemult", 39, false},         {"vun", -1, true},
                   {"vcx", 97, true}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->Columns().Add();
        coluna->SetFieldName(QLatin1String(c.Campo));
        if (c.Largura > 0)
            coluna->SetWidth(c.Largura);
        coluna->SetColor(c.Editavel ? clWhite : clInfoBk);
        coluna->SetReadOnly(!c.Editavel);
    }
    v->addWidget(DBGrid1, 1);
    Marcacao = TGridCustomizado::Create(DBGrid1);
    Marcacao->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    // every row starts marked: the first click on the title unmarks them all
    DBGrid1->Columns().Items(0)->Title().SetCaption(QStringLiteral("X"));
    Marcacao->DefinirBusca(QStringLiteral("Busca de Produto"),
                           QStringLiteral("Produto não encontrado."));

    // Filled after the edits and buttons exist, since it copies their pointers. The lookups share
    // SQLLookup, which tells them apart by the edit that asks.
    const struct
    {
        TEdit *Codigo, *Descricao;
        TSpeedButton *Botao;
    } lookups[] = {{EditLP, EditLPDes, bbLP},          {EditDepCod, EditDepDes, bbDepP},
                   {EditSecpCod, EditSecpDes, bbSec},  {EditCatCod, EditCatDes, bbCat},
                   {EditScatCod, EditScatDes, bbSCat}, {EditSegCod, EditSegDes, bbRelSeg},
                   {EditMarca, EditMarcaDes, bbMarca}, {EditFor, EditForDes, bbFor}};
    for (const auto &k : lookups) {
        TCriadorLookup *lookup = TCriadorLookup::Create(
            k.Codigo, {k.Descricao}, k.Botao,
            [this](QObject *sender, int tipo, QString &sql) { sql = SQLLookup(sender, tipo); });
        if (k.Codigo == EditLP && DMVen)
            lookup->DefinirFonteListagem(DMVen->DSLP);
    }

    ToolButton1->OnClick = {this, &TFrmSugCad::ToolButton1Click};
    tbImprimir->OnClick = {this, &TFrmSugCad::tbImprimirClick};
    tbExportar->OnClick = {this, &TFrmSugCad::tbExportarClick};
    OnShow = {this, &TFrmSugCad::FormShow};
    OnDestroy = {this, &TFrmSugCad::FormDestroy};
}

void TFrmSugCad::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFrmSugCad::FormDestroy(QObject *)
{
    if (FrmSugCad == this)
        FrmSugCad = nullptr;
}

// The sender's object name picks the row of LookupsSugCad; type 1 gives the statement by code,
// other types the listing. A null sender or an unknown name gives an empty text. Some statements
// hold accented aliases, so they are read as UTF-8.
QString TFrmSugCad::SQLLookup(QObject *edit, int tipo) const
{
    const QString nome = edit ? edit->objectName() : QString();
    for (const TLookupSugCad &k : LookupsSugCad)
        if (nome == QLatin1String(k.Edit))
            return QString::fromUtf8(tipo == 1 ? k.PorCodigo : k.Listagem);
    return QString();
}

// A table name cannot be bound, so it comes from this fixed list. Channel 1 with checkContribuinte
// off gives tp_bl_ncontr. The leading blank separates the name from the join in front of it, and
// qBound turns the -1 of no choice into channel 0.
QString TFrmSugCad::TabelaCanal() const
{
    static const char *const tabelas[] = {" tp_tl", " tp_bl", " tp_av"};
    const int canal = qBound(0, RgCanal->ItemIndex(), 2);
    return QLatin1String(tabelas[canal]) +
           (checkContribuinte->Checked() ? QString() : QStringLiteral("_ncontr"));
}

// The refusals for a missing book or term return before QSugCad is touched, so the list on screen
// stays. Labels, formats and change handlers are set after each opening because they belong to the
// fields of the statement just opened.
void TFrmSugCad::ToolButton1Click(QObject *)
{
    if (EditLP->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos o livro de preço."), MENS_ADVERTENCIA);
        return;
    }
    const int livro = CodigoFiltroConsulta(EditLP->Text());
    TSQLParametrizado f;
    // The %1 takes the text that Parametro returns for the bound value, not the code itself. Each
    // condition starts with "and" because it is appended to the where.
    const QString condicoes[][2] = {
        {EditDepCod->Text(), QStringLiteral(" and secpdeppcod = %1")},
        {EditSecpCod->Text(), QStringLiteral(" and secpcod = %1")},
        {EditCatCod->Text(), QStringLiteral(" and catcod = %1")},
        {EditScatCod->Text(), QStringLiteral(" and scatcod = %1")},
        {EditSegCod->Text(), QStringLiteral(" and segcod = %1")},
        {EditMarca->Text(), QStringLiteral(" and promarcascod = %1")},
    };
    // the codes are read before anything runs: one that is not a number refuses the selection
    QString filtros;
    int n = 0;
    for (const auto &c : condicoes) {
        // Counted for empty filters too, so a parameter name belongs to a position: the category
        // is f3 even when it is the only filter.
        ++n;
        if (!c[0].trimmed().isEmpty())
            filtros +=
                c[1].arg(f.Parametro(QStringLiteral("f%1").arg(n), CodigoFiltroConsulta(c[0])));
    }
    // Stays empty without a supplier. The exists does not multiply rows, so a product with several
    // matching fpe rows is not repeated.
    QString fornecedor;
    if (!EditFor->Text().trimmed().isEmpty())
        // a product the supplier provides, as principal or alternative, in any company
        fornecedor = QStringLiteral(" and exists (select 1 from fpe where fpeprocod = estprocod "
                                    "and fpeforparcod = ") +
                     f.Parametro(QStringLiteral("forn"), CodigoFiltroConsulta(EditFor->Text())) +
                     QStringLiteral(")");
    // the book's term with the fewest days
    const int prazo =
        RetornaValorSQL(QStringLiteral("select lpclpclpcod from lpclp join clp on lpclplpcod=:0 "
                                       "and lpclpclpcod=clpcod order by clpqtdedias, clpcod "
                                       "limit 1"),
                        livro)
            .AsInteger();
    // A book without terms gives 0, from which no price column can be named.
    if (prazo <= 0) {
        MostraMensagem(QStringLiteral("O livro de preço não possui prazos de pagamento."),
                       MENS_ADVERTENCIA);
        return;
    }
    // Each term has its own price column: term 7 reads tp_cl_7. A column name cannot be bound, but
    // this one ends in an integer and so adds nothing but digits to the SQL. The chosen channel
    // table must have the column, or the opening fails.
    const QString coluna = QStringLiteral("tp_cl_") + QString::number(prazo);
    // vcx is the term's price and vun that price over uvediv, null when uvediv is 0 instead of a
    // division error. The subquery c chooses the multiples to list: a product sold in 1, 6 and 12
    // gets 6 and 12, one sold only in 1 gets 1. The order by keeps brands and their subcategories
    // together for the sheet's headings.
    f.Add(QStringLiteral(
              "select cast('X' as char(1)) as x,marcascod,marcasdes,scatcod,scatdes,"
              "uve_cod_barras,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
              "prodes,proref,uvemult,%1/nullif(uvediv,0) as vun,%1 as vcx,uveestprocod,"
              "uvessegcod,uveun,uveestempparcod from uve join est on uveestprocod=estprocod and "
              "estdispven='S' and uveestempparcod=")
              .arg(coluna) +
          f.Parametro(QStringLiteral("emp"), Sessao.CodigoEmpresa) +
          QStringLiteral(
              " and uveestempparcod=estempparcod join app on estappcod=appcod and appcom='S' "
              "join pro on uveestprocod = procod join seg on prosegcod=segcod join marcas on "
              "promarcascod=marcascod join scat on segscatcod=scatcod join cat on "
              "scatcatcod=catcod join secp on catsecpcod=secpcod join (select pr,mult from "
              "((select uveestprocod as pr,uvemult as mult from uve where uvecom='S' and "
              "uvemult>1) union (select uveestprocod,1 from ((select uveestprocod from uve where "
              "uvecom='S' and uvemult=1) except (select uveestprocod from uve where uvecom='S' "
              "and uvemult>1)) as a)) as b) as c on uveestprocod=pr and uvemult=mult join sseg "
              "on ssegcod = uvessegcod join") +
          TabelaCanal() + QStringLiteral(" on tp_cl_lpcod = ") +
          f.Parametro(QStringLiteral("lp"), livro) +
          QStringLiteral(" and tp_cl_procod = procod and tp_cl_ssegcod = ssegcod where "
                         "uvecom='S'") +
          fornecedor + filtros + QStringLiteral(" order by marcasdes,scatdes,prodes,uveseq"));
    // The grid is held still while rows and fields are replaced. Both the normal path and the
    // catch release it, or it would stay frozen after a failed opening.
    QSugCad->DisableControls();
    try {
        QSugCad->Close();
        QSugCad->SQL().SetText(f.Texto());
        f.AtribuiParametros(*QSugCad);
        AbreTabela(*QSugCad);
        for (int i = 0; i < QSugCad->FieldCount(); ++i) {
            TField &campo = QSugCad->Fields(i);
            const QString nome = campo.FieldName();
            campo.SetReadOnly(nome != QLatin1String("x") && nome != QLatin1String("vun") &&
                              nome != QLatin1String("vcx"));
            for (const TRotuloSugCad &r : RotulosSugCad)
                if (nome == QLatin1String(r.Campo))
                    campo.SetDisplayLabel(QString::fromUtf8(r.Rotulo));
        }
        for (const char *c : {"vun", "vcx"})
            QSugCad->FieldByName(QLatin1String(c)).SetDisplayFormat(MoedaSugCad);
        QSugCad->FieldByName(QStringLiteral("vun")).OnChange = {this, &TFrmSugCad::vunChange};
        QSugCad->FieldByName(QStringLiteral("vcx")).OnChange = {this, &TFrmSugCad::vcxChange};
    } catch (...) {
        QSugCad->EnableControls();
        throw;
    }
    QSugCad->EnableControls();
    tbExportar->SetEnabled(!QSugCad->IsEmpty());
    tbImprimir->SetEnabled(!QSugCad->IsEmpty());
}

// A unit price typed in column 5 sets the other price: 2.50 with a multiple of 12 gives 30.00.
// Setting vcx fires vcxChange, but the selected column is still 5, so that handler does nothing
// and the two do not call each other in a circle.
void TFrmSugCad::vunChange(TField &campo)
{
    if (DBGrid1->SelectedIndex() == 5)
        QSugCad->FieldByName(QStringLiteral("vcx"))
            .SetAsFloat(campo.AsFloat() *
                        QSugCad->FieldByName(QStringLiteral("uvemult")).AsFloat());
}

// The reverse of vunChange: 30.00 over 12 gives 2.50. With a multiple of 0 the unit price stays as
// it is.
void TFrmSugCad::vcxChange(TField &campo)
{
    const double mult = QSugCad->FieldByName(QStringLiteral("uvemult")).AsFloat();
    if (DBGrid1->SelectedIndex() == 6 && mult != 0)
        QSugCad->FieldByName(QStringLiteral("vun")).SetAsFloat(campo.AsFloat() / mult);
}

void TFrmSugCad::RvSystem1Print(TReportCanvas &canvas)
{
    TFolhaSugCad(*this, canvas).Executa();
}

void TFrmSugCad::tbImprimirClick(QObject *)
{
    // Declared before impressao and so destroyed after it, which keeps the filter on until the
    // print job is over.
    TSoMarcados marcados(*QSugCad);
    TDMImpressao impressao;
    impressao.ExecutarRvSystemA4(QPageLayout::Portrait,
                                 [this](TReportCanvas &canvas) { RvSystem1Print(canvas); });
}

void TFrmSugCad::tbExportarClick(QObject *)
{
    TSoMarcados marcados(*QSugCad);
    // In the format nn means minutes, as mm is the month. The time is written without colons,
    // which Windows does not allow in file names: 14:07:09 becomes 140709. Exports made in
    // different seconds get different names.
    ExportaParaArquivo(*QSugCad, QDir(PastaDesktop())
                                     .filePath(QStringLiteral("Sugestao De Cadastro ") +
                                               FormatDateTime(QStringLiteral("dd-mm-yyyy hhnnss"),
                                                              DataHoraServidor())));
}
