/*
 * Runs the purchase order screen over the data module dm_, whose datasets hold the order, its
 * items and its installments. The constructor builds the pages and binds them to those datasets;
 * afterwards changes of state and of record come back through two EstadoCRUD1 callbacks that
 * enable controls and load descriptions. Code fields share one statement builder,
 * SQLLookupPedCompra, and choosing a supplier copies its defaults into the order. Installments are
 * generated from the payment plan or typed in a panel, and Gravar asks, validates and reconciles
 * them before the module writes anything.
 */
#include "stock/FormPedCompra.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/PainelResizer.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "stock/ControlesEstoque.h"
#include "stock/DMPC.h"
#include "stock/FormPedCompraIncluiPCI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormPedCompra> FormPedCompra;

namespace {

// Creates a data-bound box for one field of the order. A largura of 0 sets no width limit.
// Read-only boxes also get the button-face colour and leave the focus chain, so Tab passes over
// them.
TDBEdit *CampoPedCompra(QWidget *pai, TDataSource *fonte, const QString &nome, const QString &campo,
                        int largura, bool somenteLeitura = false)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

} // namespace

TFormPedCompra::TFormPedCompra(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormPedCompra"));
    SetCaption(QStringLiteral("Manutenção de Pedidos de Compra"));
    SetKeyPreview(true);
    resize(1000, 680);

    // MontaCadastro has to run before the handlers are assigned, since it creates the toolbar and
    // the standard buttons that receive them. The print button is not part of that set and is
    // added separately.
    TConfiguracaoCadastro c;
    c.Titulo = TDMPC::Banner;
    c.PainelCodigo = pcBarra;
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    MontaCadastro(*this, c);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime o pedido"), 8);
    tbNovo->OnClick = {this, &TFormPedCompra::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPedCompra::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPedCompra::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormPedCompra::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormPedCompra::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFormPedCompra::tbImprimirClick};

    // This call also guarantees that dm_ exists; the grids further down use dm_->DsPCI and
    // dm_->DsPCPg directly and would dereference a null pointer without it.
    TDataSource *fonte = ObtemDataSource();
    QWidget *cliente = Cliente();
    auto *v = new QVBoxLayout(cliente);
    PageControl1 = new TPageControl(cliente);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabCabecalho = PageControl1->AddPage(QStringLiteral("Cabecalho"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
    TabItensBusca = PageControl1->AddPage(QStringLiteral("Itens/Busca"));
    TabItensBusca->SetName(QStringLiteral("TabItensBusca"));
    TabItensInseridos = PageControl1->AddPage(QStringLiteral("Itens/Inseridos"));
    TabItensInseridos->SetName(QStringLiteral("TabItensInseridos"));
    TabPagamento = PageControl1->AddPage(QStringLiteral("Pagamento"));
    TabPagamento->SetName(QStringLiteral("TabPagamento"));
    TabPedidosChegar = PageControl1->AddPage(QStringLiteral("Pedidos a Chegar"));
    TabPedidosChegar->SetName(QStringLiteral("TabPedidosChegar"));
    // The page starts hidden. EstadoCRUD1aoMudarDeEstado closes it again through
    // AlternaPedidosAChegar whenever editing ends.
    TabPedidosChegar->SetTabVisible(false);

    // Header.
    auto *g = new QGridLayout(TabCabecalho);
    int linha = 0;
    // Adds one header line: label in column 0, then code box, search button and descriptions side
    // by side in column 1. It captures linha by reference and advances it, so the order of the
    // calls is the order on the screen.
    auto linhaCodigo = [&](const QString &rotulo, QWidget *codigo, QWidget *botao,
                           QList<QWidget *> descricoes) {
        g->addWidget(new TLabel(rotulo, TabCabecalho), linha, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(codigo);
        h->addWidget(botao);
        for (QWidget *d : descricoes)
            h->addWidget(d, 1);
        g->addLayout(h, linha++, 1);
    };
    DBEditFor = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditFor"),
                               QStringLiteral("pcforparcod"), 90);
    bbFor = BotaoEstoque(TabCabecalho, QStringLiteral("bbFor"));
    EditForDes = EditEstoque(TabCabecalho, QStringLiteral("EditForDes"), 0, true);
    linhaCodigo(QStringLiteral("Fornecedor"), DBEditFor, bbFor, {EditForDes});
    DBEditOpnfCod = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditOpnfCod"),
                                   QStringLiteral("pcopnfcod"), 90);
    bbOPNF = BotaoEstoque(TabCabecalho, QStringLiteral("bbOPNF"));
    EditOpnfDes = EditEstoque(TabCabecalho, QStringLiteral("EditOpnfDes"), 0, true);
    linhaCodigo(QStringLiteral("Operação"), DBEditOpnfCod, bbOPNF, {EditOpnfDes});
    DBEditPlpg = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditPlpg"),
                                QStringLiteral("pcplpgcod"), 90);
    bbPlpg = BotaoEstoque(TabCabecalho, QStringLiteral("bbPlpg"));
    EditPlpgDes = EditEstoque(TabCabecalho, QStringLiteral("EditPlpgDes"), 0, true);
    linhaCodigo(QStringLiteral("Plano de Pagamento"), DBEditPlpg, bbPlpg, {EditPlpgDes});
    DBEditTcCod = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditTcCod"),
                                 QStringLiteral("pctccod"), 90);
    bbTc = BotaoEstoque(TabCabecalho, QStringLiteral("bbTc"));
    EditTcDes = EditEstoque(TabCabecalho, QStringLiteral("EditTcDes"), 0, true);
    linhaCodigo(QStringLiteral("Tipo de Cobrança"), DBEditTcCod, bbTc, {EditTcDes});
    DBRGTF = new TDBRadioGroup(TabCabecalho);
    DBRGTF->SetName(QStringLiteral("DBRGTF"));
    DBRGTF->SetCaption(QStringLiteral("Frete"));
    // Items and Values are paired by index: the first caption, CIF, stores 'C' in pctipofrete and
    // the second, FOB, stores 'F'. A new option needs an entry in both lists, at the same
    // position.
    DBRGTF->Items().Add(QStringLiteral("CIF"));
    DBRGTF->Values().Add(QStringLiteral("C"));
    DBRGTF->Items().Add(QStringLiteral("FOB"));
    DBRGTF->Values().Add(QStringLiteral("F"));
    DBRGTF->SetColumns(2);
    DBRGTF->SetHint(
        QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRGTF->SetDataSource(fonte);
    DBRGTF->SetDataField(QStringLiteral("pctipofrete"));
    g->addWidget(DBRGTF, linha++, 1);
    DBEditRep = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditRep"),
                               QStringLiteral("pcrepparcod"), 90);
    bbRep = BotaoEstoque(TabCabecalho, QStringLiteral("bbRep"));
    sbRep = BotaoEstoque(TabCabecalho, QStringLiteral("sbRep"), QStringLiteral("+"));
    EditRepDes = EditEstoque(TabCabecalho, QStringLiteral("EditRepDes"), 0, true);
    EditRepCel = EditEstoque(TabCabecalho, QStringLiteral("EditRepCel"), 120, true);
    EditRepFone = EditEstoque(TabCabecalho, QStringLiteral("EditRepFone"), 120, true);
    EditRepEmail = EditEstoque(TabCabecalho, QStringLiteral("EditRepEmail"), 0, true);
    linhaCodigo(QStringLiteral("Representante"), DBEditRep, bbRep,
                {EditRepDes, EditRepCel, EditRepFone, EditRepEmail, sbRep});
    auto *datas = new QHBoxLayout;
    DBEditSta = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditSta"),
                               QStringLiteral("pcsta"), 40, true);
    DBEdit4 = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEdit4"),
                             QStringLiteral("pcdtprog"), 100);
    DBEditCadHorario = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditCadHorario"),
                                      QStringLiteral("pccadhorario"), 150, true);
    DBEditQtdeDias = CampoPedCompra(TabCabecalho, fonte, QStringLiteral("DBEditQtdeDias"),
                                    QStringLiteral("pcqtdedias"), 60);
    DBEditQtdeDias->setVisible(false);
    datas->addWidget(new TLabel(QStringLiteral("Status"), TabCabecalho));
    datas->addWidget(DBEditSta);
    datas->addWidget(new TLabel(QStringLiteral("Dt. Previsão Entrega"), TabCabecalho));
    datas->addWidget(DBEdit4);
    datas->addWidget(new TLabel(QStringLiteral("Lançamento"), TabCabecalho));
    datas->addWidget(DBEditCadHorario);
    datas->addStretch(1);
    g->addLayout(datas, linha++, 1);
    g->addWidget(new TLabel(QStringLiteral("Obs.:"), TabCabecalho), linha, 0);
    // The memo is not bound to the dataset. Its text is loaded by EstadoCRUD1aoMudarDeRegistro and
    // compared with observacao_ on saving, so a change to it does not show up as a changed field
    // of the order.
    MemoObsPC = new TMemo(TabCabecalho);
    MemoObsPC->SetName(QStringLiteral("MemoObsPC"));
    MemoObsPC->setMaximumHeight(70);
    g->addWidget(MemoObsPC, linha++, 1);
    GroupTotais = new TGroupBox(TabCabecalho);
    GroupTotais->SetName(QStringLiteral("GroupTotais"));
    GroupTotais->SetCaption(QStringLiteral("Totais"));
    auto *gt = new QGridLayout(GroupTotais);
    int k = 0;
    // Each total is a read-only box named after its field, for example DBEdit_pcvlfrete, and k
    // moves one column to the right per pair. Adding a total takes just one more pair in this
    // list.
    for (const auto &[campo, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"pcvlfrete", "Frete"},
             {"pcvlipi", "IPI"},
             {"pcvlst", "ST"},
             {"pcvloutrasdesp", "Outras Desp."},
             {"pcvlicms", "ICMS"},
             {"pcvlpiscofins", "PIS/COFINS"},
             {"pcvldesc", "Desconto"},
             {"pcvldespforn", "Desp. Forn."}}) {
        gt->addWidget(new TLabel(QString::fromUtf8(rotulo), GroupTotais), 0, k);
        gt->addWidget(CampoPedCompra(GroupTotais, fonte,
                                     QStringLiteral("DBEdit_") + QString::fromLatin1(campo),
                                     QString::fromLatin1(campo), 100, true),
                      1, k++);
    }
    g->addWidget(GroupTotais, linha++, 0, 1, 2);
    g->setRowStretch(linha, 1);

    // Items.
    MontaItensBusca();
    auto *vi = new QVBoxLayout(TabItensInseridos);
    DBGridPCI = new TDBGrid(TabItensInseridos);
    DBGridPCI->SetName(QStringLiteral("DBGridPCI"));
    DBGridPCI->SetDataSource(dm_->DsPCI);
    DBGridPCI->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"pciprocod", "Código"},
             {"prodes", "Descrição"},
             {"pciuvedes", "Embalagem"},
             {"pciuvemult", "Mult."},
             {"pciqtde", "Qtde."},
             {"pcivl", "Vl. Compra"},
             {"vltotal", "Vl. Total"},
             {"pcicustocompra", "Custo Compra"},
             {"pcicustoreal", "Custo Contábil"}})
        AdicionaColuna(DBGridPCI, campo, QString::fromUtf8(titulo));
    vi->addWidget(DBGridPCI);
    DBGridPCI->OnDblClick = {this, &TFormPedCompra::DBGridPCIDblClick};
    MontaPedidosAChegar();

    // Payment.
    auto *vp = new QVBoxLayout(TabPagamento);
    DBGridPCPG = new TDBGrid(TabPagamento);
    DBGridPCPG->SetName(QStringLiteral("DBGridPCPG"));
    DBGridPCPG->SetDataSource(dm_->DsPCPg);
    DBGridPCPG->SetReadOnly(true);
    for (const auto &[campo, titulo] :
         std::initializer_list<std::pair<const char *, const char *>>{{"pcpgcod", "Parcela"},
                                                                      {"pcpgtccod", "Cobrança"},
                                                                      {"tcdes", "Descrição"},
                                                                      {"pcpgvl", "Valor"},
                                                                      {"pcpgdtvenc", "Dt. Venc."}})
        AdicionaColuna(DBGridPCPG, campo, QString::fromUtf8(titulo));
    vp->addWidget(DBGridPCPG, 1);
    PanelPCPG = new TPanel(TabPagamento);
    PanelPCPG->SetName(QStringLiteral("PanelPCPG"));
    PanelPCPG->SetCaption(QString());
    auto *gpg = new QGridLayout(PanelPCPG);
    gpg->addWidget(new TLabel(QStringLiteral("Parcela"), PanelPCPG), 0, 0);
    Edit_pcpg_cod = new TEdit(PanelPCPG);
    Edit_pcpg_cod->SetName(QStringLiteral("Edit_pcpg_cod"));
    Edit_pcpg_cod->setMaximumWidth(60);
    gpg->addWidget(Edit_pcpg_cod, 1, 0);
    gpg->addWidget(new TLabel(QStringLiteral("Tipo de Cobrança"), PanelPCPG), 0, 1);
    auto *htc = new QHBoxLayout;
    Edit_pcpg_tccod = new TEdit(PanelPCPG);
    Edit_pcpg_tccod->SetName(QStringLiteral("Edit_pcpg_tccod"));
    Edit_pcpg_tccod->setMaximumWidth(70);
    bb_pcpg_tc = BotaoEstoque(PanelPCPG, QStringLiteral("bb_pcpg_tc"));
    Edit_pcpg_tcdes = EditEstoque(PanelPCPG, QStringLiteral("Edit_pcpg_tcdes"), 0, true);
    htc->addWidget(Edit_pcpg_tccod);
    htc->addWidget(bb_pcpg_tc);
    htc->addWidget(Edit_pcpg_tcdes, 1);
    gpg->addLayout(htc, 1, 1);
    gpg->addWidget(new TLabel(QStringLiteral("Valor"), PanelPCPG), 0, 2);
    Edit_pcpg_valor = new TEdit(PanelPCPG);
    Edit_pcpg_valor->SetName(QStringLiteral("Edit_pcpg_valor"));
    Edit_pcpg_valor->setMaximumWidth(110);
    gpg->addWidget(Edit_pcpg_valor, 1, 2);
    gpg->addWidget(new TLabel(QStringLiteral("Vencimento"), PanelPCPG), 0, 3);
    Edit_pcpg_venc = new TMaskEdit(PanelPCPG);
    Edit_pcpg_venc->SetName(QStringLiteral("Edit_pcpg_venc"));
    // The "1" in the mask keeps the slashes in Text, so the box gives 31/12/2030 in the same
    // layout Edit_pcpg_codExit writes into it. A blank box still holds the slashes, which is why
    // the due date is checked by parsing and not by an empty text.
    Edit_pcpg_venc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    Edit_pcpg_venc->setMaximumWidth(100);
    gpg->addWidget(Edit_pcpg_venc, 1, 3);
    gpg->setColumnStretch(1, 1);
    vp->addWidget(PanelPCPG);

    // "Total Geral".
    GroupTotalGeral = new TGroupBox(cliente);
    GroupTotalGeral->SetName(QStringLiteral("GroupTotalGeral"));
    GroupTotalGeral->SetCaption(QStringLiteral("Total Geral"));
    auto *htg = new QHBoxLayout(GroupTotalGeral);
    htg->addWidget(new TLabel(QStringLiteral("Valor Produtos:"), GroupTotalGeral));
    DBEditVlTotal = CampoPedCompra(GroupTotalGeral, fonte, QStringLiteral("DBEditVlTotal"),
                                   QStringLiteral("pcvltotal"), 130, true);
    htg->addWidget(DBEditVlTotal);
    htg->addWidget(new TLabel(QStringLiteral("Peso Total (kg):"), GroupTotalGeral));
    DBEditPesoTotal = CampoPedCompra(GroupTotalGeral, fonte, QStringLiteral("DBEditPesoTotal"),
                                     QStringLiteral("pesototal"), 130, true);
    htg->addWidget(DBEditPesoTotal);
    htg->addStretch(1);
    v->addWidget(GroupTotalGeral);

    // Lookups and handlers.
    auto sql = [this](QObject *s, int tipo, QString &texto) { SQLLookupPedCompra(s, tipo, texto); };
    TCriadorLookup::Create(DBEditOpnfCod, {EditOpnfDes}, bbOPNF, sql);
    TCriadorLookup::Create(DBEditFor, {EditForDes}, bbFor, sql);
    TCriadorLookup::Create(DBEditPlpg, {EditPlpgDes}, bbPlpg, sql);
    TCriadorLookup::Create(DBEditTcCod, {EditTcDes}, bbTc, sql);
    TCriadorLookup::Create(DBEditRep, {EditRepDes, EditRepCel, EditRepFone, EditRepEmail}, bbRep,
                           sql);
    TCriadorLookup::Create(Edit_pcpg_tccod, {Edit_pcpg_tcdes}, bb_pcpg_tc, sql);
    // These handlers find the lookup as a child of its code box and run it themselves, then do the
    // extra work that depends on the result. They are assigned after the Create calls so that they
    // are the ones left on the events.
    DBEditFor->OnExit = {this, &TFormPedCompra::DBEditForExit};
    bbFor->OnClick = {this, &TFormPedCompra::bbForClick};
    DBEditOpnfCod->OnExit = {this, &TFormPedCompra::DBEditOpnfCodExit};
    bbOPNF->OnClick = {this, &TFormPedCompra::bbOPNFClick};
    DBEditRep->OnExit = {this, &TFormPedCompra::DBEditRepExit};
    bbRep->OnClick = {this, &TFormPedCompra::bbRepClick};
    sbRep->OnClick = {this, &TFormPedCompra::sbRepClick};
    DBEditQtdeDias->OnKeyPress = {this, &TFormPedCompra::DBEditQtdeDiasKeyPress};
    PageControl1->OnChange = {this, &TFormPedCompra::PageControl1Change};
    Edit_pcpg_cod->OnEnter = {this, &TFormPedCompra::Edit_pcpg_codEnter};
    Edit_pcpg_cod->OnExit = {this, &TFormPedCompra::Edit_pcpg_codExit};
    Edit_pcpg_venc->OnKeyPress = {this, &TFormPedCompra::Edit_pcpg_vencKeyPress};
    Edit_pcpg_valor->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                       FiltraTeclaDecimal(key, Edit_pcpg_valor->Text(), false,
                                                          false);
                                   }};
    DBGridPCPG->OnDblClick = {this, &TFormPedCompra::DBGridPCPGDblClick};
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &) { EstadoCRUD1aoMudarDeRegistro(); };
    // Called back by the module for a new order. The guard avoids focusing a box that is hidden or
    // that HabilitaFornecedorOperacao has disabled.
    dm_->AoNovoPedido = [this] {
        if (DBEditOpnfCod->isVisible() && DBEditOpnfCod->isEnabled())
            DBEditOpnfCod->SetFocus();
    };
    PageControl1->SetActivePage(TabCabecalho);
    dialogoItem_ = new TFormPedCompraIncluiPCI(this);
    // Applies the browsing state by hand, so the screen opens with its editing controls disabled.
    // It touches grids, panels and buttons of several pages, so it has to come after all of them
    // are built.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormPedCompra::~TFormPedCompra() = default;

// Creates the data module on the first call and returns the same source afterwards, so it can be
// asked for at any moment without depending on how far the constructor has got.
TDataSource *TFormPedCompra::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMPC(this);
    return dm_->DsPC;
}

// The form sees keys before the focused control. These two boxes have their own handling of Enter,
// so the form's treatment is skipped for them and the key reaches their OnKeyPress untouched.
void TFormPedCompra::FormKeyPress(QObject *sender, QChar &key)
{
    QWidget *ativo = ActiveControl();
    if (ativo == Edit_pcpg_venc || ativo == DBEditQtdeDias)
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// The base form handles the key first. Ctrl+F then toggles the filter panel, and setting key to 0
// marks it as consumed so that the focused control does not act on it as well.
void TFormPedCompra::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TFormCRUDDataSet::FormKeyDown(sender, key, shift);
    if (key == Qt::Key_F && shift.testFlag(ssCtrl)) {
        resizerFiltro_->Alternar();
        key = 0;
    }
}

// Both variants apply the same filters, so a typed code is accepted only if the listing would
// offer it too. The coalesce makes a null parsit count as 'A'; without it the comparison with 'I'
// would give null and drop those rows.
QString SQLLookupFornecedorCompra(int tipo)
{
    return tipo == 1 ? QStringLiteral("select pardes from forn join par on parcod = forparcod "
                                      "where forparcod = :0 and fortforcod in ('RE','SE','CO') "
                                      "and coalesce(parsit,'A') <> 'I'")
                     : QStringLiteral("select forparcod as \"Codigo\", pardes as "
                                      "\"Descrição\", parcnpjcpf as \"CNPJ\" from forn join "
                                      "par on parcod = forparcod where fortforcod in "
                                      "('RE','SE','CO') and coalesce(parsit,'A') <> 'I' and "
                                      "pardes like :0 order by pardes");
}

// The description joins name and status, so an operation COMPRA with status 1 reads "COMPRA - 1".
// The search text is matched against opnfdes alone, while "order by 2" sorts the listing on the
// joined text, its second column.
QString SQLLookupOperacaoCompra(int tipo)
{
    const QString descricao =
        QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    const QString condicao =
        QStringLiteral(" from opnf where coalesce(opnfsit,'A') <> 'I' and opnfnat = 'E' and "
                       "opnftopnfcod in ('CO','BO','CI','MP','IN') ");
    return tipo == 1 ? QStringLiteral("select ") + descricao + condicao +
                           QStringLiteral("and opnfcod = :0")
                     : QStringLiteral("select opnfcod as \"Codigo\", ") + descricao +
                           QStringLiteral(" as \"Descrição\"") + condicao +
                           QStringLiteral("and opnfdes like :0 order by 2");
}

// Type 1 asks for the row of one code and any other type for the listing; :0 receives the code or
// the search text. Each branch accepts the box or its button, because either may be the sender.
// The text is cleared first, so an unknown control ends with an empty statement.
void TFormPedCompra::SQLLookupPedCompra(QObject *controle, int tipo, QString &sql) const
{
    sql.clear();
    if (controle == DBEditFor || controle == bbFor) {
        sql = SQLLookupFornecedorCompra(tipo);
    } else if (controle == DBEditRep || controle == bbRep) {
        // The order's supplier is a number of the row, never typed text.
        const QString fornecedor = QString::number(
            dm_->QueryPC->Active()
                ? dm_->QueryPC->FieldByName(QStringLiteral("pcforparcod")).AsInteger()
                : 0);
        const QString base =
            QStringLiteral(" from rep join par on parcod = repparcod join fornrep on "
                           "fornrep_repparcod = repparcod join forn on forparcod = "
                           "fornrep_forparcod and forparcod = ") +
            fornecedor + QStringLiteral(" where coalesce(parsit,'A') <> 'I' ");
        // The type 1 columns follow the four boxes of the representative: name, mobile, phone,
        // e-mail. Each part of a phone number is coalesced because joining a null area code would
        // turn the whole number into null.
        sql = tipo == 1 ? QStringLiteral("select distinct pardes, coalesce(pardddcel,'')||"
                                         "coalesce(parcel,''), coalesce(pardddfone,'')||"
                                         "coalesce(parfone,''), paremail") +
                              base + QStringLiteral("and repparcod = :0")
                        : QStringLiteral("select distinct repparcod as \"Codigo\", pardes as "
                                         "\"Nome\", coalesce(pardddcel,'')||coalesce(parcel,'') "
                                         "as \"Celular\", coalesce(pardddfone,'')||"
                                         "coalesce(parfone,'') as \"Telefone\", paremail as "
                                         "\"E-mail\", parcnpjcpf as \"CPF\"") +
                              base + QStringLiteral("and pardes like :0 order by pardes");
    } else if (controle == DBEditOpnfCod || controle == bbOPNF) {
        sql = SQLLookupOperacaoCompra(tipo);
    } else if (controle == EditPro || controle == bbPro) {
        // The products the order's supplier delivers in the company (its own or alternative
        // rows, or its entries), with stock there; the codes are numbers of the rows.
        const QString fornecedor = QString::number(
            dm_->QueryPC->Active()
                ? dm_->QueryPC->FieldByName(QStringLiteral("pcforparcod")).AsInteger()
                : 0);
        const QString empresa = QString::number(Sessao.CodigoEmpresa);
        const QString base =
            QStringLiteral(" from pro where procod in (select fpeprocod from fpe where "
                           "fpeforparcod = ") +
            fornecedor + QStringLiteral(" and fpeempparcod = ") + empresa +
            QStringLiteral(" union select faeprocod from fae where faeforparcod = ") + fornecedor +
            QStringLiteral(" and faeempparcod = ") + empresa +
            QStringLiteral(") and exists (select 1 from est where estprocod = procod and "
                           "estempparcod = ") +
            empresa + QStringLiteral(") ");
        // Unlike the other listings, this one matches the search text against the product code
        // cast to text, so 12% would find 12, 120 and 1250, sorted by the numeric code.
        sql = tipo == 1 ? QStringLiteral("select prodes") + base + QStringLiteral("and procod = :0")
                        : QStringLiteral("select procod as \"Codigo\", prodes as "
                                         "\"Descrição\", proref as \"Referencia\"") +
                              base +
                              QStringLiteral("and cast(procod as varchar(254)) like :0 order by "
                                             "procod");
    } else if (controle == DBEditPlpg || controle == bbPlpg) {
        sql = tipo == 1 ? QStringLiteral("select plpgdes                from plpg                "
                                         "   where plpgcod = :0                and (plpgdisp = "
                                         "'S')")
                        : QStringLiteral("select plpgcod as \"Codigo\", plpgdes as \"Descricao\" "
                                         "from plpg where plpgdes like :0 and (plpgdisp = 'S') "
                                         "order by plpgdes");
    } else if (controle == DBEditTcCod || controle == bbTc || controle == Edit_pcpg_tccod ||
               controle == bb_pcpg_tc) {
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod=:0 and (tcdispcompra = "
                                         "'S') order by tccod")
                        : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 and "
                                         "(tcdispcompra = 'S') order by tcdes");
    }
}

// Anything other than tetConsulta counts as editing. Printing works the other way round: it needs
// browsing and a stored order, that is, a pccod above 0. The memo and the supplier boxes follow
// the dataset's own edit state and not the estado argument.
void TFormPedCompra::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    for (QWidget *w : std::initializer_list<QWidget *>{
             gbFiltros, gbSelecionar, DBGrid_ListaProdutos, GBFichaTecnica, PanelPCPG, DBGridPCI})
        w->setEnabled(editando);
    if (!editando && TabPedidosChegar->TabVisible())
        AlternaPedidosAChegar(false);
    tbImprimir->SetEnabled(!editando && dm_->QueryPC->Active() && !dm_->QueryPC->IsEmpty() &&
                           dm_->QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger() > 0);
    MemoObsPC->SetReadOnly(!dm_->QueryPC->EmEdicao());
    HabilitaFornecedorOperacao(true);
}

// Supplier and operation can change only while the order is in edit and has no items, since the
// products offered on the items page are selected by supplier. A closed item dataset counts as
// having none. Passing true is therefore a request that these conditions may still turn down,
// while false always disables.
void TFormPedCompra::HabilitaFornecedorOperacao(bool habilitar)
{
    const bool pode = habilitar && dm_->QueryPC->EmEdicao() &&
                      (!dm_->QueryPCI->Active() || dm_->QueryPCI->IsEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditFor, bbFor, DBEditOpnfCod, bbOPNF})
        w->setEnabled(pode);
}

// Keeps the codes of the order's products as text, such as "12" and "30". The list is never left
// empty: "0" takes the place when there are no products, the same value tbNovoClick sets for a new
// order.
void TFormPedCompra::AtualizaProdutosDoPedido()
{
    produtos_.clear();
    for (int p : dm_->ProdutosDoPedido())
        produtos_ << QString::number(p);
    if (produtos_.isEmpty())
        produtos_ << QStringLiteral("0");
}

// Brings everything that is not data-bound in line with the current record: operation data,
// product list, observation and descriptions. The product search is closed because its rows belong
// to the order shown before. Without an order, or with one not yet numbered, the codes are 0 and
// the descriptions are cleared.
void TFormPedCompra::EstadoCRUD1aoMudarDeRegistro()
{
    TDataSet *pc = dm_->QueryPC;
    const bool temPedido = pc->Active() && !pc->IsEmpty();
    CarregaOpnf(temPedido ? pc->FieldByName(QStringLiteral("pcopnfcod")).AsInteger() : 0, opnf_);
    QProd->Close();
    AtualizaProdutosDoPedido();
    const int pccod = temPedido ? pc->FieldByName(QStringLiteral("pccod")).AsInteger() : 0;
    const int empresa = temPedido ? pc->FieldByName(QStringLiteral("pcempparcod")).AsInteger() : 0;
    // This text is the baseline that Gravar compares the memo with, so it must be set together
    // with the memo. Note the parameters: here :0 is the order and :1 the company, while the
    // description query below takes them in the opposite order.
    observacao_ = pccod > 0
                      ? RetornaValorSQL(QStringLiteral("select pcobs from pc where pccod = :0 and "
                                                       "pcempparcod = :1"),
                                        VarArrayOf({pccod, empresa}))
                            .AsString()
                      : QString();
    MemoObsPC->Lines().SetText(observacao_);
    // The order of this list must match the eight columns of the select below, since the boxes are
    // filled by position. All entries have to be TEdit, because the clearing loop casts them
    // without a check.
    const QList<QWidget *> descricoes = {EditForDes,   EditRepDes,  EditRepCel,  EditRepFone,
                                         EditRepEmail, EditOpnfDes, EditPlpgDes, EditTcDes};
    if (pccod <= 0) {
        for (QWidget *w : descricoes)
            static_cast<TEdit *>(w)->Clear();
        return;
    }
    // Subselects are used for the descriptions so that a missing representative, plan or charge
    // type gives just a null column; an inner join would lose the whole row and leave every box
    // without its text.
    CarregaControlesSQL(
        QStringLiteral(
            "select (select pardes from par where parcod = pcforparcod), (select pardes from par "
            "where parcod = pcrepparcod), (select coalesce(pardddcel,'')||coalesce(parcel,'') "
            "from par where parcod = pcrepparcod), (select coalesce(pardddfone,'')||"
            "coalesce(parfone,'') from par where parcod = pcrepparcod), (select paremail from par "
            "where parcod = pcrepparcod), (select opnfdes from opnf where opnfcod = pcopnfcod), "
            "(select plpgdes from plpg where plpgcod = pcplpgcod), (select tcdes from tc where "
            "tccod = pctccod) from pc where pcempparcod = :0 and pccod = :1"),
        VarArrayOf({empresa, pccod}), descricoes);
}

// The list, the baseline and the memo are reset after Incluir, so nothing of the order shown
// before can pass into the new one. An empty baseline also means that any observation typed now
// counts as changed on saving.
void TFormPedCompra::tbNovoClick(QObject *)
{
    PageControl1->SetActivePage(TabCabecalho);
    Controle()->Incluir();
    produtos_ = QStringList{QStringLiteral("0")};
    observacao_.clear();
    MemoObsPC->Clear();
}

void TFormPedCompra::tbAlterarClick(QObject *)
{
    if (dm_->QueryPC->IsEmpty())
        return;
    Controle()->Alterar();
}

// Copies the supplier's defaults into the order. Freight is replaced in every case, becoming null
// when the supplier has none, while delivery date, charge type and plan are touched only when the
// supplier defines them. Descriptions are loaded here too, because writing the field in code does
// not run the lookup that normally fills them.
void TFormPedCompra::AplicaPadroesFornecedor()
{
    TDataSet *pc = dm_->QueryPC;
    const int fornecedor = pc->FieldByName(QStringLiteral("pcforparcod")).AsInteger();
    if (fornecedor <= 0)
        return;
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select forparcod,fortf,forpze,       fortccod,forcpg "
                                       "from forn where forparcod =:0"),
                        fornecedor);
    if (q->IsEmpty())
        return;
    if (!pc->EmEdicao())
        pc->Edit();
    const QString tf = q->FieldByName(QStringLiteral("fortf")).AsString();
    pc->FieldByName(QStringLiteral("pctipofrete"))
        .SetValue(tf.isEmpty() ? Variant::Null() : Variant(tf));
    const int prazo = q->FieldByName(QStringLiteral("forpze")).AsInteger();
    // The forecast counts from the order's entry time, not from today: an order entered on the 3rd
    // with forpze 10 is expected on the 13th. Zero days leaves the date as it is.
    if (prazo > 0)
        pc->FieldByName(QStringLiteral("pcdtprog"))
            .SetAsDateTime(
                pc->FieldByName(QStringLiteral("pccadhorario")).AsDateTime().addDays(prazo));
    const int cobranca = q->FieldByName(QStringLiteral("fortccod")).AsInteger();
    if (cobranca > 0) {
        pc->FieldByName(QStringLiteral("pctccod")).SetAsInteger(cobranca);
        CarregaControlesSQL(QStringLiteral("select tcdes from tc where tccod = :0"), cobranca,
                            {EditTcDes});
    }
    // The supplier stores a condition text, not a plan code, so the plan is searched by that text.
    // If no plan has it, the field and its description are emptied, so that the plan of a
    // previously chosen supplier does not remain.
    const QString condicao = q->FieldByName(QStringLiteral("forcpg")).AsString();
    if (!condicao.isEmpty()) {
        const int plano =
            RetornaValorSQL(QStringLiteral("select plpgcod from plpg where plpgcondicao = :0"),
                            condicao)
                .AsInteger();
        if (plano > 0) {
            pc->FieldByName(QStringLiteral("pcplpgcod")).SetAsInteger(plano);
            CarregaControlesSQL(QStringLiteral("select plpgdes from plpg where plpgcod = :0"),
                                plano, {EditPlpgDes});
        } else {
            pc->FieldByName(QStringLiteral("pcplpgcod")).Clear();
            EditPlpgDes->Clear();
        }
    }
    if (DBRGTF->isVisible())
        DBRGTF->setFocus();
}

// Leaving the box while browsing must not put the order into edit, so it returns first. A changed
// code that the lookup rejects also stops here, and the order keeps the values it had.
void TFormPedCompra::DBEditForExit(QObject *sender)
{
    if (!dm_->QueryPC->EmEdicao())
        return;
    auto *lookup = DBEditFor->findChild<TCriadorLookup *>();
    if (lookup && lookup->CodigoAlterado() && !lookup->Executar(sender))
        return;
    AplicaPadroesFornecedor();
}

void TFormPedCompra::bbForClick(QObject *sender)
{
    auto *lookup = DBEditFor->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender))
        AplicaPadroesFornecedor();
}

// opnf_ is reloaded from the field after the lookup, so it describes the operation now in the
// order. A rejected code returns earlier and leaves opnf_ with the data loaded before.
void TFormPedCompra::DBEditOpnfCodExit(QObject *sender)
{
    auto *lookup = DBEditOpnfCod->findChild<TCriadorLookup *>();
    if (lookup && lookup->CodigoAlterado() && !lookup->Executar(sender))
        return;
    CarregaOpnf(dm_->QueryPC->FieldByName(QStringLiteral("pcopnfcod")).AsInteger(), opnf_);
}

void TFormPedCompra::bbOPNFClick(QObject *sender)
{
    auto *lookup = DBEditOpnfCod->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender))
        CarregaOpnf(dm_->QueryPC->FieldByName(QStringLiteral("pcopnfcod")).AsInteger(), opnf_);
}

// An empty box is accepted without a search, since the representative is optional; Gravar merely
// asks about it. A filled one follows the same path as the button.
void TFormPedCompra::DBEditRepExit(QObject *sender)
{
    if (!dm_->QueryPC->EmEdicao() || DBEditRep->Text().trimmed().isEmpty())
        return;
    bbRepClick(sender);
}

// The supplier is required first because the representative statement filters by it; with code 0
// the search would have nobody to offer. A successful choice moves on to the product search page
// and selects the products at once.
void TFormPedCompra::bbRepClick(QObject *sender)
{
    if (dm_->QueryPC->FieldByName(QStringLiteral("pcforparcod")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Selecione o Fornecedor"), MENS_ADVERTENCIA);
        return;
    }
    auto *lookup = DBEditRep->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender)) {
        PageControl1->SetActivePage(TabItensBusca);
        SelecionaProdutos();
    }
}

void TFormPedCompra::sbRepClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formrep"));
}

void TFormPedCompra::DBEditQtdeDiasKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        key = QChar();
        PageControl1->SetActivePage(TabItensBusca);
        return;
    }
    if (!key.isDigit() && key != QChar(u'\b'))
        key = QChar();
}

// Shows a failure and, when it is tied to a dataset field, takes the user to it. The header page
// is opened before the search so that the box can receive the focus. Disabled boxes are skipped,
// such as the supplier of an order that already has items. An empty text means there is nothing to
// tell and ends here.
void TFormPedCompra::MostraExcecaoCabecalho(const Exception &e)
{
    const QString texto = TextoExcecao(e);
    if (texto.isEmpty())
        return;
    if (const auto *d = dynamic_cast<const TExcecaoDataSet *>(&e)) {
        PageControl1->SetActivePage(TabCabecalho);
        if (d->Campo()) {
            for (TDBEdit *edit : findChildren<TDBEdit *>())
                if (edit->DataField() == d->Campo()->FieldName() && edit->isEnabled()) {
                    edit->SetFocus();
                    break;
                }
        }
    }
    MostraMensagem(texto, MENS_ADVERTENCIA);
}

// Runs when the new page is already active, so a missing field is answered by sending the user
// back to the header, not by blocking the change. The checks raise and catch locally to share
// MostraExcecaoCabecalho, which finds the box through the field in the exception. Outside edit the
// pages can be browsed freely.
void TFormPedCompra::PageControl1Change(QObject *)
{
    if (!dm_->QueryPC->EmEdicao())
        return;
    TDataSet *pc = dm_->QueryPC;
    try {
        if (PageControl1->ActivePage() == TabItensBusca) {
            if (pc->FieldByName(QStringLiteral("pcforparcod")).AsInteger() <= 0)
                throw TExcecaoDataSet(QStringLiteral("Selecione o Fornecedor."), false,
                                      &pc->FieldByName(QStringLiteral("pcforparcod")));
            if (pc->FieldByName(QStringLiteral("pcopnfcod")).AsInteger() <= 0)
                throw TExcecaoDataSet(QStringLiteral("Selecione a operação."), false,
                                      &pc->FieldByName(QStringLiteral("pcopnfcod")));
        } else if (PageControl1->ActivePage() == TabPagamento) {
            if (pc->FieldByName(QStringLiteral("pctccod")).AsInteger() <= 0)
                throw TExcecaoDataSet(QStringLiteral("Selecione o Tipo de Cobrança."), false,
                                      &pc->FieldByName(QStringLiteral("pctccod")));
            GeraParcelasPlano();
        }
    } catch (const Exception &e) {
        MostraExcecaoCabecalho(e);
    }
}

void TFormPedCompra::GravaParcela(int numero, int tipoCobranca, const QDate &vencimento,
                                  double valor, const QString &descricaoCobranca)
{
    dm_->GravaParcela(numero, tipoCobranca, vencimento, valor, descricaoCobranca);
    LimpaPainelParcela();
}

// The description passed along is the text now in EditTcDes, so that box must already match
// pctccod when this runs. The entry panel is cleared because it may hold an installment of the
// previous set.
void TFormPedCompra::GeraParcelasPlano()
{
    dm_->GeraParcelasPlano(EditTcDes->Text());
    LimpaPainelParcela();
}

void TFormPedCompra::LimpaPainelParcela()
{
    for (TEdit *e : {Edit_pcpg_cod, Edit_pcpg_tccod, Edit_pcpg_tcdes, Edit_pcpg_valor})
        e->Clear();
    Edit_pcpg_venc->Clear();
}

// Remembers the number on entry so that Edit_pcpg_codExit can tell a new number from merely
// passing through the box.
void TFormPedCompra::Edit_pcpg_codEnter(QObject *)
{
    parcelaEntrada_ = Edit_pcpg_cod->Text();
}

// Reacts only to a number that changed and already exists among the installments. Leading zeros
// are ignored, so "02" equals "2", and a box with just zeros counts as empty. Locate also
// positions the dataset, which the following reads and the deletion depend on.
void TFormPedCompra::Edit_pcpg_codExit(QObject *)
{
    auto semZeros = [](QString t) {
        t = t.trimmed();
        while (t.startsWith(u'0'))
            t.remove(0, 1);
        return t;
    };
    const QString numero = semZeros(Edit_pcpg_cod->Text());
    if (numero.isEmpty() || numero == semZeros(parcelaEntrada_))
        return;
    TDataSet *pg = dm_->QueryPCPg;
    if (!pg->Active() || !pg->Locate(QStringLiteral("pcpgcod"), Variant(numero.toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // Altering only copies the installment into the panel; the dataset changes later, when the due
    // date is confirmed with Enter. The return keeps these values from being cleared below.
    if (resposta == QLatin1String("mrAlterar")) {
        Edit_pcpg_tccod->SetText(pg->FieldByName(QStringLiteral("pcpgtccod")).AsString());
        Edit_pcpg_tcdes->SetText(pg->FieldByName(QStringLiteral("tcdes")).AsString());
        Edit_pcpg_valor->SetText(FormataValor(pg->FieldByName(QStringLiteral("pcpgvl")).AsFloat()));
        Edit_pcpg_venc->SetText(pg->FieldByName(QStringLiteral("pcpgdtvenc"))
                                    .AsDateTime()
                                    .date()
                                    .toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        pg->Delete();
    // Reached after a deletion and also when the question is declined. The list is put in order
    // again by due date, the panel is cleared and the remembered number is dropped, so typing the
    // same number again asks once more.
    OrdenaRenumeraDataSet(dm_->DsPCPg, QStringLiteral("pcpgcod"), QStringLiteral("pcpgdtvenc"));
    LimpaPainelParcela();
    parcelaEntrada_.clear();
    if (Edit_pcpg_cod->isVisible())
        Edit_pcpg_cod->SetFocus();
}

// Checks the boxes from left to right and stops at the first problem, with the focus on the box
// concerned. Only when all pass is the installment written, and the focus returns to the number
// for the next one.
bool TFormPedCompra::IncluiParcelaDigitada()
{
    auto recusa = [](const QString &texto, QWidget *edit) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        if (edit->isVisible())
            edit->setFocus();
        return false;
    };
    if (Edit_pcpg_cod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o codigo da parcela."), Edit_pcpg_cod);
    if (Edit_pcpg_tccod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a cobrança da parcela."), Edit_pcpg_tccod);
    const double valor = ExtraiValor(Edit_pcpg_valor->Text());
    if (Edit_pcpg_valor->Text().trimmed().isEmpty() || valor <= 0)
        return recusa(QStringLiteral("Informe o valor da parcela."), Edit_pcpg_valor);
    QDate vencimento;
    if (!TryStrToDate(Edit_pcpg_venc->Text(), vencimento) || !vencimento.isValid())
        return recusa(QStringLiteral("Informe a data de vencimento da parcela."), Edit_pcpg_venc);
    // The due date is taken at midnight and compared with the server's clock, so today is refused:
    // at 09:30 on the 10th, the 10th at 00:00 is already past, while the 11th is accepted. The
    // server's time is used so that a wrong clock on the workstation does not matter.
    if (QDateTime(vencimento, QTime(0, 0)) <= DataHoraServidor())
        return recusa(
            QStringLiteral("A data de vencimento da parcela deve ser posterior à data de hoje."),
            Edit_pcpg_venc);
    GravaParcela(Edit_pcpg_cod->Text().trimmed().toInt(), Edit_pcpg_tccod->Text().toInt(),
                 vencimento, valor, Edit_pcpg_tcdes->Text());
    if (Edit_pcpg_cod->isVisible())
        Edit_pcpg_cod->SetFocus();
    return true;
}

// Enter in the last box of the panel confirms the installment. The key is cleared before the
// checks so that it has no further effect, even when a message is shown.
void TFormPedCompra::Edit_pcpg_vencKeyPress(QObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    key = QChar();
    IncluiParcelaDigitada();
}

void TFormPedCompra::PanelPCPGExit(QObject *)
{
    LimpaPainelParcela();
}

// Does nothing while browsing or with no installments. Boxes and field names are paired by
// position, so the two lists must be changed together.
void TFormPedCompra::DBGridPCPGDblClick(QObject *)
{
    if (!Editando() || dm_->QueryPCPg->IsEmpty())
        return;
    CarregaRegistroGridEdits(
        dm_->DsPCPg, {Edit_pcpg_cod, Edit_pcpg_tccod, Edit_pcpg_valor, Edit_pcpg_venc}, true,
        {QStringLiteral("pcpgcod"), QStringLiteral("pcpgtccod"), QStringLiteral("pcpgvl"),
         QStringLiteral("pcpgdtvenc")});
}

// Makes the installments agree with the amount to pay before saving. With none, they are generated
// without a question. Otherwise a difference below 0.001 is taken as floating-point noise: three
// of 33.33 add up to 99.99, which against 100.00 is a real cent and brings the question. Answering
// No returns false and stops the saving.
bool TFormPedCompra::ConfereParcelas()
{
    if (dm_->QueryPCPg->IsEmpty()) {
        GeraParcelasPlano();
        return true;
    }
    const double pagar = dm_->ValorAPagar();
    const double soma = ArredondaDuasCasas(dm_->SomaParcelas());
    if (qAbs(soma - pagar) < 0.001)
        return true;
    if (MostraMensagem(QStringLiteral("Valor do pedido difere do valor das contas a pagar "
                                      "lançadas.\r\nValor do pedido:  ") +
                           FormataValor(pagar) + QStringLiteral("\r\nValor das Contas: ") +
                           FormataValor(soma) +
                           QStringLiteral("\r\nDeseja que o sistema recalcule automaticamente?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    GeraParcelasPlano();
    return true;
}

// A minimum of zero or less means no limit, and an order equal to the minimum passes. Below it the
// user decides: with a minimum of 500 and an order of 450, saving goes on only after Yes.
bool TFormPedCompra::ConfereValorMinimo()
{
    const double minimo =
        RetornaValorSQL(QStringLiteral("select fornvlminpedcompra from forn where forparcod =:0"),
                        dm_->QueryPC->FieldByName(QStringLiteral("pcforparcod")).AsInteger())
            .AsFloat();
    const double valor = dm_->QueryPC->FieldByName(QStringLiteral("pcvltotal")).AsFloat();
    if (minimo <= 0 || minimo <= valor)
        return true;
    return MostraMensagem(QStringLiteral("O valor do pedido é menor do que o valor mínimo para "
                                         "pedido para esse fornecedor.\r\nTem certeza que deseja "
                                         "continuar?\r\nValor Mínimo:") +
                              FormataValor(minimo) + QStringLiteral("\r\nValor Pedido:") +
                              FormataValor(valor),
                          MENS_CONFIRMACAO) == mrYes;
}

// Returns false when the user backs out and raises when a check or the writing fails, so callers
// must handle both. Questions and checks come before Post, which leaves the order in edit with its
// contents whenever one of them stops the saving.
bool TFormPedCompra::Gravar()
{
    TDataSet *pc = dm_->QueryPC;
    if (!pc->EmEdicao())
        return false;
    if (pc->FieldByName(QStringLiteral("pcrepparcod")).AsInteger() <= 0 &&
        MostraMensagem(QStringLiteral("O campo \"Representante\" não foi preenchido.\r\nDeseja "
                                      "informar?"),
                       MENS_CONFIRMACAO) == mrYes) {
        PageControl1->SetActivePage(TabCabecalho);
        if (DBEditRep->isVisible())
            DBEditRep->SetFocus();
        return false;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    // Checks the code in the focused box with the same statements as the lookups, covering a code
    // typed just before saving whose box has not been left yet.
    ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
        SQLLookupPedCompra(s, t, sql);
    });
    Validar::CampoPreenchidoMaiorQueZero(pc->FieldByName(QStringLiteral("pctccod")),
                                         QStringLiteral("Selecione o Tipo de Cobrança do pedido."));
    Validar::CampoPreenchidoMaiorQueZero(pc->FieldByName(QStringLiteral("pcforparcod")),
                                         QStringLiteral("Selecione o Fornecedor do pedido."));
    Validar::CampoPreenchidoMaiorQueZero(pc->FieldByName(QStringLiteral("pcopnfcod")),
                                         QStringLiteral("Selecione a Operação do pedido."));
    Validar::CampoPreenchidoMaiorQueZero(
        pc->FieldByName(QStringLiteral("pcplpgcod")),
        QStringLiteral("Selecione o Plano de Pagamento do pedido."));
    // The order matters: ConfereParcelas may regenerate the installments and needs the charge type
    // and plan checked above. The minimum is asked about only once the installments agree.
    if (!ConfereParcelas() || !ConfereValorMinimo())
        return false;
    // Post closes the edit of the record so that the module writes the final values. The
    // observation travels apart, with a flag telling whether it differs from the loaded text,
    // because it is not a bound field.
    pc->Post();
    const QString texto = MemoObsPC->Text();
    try {
        dm_->Gravar(this, texto != observacao_, texto);
    } catch (...) {
        // Nothing was written: the order goes back to edit with what was typed.
        VoltaEdicaoAposFalha(pc);
        throw;
    }
    // The saved text becomes the new baseline, so saving again without touching the memo does not
    // count as a change. AfterScroll is then called by hand because saving does not move the
    // cursor, yet what depends on the record has to be refreshed.
    observacao_ = texto;
    pc->AfterScroll(*pc);
    MudarEstado(tetConsulta);
    return true;
}

// EAbort is swallowed without a message, as it is the conventional silent way to cancel. Its
// handler must stay before the general one, which would otherwise catch it first. The boolean
// result is not needed here, since a refusal has already been answered by the user.
void TFormPedCompra::tbGravarClick(QObject *)
{
    try {
        Gravar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraExcecaoCabecalho(e);
    }
}

// When the deletion fails, the message is shown and the order stays on the screen. Only after
// success is order 0 opened, so that the deleted one is no longer displayed.
void TFormPedCompra::tbExcluirClick(QObject *)
{
    if (!dm_->QueryPC->Active() || dm_->QueryPC->IsEmpty() ||
        MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido de compra?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        dm_->Exclui(this);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    dm_->AbrePedido(0);
}

// Lists only orders with status 'AA', newest first and at most 200. The nullif turns an empty
// company setting into null, because casting an empty text to integer would fail; with null the
// comparison matches no row. The left joins keep orders whose representative is not filled in.
void TFormPedCompra::tbBuscarClick(QObject *)
{
    // The session's company, as every connection carries it.
    if (PesquisaRegistroBase(
            QStringLiteral(
                "select pccod as \"Pedido\", pccadhorario as \"Data\", pcvltotal as \"Valor\", "
                "f.pardes as \"Fornecedor\", r.pardes as \"Representante\" from pc left join par "
                "f on f.parcod = pcforparcod left join par r on r.parcod = pcrepparcod where "
                "pcempparcod = cast(nullif(current_setting('orvalek.empresa', true), '') as "
                "integer) and pcsta = 'AA' and cast(pccod as varchar(254)) like :0 order by "
                "pccod desc limit 200"),
            dm_->DsPC, &dm_->QueryPC->FieldByName(QStringLiteral("pccod")), false))
        PageControl1->SetActivePage(TabCabecalho);
}

// The order number goes as a named parameter, for example P_PCCOD=123. The number is always that
// of a stored order, since the button is enabled only while browsing one with pccod above 0.
void TFormPedCompra::tbImprimirClick(QObject *)
{
    AbreGerenciadorImpressao(QStringLiteral("PEDIDO_COMPRA"),
                             QStringLiteral("P_PCCOD=") +
                                 dm_->QueryPC->FieldByName(QStringLiteral("pccod")).AsString());
}
