/*
 * Drives the counter sales order screen from opening to save, discard or close. Two datasets carry
 * the order: QueryPV holds its header row and QueryPVI its lines. Both are opened by order code
 * and company, so the header must be positioned before the lines are read. A new order is written
 * at once and then typed as an edit, which is why PedidoNovo, and not the dataset state alone,
 * decides whether giving up discards the order or merely abandons an alteration. DsPVStateChange
 * and HabilitaCabecalho translate state, user rights and line contents into enabled controls.
 * Saving copies the screen into a plain structure, lets a service check it, asks the questions,
 * and only then writes and reopens the order.
 */
#include "sales/FormPVBalcao.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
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
#include "core/listings/EstadoLookup.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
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
#include "registrations/RegistroEmEdicao.h"
#include "sales/CabecalhoGravacaoPV.h"
#include "sales/ControlesPV.h"
#include "sales/FormExc.h"
#include "sales/FormPVBalcaoBusca.h"
#include "sales/FormPVImgPro.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "sales/ServicoCarregamento.h"
#include "sales/TravasPedido.h"
#include "shell/Login.h"
#include "shell/MenuDispatcher.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

QPointer<TFormPVBalcao> FormPVBalcao;

namespace {

// A switch of the company's conf row (the column is one of this file's literals).
bool ConfSBalcao(const QString &coluna)
{
    // A column name cannot be a bound parameter, so it is placed in the text while the company
    // code is bound. Only the exact value "S" turns a switch on; any other text counts as off.
    return RetornaValorSQL(
               QStringLiteral("select %1 from conf where confempparcod = :0").arg(coluna),
               Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

// A number shown in an edit ("#,##0.00"), read back.
double ValorEditBalcao(const TEdit *edit)
{
    // The thousands dots go first, then the decimal comma becomes a dot: "1.234,56" turns into
    // "1234.56" and gives 1234.56. In the other order the new decimal dot would be removed too.
    // Empty or unreadable text gives 0.
    QString texto = edit->Text().trimmed();
    texto.remove(QLatin1Char('.'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto.toDouble();
}

TDBEdit *CampoBalcao(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo)
{
    return CriaCampoPV(pai, nome, fonte, campo);
}

// Takes a description column, a table and a key column, in that order. The code being looked up
// stays as the bound :0 when the text is executed.
const QString SqlDescricaoBalcao = QStringLiteral("select %1 from %2 where %3 = :0");

} // namespace

// The order of the steps matters: the data sources must exist before MontaTela binds controls to
// them, and the controls must exist before their events are attached.
TFormPVBalcao::TFormPVBalcao(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormPVBalcao"),
                       QStringLiteral("Pedido de Venda Balcão"))
{
    resize(1000, 680);
    CriaDados();
    MontaTela();

    LigaEventosPedido();
    tbImprPedido->OnClick = {this, &TFormPVBalcao::tbImprPedidoClick};
    tbMapearPedido->OnClick = {this, &TFormPVBalcao::tbMapearPedidoClick};
    tbCaixaBalcao->OnClick = {this, &TFormPVBalcao::tbCaixaBalcaoClick};
    LigaTotais();
    sbCli->OnClick = {this, &TFormPVBalcao::sbCliClick};
    PageControl1->OnChange = {this, &TFormPVBalcao::PageControl1Change};
    bbseta->OnClick = {this, &TFormPVBalcao::bbsetaClick};
    LigaLookups();
    // The consumer's edits and the index take the focus colours; the registration time accepts
    // digits only; page 0 entered focuses the consumer's name.
    for (TControl *c : std::initializer_list<TControl *>{DBEditNomeCliente, DBEditCPFCliente,
                                                         DBEditProgramado, DBEditIndice}) {
        // These handlers use just the control that fired the event, so they capture nothing and
        // the same pair serves the four edits.
        c->OnEnter = [](QObject *s) { DestacaControle(s); };
        c->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
    LigaEntradaItem();
    DBEdit2->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    TabSheet1->OnEnter = [this](QObject *) {
        if (DBEditNomeCliente->CanFocus())
            DBEditNomeCliente->SetFocus();
    };
    // The loop runs over pointers to the form's own event members, so one handler is installed for
    // activation, deactivation and resizing alike.
    for (TNotifyEvent *evento : {&OnActivate, &OnDeactivate, &OnResize})
        *evento = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
}

TFormPVBalcao::~TFormPVBalcao() = default;

// Creates the header and line datasets, their fields and data sources, and the helper queries. It
// only defines them: the order itself is opened later by AbrePedido and AbreItens.
void TFormPVBalcao::CriaDados()
{
    // Both selects take the order code as :0 and the company as :1, and AbrePedido and AbreItens
    // fill them by position, so swapping them here would load the wrong order without an error.
    // The left joins keep an order or a line that has no matching descpv row; its descpvcod then
    // reads as 0.
    CriaDadosPedido(
        QStringLiteral("select pv.*,coalesce(descpvcod,0) as descpvcod from pv left join descpv "
                       "on descpvtipo = 'P' and pvcod = descpvpvcod and "
                       "coalesce(descpvpviprocod,0) = 0 and coalesce(descpvpviseq,0) = 0 and "
                       "(coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N') where "
                       "pvcod=:0 and pvempparcod=:1"),
        QStringLiteral(
            "delete from pv where pvempparcod = :OLD_pvempparcod and pvcod = :OLD_pvcod"),
        QStringLiteral(
            "select pvi.* ,descpvdesctab ,descpvdescsolicitado ,coalesce(descpvcod,0) as descpvcod "
            ",coalesce(descpvparecer,'') as descpvparecer from pvi left join descpv on descpvtipo "
            "= "
            "'I' and descpvpvcod = pvipvcod and descpvpviprocod = pviprocod and descpvpviseq = "
            "pviseq and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N') where "
            "pvipvcod =:0 and pvipvempparcod =:1 order by pviseq"));
    for (const auto &[campo, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"pvcliparcod", "Cliente"},
             {"pvopnfcod", "Operação"},
             {"pvplpgcod", "Plano de Pagamento"},
             {"pvtccod", "Cobrança"},
             {"pvrcaparcod", "Vendedor"},
             {"pvempparcod", "Empresa"}})
        QueryPV->AddField(QString::fromLatin1(campo), ftInteger)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    QueryPV->AddField(QStringLiteral("pvdtprog"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt Programação"));
    QueryPV->AddField(QStringLiteral("pvtipofrete"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Tipo de Frete"));
    // The same mask is set for showing and for editing, so a value does not change its look when
    // its control gains the focus.
    for (const char *dinheiro :
         {"pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvvldesc", "pvvlfrete", "pvvlseguro"})
        QueryPV->AddField(QString::fromLatin1(dinheiro), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    // Written by their own statements (the observations, the blocking note), by the in-use
    // steps only (the mark) or read from the request: never by the header writes.
    for (const char *memo : {"pvobsped", "pvobsmapa", "pvobsnf", "pvobscx", "pvbloqobs"})
        QueryPV->AddField(QString::fromLatin1(memo), ftMemo).SetReadOnly(true);
    for (const char *inteiro : {"pvusuparcodalterando", "descpvcod"})
        QueryPV->AddField(QString::fromLatin1(inteiro), ftInteger).SetReadOnly(true);
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);
    // With automatic editing off, typing in a bound control does not put the order in edit.
    // Editing has to start through tbNovoClick or tbAlterarClick, which do the preparation it
    // needs.
    DsPV->SetAutoEdit(false);

    // A new line also carries its share of the freight, 0 until the save spreads it (as the
    // desk writes it): left NULL, the first save would rewrite every line for it. Never written
    // back by the modify: the save keeps it.
    MontaComandosItensPV(
        *UsPVI,
        {"pvicadusuparcod", "pvicadhorario",  "pvialtusuparcod", "pvialthorario",  "pvipvempparcod",
         "pvipvcod",        "pvicanal",       "pviprocod",       "pviuvecod",      "pviuvedes",
         "pviuveun",        "pviuvemult",     "pviqtde",         "pviqtdeate",     "pviqtdeatecar",
         "pvivltab",        "pvivlven",       "pvivltotal",      "pvicustocompra", "pvicustoreal",
         "pvipromcod",      "pvidescqtdecod", "pviseq",          "pvibasedebcred", "pvidescflex"},
        ChaveLinhaSequenciaPV, {"pvivlfrete"});
    // These fields are calculated and are not columns of the select. They must be added before the
    // FieldByName calls below can find them. The third value is the text size, 0 for the numeric
    // ones.
    for (const auto &[campo, tipo, tamanho] :
         std::initializer_list<std::tuple<const char *, TFieldType, int>>{
             {"prodes", ftString, 120},
             {"percdesc", ftFloat, 0},
             {"vldesc", ftFloat, 0},
             {"vlunit", ftFloat, 0},
             {"vldebcred", ftFloat, 0},
             {"marcasdes", ftString, 254}})
        QueryPVI->AddCalcField(QString::fromLatin1(campo), tipo, tamanho);
    QueryPVI->FieldByName(QStringLiteral("vldebcred"))
        .SetDisplayLabel(QStringLiteral("Vl Déb/Créd"));
    QueryPVI->FieldByName(QStringLiteral("marcasdes")).SetDisplayLabel(QStringLiteral("Marca"));
    DsPVI = CriaFonteCadastro(this, QStringLiteral("DsPVI"), QueryPVI);
    // The lines follow the header's rule: no editing starts by itself from a bound control.
    DsPVI->SetAutoEdit(false);

    // The helper queries and sources are created with the form as their owner, and the defaulted
    // destructor deletes none of them by hand.
    QDescQtde = new TQuery(&dbvux(), this);
    QDescQtde->setObjectName(QStringLiteral("QDescQtde"));
    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    DsExt = new TDataSource(this);
    DsExt->setObjectName(QStringLiteral("DsExt"));
    DsExt->SetDataSet(QueryExt);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    ExecutarSQL = new TQuery(&dbvux(), this);
    ExecutarSQL->setObjectName(QStringLiteral("ExecutarSQL"));
}

// Builds the screen from top to bottom: toolbar, summary strip, pages, totals strip and status
// bar. Widgets join the vertical layout in the order in which they appear.
void TFormPVBalcao::MontaTela()
{
    CriaBarraPedido();
    tbNovo = BotaoBarra("tbNovo", "&Novo", "Insere novo registro");
    tbAlterar = BotaoBarra("tbAlterar", "&Alterar", "Altera dados do registro");
    tbGravar = BotaoBarra("tbGravar", "&Gravar", "Grava as alterações");
    tbExcluir = BotaoBarra("tbExcluir", "&Excluir", "Exclui registro");
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar", "Busca registro");
    tbImprPedido = BotaoBarra("tbImprPedido", "Impr.Pedido", "Impr.Pedido");
    tbMapearPedido = BotaoBarra("tbMapearPedido", "Impr.Mapear", "Impr.Mapear");
    tbAutorizacao = BotaoBarra("tbAutorizacao", "Autorização [F12]", "Autorização [F12]");
    tbCaixaBalcao = BotaoBarra("tbCaixaBalcao", "Caixa Balcão", "Caixa Balcão");
    // Starts hidden; DsPVStateChange shows it after looking up the logged user's privilege.
    tbCaixaBalcao->SetVisible(false);
    tbSair = BotaoBarra("tbSair", "&Sair", "Retorna");

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);

    // Summary strip.
    auto *faixa = new QWidget(c);
    auto *hf = new QHBoxLayout(faixa);
    hf->setContentsMargins(0, 0, 0, 0);
    EditFixoCliCod = CriaExibicao(faixa, QStringLiteral("EditFixoCliCod"));
    EditFixoCliDes = CriaExibicao(faixa, QStringLiteral("EditFixoCliDes"));
    Editlpdes = CriaExibicao(faixa, QStringLiteral("Editlpdes"));
    DBEdit2 = CampoBalcao(faixa, QStringLiteral("DBEdit2"), DsPV, QStringLiteral("pvcadhorario"));
    DBEdit2->SetReadOnly(true);
    EditFixoFantasia = CriaExibicao(faixa, QStringLiteral("EditFixoFantasia"));
    PanelCodigo = CriaPainelCodigo(faixa);
    hf->addWidget(new TLabel(QStringLiteral("Cliente"), faixa));
    hf->addWidget(EditFixoCliCod);
    hf->addWidget(EditFixoCliDes, 2);
    hf->addWidget(new TLabel(QStringLiteral("Livro de Preço"), faixa));
    hf->addWidget(Editlpdes, 1);
    hf->addWidget(new TLabel(QStringLiteral("Horário"), faixa));
    hf->addWidget(DBEdit2);
    hf->addWidget(new TLabel(QStringLiteral("Fantasia"), faixa));
    hf->addWidget(EditFixoFantasia, 1);
    hf->addWidget(PanelCodigo);
    v->addWidget(faixa);

    // The page control and its five sheets come before the MontaPagina calls, which fill sheets
    // that must already exist. The creation order also fixes the page indexes 0 to 4 that
    // FormKeyDown uses.
    CriaPaginasPedido(c);
    TabSheet1 = PaginaPedido("TabSheet1", "Pedido (F5)");
    TabSheet2 = PaginaPedido("TabSheet2", "Itens do Pedido (F6)");
    TabSheet3 = PaginaPedido("TabSheet3", "Débito/Crédito do Vendedor  (F7)");
    TabSheet4 = PaginaPedido("TabSheet4", "Extrato Financeiro do Cliente (F8)");
    TabSheet5 = PaginaPedido("TabSheet5", "Histórico de Compras do Cliente (F9)");
    // The stretch of 1 gives the pages the spare height, while the strips above and below keep
    // their own.
    v->addWidget(PageControl1, 1);
    MontaPaginaPedido();
    MontaPaginaItens();
    MontaPaginaDebitoCredito();
    MontaPaginasCliente();
    v->addWidget(MontaFaixaTotais(c));

    // Cleared first so that exactly the four panels of the list remain, whatever the status bar
    // held before.
    StatusBar1->Panels().Clear();
    for (int largura : {150, 200, 200, 50})
        StatusBar1->Panels().Add().SetWidth(largura);
}

// Lays the order page out on a grid. The counter linha advances as rows are added, so a row
// inserted in the middle moves those below it; the groups on the right sit at fixed rows and do
// not move.
QWidget *TFormPVBalcao::MontaPaginaPedido()
{
    QWidget *p = ConteudoRolavel(TabSheet1);
    auto *g = new QGridLayout(p);
    int linha = 0;
    auto rotulo = [&](const char *texto, int l, int col, int colunas = 1) {
        g->addWidget(new TLabel(QString::fromUtf8(texto), p), l, col, 1, colunas);
    };
    // Builds one "code, search button, description" row. The pointers come in by reference, so the
    // call fills the form's own members, and the counter is advanced at the end for the next row.
    auto codigo = [&](const char *rot, TDBEdit *&edit, const char *nome, const char *campo,
                      TBitBtn *&lista, const char *nomeLista, TEdit *&descricao,
                      const char *nomeDescricao) {
        rotulo(rot, linha, 0);
        edit = CampoBalcao(p, QString::fromLatin1(nome), DsPV, QString::fromLatin1(campo));
        lista = CriaBotaoPV(p, QString::fromLatin1(nomeLista));
        descricao = CriaEditDescricao(p, QString::fromLatin1(nomeDescricao));
        g->addWidget(edit, linha, 1);
        g->addWidget(lista, linha, 2);
        g->addWidget(descricao, linha, 3, 1, 3);
        ++linha;
    };

    rotulo("Consumidor Final (Quando venda para cliente não carteira)", linha, 0, 4);
    rotulo("CNPJ/CPF - Consumidor Final ", linha, 4, 2);
    ++linha;
    DBEditNomeCliente =
        CampoBalcao(p, QStringLiteral("DBEditNomeCliente"), DsPV, QStringLiteral("pvnomecliente"));
    DBEditCPFCliente =
        CampoBalcao(p, QStringLiteral("DBEditCPFCliente"), DsPV, QStringLiteral("pvecfcpf"));
    g->addWidget(DBEditNomeCliente, linha, 0, 1, 4);
    g->addWidget(DBEditCPFCliente, linha, 4, 1, 2);
    ++linha;
    codigo("Vendedor", DBEditRcaCod, "DBEditRcaCod", "pvrcaparcod", bbRCA, "bbRCA", EditRcaDes,
           "EditRcaDes");
    rotulo("Cliente", linha, 0);
    DBEditCliCod =
        CampoBalcao(p, QStringLiteral("DBEditCliCod"), DsPV, QStringLiteral("pvcliparcod"));
    bbCli = CriaBotaoPV(p, QStringLiteral("bbCli"));
    sbCli = CriaBotaoPV(p, QStringLiteral("sbCli"), QStringLiteral("+"));
    EditCliDes = CriaEditDescricao(p, QStringLiteral("EditCliDes"));
    g->addWidget(DBEditCliCod, linha, 1);
    g->addWidget(bbCli, linha, 2);
    g->addWidget(EditCliDes, linha, 3, 1, 2);
    g->addWidget(sbCli, linha, 5);
    ++linha;
    rotulo("Nome Fantasia", linha, 0);
    EditCliFan = CriaExibicao(p, QStringLiteral("EditCliFan"));
    g->addWidget(EditCliFan, linha, 1, 1, 3);
    EditCliCNPJCPF = CriaExibicao(p, QStringLiteral("EditCliCNPJCPF"));
    // Never made visible here, yet not idle: QueryPVAfterScroll loads the client's document into
    // it and takes documentoCliente_ from its text.
    EditCliCNPJCPF->SetVisible(false);
    g->addWidget(EditCliCNPJCPF, linha, 4);
    ++linha;
    rotulo("Limite de crédito", linha, 0);
    EditCliLimite = CriaExibicao(p, QStringLiteral("EditCliLimite"));
    g->addWidget(EditCliLimite, linha, 1);
    rotulo("Limite Disponível", linha, 2);
    EditCliLimiteDisp = CriaExibicao(p, QStringLiteral("EditCliLimiteDisp"));
    g->addWidget(EditCliLimiteDisp, linha, 3);
    ++linha;
    codigo("Cobrança", DBEditTCCod, "DBEditTCCod", "pvtccod", bbTC, "bbTC", EditTcDes, "EditTcDes");
    // The row number is kept because codigo advances linha before returning, and the average-term
    // edit has to land on the plan's row, not on the one after it.
    const int linhaPlano = linha;
    codigo("Plano", DBEditPPCod, "DBEditPPCod", "pvplpgcod", bbPP, "bbPP", EditPlpgDes,
           "EditPlpgDes");
    EditPlpgPzMedio = CriaEditDescricao(p, QStringLiteral("EditPlpgPzMedio"));
    EditPlpgPzMedio->SetVisible(false);
    g->addWidget(EditPlpgPzMedio, linhaPlano, 6);
    codigo("Operação da Nota Fiscal", DBEditOpnfCod, "DBEditOpnfCod", "pvopnfcod", bbOPNF, "bbOPNF",
           EditOpnfDes, "EditOpnfDes");
    codigo("Empresa", DBEditEmpCod, "DBEditEmpCod", "pvempparcod", bbEmp, "bbEmp", EditEmpDes,
           "EditEmpDes");
    DBEditProgramado =
        CampoBalcao(p, QStringLiteral("DBEditProgramado"), DsPV, QStringLiteral("pvdtprog"));
    DBEditProgramado->SetVisible(false);
    DBEditPedCli = CampoBalcao(p, QStringLiteral("DBEditPedCli"), DsPV, QStringLiteral("pvpedcli"));
    DBEditPedCli->SetVisible(false);

    DBRadioGroupSta = new TDBRadioGroup(p);
    DBRadioGroupSta->SetName(QStringLiteral("DBRadioGroupSta"));
    DBRadioGroupSta->SetCaption(QStringLiteral("Situação"));
    DBRadioGroupSta->SetColumns(5);
    // Each pair is the caption shown and the code stored in pvsta. Items and Values are matched by
    // position, so both must grow together: choosing the first button stores "AP", the second
    // "AA".
    for (const auto &[item, valor] :
         std::initializer_list<std::pair<const char *, const char *>>{{"Orçamento", "AP"},
                                                                      {"Aprovado", "AA"},
                                                                      {"Separando", "MP"},
                                                                      {"No caixa", "MT"},
                                                                      {"Faturado", "FT"}}) {
        DBRadioGroupSta->Items().Add(QString::fromUtf8(item));
        DBRadioGroupSta->Values().Add(QString::fromLatin1(valor));
    }
    DBRadioGroupSta->SetDataSource(DsPV);
    DBRadioGroupSta->SetDataField(QStringLiteral("pvsta"));
    // Row 2, column 6, two rows high and four columns wide: it stands to the right of the code
    // rows, which use columns 0 to 5.
    g->addWidget(DBRadioGroupSta, 2, 6, 2, 4);
    DBRadioGroupTipoFrete = CriaTipoFretePV(p, DsPV);
    g->addWidget(DBRadioGroupTipoFrete, 4, 6, 2, 4);
    GroupBoxBloqueio = new TGroupBox(p);
    GroupBoxBloqueio->setObjectName(QStringLiteral("GroupBoxBloqueio"));
    GroupBoxBloqueio->SetCaption(QStringLiteral("Bloqueio"));
    auto *hb = new QHBoxLayout(GroupBoxBloqueio);
    DBCheckBoxBloq = CriaBloqueioPV(GroupBoxBloqueio, DsPV, QStringLiteral("Bloqueado"));
    bbDetalhes =
        CriaBotaoPV(GroupBoxBloqueio, QStringLiteral("bbDetalhes"), QStringLiteral("Detalhes"));
    hb->addWidget(DBCheckBoxBloq);
    hb->addWidget(bbDetalhes);
    g->addWidget(GroupBoxBloqueio, 6, 6, 1, 4);

    PanelObservacoes = new TPanel(p);
    PanelObservacoes->SetName(QStringLiteral("PanelObservacoes"));
    PanelObservacoes->SetCaption(QString());
    auto *vo = new QVBoxLayout(PanelObservacoes);
    PageControl2 = new TPageControl(PanelObservacoes);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    // Creates a sheet with one memo filling it and returns the memo. The parent of the sheet is
    // PageControl2, so the call order below becomes the page order.
    auto memo = [this](const char *pagina, const char *caption, const char *nome) {
        auto *t = new TTabSheet(PageControl2);
        t->SetName(QString::fromLatin1(pagina));
        t->SetCaption(QString::fromUtf8(caption));
        auto *m = new TMemo(t);
        m->SetName(QString::fromLatin1(nome));
        // Read-only until DsPVStateChange opens the memos for an order being edited.
        m->SetReadOnly(true);
        m->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
        (new QVBoxLayout(t))->addWidget(m);
        return m;
    };
    // The order of these four calls is relied on: QueryPVAfterScroll changes the captions of pages
    // 0, 1 and 2 as invoice, order and map observations.
    MemoObsNF = memo("TabSheetObsNF", "Observação da Nota Fiscal", "MemoObsNF");
    MemoObsPed = memo("TabSheetObsPed", "Observação do Pedido", "MemoObsPed");
    MemoObsMap = memo("TabSheetObsMap", "Observação do Mapeamento", "MemoObsMap");
    MemoObsCX = memo("TabSheetObsCX", "Observação do Caixa", "MemoObsCX");
    vo->addWidget(PageControl2);
    // By now linha is the first free row below the company. The panel spans all ten columns there
    // and takes the remaining height.
    g->addWidget(PanelObservacoes, linha, 0, 1, 10);
    g->setRowStretch(linha, 1);
    return p;
}

// Builds the totals strip through one helper that creates and places each labelled control. Some
// are bound to header columns, while the table value, subtotal, weight and discount percentage are
// plain edits filled by code.
QWidget *TFormPVBalcao::MontaFaixaTotais(QWidget *pai)
{
    auto *painel = new TPanel(pai);
    painel->SetName(QStringLiteral("PanelTotais"));
    painel->SetCaption(QString());
    TFaixaTotaisPV faixa(painel, DsPV);
    EditTotalPercDesc = faixa.Edit("EditTotalPercDesc", "%Desc");
    DBEditVlDesc = faixa.Campo("DBEditVlDesc", "pvvldesc", "(R$)Desc", true);
    EditValorTabela = faixa.Exibicao("EditValorTabela", "Vl. Tabela");
    DBEditVlFrete = faixa.Campo("DBEditVlFrete", "pvvlfrete", "(+)Frete", true);
    DBEditVlSeguro = faixa.Campo("DBEditVlSeguro", "pvvlseguro", "(+)Seguro", true);
    EditSubTotal = faixa.Exibicao("EditSubTotal", "Sub-Total");
    EditSubTotal->SetTabStop(false);
    DBEditVlTotalAte = faixa.Campo("DBEditVlTotalAte", "pvvltotalate", "Total.Atendido");
    DBEditIndice = faixa.Campo("DBEditIndice", "pvindice", "Índice");
    EditPesoTotal = faixa.Exibicao("EditPesoTotal", "Peso");
    return painel;
}

// Stores a discount in the header, rounded to two decimals: 10.456 becomes 10.46. Outside an edit
// the call does nothing.
void TFormPVBalcao::DefineValorDesconto(double valor)
{
    // As the column keeps it (cents), so the next write finds the row as it left it.
    if (Editando())
        QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(SimpleRoundTo(valor, -2));
}

// Loads the company's switches and the user's rights into members. FormCreate calls it once, so a
// change made in the configuration while the screen is open is not noticed by these flags.
void TFormPVBalcao::LeConfiguracao()
{
    UsaCortes = ConfSBalcao(QStringLiteral("conf_usa_cortes"));
    PodeAlterarPagamento = ConfSBalcao(QStringLiteral("conf_altera_pp"));
    UsaSolicitacaoDesconto = ConfSBalcao(QStringLiteral("confusasolicitautorizdesc"));
    RegraEstoqueLoja1 = ConfSBalcao(QStringLiteral("conftravaprodutosemestoque"));
    RegraEstoqueLoja2 = ConfSBalcao(QStringLiteral("conftravaprodutosemestoquecont"));
    UsaAnaliseGrupoCliente = ConfSBalcao(QStringLiteral("confbloqgrupocliente"));
    PodeAlterarRCA = ConfSBalcao(QStringLiteral("conf_pv_altera_rca"));
    PodeAlterarPedidoMapeado =
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado);
    // The match is a case-insensitive search inside privmenuform, so any menu key containing that
    // text grants the right. The user is found by his code here, not by his login.
    AutorizadorDesconto =
        ExisteRegistroSQL(QStringLiteral("select privmenuform from priv join usu on usulogin = "
                                         "privusulogin where privmenuform ilike "
                                         "'%FormAutorizDescEspecial%' and usufunparcod = :0"),
                          Sessao.CodigoUsuario);
    // The support login passes without a query; anyone else needs the client registration in both
    // the menu and his privileges.
    PodeCadastrarCliente =
        Sessao.Login == LoginSuporte ||
        ExisteRegistroSQL(QStringLiteral("select menuform from menu join priv on privmenuform = "
                                         "menuform where menuform = 'formcli' and privusulogin = "
                                         ":0"),
                          Sessao.Login);
}

// Prepares rights, settings and the controller, then looks for an order left unfinished. Opening
// that order waits for FormShow; here it is only remembered or discarded.
void TFormPVBalcao::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    LePrivilegiosTela(DireitoIncluir, DireitoAlterar, DireitoExcluir);
    CarregaModoBuscaProduto(bbPro);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    LeConfiguracao();
    // The grid's quantity format (FormataQtdeGradePV's rule), put on the lines' fields as each
    // opening brings them.
    formatoQtdeGrade_ = ConfSBalcao(QStringLiteral("conf_usa_qtde_frac"))
                            ? QStringLiteral("#,##0.00")
                            : QStringLiteral("#,##0");
    // Created after LeConfiguracao, so the form it receives already holds its switches.
    Controle = std::make_unique<TPVControle>(this);
    for (TTabSheet *t : {TabSheet3, TabSheet4, TabSheet5})
        t->SetTabVisible(false);
    PedidoNovo = false;
    ProcuraPedidoInacabado();
}

// Asks about an order the user left unfinished in the session's company. Accepting only stores its
// code and company for FormShow; declining discards the order at once, so it will not be offered
// again.
void TFormPVBalcao::ProcuraPedidoInacabado()
{
    const int empresa = Sessao.CodigoEmpresa;
    const int pvcod = PedidoInacabadoDoUsuario(empresa, true);
    // Zero or a negative code means there is nothing to recover.
    if (pvcod <= 0)
        return;
    if (PerguntaRecuperaPedido(pvcod, empresa)) {
        PedidoRecuperar = pvcod;
        EmpresaRecuperar = empresa;
    } else {
        DescartaPedidoDigitado(pvcod, empresa, this);
    }
}

// Besides the usual start, opens the order that ProcuraPedidoInacabado set aside and puts it
// straight into alteration.
void TFormPVBalcao::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    TrazFormsAuxiliaresFrente(this);
    if (!Editando())
        IniciaFormulario(this, DsPV);
    // The values are copied and the members zeroed before the order is opened, so showing the form
    // again does not resume the same order twice.
    if (PedidoRecuperar > 0) {
        const int pvcod = PedidoRecuperar;
        const int empresa = EmpresaRecuperar;
        PedidoRecuperar = 0;
        EmpresaRecuperar = 0;
        AbrePedido(pvcod, empresa);
        AtualizaTotais();
        // Goes through the same path as the button, with its status checks. It may be refused,
        // which is why the dataset state is tested afterwards before the order is treated as new.
        tbAlterarClick(tbAlterar);
        // A resumed order was never saved: given up, it is discarded as a new one.
        if (QueryPV->State() == dsEdit)
            PedidoNovo = true;
    }
    // Called directly so that the buttons are right even when nothing above changed the dataset
    // state.
    DsPVStateChange(DsPV);
}

// Loads one header, dropping whatever was on screen. It closes first because the new parameters
// take effect at the next opening. A code with no row leaves the dataset open but empty, so
// callers and handlers must cope with that.
void TFormPVBalcao::AbrePedido(int pvcod, int empresa)
{
    QueryPV->Close();
    QueryPV->Params()[0].SetAsInteger(pvcod);
    QueryPV->Params()[1].SetAsInteger(empresa);
    QueryPV->Open();
}

// Reads the lines of the order now in the header. The keys come from QueryPV's current row, so the
// header has to be open when this is called.
void TFormPVBalcao::AbreItens()
{
    QueryPVI->Close();
    QueryPVI->Params()[0].SetAsInteger(QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    QueryPVI->Params()[1].SetAsInteger(
        QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    QueryPVI->Open();
}

// Refreshes everything that depends on the header row: descriptions, table value, weight,
// observations, lines and operation. tbNovoClick also calls it directly, after writing the new
// header. It must work for a closed or empty dataset, in which case the screen is left blank and
// the values at zero.
void TFormPVBalcao::QueryPVAfterScroll(TDataSet &)
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    MostraCodigoPainel(this, QueryPV->FieldByName(QStringLiteral("pvcod")));

    // The header's descriptions, the list value and the gross weight in one statement.
    for (TEdit *e : {EditRcaDes, EditCliDes, EditCliCNPJCPF, EditCliLimite, EditCliFan, EditTcDes,
                     EditPlpgDes, EditPlpgPzMedio, EditOpnfDes, EditEmpDes, EditCliLimiteDisp})
        e->Clear();
    double valorTabela = 0;
    PesoTotal = 0;
    // Without a row the query is skipped, and the edits cleared above stay empty instead of
    // showing the previous order.
    if (QueryPV->Active() && !QueryPV->IsEmpty()) {
        // Each line is rounded to cents before the sum: 3 units at 1.333 count as 4.00, not 3.999.
        // The left joins keep the row when a code is still empty, as in an order just created, and
        // a line without a weight adds 0.
        auto d = AbreConsultaSQL(
            QStringLiteral(
                "select rca.pardes as rcades, pcli.pardes as clides, pcli.parcnpjcpf, clilim, "
                "f_calc_clilimdisp(pvempparcod, cliparcod) as clilimdisp, pcli.parfan, tcdes, "
                "plpgdes, plpgpzmedio, opnfdes||' - '||opnfsta as opnf, "
                "emp.pardes as empdes, (select coalesce(sum(round(cast(pvivltab * pviqtde as "
                "numeric),2)),0) from pvi where pvipvempparcod = pvempparcod and pvipvcod = "
                "pvcod) as vltabela, (select coalesce(sum(pviqtde * coalesce(uvepesobruto,0)),0) "
                "from pvi left join uve on uveprocod = pviprocod and uvecod = pviuvecod where "
                "pvipvempparcod = pvempparcod and pvipvcod = pvcod) as peso from pv left join par "
                "rca on rca.parcod = pvrcaparcod left join par pcli on pcli.parcod = pvcliparcod "
                "left join cli on cliparcod = pvcliparcod left join tc on tccod = pvtccod left "
                "join plpg on plpgcod = pvplpgcod left join opnf on opnfcod = pvopnfcod left join "
                "par emp on emp.parcod = pvempparcod where pvcod = :0 and pvempparcod = :1"),
            VarArrayOf({pvcod, empresa}));
        if (!d->IsEmpty()) {
            for (const auto &[edit, coluna] :
                 std::initializer_list<std::pair<TEdit *, const char *>>{
                     {EditRcaDes, "rcades"},
                     {EditCliDes, "clides"},
                     {EditCliCNPJCPF, "parcnpjcpf"},
                     {EditCliFan, "parfan"},
                     {EditTcDes, "tcdes"},
                     {EditPlpgDes, "plpgdes"},
                     {EditPlpgPzMedio, "plpgpzmedio"},
                     {EditOpnfDes, "opnf"},
                     {EditEmpDes, "empdes"}})
                edit->SetText(d->FieldByName(QString::fromLatin1(coluna)).AsString());
            // A missing limit stays blank, which tells it apart from a limit of 0,00.
            if (!d->FieldByName(QStringLiteral("clilim")).IsNull())
                EditCliLimite->SetText(
                    FormataValor(d->FieldByName(QStringLiteral("clilim")).AsFloat()));
            // The client's available credit as choosing him shows it (a party without a
            // client row has none: 0,00).
            if (QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() > 0)
                EditCliLimiteDisp->SetText(
                    FormataValor(d->FieldByName(QStringLiteral("clilimdisp")).AsFloat()));
            valorTabela = d->FieldByName(QStringLiteral("vltabela")).AsFloat();
            PesoTotal = d->FieldByName(QStringLiteral("peso")).AsFloat();
        }
    }
    // This text is more than display: AtualizaTotais reads the table value back from it, so it
    // must be set before that call.
    EditValorTabela->SetText(FormataValor(valorTabela));
    EditPesoTotal->SetText(FormatFloat(QStringLiteral("#,##0.000"), PesoTotal));
    // The strip above the pages repeats the client from the edits just filled, so he stays visible
    // on the other pages. A code of zero is shown as blank.
    const int cliente =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() : 0;
    EditFixoCliCod->SetText(cliente > 0 ? QString::number(cliente) : QString());
    EditFixoCliDes->SetText(EditCliDes->Text());
    EditFixoFantasia->SetText(EditCliFan->Text());
    Editlpdes->SetText(QStringLiteral("LIVRO DE PRECO"));
    CarregaDadosRCA();
    AtualizaTotais();

    // The memos are loaded first, because the captions and the panel colour below depend on which
    // of them came back with text.
    CarregaObservacoes();
    const bool temNF = !MemoObsNF->Text().isEmpty();
    const bool temPed = !MemoObsPed->Text().isEmpty();
    const bool temMap = !MemoObsMap->Text().isEmpty();
    const QString nova = QStringLiteral(" - NOVA OBSERVAÇÃO");
    static_cast<TTabSheet *>(PageControl2->Pages(0))
        ->SetCaption(QStringLiteral("Observação da Nota Fiscal") + (temNF ? nova : QString()));
    static_cast<TTabSheet *>(PageControl2->Pages(1))
        ->SetCaption(QStringLiteral("Observação do Pedido") + (temPed ? nova : QString()));
    static_cast<TTabSheet *>(PageControl2->Pages(2))
        ->SetCaption(QStringLiteral("Obeservação do Mapeamento") + (temMap ? nova : QString()));
    // Yellow when the invoice, order or map observation has text. The cash register observation
    // does not take part in the test.
    PanelObservacoes->SetColor(temNF || temPed || temMap ? clYellow : clBtnFace);

    // The lines and the two remembered values are reset before the code is tested, so an empty
    // header keeps nothing from the order shown before.
    QueryPVI->Close();
    SituacaoInicial.clear();
    documentoCliente_.clear();
    if (pvcod > 0) {
        Controle->CarregaItens(pvcod, empresa);
        SituacaoInicial = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
        // The document is remembered as stored, before the edit is overwritten with the formatted
        // version. HabilitaCabecalho compares the raw text with "*" to recognise a walk-in client.
        documentoCliente_ = EditCliCNPJCPF->Text().trimmed();
        EditCliCNPJCPF->SetText(FormataCPFCNPJ(documentoCliente_));
    }
    if (QueryPV->Active())
        AbreItens();
    // Starts from a blank record, so an order without an operation does not inherit the rules of
    // the previous one.
    OperacaoPedido = RegistroOpnf();
    if (QueryPV->Active() && QueryPV->FieldByName(QStringLiteral("pvopnfcod")).AsInteger() > 0)
        CarregaOpnf(QueryPV->FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    const double desconto =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat() : 0;
    // The percentage is recovered from the stored value: 15,00 off a table value of 200,00 shows
    // 7,50. Both tests are needed: the first leaves the edit blank without a discount, the second
    // avoids dividing by zero.
    if (desconto > 0 && valorTabela > 0)
        EditTotalPercDesc->SetText(FormataValor(desconto / valorTabela * 100));
    else
        EditTotalPercDesc->Clear();
}

// Recalculates the subtotal as table value minus discount and, while editing, the order totals as
// subtotal plus freight. With 200,00 of table value, 15,00 of discount and 10,00 of freight the
// subtotal is 185,00 and the totals are 195,00.
void TFormPVBalcao::AtualizaTotais()
{
    const double subTotal =
        ValorEditBalcao(EditValorTabela) -
        (QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat() : 0);
    EditSubTotal->SetText(FormataValor(subTotal));
    // Fields can be assigned only in an edit or insert. While browsing, just the subtotal on
    // screen is refreshed and the stored totals stay as they are.
    if (Editando()) {
        // Rounded to cents before being stored, and the same number goes to all three columns so
        // that they cannot differ from each other here.
        const double total = SimpleRoundTo(
            subTotal + QueryPV->FieldByName(QStringLiteral("pvvlfrete")).AsFloat(), -2);
        QueryPV->FieldByName(QStringLiteral("pvvltotal")).SetAsFloat(total);
        QueryPV->FieldByName(QStringLiteral("pvvltotalate")).SetAsFloat(total);
        QueryPV->FieldByName(QStringLiteral("pvvltotalatecar")).SetAsFloat(total);
    }
}

// Fills the four memos and remembers their texts. GravaObservacoes later compares the memos with
// those copies to find out what the user changed.
void TFormPVBalcao::CarregaObservacoes()
{
    for (TMemo *m : {MemoObsPed, MemoObsMap, MemoObsNF, MemoObsCX})
        m->Clear();
    ObsPedido.clear();
    ObsMapa.clear();
    ObsNF.clear();
    ObsCaixa.clear();
    const int pvcod =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    // With no order the memos and the remembered texts both stay empty, so nothing will look
    // changed.
    if (pvcod <= 0)
        return;
    auto q = AbreConsultaSQL(
        QStringLiteral("select pvobsped,pvobsmapa,pvobsNF, pvobscx from pv "
                       "where pvcod = :0 and pvempparcod = :1"),
        VarArrayOf({pvcod, QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger()}));
    if (q->IsEmpty())
        return;
    MemoObsPed->SetText(RemoveAcentos(q->FieldByName(QStringLiteral("pvobsped")).AsString()));
    MemoObsMap->SetText(RemoveAcentos(q->FieldByName(QStringLiteral("pvobsmapa")).AsString()));
    MemoObsNF->SetText(RemoveAcentos(q->FieldByName(QStringLiteral("pvobsnf")).AsString()));
    MemoObsCX->SetText(RemoveAcentos(q->FieldByName(QStringLiteral("pvobscx")).AsString()));
    // The copies are taken from the memos, not from the query, so any change a memo makes to its
    // text on loading is not mistaken later for the user's typing.
    ObsPedido = MemoObsPed->Text();
    ObsMapa = MemoObsMap->Text();
    ObsNF = MemoObsNF->Text();
    ObsCaixa = MemoObsCX->Text();
}

// Writes the changed observations, each with its own update. The memos are not bound to the
// header, whose observation fields are read-only, so a header post does not carry them.
void TFormPVBalcao::GravaObservacoes()
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    // The column names are this function's literals.
    for (const auto &[memo, lembrado, coluna] :
         std::initializer_list<std::tuple<TMemo *, QString *, const char *>>{
             {MemoObsPed, &ObsPedido, "pvobsped"},
             {MemoObsMap, &ObsMapa, "pvobsmapa"},
             {MemoObsNF, &ObsNF, "pvobsnf"},
             {MemoObsCX, &ObsCaixa, "pvobscx"}}) {
        // Accents are removed here as they were on loading, so both sides of the comparison are in
        // the same form and adding just an accent causes no write.
        const QString texto = RemoveAcentos(memo->Text());
        if (texto == *lembrado)
            continue;
        // The remembered text is replaced after the update has run. If the statement raises an
        // exception, the old copy remains and the next call tries that column again.
        ExecutaSQL(QStringLiteral("update pv set %1 = :0 where pvcod = :1 and pvempparcod = :2")
                       .arg(QString::fromLatin1(coluna)),
                   VarArrayOf({texto, pvcod, empresa}));
        *lembrado = texto;
    }
}

void TFormPVBalcao::GravaCabecalhoParcial()
{
    // tbNovoClick uses this to give a new order its row before the user types anything.
    GravaPedidoEItens();
}

// Decides which header codes may be changed, from the dataset state, the origin of the order, its
// lines and its client. It walks the lines, so it must leave the grid on the line where it found
// it.
void TFormPVBalcao::HabilitaCabecalho()
{
    const TDataSetState estado = QueryPV->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // A new order is written at once and typed in edit: it counts as being inserted.
    const bool editavel =
        estado == dsInsert || (estado == dsEdit && (PedidoNovo || PodeAlterarPagamento));
    // One promotional line is enough to lock operation, plan and collection type, so the scan
    // stops at the first one with a promotion code above zero.
    bool promocao = false;
    int linhas = 0;
    if (QueryPVI->Active()) {
        linhas = QueryPVI->RecordCount();
        // The position is saved before the walk and the controls are detached during it, so the
        // grid does not scroll line by line.
        const int atual = QueryPVI->RecNo();
        QueryPVI->DisableControls();
        for (QueryPVI->First(); !QueryPVI->Eof() && !promocao; QueryPVI->Next())
            promocao = QueryPVI->FieldByName(QStringLiteral("pvipromcod")).AsInteger() > 0;
        // With no lines there is no position to go back to, so the record number is restored only
        // when it is above zero.
        if (atual > 0)
            QueryPVI->SetRecNo(atual);
        QueryPVI->EnableControls();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditOpnfCod, bbOPNF, DBEditPPCod, bbPP,
                                                       DBEditTCCod, bbTC})
        w->setEnabled(editavel && !promocao);
    // A walk-in client ("*") may be replaced on any order being edited.
    const bool avulso = documentoCliente_ == QLatin1String("*");
    DBEditCliCod->setEnabled(editando && (editavel || avulso));
    bbCli->setEnabled(editando && (editavel || avulso));
    // The company only while the order has no items.
    DBEditEmpCod->setEnabled(editando && linhas == 0);
    bbEmp->setEnabled(editando && linhas == 0);
    EditTotalPercDesc->setEnabled(editando);
    bbRCA->setEnabled(true);
    // A seller that came from the defaults is fixed: RCADoPadrao keeps his code closed even on a
    // new order.
    DBEditRcaCod->setEnabled(editavel && !RCADoPadrao);
}

// Brings buttons, edits and memos into line with the dataset state. Other methods also call it by
// hand after opening, saving or cancelling, so it must be repeatable and accept a closed dataset.
void TFormPVBalcao::DsPVStateChange(QObject *)
{
    const bool editando = Editando();
    const bool navegando = QueryPV->State() == dsBrowse;
    HabilitaCabecalho();
    // The general toolbar rules come first; the settings further down refine them for this screen
    // and would be overwritten if they ran earlier.
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    DBEditPPCod->SetReadOnly(editando && !PodeAlterarPagamento);
    bbPP->setEnabled(editando && PodeAlterarPagamento);
    const bool temPedido =
        QueryPV->Active() && QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() > 0;
    bbDetalhes->setEnabled(temPedido);
    sbCli->setEnabled(editando && PodeCadastrarCliente);
    // Needs an order in edit. New orders qualify as well, since they are written at once and then
    // typed in that state.
    tbAutorizacao->SetEnabled(QueryPV->State() == dsEdit);
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMap, MemoObsCX})
        m->SetReadOnly(!editando);
    // Everything used to enter an item opens and closes together with the edit. The background
    // colour changes with it, so a closed field can be recognised.
    HabilitaControles({bbPro, bbseta, bbOrigemPreco, sbCesta}, editando);
    HabilitaControlesCor({EditProCod, EditPercDescAplicado, EditVlVenda, EditQtde}, editando,
                         editando ? clWindow : clInfoBk);
    // Available just while the quantity-discount query is open and has rows.
    bbDescQtde->SetEnabled(editando && QDescQtde->Active() && !QDescQtde->IsEmpty());
    const QString sta =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() : QString();
    const QString bloq =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvbloq")).AsString() : QString();
    const bool vivo = temPedido && sta != QLatin1String("EX");
    // The map needs a saved order that is not being edited, not deleted ("EX"), not blocked
    // (pvbloq "N") and past the quotation stage ("AP"). An approved, unblocked order passes; the
    // same order in edit does not.
    tbMapearPedido->SetEnabled(navegando && vivo && bloq == QLatin1String("N") &&
                               sta != QLatin1String("AP"));
    tbImprPedido->SetEnabled(navegando && vivo);
    tbCaixaBalcao->SetEnabled(navegando && vivo);
    // The privilege is looked up on each call, except for the support login, which short-circuits
    // the query.
    tbCaixaBalcao->SetVisible(
        Sessao.Login == LoginSuporte ||
        ExisteRegistroSQL(QStringLiteral("select privmenuform from priv where (privmenuform = "
                                         "'formcaixabalcao' ) and privusulogin =:0 "),
                          Sessao.Login));
    // A deleted order is not deleted again.
    if (sta == QLatin1String("EX"))
        tbExcluir->SetEnabled(false);
    EditSubTotal->SetReadOnly(true);
    EditSubTotal->SetColor(clInfoBk);
    EditSubTotal->SetTabStop(false);
}

// Sets up a header just inserted. Focus goes to the seller's code, the weight of the former order
// is wiped, and the common order defaults are filled in by the shared routine.
void TFormPVBalcao::QueryPVNewRecord(TDataSet &d)
{
    FocaCampoCodigo(&d.FieldByName(QStringLiteral("pvrcaparcod")));
    EditPesoTotal->Clear();
    PreencheNovoPedido(d, QStringLiteral("BL"));
}

// Runs just before the header is posted, so the user stamp is part of the same write and the
// commands are prepared for that write with the order's two-column key.
void TFormPVBalcao::QueryPVBeforePost(TDataSet &d)
{
    // The counter order records its latest alterer.
    CarimbaPedido(d, false);
    // The order by company and code.
    MontaComandosGravacao(DsPV, QStringLiteral("pv"),
                          VarArrayOf({QStringLiteral("pvempparcod"), QStringLiteral("pvcod")}));
}

// Starts an order by inserting its header and writing it immediately, then loads the counter
// defaults into it. Having a stored row from the start is also what allows an interrupted order to
// be found and offered again at the next opening.
void TFormPVBalcao::tbNovoClick(QObject *)
{
    // A fresh controller replaces the previous one, so nothing it gathered for the former order
    // reaches this one.
    Controle = std::make_unique<TPVControle>(this);
    PageControl1->SetActivePageIndex(0);
    if (!QueryPV->Active())
        QueryPV->Open();
    QueryPV->Insert();
    EditValorTabela->SetText(FormatFloat(QStringLiteral("#,#0.00"), 0));
    EditSubTotal->SetText(FormatFloat(QStringLiteral("#,#0.00"), 0));
    EditTotalPercDesc->Clear();
    // A fragment beginning with "and": it can only be appended to a statement that already has a
    // where clause.
    CondicaoVendeCPF = QStringLiteral(" and eol_vende_cpf = 'S' ");
    RCADoPadrao = false;
    ClienteDoPadrao = false;
    try {
        GravaCabecalhoParcial();
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        // If the first write fails, both the inserted row and its pending update are dropped.
        // Without the second call the failed row would remain queued for a later write.
        QueryPV->Cancel();
        QueryPV->CancelUpdates();
        DsPVStateChange(DsPV);
        return;
    }
    // Must be set before HabilitaCabecalho runs: the new order is in edit, and this flag is what
    // opens its header codes to a user who may not alter the payment.
    PedidoNovo = true;
    QueryPVAfterScroll(*QueryPV);
    HabilitaCabecalho();
    CarregaPadroesBalcao();
    // The operation is loaded again because the defaults may have just filled in a code that was
    // still empty when QueryPVAfterScroll looked at it.
    OperacaoPedido = RegistroOpnf();
    CarregaOpnf(QueryPV->FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    // Comes after the defaults, so it skips the codes they filled.
    FocaPrimeiroVazio();
    PedidoNovo = true;
    // Kept as the starting status that the save later compares against, as tbAlterarClick does for
    // an existing order.
    SituacaoInicial = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    DsPVStateChange(DsPV);
}

// Puts the focus on the first header code still empty, in the order of the list. When all have a
// value the focus stays where CarregaPadroesBalcao left it.
void TFormPVBalcao::FocaPrimeiroVazio()
{
    for (const auto &[campo, edit] :
         std::initializer_list<std::pair<const char *, TDBEdit *>>{{"pvrcaparcod", DBEditRcaCod},
                                                                   {"pvcliparcod", DBEditCliCod},
                                                                   {"pvopnfcod", DBEditOpnfCod},
                                                                   {"pvplpgcod", DBEditPPCod},
                                                                   {"pvtccod", DBEditTCCod},
                                                                   {"pvempparcod", DBEditEmpCod}})
        if (QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger() <= 0) {
            // The active control is recorded even if the edit cannot take the focus yet, for
            // instance while its page is hidden.
            SetActiveControl(edit);
            if (edit->CanFocus())
                edit->SetFocus();
            return;
        }
}

// Fills a new order with the company's counter defaults, in the order seller, client, operation,
// plan and collection type. It writes the descriptions itself, since the header is not reread
// afterwards. The dataset must be in edit.
void TFormPVBalcao::CarregaPadroesBalcao()
{
    auto padroes = AbreConsultaSQL(
        QStringLiteral("select  conf_cli_pvvarejo ,conf_rca_pvvarejo, conf_opnf_pvvarejo, "
                       "conf_tc_pvvarejo, conf_pp_pvvarejo from conf where confempparcod = :0"),
        QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    // A company without a configuration row yields 0 for each default, and 0 means "no default",
    // so the steps below are simply skipped.
    auto padrao = [&](const char *coluna) {
        return padroes->IsEmpty() ? 0
                                  : padroes->FieldByName(QString::fromLatin1(coluna)).AsInteger();
    };
    auto define = [this](const char *campo, int valor) {
        QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    };
    // 1. The seller: the default, else the logged user when he is a seller.
    if (padrao("conf_rca_pvvarejo") > 0) {
        define("pvrcaparcod", padrao("conf_rca_pvvarejo"));
        RCADoPadrao = true;
    } else if (!PodeAlterarRCA) {
        // Reached without a default seller when the user may not choose one. He must then be a
        // seller himself; otherwise he is warned and the code stays empty.
        if (!ExisteRegistroSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = :0"),
                               Sessao.CodigoUsuario)) {
            MostraMensagem(QStringLiteral("O usuário logado não é Vendedor"), MENS_ADVERTENCIA);
        } else {
            define("pvrcaparcod", Sessao.CodigoUsuario);
            RCADoPadrao = true;
        }
    }
    // Read back from the field, so one lookup serves both the configured seller and the logged
    // user.
    const int vendedor = QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger();
    if (vendedor > 0)
        EditRcaDes->SetText(
            RetornaValorSQL(SqlDescricaoBalcao.arg(QStringLiteral("pardes"), QStringLiteral("par"),
                                                   QStringLiteral("parcod")),
                            vendedor)
                .AsString());
    // 2. The client.
    if (padrao("conf_cli_pvvarejo") > 0) {
        define("pvcliparcod", padrao("conf_cli_pvvarejo"));
        auto cli = AbreConsultaSQL(QStringLiteral("select parcod,pardes,parfan,parcnpjcpf from "
                                                  "par where parcod = :0"),
                                   padrao("conf_cli_pvvarejo"));
        EditCliDes->SetText(cli->FieldByName(QStringLiteral("pardes")).AsString());
        EditCliFan->SetText(cli->FieldByName(QStringLiteral("parfan")).AsString());
        // The raw document replaces the one of the former client, and the edit gets the formatted
        // text, the same split QueryPVAfterScroll makes.
        documentoCliente_ = cli->FieldByName(QStringLiteral("parcnpjcpf")).AsString().trimmed();
        EditCliCNPJCPF->SetText(FormataCPFCNPJ(documentoCliente_));
        EditFixoCliCod->SetText(QString::number(padrao("conf_cli_pvvarejo")));
        EditFixoCliDes->SetText(EditCliDes->Text());
        EditFixoFantasia->SetText(EditCliFan->Text());
        ClienteDoPadrao = true;
    }
    // 3. The operation.
    if (padrao("conf_opnf_pvvarejo") > 0) {
        define("pvopnfcod", padrao("conf_opnf_pvvarejo"));
        EditOpnfDes->SetText(RetornaValorSQL(QStringLiteral("select opnfdes from opnf where "
                                                            "opnfcod = :0"),
                                             padrao("conf_opnf_pvvarejo"))
                                 .AsString());
    }
    // 4. Without a client the user chooses one.
    if (QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() <= 0) {
        // Leaves here without touching plan and collection type: with no client chosen yet, their
        // defaults are not applied.
        SetActiveControl(DBEditCliCod);
        if (DBEditCliCod->CanFocus())
            DBEditCliCod->SetFocus();
        return;
    }
    // 5. Plan and collection type, then the consumer's name.
    if (padrao("conf_pp_pvvarejo") > 0) {
        define("pvplpgcod", padrao("conf_pp_pvvarejo"));
        EditPlpgDes->SetText(RetornaValorSQL(SqlDescricaoBalcao.arg(QStringLiteral("plpgdes"),
                                                                    QStringLiteral("plpg"),
                                                                    QStringLiteral("plpgcod")),
                                             padrao("conf_pp_pvvarejo"))
                                 .AsString());
    }
    if (padrao("conf_tc_pvvarejo") > 0) {
        define("pvtccod", padrao("conf_tc_pvvarejo"));
        EditTcDes->SetText(
            RetornaValorSQL(SqlDescricaoBalcao.arg(QStringLiteral("tcdes"), QStringLiteral("tc"),
                                                   QStringLiteral("tccod")),
                            padrao("conf_tc_pvvarejo"))
                .AsString());
    }
    // Reached when the client is known. FocaPrimeiroVazio may still move the focus afterwards if
    // another code is empty.
    SetActiveControl(DBEditNomeCliente);
    if (DBEditNomeCliente->CanFocus())
        DBEditNomeCliente->SetFocus();
}

// Undoes the choice of a client. The collection type and the plan are cleared with him, codes and
// descriptions alike, so the terms of one client are not left for the next. The fields become
// null, not zero, and need the dataset in edit.
void TFormPVBalcao::LimpaCliente()
{
    for (const char *campo : {"pvcliparcod", "pvtccod", "pvplpgcod"})
        QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    for (TEdit *e : {EditCliDes, EditCliCNPJCPF, EditCliLimite, EditCliLimiteDisp, EditCliFan,
                     EditTcDes, EditPlpgDes, EditPlpgPzMedio, EditFixoCliDes, Editlpdes})
        e->Clear();
}

// Returns the reason why an order in this status cannot undergo the action, or an empty text when
// it can. The action is a word for the message, such as "alteração", and the right to change
// mapped orders is taken into account.
QString TFormPVBalcao::RecusaPorStatus(const QString &sta, const QString &acao) const
{
    return RecusaStatusPedidoBalcao(sta, acao, PodeAlterarPedidoMapeado);
}

// Puts the order into alteration. The database side goes first, checking the status and marking
// the order as in use; only when it accepts does the dataset enter edit.
void TFormPVBalcao::tbAlterarClick(QObject *)
{
    int empresa = 0;
    // The company comes back through the parameter. A code of zero or less means there is no order
    // to alter, and the click ends quietly.
    const int pvcod = PedidoParaAlterar(empresa);
    if (pvcod <= 0)
        return;
    bool emUso = false;
    QString recusa;
    try {
        // The status rule is passed as a callback, so it is applied to the status that the routine
        // reads, not to the one on screen, which may be old.
        recusa = IniciaAlteracaoPedido(
            pvcod, empresa,
            [this](const QString &sta) {
                return RecusaPorStatus(sta, QStringLiteral("alteração"));
            },
            &emUso, this);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    if (!recusa.isEmpty()) {
        // An order in use by someone else is reported as information; a refusal by status is a
        // warning.
        MostraMensagem(recusa, emUso ? MENS_INFORMACAO : MENS_ADVERTENCIA);
        return;
    }
    // The row as the transaction left it (situation and mark).
    AbrePedido(pvcod, empresa);
    QueryPV->Edit();
    // Taken from the reopened row and handed to the save as StatusInicial, so it has to be read
    // before the user can change the status.
    SituacaoInicial = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    DsPVStateChange(DsPV);
}

// Deletes the order on screen after checking its status. Nothing happens without an order or
// during an edit.
void TFormPVBalcao::tbExcluirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty() || Editando())
        return;
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    // The status is read again from the table, since another user may have moved the order on
    // since it was loaded here.
    const QString sta = RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod=:0 and "
                                                       "pvempparcod = :1"),
                                        VarArrayOf({pvcod, empresa}))
                            .AsString();
    const QString recusa = RecusaPorStatus(sta, QStringLiteral("exclusão"));
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        return;
    }
    // The dialog deletes the order with its reason, its loading when no other order shares it,
    // and releases what its lines held, in one transaction.
    if (!ExcluiPedido(QStringLiteral("formpvbalcao")))
        return;
    // Reopened to show the order as the deletion left it.
    AbrePedido(pvcod, empresa);
    DsPVStateChange(DsPV);
    tbExcluir->SetEnabled(false);
}

void TFormPVBalcao::tbBuscarClick(QObject *)
{
    auto *busca = CreateForm<TFormPVBalcaoBusca>();
    // The search works directly on the form's header dataset, so a chosen order is already in
    // place when the dialog closes.
    busca->Pedido = QueryPV;
    if (busca->ShowModal() == mrOk) {
        // An order found by search was not started here. Leaving the flag set would make giving up
        // a later alteration discard it.
        PedidoNovo = false;
        if (RCAUsaDebitoCredito)
            CarregaDebitoCreditoRCA();
    }
    delete busca;
    DsPVStateChange(DsPV);
}

// Gives up the edit in the database: a new order is discarded, an existing one has its alteration
// abandoned. Returns false when that fails, so the caller can tell that the edit is still pending.
// Without a valid code there is nothing to undo and it returns true.
bool TFormPVBalcao::DescartaEdicao(int pvcod, int empresa)
{
    try {
        if (PedidoNovo && pvcod > 0) {
            DescartaPedidoDigitado(pvcod, empresa, this);
            // Cleared only after the discard succeeds; on an exception the order is still new and
            // the next attempt discards it again.
            PedidoNovo = false;
        } else if (pvcod > 0) {
            DesisteAlteracaoPedido(pvcod, empresa);
        }
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormPVBalcao::bbsetaClick(QObject *)
{
    // The button's caption is itself the stored search mode: the next one is worked out from the
    // text shown.
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
}

namespace {

// The print manager for an operation on the current order.
void ImprimePedidoBalcao(TQuery *pv, const QString &operacao)
{
    // A closed or empty dataset gives code 0, which the test below turns into a message instead of
    // an empty printout.
    const int pvcod =
        pv->Active() && !pv->IsEmpty() ? pv->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    if (pvcod < 1) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um pedido"), MENS_INFORMACAO);
        return;
    }
    try {
        // The order goes to the print manager as a text parameter: order 123 becomes
        // "P_PVCOD=123".
        AbreGerenciadorImpressao(operacao, QStringLiteral("P_PVCOD=") + QString::number(pvcod));
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

} // namespace

void TFormPVBalcao::tbImprPedidoClick(QObject *)
{
    ImprimePedidoBalcao(QueryPV, QStringLiteral("PEDIDO_BALCAO"));
}

void TFormPVBalcao::tbMapearPedidoClick(QObject *)
{
    ImprimePedidoBalcao(QueryPV, QStringLiteral("MAPA_SEP_PED"));
}

void TFormPVBalcao::tbCaixaBalcaoClick(QObject *)
{
    // The counter cash register by its menu key (the dispatcher tells when it is not there).
    AbrirTelaPorMenuForm(QStringLiteral("formcaixabalcao"));
}

// ---- The save ----

TPedidoGravacaoPVBalcao TFormPVBalcao::DadosGravacaoBalcao()
{
    // Collects the order into a plain structure for the save service, so the service checks and
    // writes values instead of reading controls. It must run after UpdateRecord, or the last text
    // typed would be missing. Nulls count as 0.
    auto numero = [](const TField &f) { return f.IsNull() ? 0.0 : f.AsFloat(); };
    TPedidoGravacaoPVBalcao e;
    // The two arrays are paired by position, memo with remembered text: invoice, order, map, cash
    // register. Changing the order of one alone would compare a memo with another's former text.
    const TMemo *memos[4] = {MemoObsNF, MemoObsPed, MemoObsMap, MemoObsCX};
    const QString *lembradas[4] = {&ObsNF, &ObsPedido, &ObsMapa, &ObsCaixa};
    PreencheCabecalhoGravacaoPV(e, *QueryPV, *DBRadioGroupSta, *EditSubTotal, memos, lembradas);
    e.PedidoNovo = PedidoNovo;
    e.StatusInicial = SituacaoInicial;
    e.MediaDescontoFlexivel = QueryPVI->Active() ? MediaDescontoFlexivel() : 0;
    e.NomeConsumidor = QueryPV->FieldByName(QStringLiteral("pvnomecliente")).AsString();
    if (QueryPVI->Active()) {
        // The lines are read by walking the dataset with the controls detached, and the current
        // line is restored at the end, as in HabilitaCabecalho.
        const int atual = QueryPVI->RecNo();
        QueryPVI->DisableControls();
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
            auto i = [this, &numero](const char *nome) {
                return numero(QueryPVI->FieldByName(QString::fromLatin1(nome)));
            };
            // The values are matched to the item's members by position. Neighbouring ones share
            // the same type, so a swap would compile and store, for example, the ordered quantity
            // as the attended one.
            e.Itens.push_back({int(i("pviseq")), int(i("pviprocod")), int(i("pviuvecod")),
                               i("pviqtde"), i("pviqtdeate"), i("pvivlven"), int(i("pvipromcod")),
                               int(i("pvidescqtdecod"))});
        }
        if (atual > 0)
            QueryPVI->SetRecNo(atual);
        QueryPVI->EnableControls();
    }
    e.UsaSolicitacaoDesconto = UsaSolicitacaoDesconto;
    e.AlterarPedidoMapeado = PodeAlterarPedidoMapeado;
    e.AutorizadorDesconto = AutorizadorDesconto;
    e.Usuario = Sessao.CodigoUsuario;
    return e;
}

// Shows why the service refused the save. A refusal tied to a header field is shown against that
// field, which is first set to zero if the refusal asks for it; any other, or one naming a field
// QueryPV lacks, becomes a plain warning.
void TFormPVBalcao::MostraRecusaGravacaoBalcao(const TRecusaGravacaoPV &e)
{
    if (e.Alvo() == TRecusaGravacaoPV::alCampo)
        if (TField *f = QueryPV->FindField(e.Campo())) {
            if (e.ZeraCampo())
                f->SetAsFloat(0);
            MostraExcecaoDataSet(TExcecaoDataSet(e.Message(), false, f), PageControl1);
            return;
        }
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

// Saves in stages: confirm, settle the active control, collect, check, ask, write, reopen. Until
// the write has succeeded the dataset stays in edit, so after a refusal the user can correct the
// order and try again.
void TFormPVBalcao::tbGravarClick(QObject *)
{
    if (!QueryPV->Active() || !Editando())
        return;
    if (MostraMensagem(TServicoGravacaoPVBalcao::PerguntaConfirmacao(), MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // Validates the code in the control that still has the focus, which has not been left yet
        // when the save is called for.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &sql) {
            MontaSQLBusca(s, tipo, sql);
        });
        // Moves text still held by the bound controls into the fields, so that DadosGravacaoBalcao
        // reads what is on screen.
        QueryPV->UpdateRecord();
        TServicoGravacaoPVBalcao servico(DadosGravacaoBalcao());
        // Returns the questions that need an answer from the user. An empty LimiteCredito text and
        // a false BloqueioSeparacao mean there is nothing to ask.
        const TPerguntasGravacaoPVBalcao perguntas = servico.Verificar();
        VerificaCamposObrigatorios(*DsPV);
        // The questions before the transaction: no dialog is open while the save holds its
        // locks.
        TRespostasGravacaoPVBalcao respostas;
        if (!perguntas.LimiteCredito.isEmpty()) {
            // Declining ends the save with the refusal shown against the order total. Accepting
            // continues, but asks the service to request an authorization.
            if (MostraMensagem(perguntas.LimiteCredito, MENS_CONFIRMACAO) != mrYes) {
                MostraExcecaoDataSet(
                    TExcecaoDataSet(perguntas.RecusaLimiteCredito, false,
                                    &QueryPV->FieldByName(QStringLiteral("pvvltotal"))),
                    PageControl1);
                return;
            }
            respostas.RequisitarAutorizacao = true;
        }
        if (perguntas.BloqueioSeparacao)
            respostas.BloquearSeparacao =
                MostraMensagem(TServicoGravacaoPVBalcao::PerguntaBloqueio(), MENS_CONFIRMACAO) ==
                mrYes;
        // The one call that writes. An exception here goes to the handlers below, before any of
        // the screen state has been touched.
        const TResultadoGravacaoPVBalcao r = servico.Gravar(respostas, this);

        // Saved, with its loading and its move to separation: the order shown as stored.
        const int pvcod = CodigoPedidoTela();
        // Code and company are read before the dataset is cancelled, since the reopening needs
        // them.
        const int empresa = EmpresaPedidoTela();
        // The service has already written the order, so the copies pending in both datasets are
        // thrown away. Left queued, they could be written again over the stored rows.
        if (QueryPVI->Active())
            QueryPVI->CancelUpdates();
        QueryPV->Cancel();
        QueryPV->CancelUpdates();
        // Cleared before the order is reopened: from here on it is a saved order, and closing the
        // form must not discard it.
        PedidoNovo = false;
        PageControl1->SetActivePageIndex(0);
        AbrePedido(pvcod, empresa);
        DsPVStateChange(DsPV);
        // The notices appear after the order is stored and shown again, so an open message does
        // not hold back the save. Empty ones are skipped.
        for (const QString &aviso :
             {r.AvisoCortes, r.AvisoRestricao, r.AvisoBloqueio, r.AvisoSeparacao})
            if (!aviso.isEmpty())
                MostraMensagem(aviso, MENS_INFORMACAO);
        // The automatic map: a printout this version does not make is told once, not after
        // every save.
        if (r.ImprimeMapa) {
            if (GerenciadorImpressaoDisponivel())
                tbMapearPedidoClick(tbMapearPedido);
            else
                AvisaImpressaoIndisponivel(QStringLiteral("do mapa de separação"));
        }
    } catch (const TRecusaGravacaoPV &e) {
        // The specific handlers stand before the general one, which would otherwise catch their
        // cases with a plain warning. EAbort is a silent cancellation and shows nothing.
        MostraRecusaGravacaoBalcao(e);
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPVBalcao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Setting key to 0 marks it as handled, and those cases return without calling the base form.
    // Keys that only break go on to it.
    switch (key) {
    case VK_ESCAPE:
        key = 0;
        FechaOuDesiste();
        return;
    case VK_F1:
        key = 0;
        AbreAjuda(0);
        return;
    case VK_DOWN:
        // Anywhere on the screen: the next product-search mode (the key goes on).
        bbsetaClick(bbseta);
        break;
    case VK_F5:
    case VK_F7:
    case VK_F8:
    case VK_F9: {
        // F5 opens page 0, F7 page 2, F8 page 3 and F9 page 4. F6, for page 1, has its own case
        // because it also moves the focus to the product code. The index is worked out before key
        // is zeroed.
        const int pagina = key == VK_F5 ? 0 : key == VK_F7 ? 2 : key == VK_F8 ? 3 : 4;
        key = 0;
        // A page chosen by its key loads as a page chosen by its tab.
        PageControl1->SetActivePageIndex(pagina);
        // Called explicitly to load the page's contents, so this does not depend on the index
        // change firing the event.
        PageControl1Change(PageControl1);
        return;
    }
    case VK_F6:
        key = 0;
        PageControl1->SetActivePageIndex(1);
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
        return;
    case VK_F11:
        key = 0;
        MostraImagemProduto();
        return;
    case VK_F12:
        key = 0;
        // The key obeys the same condition as the button, so it has no effect unless an order is
        // in edit.
        if (tbAutorizacao->Enabled())
            tbAutorizacao->Click();
        return;
    default:
        break;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPVBalcao::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity adds the item; the client's order number keeps it too.
    QWidget *foco = QApplication::focusWidget();
    // Returns before the base form for every key, not just Enter, so the base handling of keys
    // does not apply to these two edits.
    if (foco == EditQtde || foco == DBEditPedCli)
        return;
    // Enter in the discount value or the freight: the header complete, then the next control.
    if (key == QChar(u'\r') && (foco == DBEditVlDesc || foco == DBEditVlFrete))
        ValidaCabecalhoNoEnter();
    // Also reached after the header validation above, so the base form still handles that Enter.
    TFormBase::FormKeyPress(sender, key);
}

// Closes the screen without leaving a half-typed order or a stale in-use mark behind. What to do
// is decided from the state before closing and confirmed against what is left after it.
void TFormPVBalcao::FormClose(QObject *sender, TCloseAction &action)
{
    // Taken before FechaFormularioDataSet, which may change or close the dataset from which they
    // are read.
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    const bool novoEmEdicao = PedidoNovo && Editando();
    const bool alteracao = !PedidoNovo && QueryPV->State() == dsEdit;
    // PedidoNovo is tested again after this call: if the order was saved or discarded meanwhile,
    // the flag is already false and the discard below is skipped.
    FechaFormularioDataSet(this, QueryPV);
    // A new order left unsaved goes as Esc takes it: discarded, never left typed with whatever
    // was on screen. An alteration left unsaved is given up as Esc gives it up, so a saved order
    // is never left "DIGITANDO" (to be offered back, and discarded, at the next opening).
    if (novoEmEdicao && PedidoNovo && pvcod > 0) {
        DescartaPedidoDigitado(pvcod, empresa, this);
        PedidoNovo = false;
    } else if (alteracao && pvcod > 0 &&
               RetornaValorSQL(QStringLiteral("select pvsit from pv where pvcod = :0 and "
                                              "pvempparcod = :1"),
                               VarArrayOf({pvcod, empresa}))
                       .AsString() == SituacaoPVParaTexto(0)) {
        // Reached only if the stored row still carries the situation text for 0. An alteration
        // already saved or given up no longer matches and is left alone.
        DesisteAlteracaoPedido(pvcod, empresa);
    }
    // Releases the in-use mark for any order on screen, whichever branch ran above, so that it
    // does not stay marked by this user.
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
    QueryPVI->Close();
    TFormBase::FormClose(sender, action);
}
