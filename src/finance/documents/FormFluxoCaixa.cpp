/*
 * Shows the company's cash flow in two tabs, the current month by day and the current year by
 * month, with the rows coloured by their type. Each tab pairs a caption grid with a values grid
 * over one query, so the two move through the same rows. MontaTela creates the queries and grids,
 * then FormCreate fixes hoje_, writes the titles and opens both queries. That date is shared by
 * the query parameters, the titles and the highlighted column, which keeps them in agreement.
 * Drawing goes through DesenhaCelula and CoresLinha, and exporting takes the query of the active
 * tab.
 */
#include "finance/documents/FormFluxoCaixa.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/printing/Exportacao.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The QPointer becomes null by itself when the form is destroyed; FormDestroy clears it as soon as
// the destroy event runs.
QPointer<TFormFluxoCaixa> FormFluxoCaixa;

namespace {

constexpr TColor VerdeClaro = RGB(0xBB, 0xEE, 0xBB);
constexpr TColor VermelhoClaro = RGB(0xFF, 0xBB, 0xBB);
constexpr TColor AzulClaro = RGB(0xA6, 0xCA, 0xF0);

// The list counts from 0 and the months from 1, so it is read with c - 1: month 3 is at position
// 2, "Março".
const QStringList Meses = {
    QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
    QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
    QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
    QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};

} // namespace

TFormFluxoCaixa::TFormFluxoCaixa(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormFluxoCaixa"));
    SetCaption(QStringLiteral("Fluxo de Caixa"));
    resize(1000, 600);
    // The widgets and queries must exist before the events are connected, since FormCreate uses
    // both tabs, both value grids and both queries.
    MontaTela();
    OnCreate = {this, &TFormFluxoCaixa::FormCreate};
    OnShow = {this, &TFormFluxoCaixa::FormShow};
    OnClose = {this, &TFormFluxoCaixa::FormClose};
    OnDestroy = {this, &TFormFluxoCaixa::FormDestroy};
}

TFormFluxoCaixa::~TFormFluxoCaixa() = default;

void TFormFluxoCaixa::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    bbSel = AdicionaBotao(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("&Selecionar"),
                          QStringLiteral("Selecionar"), 7);
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("&Exportar"),
                               QStringLiteral("Exportar"), 9);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("FLUXO DE CAIXA [v14.09.10.01]"));
    v->addWidget(PanelTitulo);
    bbSel->OnClick = {this, &TFormFluxoCaixa::bbSelClick};
    tbExportar->OnClick = {this, &TFormFluxoCaixa::tbExportarClick};
    tbSair->OnClick = {this, &TFormFluxoCaixa::tbSairClick};

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabSheetDias = PageControl1->AddPage(QStringLiteral("Diário"));
    TabSheetDias->setObjectName(QStringLiteral("TabSheetDias"));
    TabSheetMeses = PageControl1->AddPage(QStringLiteral("Mensal"));
    TabSheetMeses->setObjectName(QStringLiteral("TabSheetMeses"));
    // MontaAba fills the query, data source and grid members through its reference parameters, so
    // the drawing and key handlers below can be attached only after both calls.
    MontaAba(TabSheetDias, TPeriodoFluxo::Diario, QDiaria, DSDiaria, DBGridDescricaoDias,
             DBGridDias, QStringLiteral("QDiaria"), QStringLiteral("DSDiaria"),
             QStringLiteral("DBGridDescricaoDias"), QStringLiteral("DBGridDias"));
    MontaAba(TabSheetMeses, TPeriodoFluxo::Mensal, QMensal, DSMensal, DBGridDescricaoMeses,
             DBGridMeses, QStringLiteral("QMensal"), QStringLiteral("DSMensal"),
             QStringLiteral("DBGridDescricaoMeses"), QStringLiteral("DBGridMeses"));
    DBGridDescricaoDias->OnDrawColumnCell = {this,
                                             &TFormFluxoCaixa::DBGridDescricaoDiasDrawColumnCell};
    DBGridDias->OnDrawColumnCell = {this, &TFormFluxoCaixa::DBGridDiasDrawColumnCell};
    DBGridDescricaoMeses->OnDrawColumnCell = {this,
                                              &TFormFluxoCaixa::DBGridDescricaoMesesDrawColumnCell};
    DBGridMeses->OnDrawColumnCell = {this, &TFormFluxoCaixa::DBGridMesesDrawColumnCell};
    DBGridDescricaoDias->OnKeyDown = {this, &TFormFluxoCaixa::DBGridDescricaoDiasKeyDown};
    DBGridDescricaoMeses->OnKeyDown = {this, &TFormFluxoCaixa::DBGridDescricaoMesesKeyDown};
    PageControl1->SetActivePage(TabSheetDias);
}

// Builds one tab: the query with its declared fields, and two grids side by side on the same data
// source. Sharing the source means sharing the cursor, so moving to another row in one grid moves
// the other as well and each caption stays level with its values.
void TFormFluxoCaixa::MontaAba(TTabSheet *aba, TPeriodoFluxo periodo, TQuery *&query,
                               TDataSource *&fonte, TDBGrid *&descricao, TDBGrid *&valores,
                               const QString &nomeQuery, const QString &nomeFonte,
                               const QString &nomeDescricao, const QString &nomeValores)
{
    // The same count drives the query's fields and the grid's columns, which keeps them matched
    // one to one. TituloColunas relies on at least 31 columns in the daily tab and 12 in the
    // monthly one, and Meses has no name beyond the twelfth.
    const int n = ColunasFluxo(periodo);
    query = new TQuery(&dbvux(), this);
    query->setObjectName(nomeQuery);
    query->SQL().SetText(SQLFluxoCaixa(periodo));
    // The fields are declared by hand before the query is opened, so that labels and number
    // formats can be set on them now. Their names have to match the columns returned by
    // SQLFluxoCaixa.
    query->AddField(QStringLiteral("ordem"), ftInteger);
    query->AddField(QStringLiteral("tipo"), ftString, 30);
    query->AddField(QStringLiteral("descricao"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("."));
    // The daily fields are labelled "1", "2" and so on, the monthly ones with the month's name.
    // These are the fields' own labels; the "(hoje)" mark goes only into the grid titles, in
    // TituloColunas.
    for (int c = 1; c <= n; ++c)
        query->AddField(CampoColunaFluxo(c), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetDisplayLabel(periodo == TPeriodoFluxo::Diario ? QString::number(c)
                                                              : Meses.at(c - 1));
    fonte = new TDataSource(this);
    fonte->setObjectName(nomeFonte);
    fonte->SetDataSet(query);
    fonte->SetAutoEdit(false);

    auto *h = new QHBoxLayout(aba);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    descricao = new TDBGrid(aba);
    descricao->SetName(nomeDescricao);
    descricao->SetDataSource(fonte);
    descricao->SetReadOnly(true);
    TColumn *d = descricao->Columns().Add();
    d->SetFieldName(QStringLiteral("descricao"));
    d->Title().SetCaption(QStringLiteral("."));
    d->SetWidth(240);
    // The caption grid keeps a fixed width, and the values grid, added with stretch 1, takes
    // whatever room is left when the window is resized.
    descricao->setFixedWidth(262);
    h->addWidget(descricao);
    valores = new TDBGrid(aba);
    valores->SetName(nomeValores);
    valores->SetDataSource(fonte);
    valores->SetReadOnly(true);
    for (int c = 1; c <= n; ++c) {
        TColumn *col = valores->Columns().Add();
        col->SetFieldName(CampoColunaFluxo(c));
        col->SetAlignment(taRightJustify);
        col->SetWidth(periodo == TPeriodoFluxo::Diario ? 90 : 100);
    }
    h->addWidget(valores, 1);
}

void TFormFluxoCaixa::FormCreate(QObject *)
{
    PageControl1->SetActivePage(TabSheetDias);
    // Must be set before TituloColunas and bbSelClick, which both read it. It is taken once, from
    // the server, and later selections reuse it, so the data always refers to the same day as the
    // titles.
    hoje_ = DataHoraServidor().date();
    TabSheetDias->SetCaption(QStringLiteral("Diário - Mês de ") + NomeMesMinusculo(hoje_.month()) +
                             QStringLiteral(" de ") + QString::number(hoje_.year()));
    TabSheetMeses->SetCaption(QStringLiteral("Mensal - Ano de ") + QString::number(hoje_.year()));
    TituloColunas();
    bbSelClick(bbSel);
}

// Marks the current day and month in the column titles. On the 5th of March the fifth daily column
// reads "5 (hoje)", and the third monthly one has the month's lower-case name followed by
// "(hoje)". All 31 daily columns get a title, in shorter months too.
void TFormFluxoCaixa::TituloColunas()
{
    for (int c = 1; c <= 31; ++c)
        DBGridDias->Columns()[c - 1]->Title().SetCaption(
            c == hoje_.day() ? QString::number(c) + QStringLiteral(" (hoje)") : QString::number(c));
    for (int c = 1; c <= 12; ++c)
        DBGridMeses->Columns()[c - 1]->Title().SetCaption(
            c == hoje_.month() ? NomeMesMinusculo(c) + QStringLiteral("(hoje)") : Meses.at(c - 1));
}

void TFormFluxoCaixa::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFormFluxoCaixa::FormClose(QObject *, TCloseAction &action)
{
    QDiaria->Close();
    QMensal->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormFluxoCaixa::FormDestroy(QObject *)
{
    // The reference is cleared only when it points to this very form, so destroying one instance
    // cannot erase the reference to another.
    if (FormFluxoCaixa == this)
        FormFluxoCaixa = nullptr;
}

// Reopens a query for hoje_ and the session's company. The parameters are filled by position, so
// SQLFluxoCaixa must mention the date first and the company second for both periods. Closing first
// makes Open run the statement again instead of keeping the rows already loaded.
void TFormFluxoCaixa::Abre(TQuery *query)
{
    query->Close();
    query->Params().Items(0).SetValue(Variant(hoje_));
    query->Params().Items(1).SetValue(Variant(Sessao.CodigoEmpresa));
    query->Open();
}

// Both tabs are reloaded whichever is active, so switching between them does not show data from
// different selections.
void TFormFluxoCaixa::bbSelClick(QObject *)
{
    Abre(QDiaria);
    Abre(QMensal);
}

// Exports the query of the active tab to the desktop. The server's date and time, down to the
// second, end the name, so exports made in different seconds do not share a file name. The time is
// written without colons, which Windows does not accept in file names.
void TFormFluxoCaixa::tbExportarClick(QObject *)
{
    const bool diario = PageControl1->ActivePage() == TabSheetDias;
    const QString nome = PastaDesktop() +
                         (diario ? QStringLiteral("/Fluxo de Caixa Diário ")
                                 : QStringLiteral("/Fluxo de Caixa Mensal ")) +
                         DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"));
    ExportaParaArquivo(diario ? *QDiaria : *QMensal, nome);
}

void TFormFluxoCaixa::tbSairClick(QObject *)
{
    Close();
}

// Gives the background, the font colour and the bold flag of a row from its tipo. The total and
// balance types are tested first, so the current column's blue appears only on the remaining rows
// and never covers a total's colour.
TFormFluxoCaixa::TCoresLinha TFormFluxoCaixa::CoresLinha(const QString &tipo, TPeriodoFluxo periodo,
                                                         bool colunaAtual)
{
    if (tipo == QLatin1String("SALDO_INICIAL") || tipo == QLatin1String("SALDO_ACUMULADO"))
        return {clGreen, clWhite, true};
    if (tipo == QLatin1String("TOTAL_ENTRADA") || tipo == QLatin1String("SALDO_OPERACIONAL"))
        return {VerdeClaro, clWindowText, false};
    if (tipo == QLatin1String("TOTAL_INADIMPLENTE"))
        return {VermelhoClaro, clWindowText, false};
    if (tipo == QLatin1String("ACUMULADO_INADIMPLENTE"))
        return {VermelhoClaro, clWindowText, true};
    // The one type whose colour depends on the tab: light red in the daily one and light green in
    // the monthly one.
    if (tipo == QLatin1String("TOTAL_SAIDA"))
        return {periodo == TPeriodoFluxo::Diario ? VermelhoClaro : VerdeClaro, clWindowText, false};
    return {colunaAtual ? AzulClaro : clInfoBk, clWindowText, false};
}

// Draws a whole cell for all four grids: background, then text, right-aligned in the values grids
// and left-aligned in the caption ones. The colours come from the tipo field of the dataset's
// current row, which while a grid paints is the row being drawn.
void TFormFluxoCaixa::DesenhaCelula(TDBGrid *grid, TPeriodoFluxo periodo, bool valores,
                                    const QRect &rect, TColumn *column, TGridDrawState state)
{
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || !column)
        return;
    // The current column is recognised by its field name, not its position: on the 5th it is the
    // one bound to CampoColunaFluxo(5). The caption grids pass valores as false and so never have
    // a current column.
    const int atual = periodo == TPeriodoFluxo::Diario ? hoje_.day() : hoje_.month();
    const bool colunaAtual = valores && column->FieldName() == CampoColunaFluxo(atual);
    const TCoresLinha cores =
        CoresLinha(ds->FieldByName(QStringLiteral("tipo")).AsString(), periodo, colunaAtual);
    TCanvas &canvas = grid->Canvas();
    // The cell under the focus in either grid of the pair writes white, on the highlight so
    // that it stays readable on the light rows.
    const bool focada = state & (gdSelected | gdFocused);
    canvas.Brush().SetColor(focada ? clHighlight : cores.Fundo);
    canvas.Font().SetColor(focada ? clWhite : cores.Fonte);
    canvas.Font().SetStyle(cores.Negrito ? TFontStyles(fsBold) : TFontStyles());
    // The background is painted before the test for a null value, so an empty cell still takes its
    // row's colour and leaves no gap in the band.
    canvas.FillRect(rect);
    TField *campo = column->Field();
    if (!campo || campo->IsNull())
        return;
    const QString texto = campo->DisplayText();
    // The text's width is taken off the right edge with a margin of 2: with the edge at 200 and a
    // text 50 wide, it starts at 148.
    if (valores)
        canvas.TextOut(rect.right() - canvas.TextWidth(texto) - 2, rect.top() + 2, texto);
    else
        canvas.TextOut(rect.left() + 2, rect.top() + 2, texto);
}

// This and the next three handlers differ only in the grid, the period and whether the grid holds
// values. The grid must be the one being painted, since DesenhaCelula draws on its canvas.
void TFormFluxoCaixa::DBGridDescricaoDiasDrawColumnCell(QObject *, const QRect &rect, int,
                                                        TColumn *column, TGridDrawState state)
{
    DesenhaCelula(DBGridDescricaoDias, TPeriodoFluxo::Diario, false, rect, column, state);
}

void TFormFluxoCaixa::DBGridDiasDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                               TGridDrawState state)
{
    DesenhaCelula(DBGridDias, TPeriodoFluxo::Diario, true, rect, column, state);
}

void TFormFluxoCaixa::DBGridDescricaoMesesDrawColumnCell(QObject *, const QRect &rect, int,
                                                         TColumn *column, TGridDrawState state)
{
    DesenhaCelula(DBGridDescricaoMeses, TPeriodoFluxo::Mensal, false, rect, column, state);
}

void TFormFluxoCaixa::DBGridMesesDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                                TGridDrawState state)
{
    DesenhaCelula(DBGridMeses, TPeriodoFluxo::Mensal, true, rect, column, state);
}

namespace {

// Right arrow in a caption grid: the focus goes into the values grid beside it, on its first
// column; left arrow does nothing there.
void TeclaGradeDescricao(TDBGrid *valores, int &key)
{
    if (key == VK_RIGHT) {
        // Setting the key to 0 marks it as handled, so the caption grid does not act on the arrow
        // as well.
        key = 0;
        valores->SetFocus();
        valores->SetSelectedIndex(0);
    } else if (key == VK_LEFT) {
        key = 0;
    }
}

} // namespace

// Each caption grid passes the values grid of its own tab; the other tab's grid is not on the
// visible page and could not take the focus.
void TFormFluxoCaixa::DBGridDescricaoDiasKeyDown(QObject *, int &key, TShiftState)
{
    TeclaGradeDescricao(DBGridDias, key);
}

void TFormFluxoCaixa::DBGridDescricaoMesesKeyDown(QObject *, int &key, TShiftState)
{
    TeclaGradeDescricao(DBGridMeses, key);
}
