/*
 * Shows the run screen of a custom report and turns the values chosen on it into report
 * parameters. AbreRelatorioPersonalizado exports the stored definition, shows the form, and then
 * calls MontarFiltros, which loads the file into dados_ and has criador_ build the controls on
 * Panel2. tbGerarClick reads both members, so it has nothing to run until MontarFiltros has
 * created them.
 */
#include "reports/filters/FormFiltroJasperArquivo.h"

#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/system/Paths.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "reports/filters/CriadorFiltrosJasper.h"
#include "reports/filters/DMXMLRelatorio.h"
#include "reports/filters/DadosRelatorioJasper.h"

#include <QDir>
#include <QVBoxLayout>

TFormFiltroJasperArquivo::TFormFiltroJasperArquivo(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFiltroJasperArquivo"));
    SetCaption(QStringLiteral("Filtro Arquivo"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    resize(910, 601);

    PanelTitulo = CriaPainelTitulo(this, QString());
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gerar"), 8);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    tbGerar->OnClick = {this, [this](QObject *s) { tbGerarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};

    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    rgFormato = new TRadioGroup(Cliente());
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    rgFormato->SetCaption(QStringLiteral("Formato Saída"));
    rgFormato->SetColumns(3);
    // The position of each caption is cast straight to TFormatoRelatorio in tbGerarClick, so the
    // captions must keep the order of that enumeration.
    rgFormato->Items().AddStrings(
        {QStringLiteral("Visualizar"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetItemIndex(1);
    layout->addWidget(rgFormato);
    // The filters are placed by their own positions.
    Panel2 = new TPanel(Cliente());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(Panel2, 1);
}

// Defined here because the header only forward-declares the two classes held by unique_ptr, and
// deleting them needs their full types.
TFormFiltroJasperArquivo::~TFormFiltroJasperArquivo() = default;

void TFormFiltroJasperArquivo::MontarFiltros()
{
    criador_ = std::make_unique<TCriadorFiltrosJasper>(this, Panel2);
    // The panel is emptied first: a definition that cannot be read leaves no filter controls
    // behind (controls without filters would send nothing).
    criador_->LimparPainel();
    dados_ = std::make_unique<TDadosRelatorioJasper>();
    dados_->SetArquivo(FArquivo);
    // Definition files live in the program folder (a full name is used as it is).
    dados_->Carregar(QDir(ProgramFolder()).filePath(dados_->Arquivo()));
    // The first call takes the filters from the items and the second creates their controls; an
    // exception from the first leaves the second undone.
    criador_->CriarFiltros(*dados_);
    criador_->MontarControles();
}

void TFormFiltroJasperArquivo::tbGerarClick(QObject *)
{
    // dados_ stays null until MontarFiltros has emptied the panel, so a click before that does
    // nothing.
    if (!dados_)
        return;
    TRelatorioVisualizador relatorio(dados_->Jasper());
    if (criador_)
        for (const TFJParamValor &p : criador_->RetornarParametros())
            relatorio.AdicionarParametro(p.Nome, p.Valor);
    relatorio.Gerar(static_cast<TFormatoRelatorio>(rgFormato->ItemIndex()));
}

void TFormFiltroJasperArquivo::tbSairClick(QObject *)
{
    Close();
}

void AbreRelatorioPersonalizado(const QString &chave, int relatorioCod, const QString &relatorioDes)
{
    // The export comes first because MontarFiltros reads the definition from the file, not from
    // the database.
    TDMXMLRelatorio xml;
    xml.ExportarXMLFiltro(relatorioCod);
    auto *form = CreateForm<TFormFiltroJasperArquivo>();
    form->Show();
    // A key "rel12" gives "rel12.xml", a relative name that MontarFiltros resolves in the program
    // folder.
    form->FArquivo = chave + QStringLiteral(".xml");
    form->SetCaption(relatorioDes);
    form->PanelTitulo->SetCaption(relatorioDes);
    // Entered in the list before the filters are built, so a definition that raises still leaves a
    // form that is both shown and listed.
    RegistraFormAberto(ListaFormsAbertos, form);
    form->MontarFiltros();
}
