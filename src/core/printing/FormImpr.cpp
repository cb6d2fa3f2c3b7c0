/*
 * Shows the result of a SQL query in a read-only grid under a short heading, with buttons to print
 * or export it. VisualizaListagem creates the window, calls Prepara to run the query and fill the
 * grid and heading, and then shows it modally. Printing and exporting both work on the same open
 * Query1, so they deliver the rows of the grid without running the SQL again. TituloListagem, set
 * by Prepara, carries the title over to the printed report.
 */
#include "core/printing/FormImpr.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormListagem.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/printing/FormExportaArq.h"
#include "core/printing/Listagem.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

#include <memory>

namespace {

// The heading's lines are at least five characters wide, padded on the left.
QString LinhaCabecalho(const QString &texto)
{
    // Pads but never cuts: ABC becomes two spaces and ABC, while a text of five or more characters
    // is unchanged.
    return texto.rightJustified(5, QLatin1Char(' '));
}

} // namespace

TFormImpr::TFormImpr(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormImpr"));
    SetCaption(QStringLiteral("Visualizar Impressão"));
    SetPosition(poScreenCenter);
    resize(760, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QString(), 8);
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                               QString(), 7);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("Retornar"),
                                QStringLiteral("Retorna"), 3);
    layout->addWidget(ToolBar1);

    RichEdit1 = new TMemo(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->SetReadOnly(true);
    RichEdit1->setMaximumHeight(48);
    layout->addWidget(RichEdit1);

    // The query feeds the data source, which feeds the grid, so opening Query1 in Prepara is
    // enough to fill the window. All three are children of the form and are destroyed with it.
    Query1 = new TQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->SetDatabase(&dbvux());
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query1);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    // Added to the current options with an or, so the grid's other defaults are kept.
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    DBGrid1->TitleFont().SetStyle(TFontStyles(fsBold) | fsItalic);
    DBGrid1->TitleFont().SetColor(clWhite);
    // White titles need a dark heading to be read.
    DBGrid1->SetFixedColor(clGray);
    layout->addWidget(DBGrid1, 1);

    tbImprimir->OnClick = [this](QObject *sender) { tbImprimirClick(sender); };
    tbExportar->OnClick = [this](QObject *sender) { tbExportarClick(sender); };
    ToolButton3->OnClick = [this](QObject *sender) { ToolButton3Click(sender); };
    OnPaint = [](QObject *) { TrazFormsAuxiliaresFrente(); };
}

TFormImpr::~TFormImpr() = default;

// Must run before the window is shown, since the buttons use the query and title it sets. The
// query is opened before the columns are built, because the columns are made from its result. An
// error in the SQL stops here, before the old heading is cleared.
void TFormImpr::Prepara(TDataSource *fonte, const QString &titulo, const QString &sql)
{
    // Closed before its text changes, so Prepara can also be called on a window that already holds
    // a listing.
    Query1->Close();
    Query1->SQL().SetText(sql);
    Query1->Open();

    // The window is not shown yet: its layout gives the grid the width it will show with.
    if (layout())
        layout()->activate();
    TOpcoesColunasListagem opcoes;
    opcoes.Fonte = fonte;
    opcoes.AlinhaEsquerda = true;
    MontaColunasListagem(*DBGrid1, *Query1, opcoes, DBGrid1->width());

    RichEdit1->Clear();
    RichEdit1->Font().SetColor(clBlack);
    RichEdit1->Font().SetSize(10);
    RichEdit1->Lines().Add(LinhaCabecalho(RetornaNomeEmpresa()));
    // The time comes from the server rather than from this computer's clock, and is fixed when the
    // listing is prepared.
    RichEdit1->Lines().Add(LinhaCabecalho(QStringLiteral("Listagem de ") + titulo +
                                          QStringLiteral("      ") +
                                          DateTimeToStr(DataHoraServidor())));
    TituloListagem = QStringLiteral("Listagem de ") + titulo;
}

void TFormImpr::tbImprimirClick(QObject *)
{
    // The date is asked for again at each click, so the printed one can be later than the one in
    // the heading.
    TReportDocument documento =
        ImprimeListagem(*Query1, TituloListagem, CidadeEmpresa(), DataHoraServidor());
    documento.SetTitle(QStringLiteral("Listagem"));
    // MostraRelatorio is a replaceable hook; when none is set the document is built and dropped
    // without a message.
    if (TDMImpressao::MostraRelatorio)
        TDMImpressao::MostraRelatorio(documento);
}

// Passes a name without extension, which the export dialog adds. In the mask mm is the month and
// nn the minutes. The time has no colons, which Windows does not accept in file names, and its
// seconds keep exports made at different moments from sharing a name.
void TFormImpr::tbExportarClick(QObject *)
{
    ExportaParaArquivo(*Query1,
                       PastaDesktop() + QStringLiteral("/Carteira ") +
                           FormatDateTime(QStringLiteral("dd-mm-yyyy hhnnss"), DataHoraServidor()));
}

void TFormImpr::ToolButton3Click(QObject *)
{
    Close();
}

// Returns only when the user closes the window, which is then destroyed. fonte is passed on as a
// bare pointer, so the caller keeps it alive until then.
void VisualizaListagem(TDataSource *fonte, const QString &titulo, const QString &sql)
{
    std::unique_ptr<TFormImpr> form(CreateForm<TFormImpr>());
    form->Prepara(fonte, titulo, sql);
    form->ShowModal();
}
