/*
 * Runs the sales order screen for fiscal coupons on top of TFormPedidoVenda: datasets, layout,
 * header lookups, header checks and the reaction to each record event. Choosing the client and
 * then the plan fills the price book, discounts and price column kept as members, and clearing the
 * client resets them. QueryPV drives the rest: moving to an order reloads its lines, descriptions,
 * limit and weight, and a change of state enables or locks the controls. An alteration takes the
 * order's in-use mark first, reopens it, and captures its earlier status, total and reservations
 * just before editing starts.
 */
#include "pos/FormECF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/Teclado.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/rules/PlanoPagamento.h"
#include "core/system/Ajuda.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/ControlesPV.h"
#include "sales/CreditoPrazo.h"
#include "sales/EscolhaCabecalhoPV.h"
#include "sales/ExclusaoPedidoTela.h"
#include "sales/FormAddCesta.h"
#include "sales/FormDuvida.h"
#include "sales/FormPVLinhas.h"
#include "sales/FormPVvarejo.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/RotinasPedido.h"
#include "sales/ValorMinimoBoleto.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>
#include <tuple>

QPointer<TFormECF> FormECF;

namespace {
namespace ecf {

// Absent codes are handled as zero throughout the screen, which is why callers compare the result
// with > 0 or <= 0 instead of testing for null.
int Inteiro(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

TEdit *Editavel(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(largura);
    return e;
}

// The statuses whose grid shows the served quantity.
bool MostraAtendida(const QString &status)
{
    // The comparison is exact, so the caller trims pvsta first: "FT" matches, while "FT " with a
    // padding blank would not.
    for (const char *s : {"AA", "MP", "MT", "FN", "FT"})
        if (status == QLatin1String(s))
            return true;
    return false;
}

} // namespace ecf
} // namespace

// ---- Creation ----

TFormECF::TFormECF(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormECF"),
                       QStringLiteral("ECF - Emissor de Cupom Fiscal"))
{
    SetPosition(poScreenCenter);
    resize(1000, 680);
    // The order of these calls matters. CriaDados makes the sources that MontaTela binds its boxes
    // and grid to, and LigaLookups needs the edits and buttons that MontaTela creates.
    CriaDados();
    MontaTela();
    LigaLookups();
    LigaItens();
    LigaGravacao();
    LigaEventosPedido();
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(52); };
    QueryPV->BeforeEdit = {this, [this](TDataSet &d) { QueryPVBeforeEdit(d); }};
    QueryPVI->OnNewRecord = {this, [this](TDataSet &d) { QueryPVINewRecord(d); }};
    QueryPVI->OnCalcFields = {this, [this](TDataSet &d) { QueryPVICalcFields(d); }};
    // QAuxPV and QAuxPVI work as master and detail: each move in the first closes the second,
    // binds the order code to parameter 0 and the company to parameter 1, and opens it again. The
    // company comes first in the master's select, so the fields are read by name.
    QAuxPV->AfterScroll = {this, [this](TDataSet &d) {
                               QAuxPVI->Close();
                               QAuxPVI->Params()[0].SetAsInteger(ecf::Inteiro(d, "pvcod"));
                               QAuxPVI->Params()[1].SetAsInteger(ecf::Inteiro(d, "pvempparcod"));
                               QAuxPVI->Open();
                           }};
    sbCli->OnClick = {this, &TFormECF::sbCliClick};
    sbCesta->OnClick = {this, &TFormECF::sbCestaClick};
    bbJustificar->OnClick = {this, &TFormECF::bbJustificarClick};
    // The product search mode lives in the caption of bbPro, and the next mode is worked out from
    // the current caption. Focus goes to the product code only while the item group is enabled,
    // because a disabled group cannot receive it. The Down key reaches this same handler through
    // FormKeyDown.
    bbseta->OnClick = [this](QObject *) {
        bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
        if (GroupBoxItens->isEnabled())
            FocaControle(EditCodPro);
    };
    MemoObs->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
    LigaImpressao();
}

TFormECF::~TFormECF()
{
    // Both lists are also released in FormCreate, tbNovoClick and QueryPVAfterCancel, so a release
    // here may find them already empty.
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
}

void TFormECF::CriaDados()
{
    CriaDadosPedido(QStringLiteral("select *\nfrom pv\nwhere pvcod=:0  and pvempparcod=:1"),
                    QString(), QString());
    // Returns the field itself, so that flags can be chained to the call, as SetRequired is on the
    // client, the collection type, the operation, the date, the freight and the insurance.
    auto campo = [this](const char *nome, TFieldType tipo, const char *rotulo,
                        const char *formato = "") -> TField & {
        return CampoRotuladoPV(*QueryPV, nome, tipo, rotulo, formato);
    };
    campo("pvempparcod", ftInteger, "Empresa", "00000000");
    campo("pvcod", ftInteger, "Código", "00000000");
    campo("pvsta", ftString, "Status");
    campo("pvtmecod", ftInteger, "");
    campo("pvca", ftString, "Canal Atend.");
    campo("pvppcod", ftInteger, "Plano de Pagamento", "00000000");
    campo("pvclpcod", ftInteger, "");
    campo("pvclpcodate", ftInteger, "");
    campo("pvtccod", ftInteger, "Tipo de Cobrança", "00000000").SetRequired(true);
    campo("pvcodrem", ftString, "");
    campo("pvqtdetitens", ftFloat, "");
    campo("pvqtdetitensate", ftFloat, "");
    campo("pvvt", ftFloat, "Total", "#,##0.00");
    campo("pvvtate", ftFloat, "Vl. Total Atend.", "#,##0.00");
    campo("pvvtatecar", ftFloat, "", "#,##0.00");
    campo("pvcliparcod", ftInteger, "Cliente", "00000000").SetRequired(true);
    campo("pvparcod", ftInteger, "R.C.A.", "00000000");
    campo("pvcarcod", ftInteger, "");
    campo("pvopnfcod", ftInteger, "Operação da Nota Fiscal", "00000000").SetRequired(true);
    campo("pvdprog", ftDateTime, "Data de Programação").SetRequired(true);
    campo("pvdlanc", ftDateTime, "Data");
    campo("pvclippprorrog", ftInteger, "");
    campo("pvavalparcod", ftInteger, "");
    campo("pvufmf", ftString, "");
    campo("pvdesc", ftFloat, "(-)Desconto", "#,##0.00");
    campo("pvpedcli", ftString, "");
    campo("pvfrete", ftFloat, "(+)Frete", "#,##0.00").SetRequired(true);
    campo("pvacompanhamento", ftString, "");
    campo("pv_qtde_cestas", ftFloat, "");
    campo("pv_seguro", ftFloat, "(+)Seguro", "#,##0.00").SetRequired(true);
    campo("pv_acompanhamento_inscrestadual", ftString, "");
    campo("pv_indice", ftFloat, "Índice");
    campo("pvsupparcod", ftInteger, "");
    campo("pv_av_codigo", ftInteger, "");
    campo("pv_cg_codigo", ftInteger, "");
    // The observation has its own statement.
    QueryPV->AddField(QStringLiteral("pvobs"), ftMemo).SetReadOnly(true);
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);
    // With automatic edit off, typing in a bound box does not put the order into edit. Editing has
    // to be started by code, as tbAlterarClick does after taking the order's in-use mark.
    DsPV->SetAutoEdit(false);

    // These are the pvi columns handed to the builder of the update statements. ProDes, ValorUnit
    // and the other calculated fields stay out of the list because they exist only in the dataset,
    // not in the table.
    MontaComandosItensPV(
        *UsPVI,
        {"pvipvempparcod", "pvipvcod",        "pviprocod",      "pviuvessegcod",   "pviuveun",
         "pviuvemult",     "pviqtde",         "pviqtdeate",     "pviqtdeatecar",   "pvivv",
         "pvivvate",       "pvi_val_vendido", "pvivcre",        "pvivcfi",         "pvivcme",
         "pvivcmf",        "pvivccb",         "pvicrceperccom", "pvicrcepercdesc", "pvicrcepercded",
         "pvicrtcperccom", "pvicrtcpercdesc", "pvicrtcpercded", "pvi_cesta_id",    "pvipopcod"});
    // pviqtde and pviqtdeate carry the same label because they share one grid column, which
    // DsPVStateChange points to one or the other.
    for (const auto &[nome, rotulo, formato] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"pviqtde", "Qtde.", ""},
             {"pviqtdeate", "Qtde.", ""},
             {"pvivv", "Valor", "#,##0.00"},
             {"pvivvate", "Vl. Venda", "#,##0.00"}})
        QueryPVI->AddField(QString::fromLatin1(nome), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetDisplayFormat(QString::fromLatin1(formato));
    QueryPVI->AddField(QStringLiteral("pviprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPVI->AddField(QStringLiteral("pviuvessegcod"), ftInteger);
    QueryPVI->AddField(QStringLiteral("pviuvemult"), ftFloat);
    QueryPVI->AddCalcField(QStringLiteral("ProDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    CamposCalculadosDinheiroPV(*QueryPVI, {{"ValorUnit", "Vl. Unit."},
                                           {"Desconto", "Desc."},
                                           {"ValorTotal", "Vl. Total"},
                                           {"PesoUnit", "Peso Unit."},
                                           {"PesoTotal", "Peso Total"}});
    CriaFonteItensPedido();

    // par is joined twice, as c for the client and as r for the RCA. The joins are inner, so an
    // order lacking a client, an RCA, a collection type or an operation gives no row.
    QAuxPV = CriaLeituraPV(
        this, "QAuxPV", "DsAuxPV",
        QStringLiteral("select pvempparcod, pvcod, pvdlanc, r.pardes as vendedor, tcdes, opnfdes, "
                       "c.pardes as cliente, c.parfan, c.parcnpjcpf, c.parierg, c.parcod, "
                       "c.par_inscr_produtor, pvvt from pv join tc on tccod = pvtccod join par c "
                       "on c.parcod = pvcliparcod join par r on r.parcod = pvparcod join opnf on "
                       "opnfcod = pvopnfcod where pvcod = :0 and pvempparcod = :1"),
        DsAuxPV);
    // The sale price is per package, so the unit price divides it by the multiplier: 24.00 for a
    // package of 12 gives 2.00, and a zero multiplier gives 0 instead of a division error. The
    // total multiplies the package price by the quantity. uve is a left join, so a line whose
    // package has no row there still appears, without its unit.
    QAuxPVI = CriaLeituraPV(
        this, "QAuxPVI", "DsAuxPVI",
        QStringLiteral("select procod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                       "as prodes, uveun, pviqtde, case when pviuvemult <> 0 then pvivvate / "
                       "pviuvemult else 0 end as \"valorUnit\", pvivvate * pviqtde as \"Total\" "
                       "from pvi join pro on procod = pviprocod join seg on segcod = prosegcod "
                       "join marcas on marcascod = promarcascod join sseg on ssegcod = "
                       "prossegcod left join uve on uveestempparcod = pvipvempparcod and "
                       "uveestprocod = pviprocod and uvessegcod = pviuvessegcod where pvipvcod = "
                       ":0 and pvipvempparcod = :1 order by pviseq"),
        DsAuxPVI);
}

void TFormECF::MontaTela()
{
    CriaBarraPedido();
    BotoesRegistroPedido();
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar");
    tbImprimir = BotaoBarra("tbImprimir", "&Imprimir");
    tbAjuda = BotaoBarra("tbAjuda", "A&juda");
    tbRedZ = BotaoBarra("tbRedZ", "Red.Z");
    tbLeitX = BotaoBarra("tbLeitX", "Leit. X");
    ToolButton2 = BotaoBarra("ToolButton2", "Lei. Fiscal");
    tbSair = BotaoBarra("tbSair", "&Sair");

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    auto *topo = new QWidget(c);
    auto *ht = new QHBoxLayout(topo);
    ht->setContentsMargins(0, 0, 0, 0);
    PanelCodigo = CriaPainelCodigo(topo);
    ht->addWidget(PanelCodigo);
    Panel2 = new TPanel(topo);
    Panel2->SetName(QStringLiteral("Panel2"));
    ht->addWidget(Panel2, 1);
    v->addWidget(topo);

    CriaPaginasPedido(c);
    tsPedido = PaginaPedido("tsPedido", "Pedido");
    tsRetorno = PaginaPedido("tsRetorno", "Retorno da Impressora");
    v->addWidget(PageControl1, 1);
    // The page needs this layout before the next three calls: each takes it back with p->layout()
    // and casts it to QVBoxLayout. The order of the calls is the order of the blocks from top to
    // bottom.
    auto *vp = new QVBoxLayout(tsPedido);
    MontaCabecalho(tsPedido);
    MontaItens(tsPedido);
    MontaTotais(tsPedido);
    Q_UNUSED(vp);
    auto *vr = new QVBoxLayout(tsRetorno);
    MRetorno = new TMemo(tsRetorno);
    MRetorno->SetName(QStringLiteral("MRetorno"));
    MRetorno->SetReadOnly(true);
    vr->addWidget(MRetorno);
    PageControl1->SetActivePage(tsPedido);
    // This panel brings index 3 into being, so the bar must already hold three panels when the
    // screen is built; the last two are sized here.
    StatusBar1->Panels().Add();
    StatusBar1->Panels()[2].SetWidth(150);
    StatusBar1->Panels()[3].SetWidth(150);
}

void TFormECF::MontaCabecalho(QWidget *p)
{
    auto *v = static_cast<QVBoxLayout *>(p->layout());
    auto *g = new QGridLayout;
    v->addLayout(g);
    // linha is the next free grid row, and each call of codigo uses one and advances it. The RCA
    // falls on row 0 and the client on row 1, which is why the date and the CNPJ/CPF beside them
    // use fixed rows. Fantasia and the limits then take row 2 and advance the counter by hand.
    // Moving a codigo call shifts all the rows after it.
    int linha = 0;
    auto codigo = [&](const char *rotulo, const char *nome, const char *campo, const char *botao,
                      const char *descricao, TBitBtn *&b, TEdit *&d) {
        const TLinhaCodigoPV l =
            CriaLinhaCodigoPV(g, linha++, p, DsPV, rotulo, nome, campo, botao, descricao);
        b = l.Botao;
        d = l.Descricao;
        return l;
    };
    const TLinhaCodigoPV rca =
        codigo("R.C.A.", "DBEdit1", "pvparcod", "bbRCA", "EditRCADes", bbRCA, EditRCADes);
    DBEdit1 = rca.Codigo;
    // The label is kept because CabecalhoCompleto passes its caption to the shared header rule, so
    // the refusal names the field as the screen does.
    LabelRCA = rca.Rotulo;
    LabelRCA->SetName(QStringLiteral("LabelRCA"));
    g->addWidget(new TLabel(QStringLiteral("Data"), p), 0, 4);
    DBEdit3 = CriaCampoPV(p, QStringLiteral("DBEdit3"), DsPV, QStringLiteral("pvdlanc"), 150);
    DBEdit3->SetReadOnly(true);
    g->addWidget(DBEdit3, 0, 5, 1, 3);
    DBEdit4 = codigo("Cliente", "DBEdit4", "pvcliparcod", "bbCli", "EditCliDes", bbCli, EditCliDes)
                  .Codigo;
    sbCli = new TSpeedButton(p);
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->SetCaption(QStringLiteral("+"));
    sbCli->setToolTip(QStringLiteral("Cadastro de Clientes"));
    g->addWidget(sbCli, 1, 4);
    g->addWidget(new TLabel(QStringLiteral("CNPJ/CPF"), p), 1, 5);
    EditCNPJCPFDes = CriaExibicao(p, QStringLiteral("EditCNPJCPFDes"));
    g->addWidget(EditCNPJCPFDes, 1, 6, 1, 2);
    g->addWidget(new TLabel(QStringLiteral("Fantasia"), p), linha, 0);
    EditFantDes = CriaExibicao(p, QStringLiteral("EditFantDes"));
    g->addWidget(EditFantDes, linha, 1, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Limite"), p), linha, 4);
    EditLimDes = CriaExibicao(p, QStringLiteral("EditLimDes"));
    g->addWidget(EditLimDes, linha, 5);
    g->addWidget(new TLabel(QStringLiteral("Disponível"), p), linha, 6);
    EditLimDispDes = CriaExibicao(p, QStringLiteral("EditLimDispDes"));
    g->addWidget(EditLimDispDes, linha, 7);
    ++linha;
    DBEdit8 =
        codigo("Operação", "DBEdit8", "pvopnfcod", "bbOPNF", "EditOPNFDes", bbOPNF, EditOPNFDes)
            .Codigo;
    DBEdit6 =
        codigo("Tipo Cob.", "DBEdit6", "pvtccod", "bbTC", "EditTCDes", bbTC, EditTCDes).Codigo;
    DBEdit7 =
        codigo("Plano Pag.", "DBEdit7", "pvppcod", "bbPP", "EditCPDes", bbPP, EditCPDes).Codigo;
    g->setColumnStretch(3, 1);
    v->addWidget(new TLabel(QStringLiteral("Observação para Nota Fiscal"), p));
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(60);
    v->addWidget(MemoObs);
    MemoCortes = new TMemo(p);
    MemoCortes->SetName(QStringLiteral("MemoCortes"));
    MemoCortes->SetReadOnly(true);
    // Starts hidden; DsPVStateChange hides it again at each change of state, and tbNovoClick also
    // empties it.
    MemoCortes->SetVisible(false);
    v->addWidget(MemoCortes);
}

void TFormECF::MontaItens(QWidget *p)
{
    GroupBoxItens = new TGroupBox(QStringLiteral("Itens do Pedido"), p);
    GroupBoxItens->setObjectName(QStringLiteral("GroupBoxItens"));
    static_cast<QVBoxLayout *>(p->layout())->addWidget(GroupBoxItens, 1);
    auto *v = new QVBoxLayout(GroupBoxItens);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // Labels made here are collected in rotulosItens_ so that DsPVStateChange can grey them
    // together with the item boxes. LabelCesta is created apart and is not in that list;
    // FormCreate decides whether it shows.
    auto rotulo = [&](const char *texto, int linha, int coluna) {
        auto *r = new TLabel(QString::fromUtf8(texto), GroupBoxItens);
        rotulosItens_ << r;
        g->addWidget(r, linha, coluna);
    };
    QWidget *gb = GroupBoxItens;
    rotulo("Produto", 0, 0);
    EditCodPro = ecf::Editavel(gb, "EditCodPro", 90);
    g->addWidget(EditCodPro, 1, 0);
    bbPro = new TSpeedButton(gb);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    g->addWidget(bbPro, 1, 1);
    bbseta = new TSpeedButton(gb);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    g->addWidget(bbseta, 1, 2);
    sbCesta = new TSpeedButton(gb);
    sbCesta->SetName(QStringLiteral("sbCesta"));
    sbCesta->SetCaption(QStringLiteral("Cesta"));
    g->addWidget(sbCesta, 1, 3);
    rotulo("Descrição", 0, 4);
    EditProDes = CriaExibicao(gb, QStringLiteral("EditProDes"));
    g->addWidget(EditProDes, 1, 4, 1, 5);
    LabelCesta = new TLabel(QStringLiteral("Cesta"), gb);
    LabelCesta->SetName(QStringLiteral("LabelCesta"));
    g->addWidget(LabelCesta, 0, 9);
    EditCesta = ecf::Editavel(gb, "EditCesta", 60);
    g->addWidget(EditCesta, 1, 9);
    // This box is hidden and has no place in the grid layout. It holds the package code that
    // bbJustificarClick reads along with the product code.
    EditEmb = ecf::Editavel(gb, "EditEmb", 60);
    EditEmb->SetVisible(false);
    int coluna = 0;
    // Puts the label on row 2 and the box on row 3 of the current column, then advances. leitura
    // chooses between a display box and one that can be typed in. The nine calls below fill
    // columns 0 to 8, leaving coluna at 9 for the "?" button.
    auto valor = [&](const char *texto, const char *nome, bool leitura) {
        rotulo(texto, 2, coluna);
        TEdit *e =
            leitura ? CriaExibicao(gb, QString::fromLatin1(nome)) : ecf::Editavel(gb, nome, 110);
        g->addWidget(e, 3, coluna++);
        return e;
    };
    EditEstoque = valor("Estoque Dist.", "EditEstoque", true);
    EditVUn = valor("Valor Unitário", "EditVUn", true);
    EditValor = valor("Valor", "EditValor", true);
    EditPromocao = valor("Promoção", "EditPromocao", true);
    EditDesc = valor("% desc", "EditDesc", true);
    Editaum = valor("% aum.", "Editaum", true);
    EditVunvend = valor("Valor Unitário Venda", "EditVunvend", false);
    EditDesconto = valor("Desconto (%)", "EditDesconto", false);
    EditQtde = valor("Quantidade", "EditQtde", false);
    bbJustificar = CriaBotaoPV(gb, QStringLiteral("bbJustificar"), QStringLiteral("?"));
    g->addWidget(bbJustificar, 3, coluna);
    g->setColumnStretch(8, 1);

    DBGrid2 = CriaGradeLeitura(gb, QStringLiteral("DBGrid2"), DsPVI);
    AdicionaColunas(*DBGrid2, {{"pviprocod", "Código"},
                               {"ProDes", "Descrição"},
                               {"ValorUnit", "Vl. Unit."},
                               {"pvivv", "Valor"},
                               {"pvivvate", "Vl. Venda"},
                               {"Desconto", "Desc."},
                               {"pviqtde", "Qtde."},
                               {"ValorTotal", "Vl. Total"}});
    // Index 1 is the description. A column inserted before it in the list above would make this
    // width fall on another one.
    DBGrid2->Columns()[1]->SetWidth(320);
    v->addWidget(DBGrid2, 1);
}

void TFormECF::MontaTotais(QWidget *p)
{
    Panel5 = new TPanel(p);
    Panel5->SetName(QStringLiteral("Panel5"));
    static_cast<QVBoxLayout *>(p->layout())->addWidget(Panel5);
    TFaixaTotaisPV faixa(Panel5, DsPV);
    // The subtotal and the percentage are not bound to the order: CalculaSubTotalBusca fills them
    // after a search and QueryPVNewRecord clears them. The boxes made with Campo follow fields of
    // QueryPV.
    Edit11 = faixa.Exibicao("Edit11", "Sub.Total");
    DBEdit19 = faixa.Campo("DBEdit19", "pvdesc", "(-)Desconto", true);
    Edit10 = faixa.Edit("Edit10", "%Desconto");
    DBEdit5 = faixa.Campo("DBEdit5", "pvfrete", "(+)Frete");
    DBEdit18 = faixa.Campo("DBEdit18", "pv_seguro", "(+)Seguro");
    DBEdit17 = faixa.Campo("DBEdit17", "pv_indice", "Índice");
    DBEditValor = faixa.Campo("DBEditValor", "pvvt", "Total");
    // Only typing is blocked: the field itself stays writable, so code can still set the order's
    // total.
    DBEditValor->SetReadOnly(true);
}

// ---- Lookups ----

TContextoVarejo TFormECF::ContextoECF() const
{
    // The context is built anew at each call, so a list opened now sees the header as it stands:
    // the current price book, the operation's status and whether lines exist. Livro and
    // LivroCliente receive the same value, which is 0 once the client has been cleared.
    TContextoVarejo c = ContextoPedidoVarejo(*QueryPV, Canal);
    c.Livro = LivroPreco;
    c.LivroCliente = LivroPreco;
    c.TiposDoCliente = true;
    c.Layout = LayoutListaProdutos;
    const bool temItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    MontaListaOpnfStaPV(OperacaoPedido.Status, Canal, temItens, c.StatusOperacao, c.Cliente);
    c.SoPessoaFisica = true;
    c.SoOperacoesVenda = true;
    c.RCAsDoCliente = true;
    return c;
}

QString TFormECF::MontaSQLBusca(QObject *sender, int tipo) const
{
    // Each row ties an edit and its button to one kind of lookup, so the same statement results
    // whichever of the two is the sender. A new code field needs a row here as well as in
    // LigaLookups.
    return SQLBuscaVarejoControle(sender, tipo,
                                  {{DBEdit1, bbRCA, TLookupVarejo::RCA},
                                   {DBEdit4, bbCli, TLookupVarejo::Cliente},
                                   {DBEdit7, bbPP, TLookupVarejo::Plano},
                                   {DBEdit6, bbTC, TLookupVarejo::TipoCobranca},
                                   {DBEdit8, bbOPNF, TLookupVarejo::Operacao},
                                   {EditCodPro, bbPro, TLookupVarejo::Produtos}},
                                  ContextoECF());
}

void TFormECF::LigaLookups()
{
    // Follow-up of an accepted code, chosen by the box it belongs to. The lista flag tells a pick
    // from the list from a typed code, and only the collection type makes use of it.
    auto escolhido = [this](TDBEdit *e, bool lista) {
        if (e == DBEdit1)
            bbRCAClick(bbRCA);
        else if (e == DBEdit4)
            SelecionaCliente();
        else if (e == DBEdit6)
            SelecionaTipoCobranca(lista);
        else if (e == DBEdit7)
            SelecionaPlanoPagamento();
        else if (e == DBEdit8)
            CarregaOpnf(ecf::Inteiro(*QueryPV, "pvopnfcod"), OperacaoPedido);
    };
    const QList<TCriadorLookup *> lookups = LigaLookupsCabecalho(
        {{DBEdit1, EditRCADes, bbRCA},
         {DBEdit4, EditCliDes, bbCli},
         {DBEdit8, EditOPNFDes, bbOPNF},
         {DBEdit6, EditTCDes, bbTC},
         {DBEdit7, EditCPDes, bbPP}},
        DBEdit4, DBEdit6, DBEdit7, [this](QObject *s, int tipo) { return MontaSQLBusca(s, tipo); },
        escolhido);
    for (TCriadorLookup *l : lookups) {
        auto *e = static_cast<TDBEdit *>(l->EditCodigo());
        if (e == DBEdit1) {
            // The RCA's exit looks nothing up: its description comes from the list, a new order
            // and the client.
            e->OnExit = [](QObject *s) {
                RestauraCorControle(s);
                LookupConcluido = true;
            };
            continue;
        }
        // Leaving a code box has four outcomes. Outside edit, the lookup is simply marked as done.
        // An empty box ends without a search. An unchanged code keeps its descriptions and costs
        // no query. Only a changed code goes on to BuscaCodigoCabecalho.
        e->OnExit = [this, e, l](QObject *) {
            RestauraCorControle(e);
            if (!Editando()) {
                LookupConcluido = true;
                return;
            }
            if (e->Text().trimmed().isEmpty()) {
                // Emptying the client also drops the collection type and the plan through
                // LimpaCliente. The test on the stored code keeps a pass over a client already
                // empty from clearing those two again.
                if (e == DBEdit4 && ecf::Inteiro(*QueryPV, "pvcliparcod") > 0) {
                    e->Field()->Clear();
                    LimpaCliente(false);
                }
                return;
            }
            if (!l->CodigoAlterado()) {
                MemorizaDescricoes(l->Descricoes(), QLatin1Char('p'));
                LookupConcluido = true;
                return;
            }
            BuscaCodigoCabecalho(e, l, e);
        };
    }
    // Enter in the plan: the code looked up, then the header check.
    DBEdit7->OnKeyPress = [this](QObject *s, QChar &k) {
        if (k != QChar(13)) {
            EspacoAbreListagem(s, k, QueryPV, bbPP);
            // A null key means that EspacoAbreListagem has consumed it, so only a key still alive
            // goes through the numeric filter.
            if (!k.isNull())
                FiltraTeclaNumerica(k);
            return;
        }
        // Enter is consumed and the exit handler assigned in the loop above is called directly, so
        // the plan is looked up while the box still has the focus. Only with a plan stored and the
        // header complete does the cursor move on to the product code.
        k = QChar();
        if (!Editando())
            return;
        DBEdit7->OnExit(DBEdit7);
        if (ecf::Inteiro(*QueryPV, "pvppcod") > 0 && CabecalhoCompleto())
            FocaControle(EditCodPro);
    };
}

// ---- Header rules ----

void TFormECF::LimpaCliente(bool foca)
{
    // The collection type and the plan go with the client because both depend on him:
    // SelecionaCliente proposes his type, and SelecionaPlanoPagamento checks the plan against him.
    for (const char *campo : {"pvcliparcod", "pvtccod", "pvppcod"})
        QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    for (TEdit *e : {EditCliDes, EditCNPJCPFDes, EditFantDes, EditLimDes, EditLimDispDes, EditTCDes,
                     EditCPDes})
        e->Clear();
    // Without these resets, the book, price column and discounts of the former client would remain
    // in force for the next one.
    LivroPreco = 0;
    ColunaPrecoPlano = 0;
    DescontoCliente = 0;
    DescontoPlanoCliente = 0;
    // Callers that refuse a client ask for the focus, which also forgets the remembered code and
    // descriptions. Callers that merely drop him, such as a change of RCA, leave the focus where
    // it is.
    if (foca) {
        CodigoLookupAtual.clear();
        DescricoesMemorizadas.clear();
        FocaControle(DBEdit4);
    }
}

void TFormECF::SelecionaCliente()
{
    const int cliente = ecf::Inteiro(*QueryPV, "pvcliparcod");
    if (cliente <= 0) {
        LimpaCliente(false);
        return;
    }
    // The result tests as false when the client is refused. The reason is then shown and the
    // header cleared, with the cursor back on the client, before any of his data reaches the
    // screen.
    const TClienteCabecalhoPV c =
        LeClienteCabecalhoPV(cliente, ecf::Inteiro(*QueryPV, "pvavalparcod"), Sessao.CodigoEmpresa);
    if (!c) {
        MostraRecusaClienteCabecalhoPV(c, cliente);
        LimpaCliente(true);
        return;
    }
    EditCNPJCPFDes->SetText(FormataCPFCNPJ(c.CnpjCpf));
    EditLimDes->SetText(FormatFloat(QStringLiteral("#,##0.00"), c.Limite));
    EditLimDispDes->SetText(FormatFloat(QStringLiteral("#,##0.00"), c.LimiteDisponivel));
    EditFantDes->SetText(c.Fantasia);
    // A client without a collection type of his own clears the field, so the type of the client
    // chosen before does not stay in the order. The RCA below follows the same rule.
    TField &tc = QueryPV->FieldByName(QStringLiteral("pvtccod"));
    if (c.TipoCobranca > 0)
        tc.SetAsInteger(c.TipoCobranca);
    else
        tc.Clear();
    EditTCDes->SetText(c.DescricaoTipoCobranca);
    TField &rca = QueryPV->FieldByName(QStringLiteral("pvparcod"));
    if (c.RCA > 0)
        rca.SetAsInteger(c.RCA);
    else
        rca.Clear();
    EditRCADes->SetText(c.NomeRCA);
    LookupConcluido = false;
    // A client without an RCA is still accepted, with a warning and the cursor on the RCA box. The
    // header cannot pass CabecalhoCompleto until that code is filled.
    if (c.RCA <= 0) {
        MostraMensagem(TextoClienteSemRCA(), MENS_ADVERTENCIA);
        FocaControle(DBEdit1);
    }
    DescontoCategoriaRCA = c.DescontoCategoriaRCA;
    // The book once per choice: the plan statements take it as a number.
    auto d = AbreConsultaSQL(QStringLiteral("select f_livro_do_cliente(:0,:1), (select "
                                            "cli_pv_desc from cli where cliparcod=:0)"),
                             VarArrayOf({cliente, Sessao.CodigoEmpresa}));
    // Parameter 0, the client, serves both subqueries, so the book and his general discount arrive
    // in a single row.
    LivroPreco = d->Fields(0).AsInteger();
    DescontoCliente = d->Fields(1).AsFloat();
}

void TFormECF::bbRCAClick(QObject *)
{
    // In channel "TL" a change of RCA leaves the client alone. In the others it reloads the RCA's
    // category discount and clears the client, with his collection type and plan, so he must be
    // chosen again.
    if (Canal == QLatin1String("TL"))
        return;
    CarregaDescontoCategoriaRCA();
    LimpaCliente(false);
}

void TFormECF::CarregaDescontoCategoriaRCA()
{
    DescontoCategoriaRCA = DescontoCategoriaDoRCA(ecf::Inteiro(*QueryPV, "pvparcod"));
}

void TFormECF::SelecionaTipoCobranca(bool lista)
{
    if (!lista) {
        const int tipo = ecf::Inteiro(*QueryPV, "pvtccod");
        // Only a typed bank slip shows its minimum and checks the commission.
        if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tipo)
                .AsString() != QLatin1String("BO"))
            return;
        // The number of instalments comes from the plan already in the order, so it is looked up
        // for plan 0 when the type is typed before the plan.
        AvisaValorMinimoBoletoParcelas(tipo, ecf::Inteiro(*QueryPV, "pvcliparcod"),
                                       QuantidadeParcelasPlano(ecf::Inteiro(*QueryPV, "pvppcod")));
    }
    VerificaComissaoTipoCobranca();
}

bool TFormECF::VerificaComissaoTipoCobranca()
{
    // Empty text means the type is accepted. A refusal clears the field and its description, so
    // CabecalhoCompleto keeps stopping the header until another type is chosen.
    const QString recusa = RecusaComissaoTipoCobranca(ecf::Inteiro(*QueryPV, "pvparcod"),
                                                      ecf::Inteiro(*QueryPV, "pvtccod"));
    if (recusa.isEmpty())
        return true;
    MostraMensagem(recusa, MENS_INFORMACAO);
    QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
    EditTCDes->Clear();
    FocaControle(DBEdit6);
    return false;
}

bool TFormECF::SelecionaPlanoPagamento()
{
    const int plano = ecf::Inteiro(*QueryPV, "pvppcod");
    const int cliente = ecf::Inteiro(*QueryPV, "pvcliparcod");
    // The plan is tested against the client before anything is stored. A refusal clears the field,
    // the description and the remembered lookup code, and leaves the earlier discount and price
    // column members untouched.
    const QString recusa = RecusaPlanoCliente(plano, cliente);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        CodigoLookupAtual.clear();
        QueryPV->FieldByName(QStringLiteral("pvppcod")).Clear();
        EditCPDes->Clear();
        FocaControle(DBEdit7);
        return false;
    }
    // The client's discount for the plan and the plan's price column for him, in one statement.
    auto d = AbreConsultaSQL(QStringLiteral("select (select clippdesc from clipp where "
                                            "clippcliparcod=:0 and clippppcod=:1), ") +
                                 SQLColunaPrecoPlano(),
                             VarArrayOf({cliente, plano}));
    // The outer select has no table of its own, so it gives a row even when the client has no
    // clipp entry for the plan; only the discount column is then null.
    DescontoPlanoCliente = d->Fields(0).AsFloat();
    ColunaPrecoPlano = d->Fields(1).AsInteger();
    // CabecalhoCompleto shows its own message and moves the focus when something is missing. The
    // true returned below says only that the plan was accepted, not that the header is complete.
    if (CabecalhoCompleto())
        FocaControle(EditCodPro);
    return true;
}

bool TFormECF::CabecalhoCompleto()
{
    // Shows the message, moves the focus and returns false, so each check can return its result
    // directly and the user sees one refusal at a time, the first in the order below.
    auto recusa = [](const QString &texto, QWidget *foco) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        FocaControle(foco);
        return false;
    };
    const int rca = ecf::Inteiro(*QueryPV, "pvparcod");
    const int cliente = ecf::Inteiro(*QueryPV, "pvcliparcod");
    const int operacao = ecf::Inteiro(*QueryPV, "pvopnfcod");
    const int plano = ecf::Inteiro(*QueryPV, "pvppcod");
    const int cobranca = ecf::Inteiro(*QueryPV, "pvtccod");
    // Seller and client as the shared header rule words them; the collection type's text here is
    // the screen's own, and the operation comes last.
    if (auto r = RecusaCamposCabecalhoPV(rca, cliente, 1, 1, 1, LabelRCA->Caption()))
        return recusa(r->Mensagem, r->Campo == QLatin1String("pvcliparcod") ? DBEdit4 : DBEdit1);
    if (cobranca <= 0)
        return recusa(QStringLiteral("Informe o Tipo de Cobrança."), DBEdit6);
    // The programming date has no box in this header, so there is no control to send the focus to
    // and a null pointer is passed.
    if (QueryPV->FieldByName(QStringLiteral("pvdprog")).IsNull())
        return recusa(QStringLiteral("Informe a Data de Programação."), nullptr);
    if (plano <= 0)
        return recusa(QStringLiteral("Informe o Plano de Pagamento."), DBEdit7);
    // The term check needs a real client and a real plan, so it runs only after both have been
    // found greater than zero.
    if (!ValidaTipoPrazoCliente(plano, cliente))
        return recusa(QStringLiteral("Prazo maior que o permitido."), DBEdit7);
    // The 1s stand in for the codes not being tested in this call, which leaves the operation as
    // the one that can be refused. That is why the focus goes straight to DBEdit8, without looking
    // at r->Campo as the first call does.
    if (auto r = RecusaCamposCabecalhoPV(1, 1, operacao, 1, 1, QString()))
        return recusa(r->Mensagem, DBEdit8);
    return true;
}

void TFormECF::CarregaObservacao()
{
    // MemoObs is not bound to the dataset, where pvobs is read-only. The text therefore has to be
    // loaded on each move between orders, and ObservacaoCarregada accompanies the memo both here
    // and in GravaObservacao.
    LeObservacaoPedido(MemoObs, ObservacaoCarregada);
}

void TFormECF::GravaObservacao()
{
    EscreveObservacaoPedido(MemoObs, ObservacaoCarregada);
}

// ---- Screen events ----

void TFormECF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    LePrivilegiosTela(DireitoIncluir, DireitoAlterar, DireitoExcluir);
    CarregaModoBuscaProduto(bbPro);
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    TotalAtendidoAnterior = 0;
    // The logged user's code is passed as an RCA code here. This discount belongs to the user and
    // stays apart from DescontoCategoriaRCA, which follows the RCA of the order.
    DescontoCategoriaUsuario = DescontoCategoriaDoRCA(Sessao.CodigoUsuario);
    // Without baskets the description takes their room.
    const bool cesta = ConfSPedido(QStringLiteral("conf_cestabasica"));
    for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
        w->setVisible(cesta);
    EditProDes->setMinimumWidth(cesta ? 0 : 627);
    // The setting is text, and toInt gives 0 for a blank or non-numeric value, so 0 also acts as
    // the default layout.
    LayoutListaProdutos = ConfPedido(QStringLiteral("conf_lay_col_disp_pvi")).toInt();
    QtdeFracionada = ConfSPedido(QStringLiteral("conf_usa_qtde_frac"));
    TravaSemEstoque = ConfSPedido(QStringLiteral("conftravaprodutosemestoque"));
    FormataQtdeGradePV(*DBGrid2);
}

void TFormECF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // If the form is shown again while an order is being typed, everything below is skipped:
    // closing the lines or restarting the form would disturb the entry in progress.
    if (Editando())
        return;
    // The lines are closed before their statement changes. Parameter 0 is the order and 1 the
    // company, the positions that QueryPVAfterScroll fills.
    QueryPVI->Close();
    QueryPVI->SQL().SetText(
        QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    IniciaFormulario(this, DsPV);
    // Called by hand so that buttons, colours and the quantity column match the current state even
    // if opening the screen caused no change of state.
    DsPVStateChange(DsPV);
}

void TFormECF::FormPaint(QObject *sender)
{
    TFormBase::FormPaint(sender);
    TrazFormsAuxiliaresFrente(this);
}

void TFormECF::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryPV);
    QueryPVI->Close();
    TFormBase::FormClose(sender, action);
}

void TFormECF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    Q_UNUSED(sender);
    Q_UNUSED(shift);
    // The key and the editing state are taken before TrataTeclasFormulario runs, since that call
    // may end the edit. Escape and F1 are zeroed in key so they are not handled a second time,
    // while the copy still carries their value.
    const int tecla = key;
    const bool editando = Editando();
    if (tecla == VK_ESCAPE || tecla == VK_F1)
        key = 0;
    TrataTeclasFormulario(DsPV, tecla, 52, nullptr, this);
    // This repaints the controls only for an Escape pressed outside edit. The visibility test
    // covers the case in which that same key has already closed the form.
    if (tecla == VK_ESCAPE && !editando && isVisible())
        DsPVStateChange(DsPV);
    if (tecla == VK_DOWN)
        bbseta->Click();
}

void TFormECF::FormKeyPress(QObject *sender, QChar &key)
{
    Q_UNUSED(sender);
    QWidget *foco = QApplication::focusWidget();
    // These boxes are left out of the Enter-as-Tab rule: in the memo Enter breaks the line, and
    // the other three keep the key for their own handling.
    if (foco == EditQtde || foco == DBEdit19 || foco == Edit10 || foco == MemoObs)
        return;
    EnterComoTab(this, key);
}

// ---- Record events ----

void TFormECF::tbNovoClick(QObject *)
{
    // The default operation is the lowest opnfcod of type 'VV'. When there is none, the field
    // stays unset, the description is blank and CarregaOpnf receives 0.
    auto operacao = AbreConsultaSQL(QStringLiteral("select opnfcod,opnfdes from opnf where "
                                                   "opnftopnfcod='VV' order by opnfcod limit 1"));
    PageControl1->SetActivePage(tsPedido);
    if (!QueryPV->Active())
        QueryPV->Open();
    // Set before Insert because the insertion fires the record events, QueryPVNewRecord among
    // them, before control comes back here.
    PedidoNovo = true;
    QueryPV->Insert();
    TotalAtendidoAnterior = 0;
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    // A new order has no earlier state to capture. Marking it as captured keeps QueryPVBeforeEdit
    // from filling the lists and previous values that were just cleared.
    edicaoCapturada_ = true;

    // The logged user as the order's RCA.
    QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(Sessao.CodigoUsuario);
    // The descriptions of the RCA and the operation have to be written after Insert, since
    // QueryPVNewRecord blanks all the header descriptions during it.
    EditRCADes->SetText(RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"),
                                        Sessao.CodigoUsuario)
                            .AsString());
    CodigoLookupAtual = QString::number(Sessao.CodigoUsuario);
    CarregaDescontoCategoriaRCA();

    const int opnf = operacao->IsEmpty() ? 0 : operacao->Fields(0).AsInteger();
    if (opnf > 0)
        QueryPV->FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(opnf);
    EditOPNFDes->SetText(operacao->IsEmpty() ? QString() : operacao->Fields(1).AsString());
    CodigoLookupAtual = opnf > 0 ? QString::number(opnf) : QString();
    MemorizaDescricoes({EditOPNFDes}, QLatin1Char('r'));
    CarregaOpnf(opnf, OperacaoPedido);

    FocaControle(DBEdit4);
    MemoCortes->SetVisible(false);
    MemoCortes->Clear();
}

void TFormECF::QueryPVNewRecord(TDataSet &d)
{
    FocaCampoCodigo(&d.FieldByName(QStringLiteral("pvparcod")));
    Panel2->SetCaption(QString());
    StatusBar1->Panels()[2].SetText(QString());
    d.FieldByName(QStringLiteral("pvca")).SetAsString(Canal);
    // Zero marks an order without a number yet. DsPVStateChange counts an order as existing only
    // when pvcod is above zero, so it cannot be deleted before then.
    d.FieldByName(QStringLiteral("pvcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    // Totals and counters start at zero instead of null. Freight and insurance are required
    // fields, so without these zeros an order with neither would not meet that requirement.
    for (const char *zero :
         {"pvvt", "pvqtdetitens", "pvqtdetitensate", "pvvtate", "pvclpcod", "pvclpcodate",
          "pvclippprorrog", "pv_qtde_cestas", "pvfrete", "pv_seguro"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    DatasNovoPedido(d);
    // A new order starts with nothing of the last one shown.
    for (TEdit *e : {EditRCADes, EditCliDes, EditCNPJCPFDes, EditFantDes, EditLimDes,
                     EditLimDispDes, EditOPNFDes, EditTCDes, EditCPDes, Edit10, Edit11})
        e->Clear();
    MemoObs->Clear();
    ObservacaoCarregada.clear();
    LivroPreco = 0;
    ColunaPrecoPlano = 0;
    PesoTotal = 0;
    DescontoCliente = 0;
    DescontoPlanoCliente = 0;
}

void TFormECF::tbAlterarClick(QObject *)
{
    int empresa = 0;
    // Returns the order's code and fills empresa with its company; a code of zero or less means
    // there is nothing to alter.
    const int pvcod = PedidoParaAlterar(empresa);
    if (pvcod <= 0)
        return;
    // The order's in-use mark, which the save requires of the user who altered it: another
    // workstation altering or billing it meanwhile is refused.
    if (!AlteraPedidoExclusivo(pvcod, empresa))
        return;
    // The order is read again after the mark is taken, so the edit starts from the current row and
    // not from the one that was on the screen before.
    AbrePedido(pvcod, empresa);
    PedidoNovo = false;
    // Must be false before Edit, because Edit fires QueryPVBeforeEdit, which captures the earlier
    // state only when this flag is off.
    edicaoCapturada_ = false;
    QueryPV->Edit();
}

void TFormECF::QueryPVBeforeEdit(TDataSet &d)
{
    // One capture per alteration. If the dataset enters edit again during the same alteration, a
    // second capture would take values already changed as the previous ones.
    if (edicaoCapturada_)
        return;
    StatusAnterior = d.FieldByName(QStringLiteral("pvsta")).AsString().trimmed();
    StatusOperacaoAnterior = OperacaoPedido.Status;
    TotalAtendidoAnterior = d.FieldByName(QStringLiteral("pvvtate")).AsFloat();
    // The reservations come first because CalculaAtendimentoPV works from the list captured here.
    // Both must run while the record still holds its old values.
    CapturaReservaPV(ReservaPV, *DsPV, *DsPVI, OperacaoPedido.Status);
    CalculaAtendimentoPV(ReservaPV, AtendimentoPV, ecf::Inteiro(d, "pvcod"), OperacaoPedido.Status,
                         OperacaoPedido.TipoOperacao);
    edicaoCapturada_ = true;
}

void TFormECF::QueryPVAfterCancel(TDataSet &d)
{
    TFormPedidoVenda::QueryPVAfterCancel(d);
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    // Cleared so that the next edit captures afresh; otherwise QueryPVBeforeEdit would return
    // early with both lists just emptied.
    edicaoCapturada_ = false;
    PedidoNovo = false;
    gravacao_.reset();
}

void TFormECF::tbExcluirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    // Code and company are kept before the dialog opens, because the order is opened again by them
    // after the deletion.
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    if (pvcod <= 0)
        return;
    // The dialog deletes the order shown, under its lock, with its reason.
    if (!ExcluiPedidoPeloDialogo(DsPV, pvcod))
        return;
    ExecutaSQL(QStringLiteral("select f_corrige_res(:0)"), Sessao.CodigoEmpresa);
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), Sessao.CodigoEmpresa);
    // The order as it stands: gone from the screen once deleted, as it was when the dialog was
    // given up.
    AbrePedido(pvcod, empresa);
    // A deleted order can either have no row or keep it with status "EX", so both cases are
    // tested. Opening with the key 0, 0 then empties the screen.
    if (QueryPV->IsEmpty() ||
        QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() == QLatin1String("EX"))
        AbrePedido(0, 0);
    DsPVStateChange(DsPV);
}

void TFormECF::tbBuscarClick(QObject *)
{
    const bool mapeados = ConfSPedido(QStringLiteral("conf_per_alt_pv_map"));
    // The restriction to the RCA's own orders needs two conditions: the setting at "N" and the
    // user registered in rca. A user who is not there gets 0 from the query and searches without
    // it, whatever the setting.
    const bool soDoRCA =
        ConfPedido(QStringLiteral("confvenvispedoutven")) == QLatin1String("N") &&
        RetornaValorSQL(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"),
                        Sessao.CodigoUsuario)
                .AsInteger() != 0;
    DefineFiltrosPesquisaVarejo(Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
    if (PesquisaRegistro(SQLPesquisaPedidosVarejo(mapeados, soDoRCA, true), DsPV, nullptr, true)) {
        // An order found by search has not passed through SelecionaCliente or
        // SelecionaPlanoPagamento, so the book, discounts and price column they would set are
        // loaded here in one statement. The plan is parameter 2 in this list, hence the 2 given to
        // SQLColunaPrecoPlano; in SelecionaPlanoPagamento it is parameter 1.
        const int cliente = ecf::Inteiro(*QueryPV, "pvcliparcod");
        auto d = AbreConsultaSQL(
            QStringLiteral("select f_livro_do_cliente(:0,:1), coalesce((select clippdesc from "
                           "clipp where clippcliparcod=:0 and clippppcod=:2),0), coalesce((select "
                           "cli_pv_desc from cli where cliparcod=:0),0), ") +
                SQLColunaPrecoPlano(2),
            VarArrayOf({cliente, Sessao.CodigoEmpresa, ecf::Inteiro(*QueryPV, "pvppcod")}));
        LivroPreco = d->Fields(0).AsInteger();
        DescontoPlanoCliente = d->Fields(1).AsFloat();
        DescontoCliente = d->Fields(2).AsFloat();
        ColunaPrecoPlano = d->Fields(3).AsInteger();
        CarregaDescontoCategoriaRCA();
        CalculaSubTotalBusca();
    }
    ReativaControleAtivo(this);
}

void TFormECF::CalculaSubTotalBusca()
{
    // The subtotal is the list price times the served quantity, and the percentage is what the
    // served total falls short of it. A subtotal of 200.00 and a pvvtate of 180.00 give 100 - 90 =
    // 10. A served total above the subtotal gives a negative figure: 210.00 shows -5.
    const double subtotal =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(pvivv * pviqtdeate),0) from pvi where "
                                       "pvipvcod = :0 and pvipvempparcod = :1"),
                        VarArrayOf({CodigoPedidoTela(), EmpresaPedidoTela()}))
            .AsFloat();
    Edit11->SetText(FormatFloat(QStringLiteral("#,##0.00"), subtotal));
    // An order with nothing served has no discount to show (no division by zero).
    Edit10->SetText(
        subtotal > 0 ? FormatFloat(QStringLiteral("#,##0"),
                                   100 - QueryPV->FieldByName(QStringLiteral("pvvtate")).AsFloat() /
                                             subtotal * 100)
                     : QString());
}

void TFormECF::QueryPVAfterScroll(TDataSet &d)
{
    const int pvcod = ecf::Inteiro(d, "pvcod");
    const int empresa = ecf::Inteiro(d, "pvempparcod");
    CarregaOpnf(ecf::Inteiro(d, "pvopnfcod"), OperacaoPedido);
    CarregaObservacao();
    MostraCodigoPainel(this, d.FieldByName(QStringLiteral("pvcod")));
    // The lines of the order shown (none for a new one).
    QueryPVI->Close();
    // Same positions as in the statement set by FormShow: order first, company second. The query
    // was closed above because new parameter values take effect only when it is opened again.
    QueryPVI->Params()[0].SetAsInteger(pvcod);
    QueryPVI->Params()[1].SetAsInteger(empresa);
    QueryPVI->Open();
    // An order being inserted has no row to read yet. Its boxes are dealt with by QueryPVNewRecord
    // and tbNovoClick, so stopping here avoids overwriting them.
    if (d.State() == dsInsert)
        return;
    // The descriptions in one statement: RCA, client, document, limit, trade name, collection
    // type, plan and operation.
    auto desc = AbreConsultaSQL(
        QStringLiteral(
            "Select (select pardes from par where parcod=pvparcod),(select pardes from par where "
            "parcod=pvcliparcod),(select parcnpjcpf from par where parcod=pvcliparcod),(select "
            "clilim from cli where cliparcod=pvcliparcod),(select parfan from par where "
            "parcod=pvcliparcod),(select tcdes from tc where tccod=pvtccod),(select ppdes from pp "
            "where ppcod=pvppcod),(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
            "varchar(2)) as varchar(254)) from opnf where opnfcod=pvopnfcod) From pv Where pvcod "
            "= :0 and pvempparcod = :1"),
        VarArrayOf({pvcod, empresa}));
    // The positions must follow the columns of the select above: index 2 is the document, 3 the
    // limit and 7 the operation. A column added in the middle of one has to be added at the same
    // place in the other.
    const QList<TEdit *> descricoes{EditRCADes,  EditCliDes, EditCNPJCPFDes, EditLimDes,
                                    EditFantDes, EditTCDes,  EditCPDes,      EditOPNFDes};
    for (int i = 0; i < descricoes.size(); ++i)
        descricoes[i]->SetText(desc->IsEmpty() ? QString() : desc->Fields(i).AsString());
    const int cliente = ecf::Inteiro(d, "pvcliparcod");
    if (cliente > 0 && !desc->IsEmpty()) {
        // The loop wrote the raw values of these two; they are written again with the document's
        // mask and the limit's thousands and decimals.
        EditCNPJCPFDes->SetText(FormataCPFCNPJ(EditCNPJCPFDes->Text()));
        EditLimDes->SetText(FormatFloat(QStringLiteral("#,##0.00"), desc->Fields(3).AsFloat()));
    }
    // When the order names someone in pvavalparcod, the available limit shown is that person's and
    // not the client's.
    const int avalista = ecf::Inteiro(d, "pvavalparcod");
    // No order (the screen emptied after a sale): no limit to show.
    if (cliente > 0)
        EditLimDispDes->SetText(
            FormatFloat(QStringLiteral("#,##0.00"),
                        RetornaValorSQL(QStringLiteral("select f_calc_clilimdisp(:0,:1)"),
                                        VarArrayOf({empresa, avalista > 0 ? avalista : cliente}))
                            .AsFloat()));
    else
        EditLimDispDes->Clear();
    // The order's weight in one statement over its lines.
    PesoTotal =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(pviqtde * uvepesob),0) from pvi join "
                                       "uve on uveestempparcod=pvipvempparcod and "
                                       "uveestprocod=pviprocod and uvessegcod=pviuvessegcod "
                                       "where pvipvcod=:0 and pvipvempparcod=:1"),
                        VarArrayOf({pvcod, empresa}))
            .AsFloat();
    // Comes last because it shows the weight just computed. That sum multiplies quantity by
    // package weight, 3 packages of 12.5 giving 37.5; lines with no matching uve row add nothing,
    // and an order without lines gives 0.
    MostraPesoEItens();
}

void TFormECF::QueryPVINewRecord(TDataSet &d)
{
    PreencheNovaLinha(d);
}

void TFormECF::QueryPVICalcFields(TDataSet &d)
{
    // Calculated fields are worked out again whenever a row is read, so the description is looked
    // up once for each product and package pair and then served from descricoesItens_. The package
    // is part of the key because the description depends on it.
    const QPair<int, int> chave{ecf::Inteiro(d, "pviprocod"), ecf::Inteiro(d, "pviuvessegcod")};
    auto descricao = descricoesItens_.find(chave);
    if (descricao == descricoesItens_.end())
        descricao =
            descricoesItens_.insert(chave, DescricaoProdutoEmbalagem(chave.first, chave.second));
    d.FieldByName(QStringLiteral("ProDes")).SetAsString(*descricao);
    const double venda = d.FieldByName(QStringLiteral("pvivvate")).AsFloat();
    const double mult = d.FieldByName(QStringLiteral("pviuvemult")).AsFloat();
    const TField &tabela = d.FieldByName(QStringLiteral("pvivv"));
    // With a list price of 30.00, a sale price of 27.00, a multiplier of 12 and a quantity of 2,
    // the line shows 2.25 per unit, a discount of 3.00 and a total of 54.00. A sale above the list
    // price makes the discount negative. If a price or the multiplier is not positive, the three
    // fields are left unset, which also avoids dividing by zero.
    if (venda > 0 && mult > 0 && tabela.AsFloat() > 0) {
        d.FieldByName(QStringLiteral("ValorUnit")).SetAsFloat(ArredondaDuasCasas(venda / mult));
        d.FieldByName(QStringLiteral("Desconto"))
            .SetAsFloat(ArredondaDuasCasas(tabela.AsFloat() - venda));
        d.FieldByName(QStringLiteral("ValorTotal"))
            .SetAsFloat(d.FieldByName(QStringLiteral("pviqtde")).AsFloat() * venda);
    }
}

void TFormECF::DsPVStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryPV->State() == dsInsert;
    // The open and not-empty tests come first so that pvcod is read only when there is a record to
    // read it from.
    const bool temPedido = QueryPV->Active() && !QueryPV->IsEmpty() &&
                           QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() > 0;
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    MemoCortes->SetVisible(false);
    // Set after the general toolbar update so that this stricter rule prevails: deleting needs an
    // existing order, no edit in progress and the privilege.
    tbExcluir->SetEnabled(!editando && temPedido && DireitoExcluir);
    // Client and RCA can be chosen only while the order is new. In an alteration their buttons are
    // off and their boxes, a few lines below, are read-only.
    bbCli->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo);
    for (QWidget *b : std::initializer_list<QWidget *>{bbPP, bbOPNF, bbPro, bbTC, sbCesta, sbCli})
        b->setEnabled(editando);
    DBEdit1->SetReadOnly(QueryPV->State() == dsEdit);
    DBEdit4->SetReadOnly(QueryPV->State() == dsEdit);
    MemoObs->SetReadOnly(!editando);
    // The item entry: enabled and white while typing, greyed in browse.
    for (TLabel *r : rotulosItens_)
        r->SetEnabled(editando);
    for (TEdit *e : {EditCodPro, EditVunvend, EditDesconto, EditQtde, EditCesta}) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditEstoque, EditVUn, EditValor, EditPromocao, EditDesc, Editaum})
        e->SetColor(editando ? clInfoBk : clBtnFace);
    for (QWidget *w : std::initializer_list<QWidget *>{bbseta, bbJustificar})
        w->setEnabled(editando);
    // The order discount's percentage is typed as its value is: only while the order is.
    Edit10->SetReadOnly(!editando);
    if (editando)
        Panel5->SetCaption(QString());
    // The quantity column: served quantities once the order was accepted.
    const QString status = QueryPV->Active() && !QueryPV->IsEmpty()
                               ? QueryPV->FieldByName(QStringLiteral("pvsta")).AsString().trimmed()
                               : QString();
    // While the order is being edited the grid shows the ordered quantity, whatever the status,
    // since that is the one being typed.
    const bool atendida = !editando && ecf::MostraAtendida(status);
    // The column is found by either of its two field names, so the switch works in both directions
    // and does not depend on the column's position.
    for (int i = 0; i < DBGrid2->Columns().Count(); ++i) {
        TColumn *c = DBGrid2->Columns()[i];
        if (c->FieldName() == QLatin1String("pviqtde") ||
            c->FieldName() == QLatin1String("pviqtdeate"))
            c->SetFieldName(atendida ? QStringLiteral("pviqtdeate") : QStringLiteral("pviqtde"));
    }
}

// ---- Other buttons ----

void TFormECF::sbCliClick(QObject *)
{
    if (!AbreCadastroClientes(QStringLiteral("formcli")))
        return;
    // After the client registration closes, a new order drops its client so that he is chosen
    // again and his data read afresh. In an alteration the client is locked, so he is kept.
    if (QueryPV->State() == dsInsert) {
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).Clear();
        EditCliDes->Clear();
    }
}

void TFormECF::sbCestaClick(QObject *)
{
    // The form is the dialog's parent, but the unique_ptr destroys the dialog as soon as this
    // method ends; otherwise each opening would leave one more child alive until the screen itself
    // is destroyed.
    auto dialogo = std::make_unique<TFrmAddCesta>(this);
    dialogo->ShowModal();
}

void TFormECF::bbJustificarClick(QObject *)
{
    const int rca = ecf::Inteiro(*QueryPV, "pvparcod");
    const int cliente = ecf::Inteiro(*QueryPV, "pvcliparcod");
    const int plano = ecf::Inteiro(*QueryPV, "pvppcod");
    // Blank or non-numeric text becomes 0, which FaltaDadoExplicacaoPreco receives as a missing
    // value. Prices are explained only when it returns empty text, that is, when nothing is
    // lacking.
    const int produto = StrToIntDef(EditCodPro->Text().trimmed(), 0);
    const int embalagem = StrToIntDef(EditEmb->Text().trimmed(), 0);
    const QString falta = FaltaDadoExplicacaoPreco(rca, cliente, plano, produto, embalagem);
    if (!falta.isEmpty()) {
        MostraMensagem(falta, MENS_ADVERTENCIA);
        return;
    }
    ExplicaPrecoProduto(produto, embalagem, rca, Canal, plano, cliente);
}
