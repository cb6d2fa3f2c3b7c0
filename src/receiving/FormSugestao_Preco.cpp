/*
 * Lists a period's incoming invoices, works out a suggested sale price for the items of the
 * current one from its entry cost and percentages, and prints the invoices marked in the grid.
 * ValidaFiltros copies the filters into members, tbSelecionarClick opens QueryNF with them, and
 * QueryNF's AfterScroll reloads the installments, related documents and items of the row it lands
 * on. Item rows pass through QueryNFICalcFields, which hands their figures to
 * CalculaSugestaoPreco. Printing filters QueryNF to the marked rows and walks it, as text or as a
 * drawn report, so both reports depend on that same scroll event to have the detail queries
 * loaded.
 */
#include "receiving/FormSugestao_Preco.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TQueryPreparada.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/TRawPrinter.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ImpressaoTextoEntrada.h"
#include "sales/FormEscolheImpr.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Global handle to the form. FormDestroy sets it to null, and QPointer also turns null when the
// object is deleted, so a stale pointer can't be read through it.
QPointer<TFormSugestao_Preco> FormSugestao_Preco;

namespace sugestao_preco {

// A price over (1 - percent / 100); no value (0) once the percent reaches 100.
bool PrecoSobre(double custo, double percentual, double &preco)
{
    // The percent is a share of the resulting price, not of the cost, hence a division instead of
    // a markup. A cost of 80 at 20% gives 80 / 0.8 = 100, and 20% of 100 is exactly the 20 added.
    const double divisor = 1 - percentual / 100;
    // At 100% the division would be by zero and above it the price would come out negative. The
    // false result lets the caller tell this case apart from a price that is 0 because the cost is
    // 0.
    if (divisor <= 0) {
        preco = 0;
        return false;
    }
    preco = custo / divisor;
    return true;
}

// Percentage of the price left after the cost and the expenses, the inverse of PrecoSobre. Cost
// 80, price 100 and expenses 15 leave 100 - (80 + 15) = 5; a result below zero means a loss. A
// missing price yields 0, which therefore can't be told from a true zero margin.
double Margem(double custo, double preco, double despesas)
{
    return preco > 0 ? 100 - (custo / preco * 100 + despesas) : 0;
}

// :0 is the price book and :1 the invoice code, bound by position in AbreItens. The price and tax
// rule tables are left joined, so an item without a price in the book still appears; the other
// joins are inner and drop an item that has no matching row. The case expressions turn missing
// percentages into 0 so that they add nothing to the expenses.
const char SQLItens[] =
    "select nfiprocod, proref, prodes, nfiuvedes, proembmaster, nfiuvemult, nfiqtde, nfivl, "
    "nfivlunit, nfinfempparcod, nfpccod, nficustoreal, estcustoreal, lppercfrete, case when "
    "precoperccom is null then 0 else precoperccom end as precoperccom, case when gtaliqefet is "
    "null then 0 else gtaliqefet end as gtaliqefet, case when estaliqipi is null then 0 else "
    "estaliqipi end as estaliqipi, case when cstpiscofins_aliq_pis is null then 0 else "
    "cstpiscofins_aliq_pis end as cstpiscofins_aliq_pis, case when cstpiscofins_aliq_cofins is "
    "null then 0 else cstpiscofins_aliq_cofins end as cstpiscofins_aliq_cofins, case when "
    "emppercdespfixa is null then 0 else emppercdespfixa end as emppercdespfixa, "
    "precomargideal, precovlvendaatual, precovlvendafuturo from nfi join nf on nfcod = nfinfcod "
    "join pro on procod = nfiprocod join uve on uvecod = nfiuvecod and uveprocod = nfiprocod "
    "join est on estprocod = nfiprocod and estempparcod = nfinfempparcod join lp on lpcod = :0 "
    "and lpempparcod = nfinfempparcod join emp on empparcod = lpempparcod join par on parcod = "
    "empparcod join mun on muncod = parmuncod join regtrib on regtribcod = empregtribcod join "
    "cstpiscofins on cstpiscofinscod = estcstpiscofinscod and cstpiscofins_regtribcod = "
    "regtribcod left join preco on precoprocod = nfiprocod and precolpcod = lpcod left join "
    "trib on tribregtribcod = regtribcod and tribncm = proncm and tribuforig = munufsigla and "
    "tribufdest = lpuf left join gt on gtcod = tribgtcod where nfinfcod = :1 order by prodes";

// Installments of one invoice in one company: :0 is the invoice code, :1 the company. The cpr
// columns come along whole, but the text and drawn reports read just the code, due date, value and
// charge type.
const char SQLParcelas[] =
    "select cpr.*, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, tcdes from cpr join cprpg on "
    "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod "
    "where cprnfcod = :0 and cprempparcod = :1 order by cprpgcod";

// Documents tied to an invoice through its number, series, party and company, not through nfcod.
// The four values are bound in this order in QueryNFAfterScroll.
const char SQLOutrosDocumentos[] =
    "select pardes, nfodopnfcod, opnfdes, nfodvc, nfoddvenc from nfod join par on parcod = "
    "nfodforparcod join tc on tccod = nfodtccod join opnf on opnfcod = nfodopnfcod where "
    "nfodnfnum = :0 and nfodnfserie = :1 and nfodnfparcod = :2 and nfodnfempparcod = :3 order "
    "by nfoddvenc";

// Field name and caption of the invoice grid columns, in display order. The check column has to
// stay first, because FormCreate passes column 0 to the grid helper as the marking column.
const char *const ColunasNF[][2] = {{"check", ""},
                                    {"nfnum", "N.Fiscal"},
                                    {"nfserie", "Série"},
                                    {"opnftopnfcod", "Tipo"},
                                    {"nfcadhorario", "Dt.Lançamento"},
                                    {"nfparcod", "Cód.Forn"},
                                    {"fornecedor", "Fornecedor"},
                                    {"nfvl", "Valor"},
                                    {"opnfcod", "Operação"},
                                    {"opnfdes", "Descrição"}};

// Columns of the item grid. Four of the fields, pmz, vlvendaideal, margatual and margfuturo, don't
// come from SQLItens but are calculated fields added in the constructor; a name changed there must
// be changed here too.
const char *const ColunasNFI[][2] = {{"nfiprocod", "Cód.Pro"},
                                     {"proref", "Ref"},
                                     {"prodes", "Produto"},
                                     {"nfiuvedes", "Embalagem"},
                                     {"proembmaster", "Master"},
                                     {"nfiuvemult", "Mult"},
                                     {"nfiqtde", "Qtde"},
                                     {"estcustoreal", "Custo Atual"},
                                     {"nficustoreal", "Custo Entrada"},
                                     {"precomargideal", "% Marg. Ideal"},
                                     {"pmz", "%PMZ"},
                                     {"vlvendaideal", "Preço Ideal"},
                                     {"precovlvendaatual", "Preço Atual"},
                                     {"margatual", "% Marg. Atual"},
                                     {"precovlvendafuturo", "Preço Futuro"},
                                     {"margfuturo", "% Marg. Futuro"}};

// Adds n columns to the grid in table order. The count travels separately because the array decays
// to a pointer, so callers pass std::size of the same table.
void MontaColunas(TDBGrid *grid, const char *const (*colunas)[2], int n)
{
    for (int i = 0; i < n; ++i) {
        TColumn *c = grid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(colunas[i][0]));
        // Captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        c->Title().SetCaption(QString::fromUtf8(colunas[i][1]));
        c->SetWidth(qstrcmp(colunas[i][0], "check") == 0 ? 19 : 80);
    }
}

double Numero(TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

// Trimmed so that spaces stored around a value neither use up print width nor upset the comparison
// of the highlight flag in the drawn report.
QString Texto(TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

QString Valor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// A null date becomes an empty cell instead of the date a null field would convert to.
QString Data(TDataSet &q, const char *campo)
{
    TField &f = q.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.AsDateTime());
}

// Shows decimals just when there are some: 12 is written without a decimal part, 2.5 keeps one
// digit, and further digits are rounded to two.
QString Quantidade(TDataSet &q, const char *campo)
{
    return FormatFloat(QStringLiteral("#,##0.##"), Numero(q, campo));
}

// Esq and Dir build the cells of the text report. Cells are joined with no separator between them,
// so the widths given in a title line must match those of the rows below it.
QString Esq(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), true);
}

QString Dir(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), true);
}

// The text report is laid out for 137 columns. The invoice block fills them exactly: 10 + 12 + 10
// + 50 + 45 + 10 in the titles, where the 45 becomes 8 + 37 in the values.
const QString Regua = QString(137, QLatin1Char('-'));
const QString ReguaDupla = QString(137, QLatin1Char('='));

} // namespace sugestao_preco

using namespace sugestao_preco;

// Derives prices and margins for one item and decides whether it stands out. With an entry cost of
// 60, expenses adding up to 25 and an ideal margin of 15, PMZ is 60 / 0.75 = 80 and the ideal
// price 60 / 0.60 = 100; a current price of 100 then shows a margin of 100 - (60 + 25) = 15.
TSugestaoPrecoItem CalculaSugestaoPreco(const TDadosSugestaoPreco &d, double limite)
{
    TSugestaoPrecoItem r;
    // Kept in the result on its own and also added to the expenses below, so these three rates
    // must not be added there a second time.
    r.PercFederal = d.AliqPIS + d.AliqCOFINS + d.AliqIPI;
    const double despesas =
        d.PercComissao + d.PercFrete + d.AliqEfetiva + r.PercFederal + d.PercDespFixa;
    // Both prices are worked out before either outcome is tested, since one can exist without the
    // other: expenses of 70 with an ideal margin of 30 still give a PMZ, but the ideal price gets
    // 0.
    const bool pmz = PrecoSobre(d.CustoEntrada, despesas, r.PMZ);
    const bool ideal = PrecoSobre(d.CustoEntrada, despesas + d.MargemIdeal, r.VlVendaIdeal);
    r.MargFuturo = Margem(d.CustoEntrada, d.PrecoFuturo, despesas);
    r.MargAtual = Margem(d.CustoEntrada, d.PrecoAtual, despesas);
    // Rounding to cents settles which cost is higher, so 10.004 against 10.001 counts as equal and
    // is not highlighted even with a limit of 0. The percentage itself uses the unrounded costs.
    const double entrada = RoundTo(d.CustoEntrada, -2);
    const double estoque = RoundTo(d.CustoEstoque, -2);
    // The difference is measured against the higher of the two costs, so a rise from 90 to 100 and
    // a fall from 100 to 90 both give 10%. The limit is inclusive: 10% is highlighted when the
    // limit is 10.
    if (entrada > estoque)
        r.Destacar = (d.CustoEntrada - d.CustoEstoque) / d.CustoEntrada * 100 >= limite;
    else if (entrada < estoque)
        r.Destacar = (d.CustoEstoque - d.CustoEntrada) / d.CustoEstoque * 100 >= limite;
    // An item whose percentages leave no valid price is highlighted whatever its costs are, since
    // its PMZ or ideal price is shown as 0.
    if (!pmz || !ideal)
        r.Destacar = true;
    return r;
}

double LimiteDestaqueSugestao(const QString &texto)
{
    bool ok = false;
    const double v =
        QString(texto).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

// Creates the queries, their events and the report settings, then the controls. The QueryNF
// handlers use tbImprimir, which MontaTela creates at the end, so no query may be opened before
// that call. QueryNF gets no SQL here because tbSelecionarClick assembles it from the filters.
TFormSugestao_Preco::TFormSugestao_Preco(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormSugestao_Preco"));
    SetCaption(QStringLiteral("Sugestão de Preço"));
    SetKeyPreview(true);
    resize(1150, 640);
    QueryNF = new TQueryPreparada(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // Every statement of the screen is kept prepared: they run at each selection and move
    // between entries, with every value a parameter.
    QueryNF->SetCachedUpdates(true);
    // No statements: the marks stay in memory.
    UpdateNF = new TUpdateSQL(this);
    // The query has cached updates on, so a mark set in the grid is held by the dataset; this
    // object completes that arrangement.
    QueryNF->SetUpdateObject(UpdateNF);
    QueryNFI = new TQueryPreparada(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    QueryNFI->SQL().SetText(QString::fromLatin1(SQLItens));
    // Declared before the first Open so that they are part of the item dataset, where the grid and
    // the reports read them like query columns. QueryNFICalcFields fills them.
    for (const char *c : {"percfederal", "pmz", "vlvendaideal", "margfuturo", "margatual"})
        QueryNFI->AddCalcField(QString::fromLatin1(c), ftFloat);
    // One character, S or N, read by ItemDestacado for the grid colour and by the drawn report for
    // bold type.
    QueryNFI->AddCalcField(QStringLiteral("destacar"), ftString, 1);
    QueryNFI->OnCalcFields = {this, [this](TDataSet &d) { QueryNFICalcFields(d); }};
    QueryParcelas = new TQueryPreparada(&dbvux(), this);
    QueryParcelas->setObjectName(QStringLiteral("QueryParcelas"));
    QueryParcelas->SQL().SetText(QString::fromLatin1(SQLParcelas));
    QueryNFOD = new TQueryPreparada(&dbvux(), this);
    QueryNFOD->setObjectName(QStringLiteral("QueryNFOD"));
    QueryNFOD->SQL().SetText(QString::fromLatin1(SQLOutrosDocumentos));
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QueryNF);
    DsNFI = new TDataSource(this);
    DsNFI->SetDataSet(QueryNFI);
    // Loads the details of the current invoice. The reports have no loading code of their own, so
    // removing this would leave them printing the same details under every invoice.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    // Display formats can be set here because the fields exist once the query is open. FindField
    // is used so that a column absent from the select is skipped without an error.
    QueryNF->AfterOpen = [this](TDataSet &) {
        for (const char *c :
             {"nfvl", "nfvlfrete", "nfvlseguro", "nfvloutrasdesp", "nfvlisento", "nfvloutros"})
            if (TField *f = QueryNF->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        tbImprimir->SetEnabled(!QueryNF->IsEmpty());
    };
    // Covers closing as well as an empty result, so printing can't be started without rows.
    QueryNF->AfterClose = [this](TDataSet &) { tbImprimir->SetEnabled(false); };
    QueryNFI->AfterOpen = [this](TDataSet &) { FormataItens(); };

    RvSystemSugPre.AllowSetup = false;
    RvSystemSugPre.DefaultDestination = TRvDestination::Printer;
    // The positions in RvSystemSugPrePrint are inches on a landscape page: x runs to 11.0 and text
    // is kept above 8 on y. Changing the unit or the orientation means revising them all.
    RvSystemSugPre.Units = TReportUnits::Inch;
    RvSystemSugPre.Orientation = QPageLayout::Landscape;
    RvSystemSugPre.Title = QStringLiteral("Sugestão de Preço");
    RvSystemSugPre.OnPrint = [this](TReportCanvas &canvas) { RvSystemSugPrePrint(canvas); };
    MontaTela();
}

// Queries, data sources and controls are created with a parent, which deletes them, so nothing
// needs to be released here.
TFormSugestao_Preco::~TFormSugestao_Preco() = default;

// Builds the whole screen in code: toolbar, filter box, suggestion box and the two grids, then the
// control events. It expects DsNF and DsNFI to exist already, as the grids are attached to them.
void TFormSugestao_Preco::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Se&lecionar"), QStringLiteral("Selecionar"), 4);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Ajuda"), 7);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Sair"), 3);
    AdicionaBarraTopo(ToolBar1);

    auto *v = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    auto *f = new QHBoxLayout(filtros);
    Dinicio = new TDateTimePicker(filtros);
    Dinicio->setObjectName(QStringLiteral("Dinicio"));
    Dinicio->SetFormat(QStringLiteral("dd/MM/yyyy"));
    Dfim = new TDateTimePicker(filtros);
    Dfim->setObjectName(QStringLiteral("Dfim"));
    Dfim->SetFormat(QStringLiteral("dd/MM/yyyy"));
    EditForCod = new TEdit(filtros);
    EditForCod->SetName(QStringLiteral("EditForCod"));
    EditForCod->SetWidth(70);
    bbFor = new TSpeedButton(filtros);
    bbFor->SetName(QStringLiteral("bbFor"));
    EditForDes = new TEdit(filtros);
    EditForDes->SetName(QStringLiteral("EditForDes"));
    EditForDes->SetReadOnly(true);
    CheckSomente =
        new TCheckBox(QStringLiteral("Selecionar somente Entradas não atualizadas"), filtros);
    CheckSomente->setObjectName(QStringLiteral("CheckSomente"));
    // On at start, so a first selection brings just the invoices with status NA until the user
    // clears it.
    CheckSomente->SetChecked(true);
    f->addWidget(new TLabel(QStringLiteral("Período"), filtros));
    f->addWidget(Dinicio);
    f->addWidget(new TLabel(QStringLiteral("a"), filtros));
    f->addWidget(Dfim);
    f->addWidget(new TLabel(QStringLiteral("Fornecedor"), filtros));
    for (QWidget *w : std::initializer_list<QWidget *>{EditForCod, bbFor, EditForDes, CheckSomente})
        f->addWidget(w);
    topo->addWidget(filtros);
    auto *dados = new TGroupBox(QStringLiteral("Dados da Sugestão"), Cliente());
    auto *d = new QHBoxLayout(dados);
    EditLPCod = new TEdit(dados);
    EditLPCod->SetName(QStringLiteral("EditLPCod"));
    EditLPCod->SetMaxLength(3);
    EditLPCod->SetWidth(50);
    bbLP = new TSpeedButton(dados);
    bbLP->SetName(QStringLiteral("bbLP"));
    EditLPDes = new TEdit(dados);
    EditLPDes->SetName(QStringLiteral("EditLPDes"));
    EditLPDes->SetReadOnly(true);
    EditPerc = new TEdit(dados);
    EditPerc->SetName(QStringLiteral("EditPerc"));
    EditPerc->SetWidth(50);
    // Starting limit in percent. QueryNFICalcFields reads this text whenever an item is
    // calculated, so there is no separate copy of it to keep in step.
    EditPerc->SetText(QStringLiteral("10"));
    d->addWidget(new TLabel(QStringLiteral("Livro"), dados));
    for (QWidget *w : std::initializer_list<QWidget *>{EditLPCod, bbLP, EditLPDes})
        d->addWidget(w);
    d->addWidget(new TLabel(QStringLiteral("Destacar diferença de custo maior que (%)"), dados));
    d->addWidget(EditPerc);
    topo->addStretch();
    v->addLayout(topo);
    auto *sugestao = new QHBoxLayout;
    sugestao->addWidget(dados);
    sugestao->addStretch();
    v->addLayout(sugestao);

    DBGridNF = new TDBGrid(Cliente());
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetDataSource(DsNF);
    MontaColunas(DBGridNF, ColunasNF, int(std::size(ColunasNF)));
    // The stretch factors, 1 here and 2 for the items, give the item grid two thirds of the height
    // the grids share.
    v->addWidget(DBGridNF, 1);
    DBGridNFI = new TDBGrid(Cliente());
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetDataSource(DsNFI);
    DBGridNFI->SetReadOnly(true);
    MontaColunas(DBGridNFI, ColunasNFI, int(std::size(ColunasNFI)));
    v->addWidget(DBGridNFI, 2);

    // Stays off until QueryNF opens with at least one row; its AfterOpen handler turns it on.
    tbImprimir->SetEnabled(false);
    tbSelecionar->OnClick = {this, &TFormSugestao_Preco::tbSelecionarClick};
    tbImprimir->OnClick = {this, &TFormSugestao_Preco::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(47); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    EditPerc->OnKeyPress = {this, [](QObject *, QChar &k) { FiltraTeclaNumerica(k); }};
    // Draws the whole row of a highlighted item in red. ItemDestacado looks at the current record,
    // so this relies on the grid having moved the dataset to the row being drawn.
    DBGridNFI->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
            DesenhaCelulaGrid(DBGridNFI, ItemDestacado() ? clRed : clBlack, r, this, s, c);
        }};
}

// Attaches what needs finished controls: the marking column of the invoice grid and the two code
// lookups. Both lookups share one SQL source, which tells them apart by sender.
void TFormSugestao_Preco::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    grade_ = TGridCustomizado::Create(DBGridNF);
    grade_->DefinirColunaMarcacao(DBGridNF->Columns().Items(0));
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLPesquisa(s, tipo, texto);
    };
    TCriadorLookup::Create(EditForCod, {EditForDes}, bbFor, sql)->Ativar();
    TCriadorLookup::Create(EditLPCod, {EditLPDes}, bbLP, sql)->Ativar();
}

void TFormSugestao_Preco::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The day comes from the server, so a workstation with a wrong clock still starts with the
    // right period. Both ends are set to it, giving a one-day period.
    const QDate hoje = DataHoraServidor().date();
    Dinicio->SetDate(hoje);
    Dfim->SetDate(hoje);
    Dinicio->setFocus();
}

void TFormSugestao_Preco::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE)
        Close();
    else if (key == VK_F1)
        AbreAjuda(47);
}

// Details are closed before the invoices they belong to. Closing QueryNF also runs its AfterClose
// handler, which disables printing.
void TFormSugestao_Preco::FormClose(QObject *sender, TCloseAction &action)
{
    QueryNFI->Close();
    QueryNF->Close();
    TFormBase::FormClose(sender, action);
}

void TFormSugestao_Preco::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Tells users of the global pointer that the form is gone.
    FormSugestao_Preco = nullptr;
}

// Supplies the SQL for the supplier and price book lookups. With tipo 1, :0 is a code and the
// query returns its description; otherwise :0 is a name pattern and the query returns a list
// ordered by name. The sender may be the edit or its button, and for any other sender sql is left
// as it came.
void TFormSugestao_Preco::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditForCod || sender == bbFor)
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição from par where parcod=:0")
                        : QStringLiteral("select forparcod,pardes as Descrição from forn join par "
                                         "on pardes like :0 and forparcod=parcod order by pardes");
    else if (sender == EditLPCod || sender == bbLP)
        sql = tipo == 1 ? QStringLiteral("select lpdes as Descrição from lp where lpcod=:0")
                        : QStringLiteral("select lpcod as Código,lpdes as Descrição from lp where "
                                         "lpdes like :0 order by lpdes");
}

// Checks the period and the price book, puts the focus on the field at fault and returns false
// when one is not usable. The supplier isn't checked here because leaving it blank is allowed.
bool TFormSugestao_Preco::ValidaFiltros()
{
    const QDate inicio = Dinicio->Date();
    const QDate fim = Dfim->Date();
    // Equal dates pass and select a single day.
    if (inicio > fim) {
        MostraMensagem(QStringLiteral("A data de início deve ser igual ou anterior a data final."),
                       MENS_INFORMACAO);
        Dinicio->setFocus();
        return false;
    }
    // Report headers print these copies and not the pickers, so changing a date after the
    // selection doesn't by itself alter the period printed.
    inicio_ = inicio;
    fim_ = fim;
    bool ok = false;
    // Blank or non-numeric text clears ok, and 0 is refused as well, because every item query
    // needs a book to join with.
    const int livro = EditLPCod->Text().trimmed().toInt(&ok);
    if (!ok || livro == 0) {
        MostraMensagem(QStringLiteral("Informe o livro para cálculo da sugestão de preço."),
                       MENS_INFORMACAO);
        EditLPCod->setFocus();
        return false;
    }
    // AbreItens binds this copy each time the current invoice changes. Typing another book has no
    // effect on the items until the next selection.
    livro_ = livro;
    livroDes_ = EditLPDes->Text().trimmed();
    return true;
}

void TFormSugestao_Preco::tbSelecionarClick(QObject *)
{
    if (!ValidaFiltros())
        return;
    // Scope object that lives until the method returns, so it also ends when opening the query
    // throws.
    TAguardeEscopo aguarde(2);
    // Closed explicitly because the scroll handler returns early on an empty result; without this,
    // items of the previous selection would stay on screen when the new one finds nothing.
    QueryNFI->Close();
    QueryNF->Close();
    // Dates, company and supplier are bound; the dates compare whole days.
    QString sql = QStringLiteral(
        "select cast('' as varchar(1)) as check, nfnum, nfserie, opnftopnfcod, nfcadhorario, "
        "nfparcod, pardes as fornecedor, nfvl, opnfcod, opnfdes, nfvlfrete, nfvlseguro, "
        "nfvloutrasdesp, nfvlisento, nfvloutros, nfcod from nf join opnf on nfopnfcod = opnfcod "
        "and opnftopnfcod not in ('TR', 'DC', 'DF', 'DO', 'AJ') and opnfnat = 'E' and opnfsta "
        "<> 'C' and cast(nfcadhorario as date) between :0 and :1 and nfempparcod = :2");
    // The position in the list is the parameter number: start date, end date, company. The
    // supplier, when there is one, is appended as :3.
    QList<Variant> valores{Variant(QDateTime(inicio_, QTime(0, 0))),
                           Variant(QDateTime(fim_, QTime(0, 0))), Variant(Sessao.CodigoEmpresa)};
    bool ok = false;
    // Blank, invalid or non-positive text means all suppliers: the condition is left out and no
    // fourth value is bound.
    const int fornecedor = EditForCod->Text().trimmed().toInt(&ok);
    if (ok && fornecedor > 0) {
        // These fragments extend the "on" clause of the join with opnf, which is why they start
        // with "and" and must be added before the text that joins par.
        sql += QStringLiteral(" and nfparcod = :3");
        valores << Variant(fornecedor);
    }
    // Checked keeps status NA alone; unchecked accepts any status other than EX.
    sql += CheckSomente->Checked() ? QStringLiteral(" and nfsta = 'NA'")
                                   : QStringLiteral(" and nfsta <> 'EX'");
    sql += QStringLiteral(
        " join par on nfparcod = parcod order by nfcadhorario, nfnum, nfserie, nfparcod");
    QueryNF->SQL().SetText(sql);
    // Runs after SetText, as the number of parameters, three or four, depends on the SQL just
    // built.
    for (int i = 0; i < valores.size(); ++i)
        QueryNF->Params()[i].SetValue(valores[i]);
    QueryNF->Open();
}

// Loads the items of one invoice with prices from the selected book. Controls are detached
// meanwhile so that the grid doesn't follow the close and reopen at every move between invoices.
void TFormSugestao_Preco::AbreItens(int nfcod)
{
    QueryNFI->DisableControls();
    QueryNFI->Close();
    QueryNFI->Params()[0].SetValue(livro_);
    QueryNFI->Params()[1].SetValue(nfcod);
    try {
        QueryNFI->Open();
    } catch (...) {
        // Without this a failed Open would leave the item grid detached for good. The error still
        // goes on to the caller.
        QueryNFI->EnableControls();
        throw;
    }
    QueryNFI->EnableControls();
}

// Reloads the three detail queries for the current invoice. It runs while the user browses and
// also while a report walks the marked rows, so work added here is repeated for each invoice
// printed.
void TFormSugestao_Preco::QueryNFAfterScroll()
{
    // There is no current invoice to read keys from in these cases.
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    const int nfcod = QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    // Each query is closed before its parameters change and then reopened, since new values take
    // effect at the next Open.
    QueryParcelas->Close();
    QueryParcelas->Params()[0].SetValue(nfcod);
    QueryParcelas->Params()[1].SetValue(Sessao.CodigoEmpresa);
    QueryParcelas->Open();
    QueryNFOD->Close();
    QueryNFOD->Params()[0].SetValue(QueryNF->FieldByName(QStringLiteral("nfnum")).Value());
    QueryNFOD->Params()[1].SetValue(QueryNF->FieldByName(QStringLiteral("nfserie")).Value());
    QueryNFOD->Params()[2].SetValue(QueryNF->FieldByName(QStringLiteral("nfparcod")).Value());
    QueryNFOD->Params()[3].SetValue(Sessao.CodigoEmpresa);
    QueryNFOD->Open();
    AbreItens(nfcod);
}

// Gives decimal fields, the calculated ones included, a thousands separator and two decimals.
// Integer and text fields such as codes and descriptions keep their own format.
void TFormSugestao_Preco::FormataItens()
{
    for (int i = 0; i < QueryNFI->FieldCount(); ++i) {
        TField &f = QueryNFI->Fields(i);
        if (f.DataType() == ftFloat || f.DataType() == ftBCD || f.DataType() == ftCurrency) {
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
            f.SetEditFormat(QStringLiteral("#,##0.00"));
        }
    }
}

// Gathers the figures of one item, runs CalculaSugestaoPreco and stores the result in the
// calculated fields. It must write to those fields alone and not move the dataset, as it is called
// while a record is being prepared.
void TFormSugestao_Preco::QueryNFICalcFields(TDataSet &q)
{
    TDadosSugestaoPreco d;
    d.CustoEntrada = Numero(q, "nficustoreal");
    d.CustoEstoque = Numero(q, "estcustoreal");
    d.PercComissao = Numero(q, "precoperccom");
    d.PercFrete = Numero(q, "lppercfrete");
    d.AliqEfetiva = Numero(q, "gtaliqefet");
    d.AliqIPI = Numero(q, "estaliqipi");
    d.AliqPIS = Numero(q, "cstpiscofins_aliq_pis");
    d.AliqCOFINS = Numero(q, "cstpiscofins_aliq_cofins");
    d.PercDespFixa = Numero(q, "emppercdespfixa");
    d.MargemIdeal = Numero(q, "precomargideal");
    d.PrecoAtual = Numero(q, "precovlvendaatual");
    d.PrecoFuturo = Numero(q, "precovlvendafuturo");
    // The limit is parsed again for each calculation, so a newly typed value applies from the next
    // time an item is calculated.
    const TSugestaoPrecoItem r = CalculaSugestaoPreco(d, LimiteDestaqueSugestao(EditPerc->Text()));
    q.FieldByName(QStringLiteral("percfederal")).SetAsFloat(r.PercFederal);
    q.FieldByName(QStringLiteral("pmz")).SetAsFloat(r.PMZ);
    q.FieldByName(QStringLiteral("vlvendaideal")).SetAsFloat(r.VlVendaIdeal);
    q.FieldByName(QStringLiteral("margfuturo")).SetAsFloat(r.MargFuturo);
    q.FieldByName(QStringLiteral("margatual")).SetAsFloat(r.MargAtual);
    q.FieldByName(QStringLiteral("destacar"))
        .SetAsString(r.Destacar ? QStringLiteral("S") : QStringLiteral("N"));
}

// The grid can be painted while the query is closed or has no rows, so both are ruled out before
// the field is read.
bool TFormSugestao_Preco::ItemDestacado() const
{
    return QueryNFI->Active() && !QueryNFI->IsEmpty() &&
           QueryNFI->FieldByName(QStringLiteral("destacar")).AsString() == QLatin1String("S");
}

// The name is fixed, so successive prints to file use the same path on the desktop.
QString TFormSugestao_Preco::ArquivoSugestao()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("sugestao.txt"));
}

// Prints the marked invoices. The row filter, the detached controls and the disabled buttons are
// temporary and are undone by libera on each way out.
void TFormSugestao_Preco::tbImprimirClick(QObject *)
{
    QueryNF->DisableControls();
    QueryNFI->DisableControls();
    // Shared by the normal and the error path, so that a failed print doesn't leave the grid
    // filtered or the exit button disabled. The filter is lifted while the controls are still
    // detached, which spares the grid an intermediate state.
    const auto libera = [this] {
        if (QueryNF->Active())
            QueryNF->SetFiltered(false);
        QueryNFI->EnableControls();
        QueryNF->EnableControls();
        tbImprimir->SetEnabled(QueryNF->Active() && !QueryNF->IsEmpty());
        tbSair->SetEnabled(true);
    };
    try {
        if (QueryNF->Active()) {
            // From here on QueryNF shows just the rows marked with X, so emptiness means nothing
            // was marked and the reports can loop over the query with no test of their own.
            QueryNF->SetFilter(QStringLiteral("check= 'X'"));
            QueryNF->SetFiltered(true);
            QueryNF->First();
        }
        if (!QueryNF->Active() || QueryNF->IsEmpty()) {
            MostraMensagem(QStringLiteral("Marque as notas que serão impressas."), MENS_INFORMACAO);
        } else {
            // The previous answer goes in and the new one is kept, so the form remembers the kind
            // of printer between prints.
            tipoImpressora_ = EscolheTipoImpressora(tipoImpressora_, this);
            if (tipoImpressora_ != QLatin1String("MATRICIAL")) {
                tbImprimir->SetEnabled(false);
                tbSair->SetEnabled(false);
                RvSystemSugPre.Execute();
            } else {
                TImpressoraEscolhida saida;
                // When no printer is chosen nothing is written, and control falls through to the
                // cleanup.
                if (EscolheImpressora(saida)) {
                    const QString destino = saida.Porta;
                    const int copias = saida.Copias;
                    const bool arquivo = destino == TRawPrinter::FileDestination;
                    const QString caminho = arquivo ? ArquivoSugestao() : QString();
                    tbImprimir->SetEnabled(false);
                    tbSair->SetEnabled(false);
                    {
                        // The block makes the wait object and the printer go out of scope before
                        // the document is opened, so the file is complete and released by then.
                        TAguardeEscopo aguarde(1);
                        TRawPrinter impressora(destino, caminho);
                        // Copies are written one after the other to the same output. The flag
                        // passed is false for a file, which leaves out printer setup and form
                        // feeds.
                        for (int copia = 1; copia <= copias; ++copia)
                            ImprimeMatricial(impressora, !arquivo);
                        impressora.Close();
                    }
                    if (arquivo)
                        OpenDocument(QFileInfo(caminho).absoluteFilePath());
                }
            }
        }
    } catch (...) {
        libera();
        throw;
    }
    libera();
}

// Writes one copy of the text report. Pages are controlled through linhas, the line count of the
// current page; linha itself doesn't count, so code that prints has to advance linhas too. With
// porta false the output is continuous text with no control codes.
void TFormSugestao_Preco::ImprimeMatricial(TRawPrinter &saida, bool porta)
{
    if (porta)
        saida.Write(ConfiguracaoImpressoraTexto());
    // Read once per copy, so all its pages carry the same date and time.
    const QDateTime agora = DataHoraServidor();
    data_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
    hora_ = FormatDateTime(QStringLiteral("hh:nn:ss"), agora);
    login_ = LoginImpressaoTexto();
    const QString empresa = RetornaNomeEmpresa();
    int linhas = 0;
    int pagina = 0;
    // An empty line is sent as a single space.
    const auto linha = [&saida](const QString &texto) {
        saida.WriteLine(texto.isEmpty() ? QStringLiteral(" ") : texto);
    };
    // A page ends with a form feed on a printer; in a file the next header simply follows on.
    const auto salto = [&saida, porta] {
        if (porta)
            saida.Write(QByteArray("\f"));
    };
    // Starts a page with three header lines and a double rule, and so sets linhas to 4 instead of
    // adding to it. The form feed is left to the caller because the first page needs none.
    const auto cabecalhoPagina = [&] {
        ++pagina;
        linha(Esq(empresa, 70) +
              Dir(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina), 42) +
              QStringLiteral("  Emissao:") + Dir(data_, 13));
        linha(Esq(QStringLiteral("Sugestao de Preco: ") + livroDes_, 83) +
              Dir(QStringLiteral("Hora...:"), 40) + Dir(hora_, 13));
        linha(Esq(QStringLiteral("Periodo: ") +
                      FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(inicio_, QTime())) +
                      QStringLiteral(" a ") +
                      FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(fim_, QTime())),
                  113) +
              Dir(QStringLiteral("Usuario:"), 10) + Dir(login_, 13));
        linha(ReguaDupla);
        linhas = 4;
    };
    TQuery &nf = *QueryNF;
    // Titles and data of the current invoice, read from nf when called, so it can be repeated at
    // the top of a continuation page.
    const auto blocoNota = [&] {
        linha(QString());
        linha(Esq(QStringLiteral("N.Fiscal"), 10) + Esq(QStringLiteral("Dt.Lanc"), 12) +
              Esq(QStringLiteral("Cod.Forn"), 10) + Esq(QStringLiteral("Fornecedor"), 50) +
              Esq(QStringLiteral("Opnf"), 45) + Esq(QStringLiteral("Valor"), 10));
        linha(Esq(Texto(nf, "nfnum") + QStringLiteral("-") + Texto(nf, "nfserie"), 10) +
              Esq(Data(nf, "nfcadhorario"), 12) + Esq(Texto(nf, "nfparcod"), 10) +
              Esq(Texto(nf, "fornecedor"), 50) + Esq(Texto(nf, "opnfcod"), 8) +
              Esq(Texto(nf, "opnfdes"), 37) + Esq(Valor(Numero(nf, "nfvl")), 10));
        linha(QString());
        linha(Regua);
    };
    const auto titulosItens = [&] {
        linha(Esq(QStringLiteral("Ref"), 8) + Esq(QStringLiteral("Cod.Pro"), 9) +
              Esq(QStringLiteral("Produto"), 37) + Dir(QStringLiteral("Master"), 8) +
              Dir(QStringLiteral("Mult"), 6) + Dir(QStringLiteral("Qtde"), 8) +
              Dir(QStringLiteral("C.Ant"), 10) + Dir(QStringLiteral("C.Ent"), 9) +
              Dir(QStringLiteral("Mg.Id"), 9) + Dir(QStringLiteral("Pr.V.At"), 9) +
              Dir(QStringLiteral("Pr.V.Id"), 9));
        linha(QString());
    };
    const auto titulosParcelas = [&] {
        linha(Esq(QStringLiteral("Nº Parcela"), 15) + Esq(QStringLiteral("Tipo de Cobrança"), 35) +
              Dir(QStringLiteral("Valor"), 10) + Dir(QStringLiteral("Venc"), 15));
    };
    const auto titulosDocumentos = [&] {
        linha(Esq(QStringLiteral("Transportadora"), 40) + Esq(QStringLiteral("Conhecimento"), 40) +
              Dir(QStringLiteral("Valor"), 10) + Dir(QStringLiteral("Venc"), 15));
    };
    // A row of a table: past 61 lines, a new page with the table's titles again.
    const auto quebra = [&](const std::function<void()> &titulos) {
        // The count is back at 4 after the header, so rows resume near the top of the new page.
        if (linhas > 61) {
            salto();
            cabecalhoPagina();
            titulos();
        }
    };

    // Keeps a form feed from being sent before the first invoice, which would eject a blank page;
    // later invoices each start a new one.
    bool primeira = true;
    // Each move of nf fires QueryNFAfterScroll, which has the installments, documents and items of
    // that invoice open by the time the body reads them.
    for (nf.First(); !nf.Eof(); nf.Next()) {
        if (!primeira)
            salto();
        primeira = false;
        cabecalhoPagina();
        if (linhas > 56) {
            salto();
            cabecalhoPagina();
        }
        blocoNota();
        linhas += 6;
        // An invoice without installments gets neither titles nor rule; the documents section
        // below works the same way.
        if (QueryParcelas->Active() && !QueryParcelas->IsEmpty()) {
            titulosParcelas();
            TQuery &p = *QueryParcelas;
            for (p.First(); !p.Eof(); p.Next()) {
                quebra(titulosParcelas);
                linha(Esq(Texto(p, "cprpgcod"), 15) +
                      Esq(Texto(p, "cprpgtccod") + QStringLiteral(" - ") + Texto(p, "tcdes"), 35) +
                      Dir(Valor(Numero(p, "cprpgv")), 10) + Dir(Data(p, "cprpgdvenc"), 15));
                ++linhas;
            }
            linha(QString());
            linha(Regua);
        }
        if (QueryNFOD->Active() && !QueryNFOD->IsEmpty()) {
            titulosDocumentos();
            TQuery &o = *QueryNFOD;
            for (o.First(); !o.Eof(); o.Next()) {
                quebra(titulosDocumentos);
                linha(
                    Esq(Texto(o, "pardes"), 40) +
                    Esq(Texto(o, "nfodopnfcod") + QStringLiteral(" - ") + Texto(o, "opnfdes"), 40) +
                    Dir(Valor(Numero(o, "nfodvc")), 10) + Dir(Data(o, "nfoddvenc"), 15));
                ++linhas;
            }
            linha(QString());
            linha(Regua);
        }
        titulosItens();
        TQuery &i = *QueryNFI;
        for (i.First(); i.Active() && !i.Eof(); i.Next()) {
            // Unlike the tables above, a continued item list repeats the invoice block as well.
            // Header and block leave the count at 4 + 6 = 10, so 52 rows fit, counts 10 to 61,
            // before the next break.
            if (linhas > 61) {
                salto();
                cabecalhoPagina();
                blocoNota();
                titulosItens();
                linhas += 6;
            }
            linha(Esq(Texto(i, "proref"), 8) + Esq(Texto(i, "nfiprocod"), 9) +
                  Esq(Texto(i, "prodes"), 37) + Dir(Quantidade(i, "proembmaster"), 8) +
                  Dir(Quantidade(i, "nfiuvemult"), 6) + Dir(Quantidade(i, "nfiqtde"), 8) +
                  Dir(Valor(Numero(i, "estcustoreal")), 10) +
                  Dir(Valor(Numero(i, "nficustoreal")), 9) +
                  Dir(Valor(Numero(i, "precomargideal")), 9) +
                  Dir(Valor(Numero(i, "precovlvendaatual")), 9) +
                  Dir(Valor(Numero(i, "vlvendaideal")), 9) + Dir(QStringLiteral("______"), 6));
            ++linhas;
        }
        if (linhas <= 58) {
            linha(QString());
            linha(QStringLiteral("Total da Nota : ") + Valor(Numero(nf, "nfvl")));
            linha(ReguaDupla);
            linha(QString());
            linhas += 4;
        }
    }
    // Ejects the last page. Since primeira starts as true in each call, this is also what
    // separates one copy from the next.
    salto();
}

// Draws the same report on a canvas by inch positions. y is the top of the current line and is
// shared by all the lambdas: texto prints at y, avanca moves it down one line, and novaPagina puts
// it back at 0.5.
void TFormSugestao_Preco::RvSystemSugPrePrint(TReportCanvas &canvas)
{
    const QDateTime agora = DataHoraServidor();
    data_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
    hora_ = FormatDateTime(QStringLiteral("hh:nn:ss"), agora);
    login_ = LoginImpressaoTexto();
    const QString empresa = RetornaNomeEmpresa();
    canvas.SetFont(QStringLiteral("Arial"), 8);
    canvas.SetTextBackground(Qt::white);
    // Measured after the font is set, because the line height depends on it.
    const double altura = canvas.LineHeight();
    double y = 0.5;
    int pagina = 1;
    bool inicio = true;
    // The canvas already has its first page when the drawing starts, so NewPage is skipped the
    // first time; otherwise the report would open with a blank sheet.
    const auto novaPagina = [&] {
        if (!inicio)
            canvas.NewPage();
        inicio = false;
        y = 0.5;
        ++pagina;
    };
    // A single text never starts at 8 inches or lower: it moves to a new page.
    const auto texto = [&](double x, const QString &t) {
        if (y >= 8) {
            novaPagina();
        }
        canvas.PrintLeft(x, y, t);
    };
    const auto avanca = [&] { y += altura; };
    // The rule takes a full line and is drawn through its middle, with a pen of 2/96 inch, about
    // 0.02.
    const auto regua = [&] {
        canvas.SetPen(2.0 / 96.0, Qt::black);
        canvas.Line(0.3, y + altura / 2, 11.0, y + altura / 2);
        avanca();
    };
    // novaPagina adds one before the header is printed, so counting from 0 numbers the first page
    // 0001.
    pagina = 0;
    const auto cabecalhoPagina = [&] {
        novaPagina();
        texto(0.3, empresa);
        texto(5.7, QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina) +
                       QStringLiteral("  Emissao: ") + data_);
        avanca();
        texto(0.3, QStringLiteral("Sugestao de Preco: ") + livroDes_);
        texto(5.7, QStringLiteral("Hora...: ") + hora_);
        avanca();
        texto(0.3, QStringLiteral("Periodo: ") +
                       FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(inicio_, QTime())) +
                       QStringLiteral(" a ") +
                       FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(fim_, QTime())));
        texto(5.7, QStringLiteral("Usuario: ") + login_);
        avanca();
        regua();
    };
    TQuery &nf = *QueryNF;
    // Titles and values share one list of x positions, which keeps them aligned. The cells of a
    // row are all printed at the same y before avanca is called, and the whole block takes four
    // line heights.
    const auto blocoNota = [&] {
        avanca();
        const double xs[] = {0.3, 1.4, 2.3, 3.0, 5.7, 10.0};
        const QString titulos[] = {QStringLiteral("N.Fiscal"), QStringLiteral("Dt.Lanc"),
                                   QStringLiteral("Cod.Forn"), QStringLiteral("Fornecedor"),
                                   QStringLiteral("Opnf"),     QStringLiteral("Valor")};
        for (int c = 0; c < 6; ++c)
            texto(xs[c], titulos[c]);
        avanca();
        const QString valores[] = {Texto(nf, "nfnum") + QStringLiteral("-") + Texto(nf, "nfserie"),
                                   Data(nf, "nfcadhorario"),
                                   Texto(nf, "nfparcod"),
                                   Texto(nf, "fornecedor"),
                                   Texto(nf, "opnfcod") + QStringLiteral("-") +
                                       Texto(nf, "opnfdes"),
                                   Valor(Numero(nf, "nfvl"))};
        for (int c = 0; c < 6; ++c)
            texto(xs[c], valores[c]);
        avanca();
        regua();
    };
    // Prints one table row from pairs of x position and text, then moves down one line. Title rows
    // and data rows both go through it.
    const auto tabela = [&](const std::vector<std::pair<double, QString>> &colunas) {
        for (const auto &[x, t] : colunas)
            texto(x, t);
        avanca();
    };
    // The x values here and in the documents titles are repeated in the rows printed further down;
    // moving a column means changing both places.
    const std::vector<std::pair<double, QString>> titulosParcelas{
        {0.3, QStringLiteral("Nº Parcela")},
        {1.4, QStringLiteral("Tipo de Cobrança")},
        {5.7, QStringLiteral("Valor")},
        {6.7, QStringLiteral("Venc")}};
    const std::vector<std::pair<double, QString>> titulosDocumentos{
        {0.3, QStringLiteral("Transportadora")},
        {3.0, QStringLiteral("Conhecimento")},
        {5.3, QStringLiteral("Valor")},
        {6.3, QStringLiteral("Venc")}};
    // Twelve positions matching titulosItens and celulas index by index. The fourth, at 4.5, holds
    // the packaging and has an empty title, which cabecalhoItens skips.
    const double xItens[] = {0.3, 0.8, 1.4, 4.5, 5.7, 6.4, 6.9, 7.5, 8.0, 8.5, 9.2, 10.0};
    const QString titulosItens[] = {QStringLiteral("Ref"),       QStringLiteral("Cod.Pro"),
                                    QStringLiteral("Produto"),   QString(),
                                    QStringLiteral("Master"),    QStringLiteral("Mult"),
                                    QStringLiteral("Qtde"),      QStringLiteral("C.Atual"),
                                    QStringLiteral("C.Ent"),     QStringLiteral("Mg.Ideal"),
                                    QStringLiteral("Pr. Atual"), QStringLiteral("Pr. Ideal")};
    const auto cabecalhoItens = [&] {
        for (int c = 0; c < 12; ++c)
            if (!titulosItens[c].isEmpty())
                texto(xItens[c], titulosItens[c]);
        avanca();
    };
    // Before a row: past the page's foot, a new page with the page header and the titles.
    const auto quebra = [&](const std::function<void()> &titulos) {
        // Breaks once y passes 7, an inch before the limit in texto, so a row starts and ends on
        // one page instead of being split when texto changes page by itself.
        if (y + 1 > 8) {
            cabecalhoPagina();
            titulos();
        }
    };

    // Starting with First lets the drawing be run again from the top. As in the text report,
    // moving nf loads the details of each invoice.
    for (nf.First(); !nf.Eof(); nf.Next()) {
        cabecalhoPagina();
        if (y + 6 > 8)
            cabecalhoPagina();
        blocoNota();
        if (QueryParcelas->Active() && !QueryParcelas->IsEmpty()) {
            tabela(titulosParcelas);
            TQuery &p = *QueryParcelas;
            for (p.First(); !p.Eof(); p.Next()) {
                quebra([&] { tabela(titulosParcelas); });
                tabela({{0.3, Texto(p, "cprpgcod")},
                        {1.4, Texto(p, "cprpgtccod") + QStringLiteral(" - ") + Texto(p, "tcdes")},
                        {5.7, Valor(Numero(p, "cprpgv"))},
                        {6.7, Data(p, "cprpgdvenc")}});
            }
            regua();
        }
        if (QueryNFOD->Active() && !QueryNFOD->IsEmpty()) {
            tabela(titulosDocumentos);
            TQuery &o = *QueryNFOD;
            for (o.First(); !o.Eof(); o.Next()) {
                quebra([&] { tabela(titulosDocumentos); });
                tabela(
                    {{0.3, Texto(o, "pardes")},
                     {3.0, Texto(o, "nfodopnfcod") + QStringLiteral(" - ") + Texto(o, "opnfdes")},
                     {5.3, Valor(Numero(o, "nfodvc"))},
                     {6.3, Data(o, "nfoddvenc")}});
            }
            regua();
        }
        cabecalhoItens();
        TQuery &i = *QueryNFI;
        for (i.First(); i.Active() && !i.Eof(); i.Next()) {
            // A continued item list repeats the invoice block and the item titles below the page
            // header. This comes before bold is switched on, so the repeated titles keep the
            // normal weight.
            quebra([&] {
                blocoNota();
                cabecalhoItens();
            });
            const bool destaque = Texto(i, "destacar") == QLatin1String("S");
            canvas.SetBold(destaque);
            // Fills the space after the ideal price with underscores up to a fixed length, 9
            // characters in a highlighted row and 12 in the others. 12.50 has five characters, so
            // it is followed by four underscores or by seven.
            const QString ideal =
                (Valor(Numero(i, "vlvendaideal")) +
                 (destaque ? QStringLiteral("____________") : QStringLiteral("__________")))
                    .left(destaque ? 9 : 12);
            const QString celulas[] = {Texto(i, "proref"),
                                       Texto(i, "nfiprocod"),
                                       Texto(i, "prodes"),
                                       Texto(i, "nfiuvedes"),
                                       Quantidade(i, "proembmaster"),
                                       Quantidade(i, "nfiuvemult"),
                                       Quantidade(i, "nfiqtde"),
                                       Valor(Numero(i, "estcustoreal")),
                                       Valor(Numero(i, "nficustoreal")),
                                       Valor(Numero(i, "precomargideal")),
                                       Valor(Numero(i, "precovlvendaatual")),
                                       ideal};
            for (int c = 0; c < 12; ++c)
                texto(xItens[c], celulas[c]);
            // Bold belongs to the canvas, not to the row, so it is switched off here before a page
            // header or the invoice total is printed.
            canvas.SetBold(false);
            avanca();
        }
        // No table titles are wanted above the total, so a break at this point prints the page
        // header alone.
        quebra([] {});
        texto(0.3, QStringLiteral("Total da Nota : ") + Valor(Numero(nf, "nfvl")));
        avanca();
        regua();
        avanca();
    }
}
