/*
 * Runs a report from inside its own request screen, with the filters on one tab and the outcome on
 * another. The constructor takes widgets the base form has already built out of their layouts and
 * rehangs them in the tabs. A run starts in tbGerarClick and ends in one of three ways: the
 * system's browser, a file, or page images stacked in the result tab. AntesNavegar and
 * DocumentoCompleto bracket the waiting state and have to stay paired. The concrete screen at the
 * end adds its filters, its report name and the parameters they fill.
 */
#include "reports/FormBaseRelJasper.h"

#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "reports/LookupsVenda.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

// Does not own the screen; the destructor below resets it.
QPointer<TFormRelCliSemVen> FormRelCliSemVen;

// --- the web-report base -----------------------------------------------------------------

TFormBaseRelJasper::TFormBaseRelJasper(QWidget *parent, const QString &nomeObjeto,
                                       const QString &titulo)
    : TFormRelVendaBase(parent, nomeObjeto, titulo, QString())
{
    SetWindowState(wsMaximized);
    PanelTitulo->hide();
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(64);
    ToolBar1->SetButtonHeight(36);
    tbGerar = ToolBar1->AddButton(QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    // Calls the virtual tbGerarClick at click time, so a screen that overrides it gets its own
    // version here and from bbImprimir.
    tbGerar->OnClick = [this](QObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    AdicionaBarraTopo(ToolBar1);

    // The request screens' body goes to "Filtros": the filters and the format; "&Gerar" takes
    // the place of "&Imprimir".
    auto *layout = static_cast<QVBoxLayout *>(Cliente()->layout());
    // The cast above is unchecked: the client area's layout has to be a QVBoxLayout. The tabs go
    // in at position 0 with stretch 100, so they get nearly all the height shared with items of
    // small stretch.
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheet1 = new TTabSheet(PageControl1);
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet1->SetCaption(QStringLiteral("Filtros"));
    TabSheet2 = new TTabSheet(PageControl1);
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    TabSheet2->SetCaption(QStringLiteral("Resultado"));
    layout->insertWidget(0, PageControl1, 100);

    auto *filtros = new QVBoxLayout(TabSheet1);
    rgFormato->SetCaption(QStringLiteral("Formato Saída"));
    rgFormato->Items().Assign(
        {QStringLiteral("Visualizar(HTML)"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    // Positions count from 0, so 1 preselects PDF; it refers to the list just assigned and has to
    // follow it.
    rgFormato->SetItemIndex(1);
    // The format group may sit in a nested layout, so it is taken out of whichever box layout
    // holds it; removing it from the others does nothing. This has to come before it is added to
    // `filtros`, which the search also finds, or it would be taken out of its new place.
    for (QBoxLayout *caixa : Cliente()->findChildren<QBoxLayout *>())
        caixa->removeWidget(rgFormato);
    layout->removeWidget(GroupBoxFiltros);
    rgFormato->setParent(TabSheet1);
    filtros->addWidget(rgFormato);
    GroupBoxFiltros->setObjectName(QStringLiteral("Panel2"));
    filtros->addWidget(GroupBoxFiltros);
    filtros->addStretch(1);
    bbImprimir->hide();
    // Hidden but still wired: whatever triggers this button runs the same path as "&Gerar" instead
    // of the base form's printing.
    bbImprimir->OnClick = {this, [this](QObject *s) { tbGerarClick(s); }};

    auto *resultado = new QVBoxLayout(TabSheet2);
    gbEndereco = new TGroupBox(QStringLiteral("Endereço"), TabSheet2);
    gbEndereco->setObjectName(QStringLiteral("gbEndereco"));
    auto *endereco = new QHBoxLayout(gbEndereco);
    EditEndereco = new TEdit(gbEndereco);
    EditEndereco->setObjectName(QStringLiteral("EditEndereco"));
    EditEndereco->SetReadOnly(true);
    EditEndereco->SetColor(clInfoBk);
    endereco->addWidget(EditEndereco);
    resultado->addWidget(gbEndereco);

    PanelInfo = new TPanel(TabSheet2);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setFixedSize(320, 90);
    auto *info = new QVBoxLayout(PanelInfo);
    LabelInfo = new TLabel(QStringLiteral("Gerando Relatório. Aguarde..."), PanelInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    ProgressBar1 = new TProgressBar(PanelInfo);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    lbPerc = new TLabel(QStringLiteral("0%"), PanelInfo);
    lbPerc->setObjectName(QStringLiteral("lbPerc"));
    info->addWidget(LabelInfo);
    info->addWidget(ProgressBar1);
    info->addWidget(lbPerc, 0, Qt::AlignHCenter);
    // Centred in the tab while the result is drawn.
    resultado->addWidget(PanelInfo, 1, Qt::AlignCenter);
    // The waiting panel and the scroll area share the tab with equal stretch, so one is hidden
    // while the other shows. AntesNavegar and DocumentoCompleto do the switching.
    PanelInfo->hide();

    sbResultado = new QScrollArea(TabSheet2);
    sbResultado->setObjectName(QStringLiteral("sbResultado"));
    sbResultado->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // deletes it. Its layout is installed before that call, as QScrollArea requires for the
    // contents to show.
    paginas_ = new QWidget;
    listaPaginas_ = new QVBoxLayout(paginas_);
    listaPaginas_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sbResultado->setWidget(paginas_);
    resultado->addWidget(sbResultado, 1);
}

TFormBaseRelJasper::~TFormBaseRelJasper() = default;

void TFormBaseRelJasper::FormCreate(QObject *sender)
{
    TFormRelVendaBase::FormCreate(sender);
    PageControl1->SetActivePage(TabSheet1);
    // Visibility only: AntesNavegar fills the address whoever is logged in.
    gbEndereco->setVisible(UsuarioSuporte());
}

TFormatoRelatorio TFormBaseRelJasper::FormatoSaida() const
{
    // The web page shows in html what the viewer would show.
    const TFormatoRelatorio formato = Formato();
    // tbGerarClick compares with frHTML to decide on drawing pages in the tab, so frVisualizar
    // must not get past this point; other formats go through unchanged.
    return formato == frVisualizar ? frHTML : formato;
}

void TFormBaseRelJasper::StatusTexto(const QString &texto)
{
    // The panel is added on first use, so that index 0 exists below and later calls reuse it.
    if (StatusBar1->Panels().Count() == 0)
        StatusBar1->Panels().Add();
    StatusBar1->Panels().Items(0).SetText(texto);
}

void TFormBaseRelJasper::Progresso(int posicao, int maximo)
{
    // With no pages the maximum is still 1, which keeps the bar's range from being empty.
    ProgressBar1->SetMax(qMax(maximo, 1));
    ProgressBar1->SetPosition(posicao);
    // Widened before multiplying, so a large position times 100 cannot overflow an int. The
    // division truncates: page 1 of 3 shows 33%, page 3 of 3 shows 100%. A maximum of zero gives
    // 0% instead of dividing by it.
    const qint64 perc = maximo > 0 ? qint64(posicao) * 100 / maximo : 0;
    lbPerc->SetCaption(QString::number(perc) + QLatin1Char('%'));
}

void TFormBaseRelJasper::AntesNavegar(const QString &endereco)
{
    // Receives the full address for a web report but just the report's name for one drawn here.
    // Each call needs a DocumentoCompleto afterwards, on failure too, or the waiting panel stays
    // up and the result stays hidden.
    EditEndereco->SetText(endereco);
    sbResultado->hide();
    PanelInfo->show();
}

void TFormBaseRelJasper::DocumentoCompleto()
{
    PanelInfo->hide();
    sbResultado->show();
}

int TFormBaseRelJasper::PaginasResultado() const
{
    // Counts layout items, which equals pages as long as MostraPaginas adds one label per page and
    // nothing else enters this layout.
    return listaPaginas_->count();
}

void TFormBaseRelJasper::MostraPaginas(const TReportDocument &documento)
{
    // Drops the pages of the previous run, which would otherwise stay above the new ones. takeAt
    // passes the item to the caller and deleting an item leaves its widget alive, so both are
    // deleted.
    while (QLayoutItem *item = listaPaginas_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int total = documento.PageCount();
    Progresso(0, total);
    for (int i = 0; i < total; ++i) {
        auto *pagina = new QLabel(paginas_);
        // Pages are read from index 0 but named and announced from 1: the first of three is
        // "Pagina1" and "Página 1 de 3".
        pagina->setObjectName(QStringLiteral("Pagina%1").arg(i + 1));
        pagina->setPixmap(QPixmap::fromImage(documento.PageImage(i, 96)));
        listaPaginas_->addWidget(pagina);
        Progresso(i + 1, total);
        StatusTexto(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total));
    }
}

void TFormBaseRelJasper::tbGerarClick(QObject *)
{
    PageControl1->SetActivePage(TabSheet2);
    if (!Verifica())
        return;
    const QString nome = NomeRelatorio();
    const TFormatoRelatorio formato = FormatoSaida();
    const TPedidoRelatorio pedido = Pedido();
    try {
        // An empty answer means the program has no drawing for this report, and the web page takes
        // over.
        const auto programa = RelatorioJasperRegistrado(nome);
        if (!programa) {
            // The report web page, in the system's browser.
            TRelatorioWebBrowser web(nome);
            for (const auto &[parametro, valor] : pedido.Pares())
                web.AdicionarParametro(parametro, valor);
            // Built after the loop so that the address carries the parameters; fully encoded, it
            // shows a space as %20.
            AntesNavegar(web.MontaURL(formato).toString(QUrl::FullyEncoded));
            web.Exibir(formato);
            // The browser works on its own and reports nothing back here, so the waiting state
            // ends at once.
            DocumentoCompleto();
            return;
        }
        const TRelatorioVisualizador requisicao = pedido.ParaVisualizador(nome);
        if (formato != frHTML) {
            // The file path leaves the waiting state alone: pages drawn by an earlier run stay in
            // the tab.
            GeraRelatorioPrograma(nome, *programa, requisicao.Parametros(),
                                  FormatoRelatorioParaTexto(formato));
            return;
        }
        AntesNavegar(nome);
        const TParametrosRelatorio parametros(nome, requisicao.Parametros());
        // Checked before the document is built, so a refused parameter reaches the handlers below
        // with the old pages still in place.
        parametros.Verifica();
        MostraPaginas(programa->Documento(parametros));
        DocumentoCompleto();
    } catch (const EAbort &) {
        // An abort ends the run silently. Its handler stands first so that the general one below
        // does not turn it into a message.
        DocumentoCompleto();
    } catch (const std::exception &e) {
        // Restores the tab before the message opens, so the waiting panel is not left behind it.
        // Harmless when AntesNavegar had not run, since it just sets visibility.
        DocumentoCompleto();
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
}

// --- clients without sales ---------------------------------------------------------------

TFormRelCliSemVen::TFormRelCliSemVen(QWidget *parent)
    : TFormBaseRelJasper(parent, QStringLiteral("FormRelCliSemVen"),
                         QStringLiteral("Cliente Sem Vendas [v15.07.01.01]"))
{
    // Parâmetros para seleção de cliente.
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), ConsultaSupervisorAtivo());
    EditCR = Codigo(QStringLiteral("Cat. Vendedor"), QStringLiteral("EditCR"),
                    TLookupRel::CategoriaRepresentante);
    // The description edit is also handed back through the last argument, because the class keeps
    // it as a member.
    EditRca = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRca"),
                     TLookupRel::RepresentanteAtivo, false, &EditRcaDes);
    EditAV =
        Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"), TLookupRel::AreaVenda);
    EditGrupoCli = Codigo(QStringLiteral("Grupo Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    // Parâmetros para restrição de venda.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorProduto);
    // Supplies four edits at once, department to subcategory, which Parametros reads from the
    // returned structure.
    Classif = Classificacao(TFormaCascata::Pai);
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
    EditFam =
        Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), ConsultaFamiliaProduto());
    cbDiasSemVenda = Combo(QStringLiteral("Dias Sem Venda"), QStringLiteral("cbDiasSemVenda"),
                           {QStringLiteral("30")});
}

TFormRelCliSemVen::~TFormRelCliSemVen()
{
    // Resets the global just when it points to this instance, so closing a second copy leaves the
    // other's pointer intact. It is null before the base destructors start.
    if (FormRelCliSemVen == this)
        FormRelCliSemVen = nullptr;
}

void TFormRelCliSemVen::FormCreate(QObject *sender)
{
    TFormBaseRelJasper::FormCreate(sender);
    // Needs EditRca from the constructor and runs after the base's own FormCreate.
    FixaVendedorSemDireito(EditRca, QStringLiteral("bbRca"));
}

void TFormRelCliSemVen::Parametros(TPedidoRelatorio &p) const
{
    // The names are the report's contract: a renamed or dropped one no longer reaches it, whatever
    // the filter is called on screen.
    p.Inteiro(QStringLiteral("P_EMP"), EditEmp);
    p.Inteiro(QStringLiteral("P_SUP"), EditSup);
    p.Inteiro(QStringLiteral("P_RCA"), EditRca);
    p.Inteiro(QStringLiteral("P_CATRCA"), EditCR);
    p.Inteiro(QStringLiteral("P_FORN"), EditForn);
    p.Inteiro(QStringLiteral("P_DEPP"), Classif.EditDepp);
    p.Inteiro(QStringLiteral("P_SECP"), Classif.EditSecp);
    p.Inteiro(QStringLiteral("P_CAT"), Classif.EditCat);
    p.Inteiro(QStringLiteral("P_SCAT"), Classif.EditScat);
    p.Inteiro(QStringLiteral("P_MARCA"), EditMarca);
    p.Inteiro(QStringLiteral("P_FAM"), EditFam);
    p.Inteiro(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Inteiro(QStringLiteral("P_LOC"), EditLoc);
    p.Inteiro(QStringLiteral("P_AV"), EditAV);
    // Sent as the combo's text, "30" for the listed choice, and not as its position in the list.
    p.Texto(QStringLiteral("P_DIA"), cbDiasSemVenda->Text());
}
