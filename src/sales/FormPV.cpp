/*
 * Runs the desk sales order: finding, creating, altering, saving and deleting one order with its
 * items and instalments. The header query leads. A move to another header row goes through
 * RecarregarPedido, which refills descriptions, client data, items and totals, and a change of its
 * state goes through AtualizarEstado, which decides what may be used. A new order is written as
 * soon as it is created and flagged by PedidoNovo, so leaving without saving has to discard it,
 * while giving up an alteration only undoes the alteration.
 */
#include "sales/FormPV.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/UtilSistema.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ControlesPV.h"
#include "sales/CreditoPrazo.h"
#include "sales/DescontoCabecalhoPV.h"
#include "sales/FormExc.h"
#include "sales/FormExt.h"
#include "sales/FormPVBusca.h"
#include "sales/FormPVImgPro.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "sales/SQLLookupPV.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/ServicoExclusaoPV.h"
#include "sales/TravasPedido.h"
#include "shell/Login.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

QPointer<TFormPV> FormPV;

namespace {

const QString TelaIndisponivelTexto = QStringLiteral("Tela ainda não disponível nesta versão.");

// A column name cannot be bound as a parameter, hence the text substitution; the company code is
// bound. Each call runs its own query, so answers needed repeatedly are kept in members by
// LeConfiguracao.
QString Conf(const QString &coluna)
{
    // The column name is one of this file's literals, never input.
    return RetornaValorSQL(
               QStringLiteral("select %1 from conf where confempparcod = :0").arg(coluna),
               Sessao.CodigoEmpresa)
        .AsString();
}

// Only an exact 'S' counts as on; an empty value, 'N' or a lower-case 's' all read as off.
bool ConfS(const QString &coluna)
{
    return Conf(coluna) == QLatin1String("S");
}

// Creates an edit bound to one column of the source. Placing it on the page, and making it
// read-only where needed, is left to the caller.
TDBEdit *Campo(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    return e;
}

TBitBtn *Botao(QWidget *pai, const QString &nome, const QString &caption = QStringLiteral("..."))
{
    auto *b = new TBitBtn(pai);
    b->SetName(nome);
    b->SetCaption(caption);
    return b;
}

} // namespace

TFormPV::TFormPV(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormPV"), QStringLiteral("Pedido de Venda"))
{
    resize(1000, 680);
    // The order matters: MontaTela binds its controls to DsPV, so the data comes first, and the
    // handlers below are attached to buttons and groups that exist only after MontaTela.
    CriaDados();
    MontaTela();
    PreencheSituacoes();

    LigaEventosPedido();
    tbAutorizacao->OnClick = {this, &TFormPV::tbAutorizacaoClick};
    tbImportarProposta->OnClick = {this, &TFormPV::tbImportarPropostaClick};
    tbImprPed->OnClick = {this, &TFormPV::tbImprPedClick};
    tbMapear->OnClick = {this, &TFormPV::tbMapearClick};
    tbMontarCarregamentoRota->OnClick = {this, &TFormPV::tbMontarCarregamentoRotaClick};
    tbMontarCarregamentoPedido->OnClick = {this, &TFormPV::tbMontarCarregamentoPedidoClick};
    tbFaturarPedido->OnClick = {this, &TFormPV::tbFaturarPedidoClick};
    DBRadioGroupSta->OnClick = {this, &TFormPV::DBRadioGroupStaClick};
    bbDetalheBloqueio->OnClick = {this, &TFormPV::bbDetalheBloqueioClick};
    // OnChanging runs before the page is left and can forbid it through `permite`; OnChange runs
    // once the new page is in place.
    PageControl1->OnChanging = [this](QObject *s, bool &permite) {
        permite = PageControl1Changing(s);
    };
    PageControl1->OnChange = {this, &TFormPV::PageControl1Change};
    LigaLookupsCabecalho();
    // The scheduled date takes the focus colours; the order's date accepts digits only.
    DBEditDtProg->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEditDtProg->OnExit = [](QObject *s) { RestauraCorControle(s); };
    DBEditDataPedido->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    // Open auxiliary windows (messages, waits) stay in front of the screen.
    for (TNotifyEvent *evento : {&OnActivate, &OnDeactivate, &OnResize})
        *evento = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
}

TFormPV::~TFormPV() = default;

void TFormPV::CriaDados()
{
    // Parameters are set by position: 0 is the order and 1 the company, in both statements. The
    // left joins to descpv bring a discount request that has no descpvparecerusuparcod yet or was
    // answered 'N': type 'P' with product and sequence 0 for the header, type 'I' with product and
    // sequence for an item. Without a request the row still comes, with descpvcod 0.
    // ultrapassaEstoqueDisponivel is 'S' only above pviqtdeate: 10 against 8 gives 'S', 8 against
    // 8 gives 'N'.
    CriaDadosPedido(
        QStringLiteral("select pv.*,coalesce(descpvcod,0) as descpvcod\n"
                       "from pv\n"
                       "left join descpv on descpvtipo = 'P'\n"
                       "and pvcod = descpvpvcod\n"
                       "and coalesce(descpvpviprocod,0) = 0\n"
                       "and coalesce(descpvpviseq,0)    = 0\n"
                       "and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N')\n"
                       "where pvcod = :0\n"
                       "and pvempparcod = :1"),
        QStringLiteral("delete from pv where pvcod = :OLD_pvcod"),
        QStringLiteral(
            "select pvi.*\n"
            ",cast(case when pviqtde > pviqtdeate then 'S' else 'N' end as varchar(2)) as "
            "ultrapassaEstoqueDisponivel\n"
            ",prodes,uvedivunit,marcasdes,proref,pvipedcli\n"
            ",descpvdesctab\n"
            ",descpvdescsolicitado\n"
            ",coalesce(descpvcod,0) as descpvcod\n"
            ",coalesce(descpvparecer,'') as descpvparecer\n"
            "from pvi\n"
            "join pro on procod = pviprocod\n"
            "join marcas on marcascod = promarcascod\n"
            "join uve on procod = uveprocod\n"
            "and uvecod = pviuvecod\n"
            "left join descpv on descpvtipo = 'I'\n"
            "and descpvpvcod = pvipvcod\n"
            "and descpvpviprocod = pviprocod\n"
            "and descpvpviseq = pviseq\n"
            "and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N')\n"
            "where   pvipvcod = :0\n"
            "and pvipvempparcod = :1\n"
            "order by pviseq"));
    QueryPV->AddField(QStringLiteral("pvcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPV->AddField(QStringLiteral("pvcliparcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Cliente"));
    QueryPV->AddField(QStringLiteral("pvrcaparcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("RCA"));
    QueryPV->AddField(QStringLiteral("pvopnfcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Operação"));
    QueryPV->AddField(QStringLiteral("pvplpgcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Plano de Pagamento"));
    QueryPV->AddField(QStringLiteral("pvtccod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Cobrança"));
    QueryPV->AddField(QStringLiteral("pvdtprog"), ftDateTime, 0)
        .SetDisplayLabel(QStringLiteral("Programado p/"));
    QueryPV->AddField(QStringLiteral("pvrefnfcod"), ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Nota fiscal de referência"));
    // The order total keeps two decimals whatever the company uses; the item fields get their mask
    // from MascaraPreco in FormCreate.
    QueryPV->AddField(QStringLiteral("pvvltotal"), ftFloat, 0)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    // Written by their own statements (the observations, the blocking note) or by the in-use
    // steps only (the mark): never by the header writes.
    for (const char *somenteLeitura : {"pvobsped", "pvobsmapa", "pvobsnf", "pvbloqobs",
                                       "pvusuparcodalterando", "pvrefpvcod", "descpvcod"})
        QueryPV
            ->AddField(QString::fromLatin1(somenteLeitura),
                       QByteArray(somenteLeitura) == "pvusuparcodalterando" ||
                               QByteArray(somenteLeitura) == "pvrefpvcod" ||
                               QByteArray(somenteLeitura) == "descpvcod"
                           ? ftInteger
                           : ftMemo,
                       0)
            .SetReadOnly(true);
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);
    // With AutoEdit off, typing in a bound control does not start an edit. An alteration therefore
    // has to pass through tbAlterarClick, which checks the order's situation first.
    DsPV->SetAutoEdit(false);

    // The columns the screen writes; a modify writes only those a row changed.
    MontaComandosItensPV(*UsPVI,
                         {"pvicadusuparcod", "pvicadhorario",  "pvialtusuparcod", "pvialthorario",
                          "pvicanal",        "pvipvempparcod", "pvipvcod",        "pviprocod",
                          "pviuvecod",       "pviuvedes",      "pviuveun",        "pviuvemult",
                          "pviqtde",         "pviqtdeate",     "pviqtdeatecar",   "pvivltab",
                          "pvivlven",        "pvivltotal",     "pvicustocompra",  "pvicustoreal",
                          "pvipromcod",      "pvidescqtdecod", "pvivlst",         "pvivlipi",
                          "pviseq",          "pvibasedebcred", "pvidescflex",     "pviinfadprod",
                          "pvipedcli",       "pvimetrocubico", "pvi_cesta_id",    "pvivcfi",
                          "pvivcme",         "pvivcmf",        "pvivccb",         "pvivlfrete"},
                         ChaveLinhaSequenciaPV, {},
                         ChaveLinhaSequenciaPV + QStringLiteral(" and pviprocod = :OLD_pviprocod"));
    DsPVI = CriaFonteCadastro(this, QStringLiteral("DsPVI"), QueryPVI);
    DsPVI->SetAutoEdit(false);

    QPvPlpg = new TQuery(&dbvux(), this);
    QPvPlpg->setObjectName(QStringLiteral("QPvPlpg"));
    // Instalments are found by the order code alone, so this query has a single parameter.
    // botaoDelete is not a table column but an empty text made by the statement, and the insert
    // and update below leave it out.
    QPvPlpg->SQL().SetText(QStringLiteral("select  pvplpg.*,tcdes\n"
                                          ",cast('' as varchar(1)) as botaoDelete\n"
                                          "from pvplpg\n"
                                          "join tc on tccod = pvplpgtccod\n"
                                          "where pvplpgpvcod = :0\n"
                                          "order by pvplpgparc"));
    // Inserted, changed and removed instalments are held in memory until they are applied;
    // UsPvPlpg supplies one statement for each of the three cases.
    QPvPlpg->SetCachedUpdates(true);
    UsPvPlpg = new TUpdateSQL(this);
    UsPvPlpg->setObjectName(QStringLiteral("UsPvPlpg"));
    UsPvPlpg->InsertSQL().SetText(QStringLiteral(
        "insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgdtvenc, pvplpgv) values "
        "(:pvplpgpvcod, :pvplpgparc, :pvplpgtccod, :pvplpgdtvenc, :pvplpgv)"));
    // The :OLD_ values find the row by the key it was read with. Renumbering instalment 2 as 3
    // therefore updates the row stored as 2; with the new values in the condition it would look
    // for 3.
    UsPvPlpg->ModifySQL().SetText(QStringLiteral(
        "update pvplpg set pvplpgparc = :pvplpgparc, pvplpgtccod = :pvplpgtccod, pvplpgdtvenc = "
        ":pvplpgdtvenc, pvplpgv = :pvplpgv where pvplpgpvcod = :OLD_pvplpgpvcod and pvplpgparc = "
        ":OLD_pvplpgparc"));
    UsPvPlpg->DeleteSQL().SetText(QStringLiteral("delete from pvplpg where pvplpgpvcod = "
                                                 ":OLD_pvplpgpvcod and pvplpgparc = "
                                                 ":OLD_pvplpgparc"));
    QPvPlpg->SetUpdateObject(UsPvPlpg);
    DsPVPlpg = CriaFonteCadastro(this, QStringLiteral("DsPVPlpg"), QPvPlpg);
}

// Builds the screen from top to bottom: toolbar, title, fixed strip, pages and totals strip. Only
// the pages have a stretch factor, so they take the height left over when the window grows.
void TFormPV::MontaTela()
{
    CriaBarraPedido();
    tbNovo = BotaoBarra("tbNovo", "&Novo", "Novo pedido");
    tbAlterar = BotaoBarra("tbAlterar", "&Alterar", "Alterar o pedido");
    tbGravar = BotaoBarra("tbGravar", "&Gravar", "Gravar o pedido");
    tbExcluir = BotaoBarra("tbExcluir", "&Excluir", "Excluir o pedido");
    tbImportarProposta = BotaoBarra("tbImportarProposta", "Importar Proposta");
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar", "Buscar pedido");
    tbImprPed = BotaoBarra("tbImprPed", "Impr.&Ped", "Imprimir o pedido");
    // Printing and mapping share their picture, as the two loadings do.
    tbMapear = BotaoBarra("tbMapear", "Mapear", "Mapa de separação", 6);
    tbAutorizacao = BotaoBarra("tbAutorizacao", "Autorização [F12]", "Autorização");
    tbMontarCarregamentoRota =
        BotaoBarra("tbMontarCarregamentoRota", "Carreg. p/ Rota", "Montagem de Carregamento");
    tbMontarCarregamentoPedido =
        BotaoBarra("tbMontarCarregamentoPedido", "Carreg. p/ Ped", "Carregamento por Pedido", 8);
    tbFaturarPedido = BotaoBarra("tbFaturarPedido", "Faturar Ped.", "Faturar Pedido");
    tbSair = BotaoBarra("tbSair", "&Sair", "Retorna");

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    PanelTitulo = CriaPainelTitulo(c, QStringLiteral("PEDIDO DE VENDA [v26.08.19.1]"));
    v->addWidget(PanelTitulo);

    // Fixed strip.
    auto *faixa = new QWidget(c);
    auto *hf = new QHBoxLayout(faixa);
    hf->setContentsMargins(0, 0, 0, 0);
    PanelCodigo = CriaPainelCodigo(faixa);
    hf->addWidget(PanelCodigo);
    EditFixoCliCod = CriaExibicao(faixa, QStringLiteral("EditFixoCliCod"));
    EditFixoCliDes = CriaExibicao(faixa, QStringLiteral("EditFixoCliDes"));
    EditFixoLivro = CriaExibicao(faixa, QStringLiteral("EditFixoLivro"));
    DBEditDataPedido =
        Campo(faixa, QStringLiteral("DBEditDataPedido"), DsPV, QStringLiteral("pvcadhorario"));
    DBEditDataPedido->SetReadOnly(true);
    EditFixoFantasia = CriaExibicao(faixa, QStringLiteral("EditFixoFantasia"));
    DBEditProposta =
        Campo(faixa, QStringLiteral("DBEditProposta"), DsPV, QStringLiteral("pvpropcod"));
    DBEditProposta->SetReadOnly(true);
    hf->addWidget(new TLabel(QStringLiteral("Cliente"), faixa));
    hf->addWidget(EditFixoCliCod);
    hf->addWidget(EditFixoCliDes, 2);
    hf->addWidget(new TLabel(QStringLiteral("Livro"), faixa));
    hf->addWidget(EditFixoLivro);
    hf->addWidget(new TLabel(QStringLiteral("Data do Pedido"), faixa));
    hf->addWidget(DBEditDataPedido);
    hf->addWidget(EditFixoFantasia, 1);
    hf->addWidget(new TLabel(QStringLiteral("Proposta"), faixa));
    hf->addWidget(DBEditProposta);
    v->addWidget(faixa);

    CriaPaginasPedido(c);
    tsPedido = PaginaPedido("tsPedido", "Pedido");
    tsItens = PaginaPedido("tsItens", "Itens do Pedido");
    tsPlanoNegociado = PaginaPedido("tsPlanoNegociado", "Plano Negociado");
    tsDebCred = PaginaPedido("tsDebCred", "Débito/Crédito do Vendedor");
    tsExtrato = PaginaPedido("tsExtrato", "Extrato Financeiro do Cliente");
    tsHistorico = PaginaPedido("tsHistorico", "Histórico de Compras do Cliente");
    tsMensagem = PaginaPedido("tsMensagem", "Mensagem de Gravação");
    v->addWidget(PageControl1, 1);

    // Header page: it scrolls on a small display, so the totals strip below the pages stays in
    // view.
    auto *g = new QGridLayout(ConteudoRolavel(tsPedido));
    // `linha` is the running row of the left side, so a row can be added there without renumbering
    // the rest. The situation group and the blocking controls do not follow it: they sit at fixed
    // rows 1 to 4 in columns 6 to 9, and a row added above them moves only the left side.
    int linha = 0;
    auto rotulo = [&](const QString &texto, int l, int col) {
        g->addWidget(new TLabel(texto, tsPedido), l, col);
    };
    rotulo(QStringLiteral("Vendedor"), linha, 0);
    DBEditRcaCod =
        Campo(tsPedido, QStringLiteral("DBEditRcaCod"), DsPV, QStringLiteral("pvrcaparcod"));
    bbRCA = Botao(tsPedido, QStringLiteral("bbRCA"));
    EditRcaDes = CriaEditDescricao(tsPedido, QStringLiteral("EditRcaDes"));
    g->addWidget(DBEditRcaCod, linha, 1);
    g->addWidget(bbRCA, linha, 2);
    g->addWidget(EditRcaDes, linha, 3, 1, 3);
    rotulo(QStringLiteral("Empresa"), linha, 6);
    DBEditEmpCod =
        Campo(tsPedido, QStringLiteral("DBEditEmpCod"), DsPV, QStringLiteral("pvempparcod"));
    bbEmp = Botao(tsPedido, QStringLiteral("bbEmp"));
    EditEmpDes = CriaEditDescricao(tsPedido, QStringLiteral("EditEmpDes"));
    g->addWidget(DBEditEmpCod, linha, 7);
    g->addWidget(bbEmp, linha, 8);
    g->addWidget(EditEmpDes, linha, 9, 1, 2);
    ++linha;
    rotulo(QStringLiteral("Cliente"), linha, 0);
    DBEditCliCod =
        Campo(tsPedido, QStringLiteral("DBEditCliCod"), DsPV, QStringLiteral("pvcliparcod"));
    bbCli = Botao(tsPedido, QStringLiteral("bbCli"));
    EditCliDes = CriaEditDescricao(tsPedido, QStringLiteral("EditCliDes"));
    bbCadCli = Botao(tsPedido, QStringLiteral("bbCadCli"), QStringLiteral("+"));
    g->addWidget(DBEditCliCod, linha, 1);
    g->addWidget(bbCli, linha, 2);
    g->addWidget(EditCliDes, linha, 3, 1, 2);
    g->addWidget(bbCadCli, linha, 5);
    ++linha;
    rotulo(QStringLiteral("Nome Fantasia"), linha, 0);
    EditCliFan = CriaExibicao(tsPedido, QStringLiteral("EditCliFan"));
    g->addWidget(EditCliFan, linha, 1, 1, 3);
    rotulo(QStringLiteral("CNPJ/CPF"), linha, 4);
    EditCliCNPJCPF = CriaExibicao(tsPedido, QStringLiteral("EditCliCNPJCPF"));
    EditCliCNPJCPF->setMinimumWidth(150);
    g->addWidget(EditCliCNPJCPF, linha, 5);
    ++linha;
    rotulo(QStringLiteral("Limite"), linha, 0);
    EditCliLimite = CriaExibicao(tsPedido, QStringLiteral("EditCliLimite"));
    g->addWidget(EditCliLimite, linha, 1);
    rotulo(QStringLiteral("Limite Disponível"), linha, 2);
    EditCliLimiteDisp = CriaExibicao(tsPedido, QStringLiteral("EditCliLimiteDisp"));
    g->addWidget(EditCliLimiteDisp, linha, 3);
    rotulo(QStringLiteral("Bairro"), linha, 4);
    EditCliBairro = CriaExibicao(tsPedido, QStringLiteral("EditCliBairro"));
    g->addWidget(EditCliBairro, linha, 5);
    ++linha;
    rotulo(QStringLiteral("Localidade"), linha, 0);
    EditCliLocalidade = CriaExibicao(tsPedido, QStringLiteral("EditCliLocalidade"));
    g->addWidget(EditCliLocalidade, linha, 1, 1, 3);

    DBRadioGroupSta = new TDBRadioGroup(tsPedido);
    DBRadioGroupSta->SetName(QStringLiteral("DBRadioGroupSta"));
    DBRadioGroupSta->SetCaption(QStringLiteral("Situação"));
    DBRadioGroupSta->SetColumns(3);
    DBRadioGroupSta->SetDataSource(DsPV);
    DBRadioGroupSta->SetDataField(QStringLiteral("pvsta"));
    // Spans rows 1 to 3 in columns 6 to 9, beside the client's lines, so those lines must end at
    // column 5.
    g->addWidget(DBRadioGroupSta, 1, 6, 3, 4);
    DBCheckBoxBloq = CriaBloqueioPV(tsPedido, DsPV, QStringLiteral("Bloqueado Auto."));
    DBCheckBoxBloq->SetHint(QStringLiteral("Pedido bloqueado com desconto para ser aprovado"));
    g->addWidget(DBCheckBoxBloq, 4, 6, 1, 2);
    bbDetalheBloqueio =
        Botao(tsPedido, QStringLiteral("bbDetalheBloqueio"), QStringLiteral("Detalhes Bloq."));
    g->addWidget(bbDetalheBloqueio, 4, 8, 1, 2);

    ++linha;
    rotulo(QStringLiteral("Cobrança"), linha, 0);
    DBEditTCCod = Campo(tsPedido, QStringLiteral("DBEditTCCod"), DsPV, QStringLiteral("pvtccod"));
    bbTC = Botao(tsPedido, QStringLiteral("bbTC"));
    EditTcDes = CriaEditDescricao(tsPedido, QStringLiteral("EditTcDes"));
    g->addWidget(DBEditTCCod, linha, 1);
    g->addWidget(bbTC, linha, 2);
    g->addWidget(EditTcDes, linha, 3, 1, 3);
    ++linha;
    rotulo(QStringLiteral("Plano"), linha, 0);
    DBEditPPCod = Campo(tsPedido, QStringLiteral("DBEditPPCod"), DsPV, QStringLiteral("pvplpgcod"));
    bbPP = Botao(tsPedido, QStringLiteral("bbPP"));
    EditPlpgDes = CriaEditDescricao(tsPedido, QStringLiteral("EditPlpgDes"));
    EditPlpgPzMedio = CriaEditDescricao(tsPedido, QStringLiteral("EditPlpgPzMedio"));
    g->addWidget(DBEditPPCod, linha, 1);
    g->addWidget(bbPP, linha, 2);
    g->addWidget(EditPlpgDes, linha, 3, 1, 2);
    g->addWidget(EditPlpgPzMedio, linha, 5);
    ++linha;
    rotulo(QStringLiteral("Operação da Nota Fiscal"), linha, 0);
    DBEditOpnfCod =
        Campo(tsPedido, QStringLiteral("DBEditOpnfCod"), DsPV, QStringLiteral("pvopnfcod"));
    bbOPNF = Botao(tsPedido, QStringLiteral("bbOPNF"));
    EditOpnfDes = CriaEditDescricao(tsPedido, QStringLiteral("EditOpnfDes"));
    g->addWidget(DBEditOpnfCod, linha, 1);
    g->addWidget(bbOPNF, linha, 2);
    g->addWidget(EditOpnfDes, linha, 3, 1, 3);
    ++linha;
    rotulo(QStringLiteral("Programado P/"), linha, 0);
    DBEditDtProg =
        Campo(tsPedido, QStringLiteral("DBEditDtProg"), DsPV, QStringLiteral("pvdtprog"));
    g->addWidget(DBEditDtProg, linha, 1);
    rotulo(QStringLiteral("Ped.Cliente"), linha, 2);
    DBEditPedCli =
        Campo(tsPedido, QStringLiteral("DBEditPedCli"), DsPV, QStringLiteral("pvpedcli"));
    g->addWidget(DBEditPedCli, linha, 3);
    DBRadioGroupTipoFrete = CriaTipoFretePV(tsPedido, DsPV);
    // The freight group takes this row and the next from column 4 on, so the reference invoice
    // line below has to stay within columns 0 to 3.
    g->addWidget(DBRadioGroupTipoFrete, linha, 4, 2, 6);
    ++linha;
    rotulo(QStringLiteral("Nota fiscal de referência"), linha, 0);
    DBEditNfRefCod =
        Campo(tsPedido, QStringLiteral("DBEditNfRefCod"), DsPV, QStringLiteral("pvrefnfcod"));
    bbNfRefCod = Botao(tsPedido, QStringLiteral("bbNfRefCod"));
    g->addWidget(DBEditNfRefCod, linha, 1);
    g->addWidget(bbNfRefCod, linha, 2);
    EditNfRefDes = CriaEditDescricao(tsPedido, QStringLiteral("EditNfRefDes"));
    g->addWidget(EditNfRefDes, linha, 3);
    ++linha;

    PanelEndereco = new TPanel(tsPedido);
    PanelEndereco->SetName(QStringLiteral("PanelEndereco"));
    PanelEndereco->SetCaption(QString());
    auto *ge = new QGridLayout(PanelEndereco);
    ge->addWidget(new TLabel(QStringLiteral("Endereço de Entrega"), PanelEndereco), 0, 0);
    DBEditCliEndCod = Campo(PanelEndereco, QStringLiteral("DBEditCliEndCod"), DsPV,
                            QStringLiteral("pvcliendcod"));
    bbCliEnd = Botao(PanelEndereco, QStringLiteral("bbCliEnd"));
    ge->addWidget(DBEditCliEndCod, 0, 1);
    ge->addWidget(bbCliEnd, 0, 2);
    // Four label and edit pairs per row, below the line with the address code. For ce = 5 (UF) the
    // row is 1 + 5 / 4 = 2, the label goes to column 2 and the edit to column 3.
    int ce = 0;
    for (auto [membro, nome, texto] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
             {&EditEndRua, "EditEndRua", "Rua"},
             {&EditEndBairro, "EditEndBairro", "Bairro"},
             {&EditEndFone, "EditEndFone", "Fone"},
             {&EditEndCEP, "EditEndCEP", "CEP"},
             {&EditEndMunicipio, "EditEndMunicipio", "Município"},
             {&EditEndUF, "EditEndUF", "UF"},
             {&EditEndLocalidade, "EditEndLocalidade", "Localidade"},
             {&EditEndInstituicao, "EditEndInstituicao", "Instituição"},
             {&EditEndLocCod, "EditEndLocCod", "Cód.Localidade"},
             {&EditEndMunCod, "EditEndMunCod", "Cód.Município"}}) {
        *membro = CriaExibicao(PanelEndereco, QString::fromLatin1(nome));
        ge->addWidget(new TLabel(QString::fromUtf8(texto), PanelEndereco), 1 + ce / 4,
                      (ce % 4) * 2);
        ge->addWidget(*membro, 1 + ce / 4, (ce % 4) * 2 + 1);
        ++ce;
    }
    g->addWidget(PanelEndereco, linha, 0, 1, 11);
    ++linha;
    PanelConsumidorFinal = new TPanel(tsPedido);
    PanelConsumidorFinal->SetName(QStringLiteral("PanelConsumidorFinal"));
    PanelConsumidorFinal->SetCaption(QString());
    {
        auto *gc = new QGridLayout(PanelConsumidorFinal);
        gc->addWidget(new TLabel(QStringLiteral("Consumidor Final (Quando venda para cliente não "
                                                "carteira)"),
                                 PanelConsumidorFinal),
                      0, 0, 1, 4);
        gc->addWidget(new TLabel(QStringLiteral("Nome"), PanelConsumidorFinal), 1, 0);
        DBEditNomeConsumidor = Campo(PanelConsumidorFinal, QStringLiteral("DBEditNomeConsumidor"),
                                     DsPV, QStringLiteral("pvnomecliente"));
        gc->addWidget(DBEditNomeConsumidor, 1, 1);
        gc->addWidget(
            new TLabel(QStringLiteral("CNPJ/CPF - Consumidor Final "), PanelConsumidorFinal), 1, 2);
        DBEditCNPJCPFConsumidor =
            Campo(PanelConsumidorFinal, QStringLiteral("DBEditCNPJCPFConsumidor"), DsPV,
                  QStringLiteral("pvecfcpf"));
        gc->addWidget(DBEditCNPJCPFConsumidor, 1, 3);
    }
    g->addWidget(PanelConsumidorFinal, linha, 0, 1, 11);
    ++linha;
    PanelObservacoes = new TPanel(tsPedido);
    PanelObservacoes->SetName(QStringLiteral("PanelObservacoes"));
    auto *vo = new QVBoxLayout(PanelObservacoes);
    PageControlObs = new TPageControl(PanelObservacoes);
    PageControlObs->SetName(QStringLiteral("PageControlObs"));
    // Adds one page with its memo. The memos are not bound to DsPV: RecarregarPedido loads their
    // texts with a query of its own, and AtualizarEstado makes them read-only outside an edit.
    auto memo = [this](const QString &nomePagina, const QString &caption, const QString &nome) {
        auto *p = new TTabSheet(PageControlObs);
        p->SetName(nomePagina);
        p->SetCaption(caption);
        auto *m = new TMemo(p);
        m->SetName(nome);
        auto *l = new QVBoxLayout(p);
        l->addWidget(m);
        m->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
        return m;
    };
    // The order in which the three pages are created is relied upon: RecarregarPedido addresses
    // them as Pages(0) to Pages(2) for invoice, order and mapping. Swapping two of these calls
    // would put the new-observation mark on the wrong tab.
    MemoObsNF = memo(QStringLiteral("tsObsNF"), QStringLiteral("Observação da Nota Fiscal"),
                     QStringLiteral("MemoObsNF"));
    MemoObsPed = memo(QStringLiteral("tsObsPed"), QStringLiteral("Observação do Pedido"),
                      QStringLiteral("MemoObsPed"));
    MemoObsMapa = memo(QStringLiteral("tsObsMapa"), QStringLiteral("Obeservação do Mapeamento"),
                       QStringLiteral("MemoObsMapa"));
    vo->addWidget(PageControlObs);
    g->addWidget(PanelObservacoes, linha, 0, 1, 11);
    // `linha` still points at the observations, the last row, which therefore takes the spare
    // height of the page.
    g->setRowStretch(linha, 1);

    MemoMensagemGravacao = new TMemo(tsMensagem);
    MemoMensagemGravacao->SetName(QStringLiteral("MemoMensagemGravacao"));
    MemoMensagemGravacao->SetReadOnly(true);
    (new QVBoxLayout(tsMensagem))->addWidget(MemoMensagemGravacao);

    MontaPaginaItens();
    MontaPaginaPlanoNegociado();
    MontaPaginasInformacao();

    v->addWidget(MontaFaixaTotais(c));
}

// Reads the company's settings and the user's rights into members. It runs once, from FormCreate,
// so a setting changed while the screen is open takes effect only when the screen is created
// again.
void TFormPV::LeConfiguracao()
{
    // At least one decimal is used, so a setting of 0 does not produce a mask that ends in a bare
    // point. A setting of 3 gives "#,##0.000".
    const int casas =
        std::max(1, RetornaValorSQL(QStringLiteral("select confnumcasadecpreco from conf where "
                                                   "confempparcod = :0"),
                                    Sessao.CodigoEmpresa)
                        .AsInteger());
    MascaraPreco = QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0'));
    AlteraPlano = ConfS(QStringLiteral("conf_altera_pp"));
    UsaSolicitacaoDesconto = ConfS(QStringLiteral("confusasolicitautorizdesc"));
    TravaSemEstoque = ConfS(QStringLiteral("conftravaprodutosemestoque"));
    TravaSemEstoqueCont = ConfS(QStringLiteral("conftravaprodutosemestoquecont"));
    UsaCortes = ConfS(QStringLiteral("conf_usa_cortes"));
    BloqueiaGrupoCliente = ConfS(QStringLiteral("confbloqgrupocliente"));
    AlterarPedidoMapeado =
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado);
    AlterarPedidoMontado =
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMontado);
    NaoRecalcularPrecoTrocaPlano =
        ModeloPrivAcaoUsuario::PossuiAcao(QStringLiteral("NAO_RECALCULAR_PRECO_TROCA_PLANO"));
    PermiteDescontoPVMax =
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoPermiteDescontoPVMax);
    // The loading and billing screens' rights, read once: every state change shows or hides
    // their buttons.
    const bool suporte = Sessao.Login == LoginSuporte;
    // The support login has these rights without a row in priv, and the query is then not even
    // run. Any other login needs a row for the screen's key.
    auto direito = [&](const char *chave) {
        return suporte || ExisteRegistroSQL(QStringLiteral("select privmenuform from priv where "
                                                           "privmenuform = :0 and privusulogin "
                                                           "=:1 "),
                                            VarArrayOf({QString::fromLatin1(chave), Sessao.Login}));
    };
    DireitoCarregamentoRota = direito("formcar");
    DireitoCarregamentoPedido = direito("formcarpv");
    DireitoFaturarPedido = direito("formfatped");
    // Only the valid codes of the setting, never its text as typed.
    const QStringList disponiveis = StatusDisponiveisPV(Conf(QStringLiteral("confpvstadisp")));
    // Turns the codes into a quoted list: AP and AB become 'AP','AB'. The separator carries the
    // inner quotation marks, and the outer pair is added around the joined text.
    StatusDisponibilidade =
        disponiveis.isEmpty()
            ? QString()
            : QStringLiteral("'") + disponiveis.join(QStringLiteral("','")) + QStringLiteral("'");
    if (AlterarPedidoMapeado)
        StatusDisponibilidade += QStringLiteral(",'MP','SP' ");
}

void TFormPV::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    // Has to run before the loop at the end, which applies MascaraPreco to the item fields.
    LeConfiguracao();
    CarregaModoBuscaProduto(bbPro);
    PageControl1->SetActivePageIndex(0);
    PageControlObs->SetActivePageIndex(0);
    // Only settles whether an unfinished order is to be recovered; a recovered one is opened
    // later, in FormShow.
    ProcuraPedidoInacabado();
    // The company's price decimals in the item's quantity, sale price and total.
    for (const char *nome : {"pviqtde", "pvivlven", "pvivltotal"}) {
        TField *campo = QueryPVI->FindField(QString::fromLatin1(nome));
        // FindField gives null for a field that does not exist yet. Declaring it is possible only
        // while the dataset is closed, so with an open query that lacks the column the format is
        // simply skipped.
        if (!campo && !QueryPVI->Active())
            campo = &QueryPVI->AddField(QString::fromLatin1(nome), ftFloat);
        if (campo)
            campo->SetDisplayFormat(MascaraPreco).SetEditFormat(MascaraPreco);
    }
}

// Handles an order this user left unfinished in the session's company. Recovering it only stores
// its code in PedidoRecuperar, for FormShow to open; declining discards it at once. A code of 0 or
// less means there is none.
void TFormPV::ProcuraPedidoInacabado()
{
    const int pvcod = PedidoInacabadoDoUsuario(Sessao.CodigoEmpresa, false);
    if (pvcod <= 0)
        return;
    if (PerguntaRecuperaPedido(pvcod, Sessao.CodigoEmpresa))
        PedidoRecuperar = pvcod;
    else
        DescartaPedido(pvcod, Sessao.CodigoEmpresa);
}

void TFormPV::DescartaPedido(int pvcod, int empresa)
{
    DescartaPedidoDigitado(pvcod, empresa, this);
}

void TFormPV::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The panel is only hidden: its two edits stay bound to pvnomecliente and pvecfcpf of the
    // header row.
    PanelConsumidorFinal->SetVisible(false);
    DBEditDtProg->SetVisible(true);
    DBEditPedCli->SetVisible(true);
    // The status items are filled once; a show after the first keeps them.
    if (DBRadioGroupSta->Items().Count() == 0)
        PreencheSituacoes();
    if (!Editando())
        IniciaFormulario(this, DsPV);
    if (PedidoRecuperar > 0) {
        const int pvcod = PedidoRecuperar;
        // Cleared before the order is opened, so that a later show, or one after a failure here,
        // does not open it again.
        PedidoRecuperar = 0;
        AbrePedido(pvcod, Sessao.CodigoEmpresa);
        tbAlterarClick(tbAlterar);
        // tbAlterarClick may refuse, and only dsEdit tells that it did not. The recovered order
        // then counts as new, so leaving without saving discards it just like one typed from the
        // start.
        if (QueryPV->State() == dsEdit)
            PedidoNovo = true;
    }
    // Read on every show, unlike the settings LeConfiguracao reads once.
    PermiteUveRepetida = ConfS(QStringLiteral("confpvpermiteuverepetida"));
    AtualizarEstado();
}

// Items and Values run in parallel: the caption at one position stands for the code at the same
// position. The order is relied upon by DBRadioGroupStaClick, where positions 0 to 2 (AP, AB, AA)
// may be chosen by hand and 3 to 5 may not. A second call would append the six again, hence the
// count test in FormShow.
void TFormPV::PreencheSituacoes()
{
    for (const auto &[item, valor] :
         std::initializer_list<std::pair<const char *, const char *>>{{"Orçamento", "AP"},
                                                                      {"Bloqueado", "AB"},
                                                                      {"Aprovado", "AA"},
                                                                      {"Separando", "MP"},
                                                                      {"Montado", "MT"},
                                                                      {"Faturado", "FT"}}) {
        DBRadioGroupSta->Items().Add(QString::fromUtf8(item));
        DBRadioGroupSta->Values().Add(QString::fromLatin1(valor));
    }
}

// Opens the header for one order. Code and company must both match, so an order of another company
// is not found. The rest of the screen is not loaded here but by RecarregarPedido, when the opened
// row is scrolled to.
void TFormPV::AbrePedido(int pvcod, int empresa)
{
    QueryPV->Close();
    QueryPV->Params()[0].SetAsInteger(pvcod);
    QueryPV->Params()[1].SetAsInteger(empresa);
    QueryPV->Open();
}

// Opens items and instalments for the header on screen. The items are found by order and company,
// the instalments by order alone, as their statements expect. The header therefore has to stand on
// the right row before this call.
void TFormPV::AbreItensEParcelas()
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    QueryPVI->Close();
    QueryPVI->Params()[0].SetAsInteger(pvcod);
    QueryPVI->Params()[1].SetAsInteger(empresa);
    QueryPVI->Open();
    QPvPlpg->Close();
    QPvPlpg->Params()[0].SetAsInteger(pvcod);
    QPvPlpg->Open();
}

// Rebuilds whatever is not bound to the header row: observations, descriptions, the client's
// credit, price book and location, then items, totals and the seller's data. It runs on a header
// scroll and again after a new order is first written. Without an order the texts are emptied and
// the lookups by order are skipped. A client without a price book ends the method early.
void TFormPV::RecarregarPedido()
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    CarregaOpnf(QueryPV->FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoAtual);

    // Emptied first, so that without an order the memos do not keep the texts of the one shown
    // before.
    for (QString &o : ObservacoesCarregadas)
        o.clear();
    if (pvcod > 0) {
        auto obs = AbreConsultaSQL(QStringLiteral("select pvobsped,pvobsmapa,pvobsNF from pv "
                                                  "where pvcod = :0 and pvempparcod = :1"),
                                   VarArrayOf({pvcod, empresa}));
        // The positions are 0 invoice, 1 order, 2 mapping, the same as in titulos, memos and the
        // tab pages. The select lists the columns in another order, so they are fetched by name.
        ObservacoesCarregadas[0] = obs->FieldByName(QStringLiteral("pvobsnf")).AsString();
        ObservacoesCarregadas[1] = obs->FieldByName(QStringLiteral("pvobsped")).AsString();
        ObservacoesCarregadas[2] = obs->FieldByName(QStringLiteral("pvobsmapa")).AsString();
    }
    const QString titulos[3] = {QStringLiteral("Observação da Nota Fiscal"),
                                QStringLiteral("Observação do Pedido"),
                                QStringLiteral("Obeservação do Mapeamento")};
    TMemo *memos[3] = {MemoObsNF, MemoObsPed, MemoObsMapa};
    bool algumaObs = false;
    // The caption is composed from the plain title each time, so the suffix neither piles up nor
    // survives a move to an order without observations.
    for (int i = 0; i < 3; ++i) {
        memos[i]->SetText(ObservacoesCarregadas[i]);
        const bool tem = !ObservacoesCarregadas[i].isEmpty();
        algumaObs = algumaObs || tem;
        static_cast<TTabSheet *>(PageControlObs->Pages(i))
            ->SetCaption(titulos[i] + (tem ? QStringLiteral(" - NOVA OBSERVAÇÃO") : QString()));
    }
    // TColor keeps blue in the high byte and red in the low one, so 0x00FFFF is full green plus
    // full red: yellow. The panel returns to the button colour when the three texts are empty.
    PanelObservacoes->SetColor(algumaObs ? TColor(0x00FFFF) : clBtnFace);
    // The order's code (the row's first column is the company's).
    MostraCodigoPainel(this, QueryPV->FieldByName(QStringLiteral("pvcod")));

    // Cleared up front because the query below may bring no row, and the credit and price book
    // edits are filled only for an order with a client; the previous order's data would otherwise
    // remain.
    for (TEdit *e : {EditEmpDes,         EditRcaDes,        EditCliDes,       EditCliCNPJCPF,
                     EditCliLimite,      EditCliFan,        EditTcDes,        EditPlpgDes,
                     EditPlpgPzMedio,    EditOpnfDes,       EditEndRua,       EditEndBairro,
                     EditEndInstituicao, EditEndLocalidade, EditEndMunicipio, EditEndUF,
                     EditEndCEP,         EditEndFone,       EditCliBairro,    EditCliLocalidade,
                     EditCliLimiteDisp,  EditFixoCliCod,    EditFixoCliDes,   EditFixoFantasia,
                     EditFixoLivro})
        e->Clear();
    if (pvcod > 0) {
        // Plan, collection, operation, seller, client and address are left joins, so an order
        // still being typed shows what it already has. Only the company is an inner join: without
        // its par row nothing comes back. loc is joined twice, once for the delivery address and
        // once, as cliloc, for the client's own locality.
        auto d = AbreConsultaSQL(
            QStringLiteral(
                "Select empresa.pardes as empdes, rca.pardes as rcades, cliente.pardes as clides, "
                "cliente.parcnpjcpf, clilim, cliente.parfan, tcdes, plpgdes, plpgpzmedio, "
                "opnfdes||' - '||opnfsta as opnf, cliendrua, cliendbai, cliendinstituicao, "
                "cliendloccod, loc.locdes as cliendlocdes, cliendmuncod, mundes, munufsigla, "
                "cliendcep, cliendfone, "
                "cliente.parbai as cliparbai, cliloc.locdes as clilocdes from pv "
                "left join opnf on opnfcod = pvopnfcod left join plpg on plpgcod = pvplpgcod "
                "left join tc on tccod = pvtccod left join cli on cliparcod = pvcliparcod "
                "left join par cliente on pvcliparcod = cliente.parcod left join par rca on "
                "pvrcaparcod = rca.parcod left join cliend on pvcliendcod = cliendcod join par "
                "empresa on pvempparcod = empresa.parcod left join mun on muncod = cliendmuncod "
                "left join loc on loccod = cliendloccod left join loc cliloc on "
                "cliloccod=cliloc.loccod Where pvcod = :0 and pvempparcod = :1"),
            VarArrayOf({pvcod, empresa}));
        if (!d->IsEmpty()) {
            const std::pair<TEdit *, const char *> mapa[] = {
                {EditEmpDes, "empdes"},          {EditRcaDes, "rcades"},
                {EditCliDes, "clides"},          {EditCliCNPJCPF, "parcnpjcpf"},
                {EditCliFan, "parfan"},          {EditTcDes, "tcdes"},
                {EditPlpgDes, "plpgdes"},        {EditPlpgPzMedio, "plpgpzmedio"},
                {EditOpnfDes, "opnf"},           {EditEndRua, "cliendrua"},
                {EditEndBairro, "cliendbai"},    {EditEndInstituicao, "cliendinstituicao"},
                {EditEndLocCod, "cliendloccod"}, {EditEndLocalidade, "cliendlocdes"},
                {EditEndMunCod, "cliendmuncod"}, {EditEndMunicipio, "mundes"},
                {EditEndUF, "munufsigla"},       {EditEndCEP, "cliendcep"},
                {EditEndFone, "cliendfone"},     {EditCliBairro, "cliparbai"},
                {EditCliLocalidade, "clilocdes"}};
            for (const auto &[edit, coluna] : mapa)
                edit->SetText(d->FieldByName(QString::fromLatin1(coluna)).AsString());
            // Kept out of the table above because the limit is shown as a formatted amount, not as
            // the field's plain text.
            EditCliLimite->SetText(
                FormataValor(d->FieldByName(QStringLiteral("clilim")).AsFloat()));
        }
    }
    const int cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    // The client's credit, the fixed strip, the client's data the items use and his book; a
    // client without a book for the company stops the loading (no stale items stay on screen).
    EditFixoCliCod->SetText(cliente > 0 ? QString::number(cliente) : QString());
    EditFixoCliDes->SetText(EditCliDes->Text());
    EditFixoFantasia->SetText(EditCliFan->Text());
    // Reset before the client is read, so that an order without a client, or a client row that is
    // not found, does not leave the item page working with the previous client's values.
    LivroPreco = 0;
    LocalidadeCliente = 0;
    PracaCliente = 0;
    ClienteUsaFlexivel = false;
    if (cliente > 0) {
        EditCliLimiteDisp->SetText(FormataValor(CalculaLimiteCreditoDisponivel(cliente, 0)));
        auto cli = AbreConsultaSQL(QStringLiteral("select cliloccod, locpraccod, clicalcdebcred "
                                                  "from cli left join loc on loccod = cliloccod "
                                                  "where cliparcod = :0"),
                                   cliente);
        if (!cli->IsEmpty()) {
            LocalidadeCliente = cli->FieldByName(QStringLiteral("cliloccod")).AsInteger();
            PracaCliente = cli->FieldByName(QStringLiteral("locpraccod")).AsInteger();
            ClienteUsaFlexivel =
                cli->FieldByName(QStringLiteral("clicalcdebcred")).AsString() == QLatin1String("S");
        }
        LivroPreco = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                     VarArrayOf({cliente, empresa}))
                         .AsInteger();
        if (LivroPreco <= 0) {
            // Leaving here skips everything below, the totals and the seller's data included, so
            // code that must run for every order belongs above this point.
            QueryPVI->Close();
            QPvPlpg->Close();
            MostraMensagem(QStringLiteral("Nenhum livro de preço definido para esse cliente e "
                                          "para essa empresa."),
                           MENS_ADVERTENCIA);
            return;
        }
        EditFixoLivro->SetText(
            RetornaValorSQL(QStringLiteral("select lpcod||'-'||lpdes from lp where lpcod =:0"),
                            LivroPreco)
                .AsString());
    }
    // Shown when the order already has a delivery address or when the client has at least one of
    // type 'E' to choose from. The order's own field is tested first, which spares the query.
    PanelEndereco->SetVisible(
        QueryPV->FieldByName(QStringLiteral("pvcliendcod")).AsInteger() > 0 ||
        (cliente > 0 && ExisteRegistroSQL(QStringLiteral("select cliendcod from cliend where "
                                                         "cliendtipo = 'E' and cliendcliparcod = "
                                                         ":0"),
                                          cliente)));
    // ped_numped is cast to text to be compared with pvfvcodrem. The left join keeps the row of an
    // order without a counterpart in ordix.ped, and the memo is then empty.
    MemoMensagemGravacao->SetText(
        pvcod > 0 ? RetornaValorSQL(QStringLiteral("select ped_obsretorno from pv left join "
                                                   "ordix.ped on "
                                                   "cast(ped_numped as varchar)=pvfvcodrem where "
                                                   "pvcod=:0 and pvempparcod=:1"),
                                    VarArrayOf({pvcod, empresa}))
                        .AsString()
                  : QString());
    // The document as it is written; a person only buys through the operations sold to persons.
    if (cliente > 0)
        EditCliCNPJCPF->SetText(FormataCPFCNPJ(EditCliCNPJCPF->Text()));
    // Works from the edit's text, which is empty here when the order has no client; the filter is
    // then the one tbNovoClick asks for with an empty document.
    FiltroOperacaoCPF = FiltroOperacaoCPFPara(EditCliCNPJCPF->Text());
    // Items and instalments are reopened before CalculaTotais, so that the totals are not worked
    // out from the order shown before.
    AbreItensEParcelas();
    CalculaTotais();
    CarregaDadosVendedor();
}

// Writes the header while the user goes on editing: PageControl1Changing calls it when the header
// page is left. If a step throws, the transaction is not confirmed and the exception reaches the
// caller, which has to put the row back into edit.
void TFormPV::GravarCabecalhoPedido()
{
    // Post fires QueryPVBeforePost, which stamps the row and builds its write commands, so it must
    // come before AdicionaEscritasPedido collects the writes.
    QueryPV->Post();
    TEscopoTransacao transacao(this);
    TCommandBatch lote(dbvux());
    AdicionaEscritasPedido(lote, false);
    // When there is nothing to write the batch stays empty and is not sent.
    if (lote.Count() > 0)
        lote.Execute();
    transacao.Confirmar();
    // The cached changes are marked as written only after the transaction is confirmed; done
    // earlier, a failed write would leave them looking saved. Edit then resumes the alteration,
    // since Post had ended it.
    QueryPV->CommitUpdates();
    QueryPV->Edit();
}

void TFormPV::GravarCabecalhoEItens()
{
    GravaPedidoEItens();
}

// Covers only company, seller and client, both the edits and their search buttons; AtualizarEstado
// sets the other header controls directly.
void TFormPV::HabilitarCamposCabecalho(bool habilita)
{
    for (TDBEdit *e : {DBEditEmpCod, DBEditRcaCod, DBEditCliCod})
        e->SetReadOnly(!habilita);
    for (TBitBtn *b : {bbEmp, bbRCA, bbCli})
        b->SetEnabled(habilita);
}

// Derives what may be used from the header's state, the order's situation, the user's rights and
// the settings. It writes no order data and also works with the header closed, because the fields
// are read only behind an Active test. A new rule about enabling belongs here: set elsewhere, it
// is lost at the next state change.
void TFormPV::AtualizarEstado()
{
    const bool editando = Editando();
    // Sets the toolbar's general state first; the lines below correct single buttons. Moved to the
    // end, it could turn "&Excluir" on again for a deleted order.
    AtualizaBotoesToolbarPermissoes(DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    tbImportarProposta->SetEnabled(editando && PedidoNovo);
    // Without AlteraPlano the plan is locked during an edit. Outside an edit the field needs no
    // lock, since the source has AutoEdit off and typing does not start a change.
    DBEditPPCod->SetReadOnly(editando && !AlteraPlano);
    bbPP->SetEnabled(editando && AlteraPlano);
    tbAutorizacao->SetEnabled(QueryPV->State() == dsEdit);
    bbDetalheBloqueio->SetEnabled(QueryPV->Active() &&
                                  QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() > 0);
    for (TBitBtn *b : {bbCadCli, bbOPNF, bbNfRefCod, bbTC, bbCliEnd})
        b->SetEnabled(editando);
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->SetReadOnly(!editando);
    const QString sta =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() : QString();
    // Needs an order on screen that is not being edited. Orders already assembled (MT), invoiced
    // (FT) or deleted (EX) are left out; one in MP can be mapped again.
    tbMapear->SetEnabled(!editando && QueryPV->Active() && !QueryPV->IsEmpty() &&
                         sta != QLatin1String("MT") && sta != QLatin1String("FT") &&
                         sta != QLatin1String("EX"));
    // A deleted order is not deleted again.
    if (sta == QLatin1String("EX"))
        tbExcluir->SetEnabled(false);
    tbMontarCarregamentoRota->SetVisible(!editando && DireitoCarregamentoRota);
    tbMontarCarregamentoPedido->SetVisible(!editando && DireitoCarregamentoPedido);
    tbFaturarPedido->SetVisible(!editando && DireitoFaturarPedido);
    // Opens company, seller and client only during an insert or, in admin mode, during any edit.
    // tbNovoClick and tbAlterarClick open them beyond that with a call of their own, which has to
    // come after the last call of this method because this line would undo it.
    HabilitarCamposCabecalho((editando && ModoAdmin) || QueryPV->State() == dsInsert);
    HabilitarLinhaItem(editando);
    // The situation can be clicked only while editing an order in AA, AB, AP or EX. For one in MP
    // the group is read-only, and DBRadioGroupStaClick then returns at its first test.
    DBRadioGroupSta->SetReadOnly(
        !(editando && (sta == QLatin1String("AA") || sta == QLatin1String("AB") ||
                       sta == QLatin1String("AP") || sta == QLatin1String("EX"))));
    HabilitarPlanoNegociado(editando);
}

void TFormPV::DsPVStateChange(QObject *)
{
    AtualizarEstado();
}

void TFormPV::QueryPVAfterScroll(TDataSet &)
{
    RecarregarPedido();
}

// Fills a new header row. PreencheNovoPedido comes first, and the company's defaults from conf
// then replace its seller, operation and client, each only when the setting is above 0.
void TFormPV::QueryPVNewRecord(TDataSet &d)
{
    PreencheNovoPedido(d, Origem);
    auto padroes = AbreConsultaSQL(
        QStringLiteral("select  conf_cli_pvvarejo ,conf_rca_pvvarejo, conf_opnf_pvvarejo, "
                       "conf_tc_pvvarejo, conf_pp_pvvarejo from conf where confempparcod = :0"),
        Sessao.CodigoEmpresa);
    // A company without a conf row gives 0 for every column, which the tests below read as no
    // default.
    auto padrao = [&](const char *coluna) {
        return padroes->IsEmpty() ? 0
                                  : padroes->FieldByName(QString::fromLatin1(coluna)).AsInteger();
    };
    if (padrao("conf_rca_pvvarejo") > 0)
        d.FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(padrao("conf_rca_pvvarejo"));
    if (padrao("conf_opnf_pvvarejo") > 0) {
        d.FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(padrao("conf_opnf_pvvarejo"));
        EditOpnfDes->SetText(RetornaValorSQL(QStringLiteral("select opnfdes from opnf where "
                                                            "opnfcod = :0"),
                                             padrao("conf_opnf_pvvarejo"))
                                 .AsString());
    }
    // The description edits are not bound to the dataset, so the company's name, like the
    // operation's above, has to be fetched and set by hand.
    EditEmpDes->SetText(RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                        Sessao.CodigoEmpresa)
                            .AsString());
    // The default client; its collection type and plan are set once it is chosen
    // (ValidaPadroesNovoPedido).
    if (padrao("conf_cli_pvvarejo") > 0)
        d.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(padrao("conf_cli_pvvarejo"));
    EditVlST->SetText(QStringLiteral("0,00"));
    EditVlIPI->SetText(QStringLiteral("0,00"));
    EditQtdeItens->SetText(QStringLiteral("0"));
}

void TFormPV::QueryPVBeforePost(TDataSet &d)
{
    // The desk order keeps its first alterer.
    CarimbaPedido(d, true);
    // Built after the stamp, so that the columns CarimbaPedido sets are already in the row when
    // the write commands are made.
    MontaComandosGravacao(DsPV, QStringLiteral("pv"), QStringLiteral("pvcod"));
}

// Creates an order and writes it straight away, before the user types anything, so that the items
// and instalments have a stored order to refer to. The price is that an abandoned order exists in
// the database; PedidoNovo records this, and DescartaEdicao and FormClose act on it.
void TFormPV::tbNovoClick(QObject *)
{
    PageControl1->SetActivePageIndex(0);
    // Insert needs an open dataset, and which order it holds does not matter.
    if (!QueryPV->Active())
        QueryPV->Open();
    // Fires QueryPVNewRecord, which fills the defaults that ValidaPadroesNovoPedido then works on.
    QueryPV->Insert();
    ValidaPadroesNovoPedido();
    StatusBar1->Panels()[2].SetText(QString());
    EditValorTabela->SetText(QStringLiteral("0,00"));
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditTotalPercDesc->Clear();
    // Until a client is chosen only the operations sold to persons are offered.
    FiltroOperacaoCPF = FiltroOperacaoCPFPara(QString());
    // The default seller, if there is one, already brings a flexible balance, read from
    // f_calc_debcred; without a seller the balance is 0.
    const int vendedor = QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger();
    SaldoFlexivel = vendedor > 0 ? RetornaValorSQL(QStringLiteral("select dc_saldo from "
                                                                  "f_calc_debcred(null,:0,null,"
                                                                  "null,null)"),
                                                   vendedor)
                                       .AsFloat()
                                 : 0;
    GravarCabecalhoEItens();
    // Brings the screen in line with the row as it was written, description edits, items and
    // totals included.
    RecarregarPedido();
    // Set only after the save has gone through: if the save throws, the flag is not raised for an
    // order that was never written.
    PedidoNovo = true;
    CapturaPedidoCarregado();
    AtualizarEstado();
    // Comes after AtualizarEstado, which on its own would lock company, seller and client again
    // once the row is no longer in insert.
    HabilitarCamposCabecalho(true);
    tbImportarProposta->SetEnabled(true);
}

// Starts the alteration of the order on screen. IniciaAlteracaoPedido runs the check passed to it
// on the order's situation and returns a refusal text, where an empty one means the alteration has
// begun. Only then is the header read again and put into edit. The method does nothing without an
// order or while one is already being edited.
void TFormPV::tbAlterarClick(QObject *)
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    if (pvcod <= 0 || Editando())
        return;
    const QString recusa = IniciaAlteracaoPedido(
        pvcod, empresa,
        [this](const QString &sta) {
            // The tests decide by situation and right. An order in MP is refused to a user without
            // AlterarPedidoMapeado; with that right it matches none of the tests and reaches the
            // empty text at the end. FT is refused whatever the rights.
            if ((sta == QLatin1String("MP") || sta == QLatin1String("SP")) && !AlterarPedidoMapeado)
                return QStringLiteral(
                    "Pedido já foi Separado. Solicite ao supervisor a alteração do pedido.");
            if (sta == QLatin1String("MT") && !AlterarPedidoMontado)
                return QStringLiteral(
                    "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido.");
            if (sta == QLatin1String("FT"))
                return QStringLiteral("Pedido já foi Faturado.");
            return QString();
        },
        nullptr, this);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        return;
    }
    // The row as the transaction left it (situation and mark), so the header writes that follow
    // find their old values in the database.
    AbrePedido(pvcod, empresa);
    QueryPV->Edit();
    QueryPV->FieldByName(QStringLiteral("pvsit")).SetAsString(QStringLiteral("DIGITANDO"));
    CapturaPedidoCarregado();
    // Has to follow Edit, because the state change runs AtualizarEstado, which outside admin mode
    // locks these three fields for an existing order.
    HabilitarCamposCabecalho(true);
}

void TFormPV::tbExcluirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    try {
        // Reports a refusal by an exception whose text is shown as a warning. Checking here means
        // that an order that cannot be deleted does not get as far as asking for a reason.
        TServicoExclusaoPV::VerificaExclusao(pvcod, empresa);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The dialog deletes the order (status, reason, requests and the reservation of its
    // products, in one transaction) and reopens the order's dataset.
    if (!ExcluiPedido(QStringLiteral("formpv")))
        return;
    // The order as the dialog left it: deleted ("&Excluir" then stays off), or, when the
    // deletion was given up, as it was (the toolbar follows its state).
    AbrePedido(pvcod, empresa);
    AbreItensEParcelas();
    AtualizarEstado();
}

void TFormPV::TelaIndisponivel(QObject *)
{
    MostraMensagem(TelaIndisponivelTexto, MENS_INFORMACAO);
}

void TFormPV::tbBuscarClick(QObject *)
{
    int pvcod = 0;
    int empresa = 0;
    // Fills both codes by reference. On false nothing was chosen and the order on screen stays as
    // it is.
    if (!TFormPVBusca::Escolhe(pvcod, empresa))
        return;
    AbrePedido(pvcod, empresa);
    CapturaPedidoCarregado();
    // An order found by the search already existed. With the flag left over from a new order,
    // leaving the screen could discard it.
    PedidoNovo = false;
    AtualizarEstado();
}

// Undoes the edit in progress; false tells the caller to stay in it. A new order is discarded,
// while an altered one goes through DesisteAlteracaoPedido, provided its collection type suits its
// plan. With neither a new order nor a code there is nothing to undo and the answer is true.
bool TFormPV::DescartaEdicao(int pvcod, int empresa)
{
    if (PedidoNovo) {
        DescartaPedido(pvcod, empresa);
        // Cleared at once, so that FormClose, which tests the same flag, does not discard the
        // order a second time.
        PedidoNovo = false;
    } else if (pvcod > 0) {
        // An altered order goes back only with a collection type that suits its plan.
        if (!CobrancaValidaParaPlano(
                QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger(),
                QueryPV->FieldByName(QStringLiteral("pvplpgcod")).AsInteger())) {
            MostraMensagem(CobrancaInvalidaParaPlano(), MENS_ADVERTENCIA);
            return false;
        }
        DesisteAlteracaoPedido(pvcod, empresa);
    }
    return true;
}

bool TFormPV::PageControl1Changing(QObject *)
{
    // Leaving the header page while editing writes the header; a failure stays on the page.
    if (PageControl1->ActivePageIndex() != 0 || !Editando())
        return true;
    // EAbort is the silent exception, so it keeps the user on the page without a message. Its
    // handler must stand before the one for Exception, its base class, which would otherwise catch
    // it and show a text.
    try {
        GravarCabecalhoPedido();
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        // GravarCabecalhoPedido posts before it writes, so a failure in the write leaves the row
        // in browse. Going back to edit lets the user correct the header and try again.
        if (QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        MostraTextoExcecao(e);
        return false;
    }
    return true;
}

void TFormPV::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Setting key to 0 consumes the key, so it does not reach the focused control, and the return
    // keeps it from the base class. Escape, F12 and F11 are consumed this way; the down arrow is
    // not.
    if (key == VK_ESCAPE) {
        key = 0;
        FechaOuDesiste();
        return;
    }
    if (key == VK_F12) {
        key = 0;
        // The shortcut obeys the button's state, so F12 authorises only while an order is being
        // edited. The key is consumed even when the button is off.
        if (tbAutorizacao->Enabled())
            tbAutorizacaoClick(tbAutorizacao);
        return;
    }
    if (key == VK_DOWN) {
        // Anywhere on the screen: the item line's next product-search mode (the key goes on to
        // the focused control).
        bbsetaClick(bbseta);
    }
    if (key == VK_F11) {
        key = 0;
        MostraImagemProduto();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPV::FormKeyPress(QObject *sender, QChar &key)
{
    // Controls are recognised by their object names, so renaming one of these edits would silently
    // hand its Enter back to the base class. With nothing focused the name is empty and the base
    // class handles the key.
    QWidget *foco = QApplication::focusWidget();
    const QString nome = foco ? foco->objectName() : QString();
    // The applied-discount and due-date edits keep Enter for their own action whatever the
    // origin; the client order number with origin "TL", the quantity with any other.
    if (nome == QLatin1String("EditPercDescAplicado") || nome == QLatin1String("EditDtVenc"))
        return;
    if (Origem == QLatin1String("TL") ? nome == QLatin1String("DBEditPedCli")
                                      : nome == QLatin1String("EditQtde"))
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Chooses the product whose picture is shown: the one typed in the item line wins over the current
// row of the items. With neither, the user is told to select one.
void TFormPV::MostraImagemProduto()
{
    int produto = 0;
    // Looked up by name, so a screen without that edit just moves on to the items. toInt gives 0
    // for an empty or non-numeric text, which leads to the items as well.
    if (auto *linha = findChild<TCustomEdit *>(QStringLiteral("EditProCod")))
        produto = linha->Text().trimmed().toInt();
    if (produto <= 0 && QueryPVI->Active() && !QueryPVI->IsEmpty())
        produto = QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger();
    if (produto <= 0) {
        MostraMensagem(QStringLiteral("Selecione um produto na busca de produto ou no grid de "
                                      "Itens do Pedido"),
                       MENS_ADVERTENCIA);
        return;
    }
    TFormPVImgPro::Mostra(produto);
}

void TFormPV::FormClose(QObject *sender, TCloseAction &action)
{
    // Codes and editing state are read before FechaFormularioDataSet, which may save, cancel or
    // close the row they come from.
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    const bool novoEmEdicao = PedidoNovo && Editando();
    FechaFormularioDataSet(this, QueryPV);
    // A new order the user chose not to save ("Não" to saving before leaving) goes as Esc takes
    // it: discarded, never left behind approved with whatever was typed. A save clears
    // PedidoNovo; a refused or cancelled one keeps the screen open.
    if (novoEmEdicao && PedidoNovo && pvcod > 0) {
        DescartaPedido(pvcod, empresa);
        PedidoNovo = false;
    }
    // Takes the in-use mark off for this user, whichever way the edit ended, so that the order
    // does not stay marked after the screen is gone.
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
    QueryPVI->Close();
    TFormBase::FormClose(sender, action);
}

// Checks a situation chosen by hand. The first three positions are accepted, subject to the client
// check; the later ones belong to other steps of the order and are put back.
void TFormPV::DBRadioGroupStaClick(QObject *)
{
    if (DBRadioGroupSta->ReadOnly() || !Editando())
        return;
    const int indice = DBRadioGroupSta->ItemIndex();
    if (indice > 2) {
        MostraMensagem(
            QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente"),
            MENS_ADVERTENCIA);
        // Returns to the code in StatusInicial by finding its position in Values. A code that is
        // not in the list, such as EX, gives -1, which selects nothing.
        DBRadioGroupSta->SetItemIndex(DBRadioGroupSta->Values().IndexOf(StatusInicial));
        return;
    }
    const int cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    if (cliente <= 0)
        return;
    QString recusa;
    bool recusado = false;
    // An exception in the check counts as a refusal with its own text, so the steps below treat
    // both alike. Position 2 is AA, so the third argument is true only when the order is being
    // approved.
    try {
        recusado = !VerificaClientePedido(
            cliente, QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(), indice == 2,
            recusa);
    } catch (const Exception &e) {
        recusado = true;
        recusa = e.Message();
    }
    // The default client is taken from the order's company, which may differ from the session's
    // company used elsewhere in this class.
    const int padrao =
        RetornaValorSQL(QStringLiteral("select conf_cli_pvvarejo from conf where confempparcod=:0"),
                        QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger())
            .AsInteger();
    // The seller's balance and the financial statement are not offered for the company's default
    // client; choosing any other client brings both tabs back.
    tsDebCred->SetTabVisible(cliente != padrao);
    tsExtrato->SetTabVisible(cliente != padrao);
    if (recusado) {
        // The focus goes to the client because the refusal concerns him. A refusal without a text
        // moves the focus and shows no message.
        DBEditCliCod->SetFocus();
        if (!recusa.isEmpty())
            MostraMensagem(recusa, MENS_INFORMACAO);
    }
}

void TFormPV::bbDetalheBloqueioClick(QObject *)
{
    MostraDetalhesBloqueio();
}

void TFormPV::tbAutorizacaoClick(QObject *)
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    // PedeAutorizadorDesconto gives the code of the person who authorises, and the discount is
    // granted under that code, not under the session's user. With 0 or less nothing is granted.
    if (const int autorizador = PedeAutorizadorDesconto(empresa); autorizador > 0)
        TServicoAutorizacaoDesconto::Conceder(pvcod, autorizador);
}
