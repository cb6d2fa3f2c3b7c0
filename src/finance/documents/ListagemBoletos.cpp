/*
 * Builds what two bank-slip screens share: the look-up statements for a loading, the widgets for
 * its code, the marking grid and the two stored listings. A screen first creates the grid with
 * CriaGradeBoletos, then calls ConfiguraGradeBoletos after a selection and passes its clicks to
 * the double-click and title handlers. The listings are registered by project name, and their
 * drawing code runs at print time, taking its dataset and parameters from the print call.
 */
#include "finance/documents/ListagemBoletos.h"

#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/print/TBandReport.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The header declares both names extern. Without that declaration in sight, a const at namespace
// scope would be private to this file and the other users would not link.
const QString ProjetoListBol = QStringLiteral("ListBol.RAV");
const QString ProjetoListBolDoc = QStringLiteral("ListBolDoc.RAV");

namespace {

// The four values of a loading (aliases: car).
const QString ValoresCarregamentoBoletos = QStringLiteral(
    "(select max(carsdhi) from cars where carscarcod = carcod and carscarempparcod = "
    "carempparcod and carscarsta = 'MT') as data, (select coalesce(sum(pvvtatecar), 0) from pv "
    "where pvcarcod = carcod and pvempparcod = carempparcod and pvvtatecar > 0) as valor, "
    "carsta, (select count(*) from pv where pvcarcod = carcod and pvempparcod = carempparcod "
    "and pvvtatecar > 0) as qtde from car ");

// The company is the program's own number, written into the statement; the typed code is bound.
QString CarregamentoBoletosQualifica()
{
    // Only %1 is replaced here, so :0 stays free for the typed code in both statements that append
    // this condition. coalesce turns a null status into an empty text; otherwise "not in" would
    // give null and drop a loading that has no status yet.
    return QStringLiteral("carempparcod = %1 and coalesce(carsta, '') not in ('EX', 'AT', "
                          "'ET', 'AE', 'EF') and exists (select 1 from cars where carscarcod = "
                          "carcod and carscarempparcod = carempparcod and carscarsta = 'FT')")
        .arg(Sessao.CodigoEmpresa);
}

// Draws either listing; the caller decides title, columns and fields. `colunas` and `campos` are
// matched by position, so a field added to one list needs its column at the same place in the
// other.
void ProjetoListagemBoletos(TReportCanvas &canvas, const TParametrosRave &p, const QString &titulo,
                            TDataSet *linhas, const QList<TReportColumn> &colunas,
                            const QStringList &campos)
{
    // The font is set before the report object is built and again in the page header, so that rows
    // keep size 7 after the company header on every page.
    canvas.SetFont(QStringLiteral("Arial"), 7);
    TBandReport relatorio(canvas);
    relatorio.Top = 1;
    relatorio.Bottom = 28.7;
    relatorio.Columns = colunas;
    relatorio.NextRow = LinhasDataSetRave(linhas, campos);
    // `p` is captured by reference, which holds because Execute runs before this function returns.
    relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
        CabecalhoEmpresaRave(c, p, y, titulo);
        c.SetFont(QStringLiteral("Arial"), 7);
        y += 0.8;
    };
    // The summary uses 0.3 above and 0.5 for its line, 0.8 in all, so it fits the height of 1
    // reserved here. Raise the height if lines are added.
    relatorio.SummaryHeight = 1;
    relatorio.Summary = [&p](TReportCanvas &c, double &y) {
        y += 0.3;
        c.SetFont(QStringLiteral("Arial"), 9, true);
        // The count is a parameter handed over by the caller; it is not counted from the printed
        // rows.
        c.PrintLeft(1, y, QStringLiteral("Qtde: ") + p.Parametro(QStringLiteral("Qtde")));
        y += 0.5;
    };
    // The footer draws its number 0.1 below its top, within the 0.6 reserved.
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
    relatorio.Execute();
}

} // namespace

QString SQLCarregamentoBoletosPorCodigo()
{
    return QStringLiteral("select ") + ValoresCarregamentoBoletos +
           QStringLiteral("where carcod = :0 and ") + CarregamentoBoletosQualifica();
}

TSQLLookupEvent ConsultasCarregamentoBoletos()
{
    // Type 1 asks for one loading by its exact code; any other type gets the listing. The listing
    // casts the code to text because "like" needs text to match part of a number, and it puts
    // carcod ahead of the columns the two statements share.
    return [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? SQLCarregamentoBoletosPorCodigo()
                        : QStringLiteral("select carcod, ") + ValoresCarregamentoBoletos +
                              QStringLiteral("where cast(carcod as varchar(254)) like :0 and ") +
                              CarregamentoBoletosQualifica() +
                              QStringLiteral(" Order by carcod desc,data");
    };
}

TEdit *CodigoCarregamentoBoletos(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                                 const char *rotulo, TSpeedButton *&botao)
{
    auto *codigo = new TEdit(pai);
    codigo->SetName(QStringLiteral("EditCar"));
    codigo->setMaximumWidth(80);
    botao = new TSpeedButton(pai);
    botao->SetName(QStringLiteral("bbCar"));
    botao->setText(QStringLiteral("..."));
    auto *rotuloCarregamento = new TLabel(QString::fromUtf8(rotulo), pai);
    rotuloCarregamento->setBuddy(codigo);
    grade->addWidget(rotuloCarregamento, linha, coluna);
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(codigo);
    caixa->addWidget(botao);
    caixa->addStretch(1);
    // The label takes one grid column and the box the next two: with `coluna` 0 the label is in 0
    // and the edit with its button in 1 and 2. The stretch keeps both at the left of that space.
    grade->addLayout(caixa, linha, coluna + 1, 1, 2);
    return codigo;
}

TGridCustomizado *CriaGradeBoletos(QWidget *pai, QVBoxLayout *layout, TDataSource *fonte,
                                   const QList<TColunaGradeBaixa> &colunas, int marca,
                                   TDBGrid *&grid, TStatusBar *&status)
{
    grid = new TDBGrid(pai);
    grid->SetName(QStringLiteral("DBGrid1"));
    grid->SetDataSource(fonte);
    // The columns must exist before the marking is set, because `marca` is an index into them.
    // `grid` and `status` go back to the screen through the reference parameters, and the returned
    // object wraps the same grid.
    AdicionaColunasBaixa(grid, colunas);
    auto *grade = TGridCustomizado::Create(grid);
    grade->DefinirColunaMarcacao(grid->Columns().Items(marca));
    grade->DefinirBusca(QStringLiteral("Busca de Documentos"),
                        QStringLiteral("Documento não encontrado."));
    ModoGradeLinhas(grid, false);
    layout->addWidget(grid, 1);
    status = new TStatusBar(pai);
    status->SetName(QStringLiteral("StatusBar1"));
    // Panel 0 is the one for the count.
    status->Panels().Add().SetWidth(200);
    layout->addWidget(status);
    return grade;
}

void ConfiguraGradeBoletos(TDBGrid *grid, int marca, bool comLinhas)
{
    // Changes how the grid moves first, then goes over the columns, so read-only is set on each
    // column whichever mode was chosen.
    ModoGradeLinhas(grid, comLinhas);
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn *coluna = grid->Columns().Items(i);
        coluna->SetReadOnly(true);
        // Only wider columns are cut: 250 becomes 180, while 120 stays 120.
        if (coluna->Width() > 180)
            coluna->SetWidth(180);
    }
    if (TColumn *coluna = grid->Columns().Items(marca))
        coluna->Title().SetCaption(QStringLiteral("X"));
}

void DuploCliqueGradeBoletos(TGridCustomizado *grade)
{
    TDataSet *dados = grade->Grid()->DataSource()->DataSet();
    // Without an open dataset that has rows there is no current row to mark, so the double click
    // does nothing.
    if (dados && dados->Active() && !dados->IsEmpty())
        grade->InverterMarcacao();
}

void TituloGradeBoletos(TGridCustomizado *grade, int marca, TColumn *coluna)
{
    TDataSet *dados = grade->Grid()->DataSource()->DataSet();
    // This check stands before both uses of the title, so on an empty or closed selection neither
    // the search nor the marking starts.
    if (!coluna || !dados || !dados->Active() || dados->IsEmpty())
        return;
    // Another column's title only goes on to the grid; the wait window and the return to the first
    // row belong to the mark column.
    if (coluna != grade->Grid()->Columns().Items(marca)) {
        grade->GridTitleClick(coluna);
        return;
    }
    // The wait window lasts until the function returns, so it also covers the move back to the
    // first row.
    TAguardeEscopo aguarde;
    grade->GridTitleClick(coluna);
    dados->First();
}

void RegistrarProjetosListagemBoletos()
{
    // Registration only stores the drawing function under the project name. The dataset is looked
    // up by its connection name when the report is drawn, so the caller must hand it over under
    // exactly that name.
    TDMImpressao::RegistrarProjetoRave(ProjetoListBol, [](TReportCanvas &canvas,
                                                          const TParametrosRave &p) {
        // Each column is given as title, left position and width. They leave a gap of 0.1:
        // "Vencimento" runs from 1 to 2.6 and "Documento" starts at 2.7. "Valor" ends at 17.8 +
        // 2.2 = 20.
        ProjetoListagemBoletos(
            canvas, p, QStringLiteral("LISTAGEM DE BOLETOS"), p.DataSet(QStringLiteral("RvQBol")),
            {{QStringLiteral("Vencimento"), 1, 1.6},
             {QStringLiteral("Documento"), 2.7, 2.4},
             {QStringLiteral("Cliente"), 5.2, 5.6},
             {QStringLiteral("CNPJ - CPF"), 10.9, 2.8},
             {QStringLiteral("Município"), 13.8, 2.8},
             {QStringLiteral("Banco"), 16.7, 1},
             {QStringLiteral("Valor"), 17.8, 2.2, TTextAlign::Right}},
            {QStringLiteral("cprpgdvenc"), QStringLiteral("documento"), QStringLiteral("pardes"),
             QStringLiteral("parcnpjcpf"), QStringLiteral("mundes"), QStringLiteral("tcban"),
             QStringLiteral("cprpgv")});
    });
    TDMImpressao::RegistrarProjetoRave(
        ProjetoListBolDoc, [](TReportCanvas &canvas, const TParametrosRave &p) {
            // The slip column is wider here (1.6 against 1), so "Valor" starts at 18.4 and is
            // narrowed to 1.6 to end at 20 as in the other listing.
            ProjetoListagemBoletos(canvas, p, QStringLiteral("LISTAGEM DE BOLETOS"),
                                   p.DataSet(QStringLiteral("RvQBolDoc")),
                                   {{QStringLiteral("Vencimento"), 1, 1.6},
                                    {QStringLiteral("Documento"), 2.7, 2.4},
                                    {QStringLiteral("Devedor"), 5.2, 5.6},
                                    {QStringLiteral("CNPJ/CPF"), 10.9, 2.8},
                                    {QStringLiteral("Município"), 13.8, 2.8},
                                    {QStringLiteral("Boleto"), 16.7, 1.6},
                                    {QStringLiteral("Valor"), 18.4, 1.6, TTextAlign::Right}},
                                   {QStringLiteral("docdvenc"), QStringLiteral("docnum"),
                                    QStringLiteral("pardes"), QStringLiteral("parcnpjcpf"),
                                    QStringLiteral("mundes"), QStringLiteral("tcdes"),
                                    QStringLiteral("docv")});
        });
}
