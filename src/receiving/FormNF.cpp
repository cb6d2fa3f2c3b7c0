/*
 * Runs the goods entry screen: it builds the datasets and pages, follows the entry on screen and
 * starts its saving, exclusion and search. Datasets are created first, pages bind to them, and
 * FormCreate attaches the lookups. A scroll of QueryNF reloads the dependent queries and
 * recomputes totais_; a state change locks or unlocks the editors. The chosen operation, loaded
 * into opnf_, decides which fields, labels and checks apply. Saving posts the header, then
 * performs the remaining steps in one transaction, and a failure returns the entry to editing with
 * what was typed.
 */
#include "receiving/FormNF.h"
#include "receiving/CabecalhoEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/TelasEntrada.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroWindows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TFormNF> FormNF;

namespace {

// Registry name under which the caption of bbPro is kept between sessions: FormCreate reads it and
// FormDestroy writes it.
const QString ChaveBotaoProduto = QStringLiteral("nf_bbpro_Caption");
const QString FormatoTotal = QStringLiteral("#,##0.00");

// The item editors whose state follows the entry's (HabilitaEditsItem), each with its label.
const char *const EditoresItem[][2] = {{"Edit10", "Produto"},
                                       {"EditQtde", "Qtde."},
                                       {"EditQtdePend", "Qtde. Pend."},
                                       {"EditMult", "Mult."},
                                       {"EditValor", "Vl. Total"},
                                       {"EditDesc", "Desc."},
                                       {"EditCFOP", "CFOP"},
                                       {"EditCST", "CST"},
                                       {"EditAliqICMS", "Alíq."},
                                       {"EditPautaICMS", "Pauta"},
                                       {"EditBCICMS", "Base de Cálc."},
                                       {"EditVLICMS", "Valor ICMS"},
                                       {"EditPercRedBCicms", "% Red Base"},
                                       {"EditCSOSN", "CSOSN"},
                                       {"EditAliqCredSN", "% Cred"},
                                       {"EditVlCredSN", "Valor Cred"},
                                       {"EditAliqICMSST", "Alíq. ST"},
                                       {"EditPautaICMSST", "Pauta ST"},
                                       {"EditBCST", "Base de Cálc. ST"},
                                       {"EditVLICMSST", "Valor ICMS ST"},
                                       {"EditPercRedBCST", "% Red. Base ST"},
                                       {"EditCSTIPI", "CST IPI"},
                                       {"EditAliqIPI", "Alíq IPI"},
                                       {"EditPautaIPI", "Pauta IPI"},
                                       {"EditVLIPI", "Valor IPI"},
                                       {"EditCSTPisCofins", "CST Pis/Cofins"},
                                       {"EditAliqPis", "Alíq Pis"},
                                       {"EditPautaPis", "Pauta Pis"},
                                       {"EditVlPis", "Vl Pis"},
                                       {"EditAliqCofins", "Alíq Cofins"},
                                       {"EditPautaCofins", "Pauta Cofins"},
                                       {"EditVlCofins", "Vl Cofins"},
                                       {"EditVlIsento", "Vl. Isento"},
                                       {"EditVlOutros", "Vl. Outros"},
                                       {"EditDespNRat", "Desp. N Rateadas"}};

// Item grid: column and title, in order.
const char *const ColunasGradeItens[][2] = {{"nfiprocod", "Código"},
                                            {"nfiuvecod", "Cód.Emb"},
                                            {"proref", "Referência"},
                                            {"prodes", "Produto"},
                                            {"uvedes", "Embalagem"},
                                            {"nfiqtde", "Qtde"},
                                            {"nfiqtdedevolpend", "Qtde Pend"},
                                            {"nfiuvemult", "Mult"},
                                            {"nfivl", "Total"},
                                            {"nfivldesc", "Desc"},
                                            {"nficfopcod", "CFOP"},
                                            {"nficstcod", "CST ICMS"},
                                            {"nfialiqicms", "Aliq ICMS"},
                                            {"nfibcicms", "BC. ICMS"},
                                            {"nfivlicms", "Vl. ICMS"},
                                            {"nfialiqicmsst", "Alíq ICMS ST"},
                                            {"nfibcicmsst", "BC ICMS ST"},
                                            {"nfivlicmsst", "Vl ICMS ST"},
                                            {"nficstipicod", "CST IPI"},
                                            {"nfialiqipi", "Alíq IPI"},
                                            {"nfivlipi", "Vl IPI"},
                                            {"nficstpiscofinscod", "CST Pis/Cofins"},
                                            {"nfialiqpis", "Alíq Pis"},
                                            {"nfivlpis", "VL Pis"},
                                            {"nfialiqcofins", "Alíq Cofins"},
                                            {"nfivlcofins", "Vl Cofins"},
                                            {"nfivlisento", "Vl Isento"},
                                            {"nfivloutros", "Vl Outros"},
                                            {"nfivloutrasdesp", "Vl Outras Desp."},
                                            {"nfivldespnrat", "Vl Desp Não Rat."},
                                            {"nfivlfrete", "Vl Frete"},
                                            {"nfivlseguro", "Vl Seguro"}};

// OpNFDes, FornDes and TCDes are calculated fields, added in MontaDados and filled by
// QueryNFODCalcFields; the remaining names are columns of QueryNFOD. The order here is the order
// of the grid.
const char *const ColunasGradeDespesas[][2] = {
    {"OpNFDes", "Operação"},          {"FornDes", "Fornecedor"},   {"nfodnum", "Nota"},
    {"nfodserie", "Série"},           {"nfoddemi", "Dt. Emissão"}, {"nfoddsai", "Dt. Saída"},
    {"nfodbcicms", "Bs. Cálc. ICMS"}, {"nfodvicms", "Valor ICMS"}, {"nfodtccod", "Cobr."},
    {"TCDes", "Descrição"},           {"nfodvc", "Valor Total"},   {"nfoddvenc", "Vencimento"},
    {"nfodobs", "Observação"}};

using entrada::AbreComParametros;
using entrada::NovaAtualizacao;
using entrada::NovaFonte;
using entrada::NovaQuery;

} // namespace

TFormNF::TFormNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormNF"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
    SetKeyPreview(true);
    resize(1100, 690);
    // The pages bind their editors and grids to the data sources, so the sources have to exist
    // before MontaTela runs.
    MontaDados();
    MontaTela();
    // Attached last because the handler touches controls of several pages, whose pointers are null
    // until MontaTela has run.
    DsNF->OnStateChange = {this, [this](QObject *) { DsNFStateChange(); }};
}

TFormNF::~TFormNF() = default;

void TFormNF::MontaDados()
{
    // The header, electronic note, other documents and payable account come from a builder shared
    // with other entry code; the items, instalments and invoices are created below.
    const entrada::TDadosNotaEntrada nota =
        entrada::NovosDadosNotaEntrada(this, QStringLiteral("Query"));
    QueryNF = nota.NF;
    UsNF = nota.UsNF;
    DsNF = nota.DsNF;
    // Typing in a bound editor must not put a stored entry into edit state by itself; editing
    // starts with the explicit Insert of tbNovoClick.
    DsNF->SetAutoEdit(false);
    QueryNFE = nota.NFE;
    USNFE = nota.USNFE;
    DsNFE = nota.DsNFE;
    QueryNFOD = nota.NFOD;
    UsNFOD = nota.UsNFOD;
    DsNFOD = nota.DsNFOD;
    QueryCPR = nota.CPR;
    UsCPR = nota.UsCPR;
    DsCPR = nota.DsCPR;

    QueryNFI = NovaQuery(this, QStringLiteral("QueryNFI"),
                         QStringLiteral("select nfi.* from nfi where  nfinfcod = :0"));
    // Descriptions are calculated fields filled by QueryNFICalcFields. They are not columns of
    // nfi, so they must stay out of what is written to that table.
    QueryNFI->AddCalcField(QStringLiteral("prodes"), ftString, 100);
    QueryNFI->AddCalcField(QStringLiteral("uvedes"), ftString, 60);
    QueryNFI->AddCalcField(QStringLiteral("proref"), ftString, 30);
    QueryNFI->AddCalcField(QStringLiteral("vlCusto"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Custo Previsto"));
    // The item's columns are many: its statements are built at save from the columns it holds.
    UsNFI = NovaAtualizacao(this, QueryNFI, QStringLiteral("UsNFI"), QStringLiteral("nfi"), {}, {});
    DsNFI = NovaFonte(this, QStringLiteral("DsNFI"), QueryNFI);

    QueryNFOD->AddCalcField(QStringLiteral("OpNFDes"), ftString, 40);
    QueryNFOD->AddCalcField(QStringLiteral("FornDes"), ftString, 40);
    QueryNFOD->AddCalcField(QStringLiteral("TCDes"), ftString, 40);
    // The two parameters are the account code and its company, in that order, as
    // QueryNFAfterScroll passes them. Instalments with status D or X are left out, so they enter
    // neither the grid nor the totals.
    QueryCPRPg = NovaQuery(
        this, QStringLiteral("QueryCPRPg"),
        QStringLiteral("select cprpg.*,tcdes from cprpg join tc on tccod = cprpgtccod where "
                       "cprpgcprcod=:0 and cprpgcprempparcod = :1 and cprpgsta not in "
                       "('D','X')"));
    UsCPRPg = NovaAtualizacao(this, QueryCPRPg, QStringLiteral("UsCPRPg"), QStringLiteral("cprpg"),
                              entrada::ColunasParcelaEntrada(),
                              {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                               QStringLiteral("cprpgcod")});
    DsCPRPg = NovaFonte(this, QStringLiteral("DsCPRPg"), QueryCPRPg);
    // The columns of the instalment grid and its editors (the grid panel binds them before the
    // query is first opened).
    QueryCPRPg->AddField(QStringLiteral("cprpgcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Parc."));
    QueryCPRPg->AddField(QStringLiteral("cprpgtccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cobr."));
    QueryCPRPg->AddField(QStringLiteral("tcdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryCPRPg->AddField(QStringLiteral("cprpgv"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"));
    QueryCPRPg->AddField(QStringLiteral("cprpgdvenc"), ftDate)
        .SetDisplayLabel(QStringLiteral("Vencimento"));
    entrada::CriaDadosDocumentos(this);
    // Lists the instalments from the entry's own code through cprnfcod, whereas QueryCPRPg starts
    // from the account's key. Both leave out the same two statuses.
    QFaturas = NovaQuery(
        this, QStringLiteral("QFaturas"),
        QStringLiteral("select cprpgcod,tccod,tcdes,tctdoc,cprpgv,cprpgdvenc from cpr join cprpg "
                       "on cprcod = cprpgcprcod and cprpgcprempparcod = cprempparcod join tc on "
                       "tccod = cprpgtccod where cprnfcod=:0 and cprpgsta not in ('D','X')"));
    DsFaturas = NovaFonte(this, QStringLiteral("DsFaturas"), QFaturas);
    QueryNFIUE =
        NovaQuery(this, QStringLiteral("QueryNFIUE"), TServicoEntradaNF::SQLUltimaEntrada());
    DsNFIUE = NovaFonte(this, QStringLiteral("DsNFIUE"), QueryNFIUE);
    // Has no statement of its own yet; whoever uses it must set the SQL first.
    QueryExecutar = NovaQuery(this, QStringLiteral("QueryExecutar"), QString());

    // The handlers are attached before any of these queries is opened, so the first open already
    // goes through them.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    QueryNF->OnNewRecord = [this](TDataSet &) { QueryNFNewRecord(); };
    QueryNF->BeforePost = [this](TDataSet &) { QueryNFBeforePost(); };
    QueryNF->AfterCancel = [this](TDataSet &) { QueryNFAfterCancel(); };
    QueryNFI->OnNewRecord = [this](TDataSet &) { QueryNFINewRecord(); };
    QueryNFI->OnCalcFields = [this](TDataSet &) { QueryNFICalcFields(); };
    QueryNFI->BeforePost = [this](TDataSet &) { QueryNFIBeforePost(); };
    QueryNFOD->OnNewRecord = [this](TDataSet &) { QueryNFODNewRecord(); };
    QueryNFOD->OnCalcFields = [this](TDataSet &) { QueryNFODCalcFields(); };
    QueryNFE->OnNewRecord = [this](TDataSet &) { QueryNFENewRecord(); };
    QueryCPRPg->OnNewRecord = [this](TDataSet &) { QueryCPRPgNewRecord(); };
    // Shares the handler of QueryCPRPg, which finds out by the dataset state which of the two is
    // inserting.
    QFaturas->OnNewRecord = [this](TDataSet &) { QueryCPRPgNewRecord(); };
    QueryCPRPg->BeforePost = [this](TDataSet &) { QueryCPRPgBeforePost(); };
    QueryCPRPg->BeforeDelete = [this](TDataSet &) { QueryCPRPgBeforeDelete(); };
}

// Builds the toolbar and the five pages. Several object names given here and in the page builders
// are searched for later by text, so renaming one means changing those searches too.
void TFormNF::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbAtualizar = AdicionaBotao(ToolBar1, QStringLiteral("tbAtualizar"),
                                QStringLiteral("A&tualizar NF"), QStringLiteral("Atualizar NF"), 9);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 2);
    ToolBar1->AddSeparator();
    tbEntradaFrete =
        AdicionaBotao(ToolBar1, QStringLiteral("tbEntradaFrete"), QStringLiteral("Frete - Entrada"),
                      QStringLiteral("Frete - Entrada"), 7);
    ToolBar1->AddSeparator();
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]"));
    AdicionaBarraTopo(PanelTitulo);
    LigaBotoesEdicao(this);
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(53); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    tbImprimir->OnClick = {this, &TFormNF::tbImprimirClick};

    auto *v = new QVBoxLayout(Cliente());
    pBImportar = new TProgressBar(Cliente());
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->SetMax(10);
    // The progress bar takes no room until a save makes it visible; TFimGravacao hides it again.
    pBImportar->setVisible(false);
    v->addWidget(pBImportar);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    // Stores the new page in the member passed by reference. The tabs appear in the order of the
    // calls below, which differs from the numbers in their names: TabSheet3 is second and
    // TabSheet2 third.
    auto pagina = [this](TTabSheet *&t, const char *nome, const char *titulo) {
        t = new TTabSheet(PageControl1);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetCaption(QString::fromUtf8(titulo));
    };
    pagina(TabSheet1, "TabSheet1", "Notas Fiscais");
    pagina(TabSheet3, "TabSheet3", "Despesas");
    pagina(TabSheet2, "TabSheet2", "Itens");
    pagina(TabSheet6, "TabSheet6", "Import.XML");
    pagina(TabSheet5, "TabSheet5", "Validar entrada");
    MontaPaginaNotas(TabSheet1);
    MontaPaginaDespesas(TabSheet3);
    MontaPaginaItens(TabSheet2);

    // "Import.XML": the NF-e data of the entry (its access key typed here for a model 55), the
    // capture of the supplier's XML and its log.
    auto *x = new QGridLayout(TabSheet6);
    int linhaNFe = 0;
    static const entrada::TCampoNFe camposNFe[] = {
        {"DBEdit28", "nfechave", "Chave"},
        {"DBEditNFeProtocolo", "nfe_infprot_nprot", "Nº Protocolo"},
        {"DBEditNFeRecebimento", "nfe_infprot_dhrecbto", "Dt. Recebimento"},
        {"DBEditNFeMensagem", "nfe_infprot_msg", "Mensagem"},
        {"DBEditNFeAmbiente", "nfe_infprot_tpamb", "Tipo Ambiente"},
        {"DBEditNFeVersao", "nfe_infprot_veraplic", "Versão Aplic."},
        {"DBEditNFeDigest", "nfe_infprot_digval", "Dig. Value"},
        {"DBEditNFeStatus", "nfe_infprot_cstat", "Cod. Status"}};
    DBEdit28 = entrada::NovosCamposNFe(TabSheet6, x, linhaNFe, DsNFE, camposNFe, true);
    RichEditXML = new TMemo(TabSheet6);
    RichEditXML->setObjectName(QStringLiteral("RichEditXML"));
    RichEditXML->SetReadOnly(true);
    bbCapturarXML = new TButton(TabSheet6);
    bbCapturarXML->SetName(QStringLiteral("bbCapturarXML"));
    bbCapturarXML->SetCaption(QStringLiteral("Capturar XML"));
    bbCapturarXML->OnClick = {this, [this](QObject *s) { bbCapturarXMLClick(s); }};
    x->addWidget(bbCapturarXML, linhaNFe++, 0, 1, 2, Qt::AlignLeft);
    x->addWidget(RichEditXML, linhaNFe, 0, 1, 2);
    x->setRowStretch(linhaNFe, 1);
    x->setColumnStretch(1, 1);
    auto *c = new QVBoxLayout(TabSheet5);
    RichEdit1 = new TMemo(TabSheet5);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->SetReadOnly(true);
    BitBtn2 = new TButton(TabSheet5);
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    BitBtn2->SetCaption(QStringLiteral("Validar"));
    c->addWidget(RichEdit1, 1);
    c->addWidget(BitBtn2, 0, Qt::AlignLeft);
}

namespace {

using entrada::NovoEdit;
using entrada::Rotulo;

// Starts at "0,00" so a total reads as zero before the first MostraTotais. Right alignment and the
// minimum width keep the digits of neighbouring totals in line.
TLabel *RotuloTotal(QWidget *pai, const char *nome)
{
    TLabel *l = Rotulo(pai, QStringLiteral("0,00"), nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

} // namespace

// Builds the header page: operation, partner, order, note data, freight, accounts, remarks and
// payment terms. Rows are placed with the counter l, increased by the last widget of each row.
void TFormNF::MontaPaginaNotas(QWidget *p)
{
    auto *g = new QGridLayout(p);
    DBEditOPNFCod = NovoDBEdit(p, "DBEditOPNFCod", DsNF, "nfopnfcod", 0, 60, false);
    bbOpNF = NovoBotaoLista(p, "bbOpNF", QStringLiteral("Operação"));
    EditOpNFDes = NovaDescricao(p, "EditOpNFDes");
    EditCNPJ = NovoEdit(p, "EditCNPJ", 130);
    EditCNPJ->setToolTip(QStringLiteral("Digite o CNPJ"));
    bbForn = NovoBotaoLista(p, "bbForn", QStringLiteral("Fornecedor"));
    EditForDes = NovaDescricao(p, "EditForDes");
    EditForFan = NovaDescricao(p, "EditForFan");
    sbaddfor = NovoBotaoLista(p, "sbaddfor", QStringLiteral("Manutenção de Fornecedores"));
    sbaddfor->SetCaption(QStringLiteral("+"));
    // The partner is typed by CNPJ and its internal code lives in this hidden bound editor, so the
    // dataset still receives nfparcod.
    DBEdit1 = NovoDBEdit(p, "DBEdit1", DsNF, "nfparcod", 0, 60, false);
    DBEdit1->setVisible(false);
    LabelForn = Rotulo(p, QStringLiteral("Fornecedor"), "LabelForn");
    DBEditPed = NovoDBEdit(p, "DBEditPed", DsNF, "nfpccod", 0, 70, false);
    bbPed = NovoBotaoLista(p, "bbPed", QStringLiteral("Pedido"));
    LabelPed = Rotulo(p, QStringLiteral("Pedido"), "LabelPed");
    DBEditNFNum = NovoDBEdit(p, "DBEditNFNum", DsNF, "nfnum", 8, 80);
    DBEditNFSerie = NovoDBEdit(p, "DBEditNFSerie", DsNF, "nfserie", 4, 50);
    DBEdit6 = NovoDBEdit(p, "DBEdit6", DsNF, "nfdtemi", 0, 90);
    DBEdit7 = NovoDBEdit(p, "DBEdit7", DsNF, "nfdtsai", 0, 90);
    DBEditNFCadHorario = NovoDBEdit(p, "DBEditNFCadHorario", DsNF, "nfcadhorario", 0, 130);
    DBEditNFVol = NovoDBEdit(p, "DBEditNFVol", DsNF, "nfvol", 0, 70);
    DBEditNFPesoBruto = NovoDBEdit(p, "DBEditNFPesoBruto", DsNF, "nfpesobruto", 0, 80);
    // The stored values are C and F, in the order of the buttons. FocaTipoFrete relies on it:
    // button 0 is CIF and button 1 is FOB.
    DBRadioGroupTf = NovoDBRadio(p, "DBRadioGroupTf", QStringLiteral("Tipo de Frete"), DsNF,
                                 "nftipofrete", {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                 {QStringLiteral("C"), QStringLiteral("F")}, 2);
    DBRadioGroupTf->setToolTip(
        QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    cbModelo = entrada::NovoModeloNota(p);
    EditCentroCustoCod = NovoEdit(p, "EditCentroCustoCod", 60);
    bbCentroCusto = NovoBotaoLista(p, "bbCentroCusto", QStringLiteral("Centro de Custo"));
    EditCentroCustoDes = NovaDescricao(p, "EditCentroCustoDes");
    EditContaCod = NovoEdit(p, "EditContaCod", 60);
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Conta"));
    EditContaDes = NovaDescricao(p, "EditContaDes");

    // The partner is left for the freight type (FocaTipoFrete): the order, number, series, dates,
    // volumes and weight follow the freight type's buttons in the focus order, so that Enter goes
    // on from the freight type to them rather than past them.
    QWidget *anterior = DBRadioGroupTf->Buttons(DBRadioGroupTf->ButtonCount() - 1);
    for (QWidget *e :
         std::initializer_list<QWidget *>{DBEditPed, DBEditNFNum, DBEditNFSerie, DBEdit6, DBEdit7,
                                          DBEditNFCadHorario, DBEditNFVol, DBEditNFPesoBruto}) {
        // setTabOrder links one pair at a time, so each editor becomes the anchor of the next;
        // without the reassignment the chain would not hold this order.
        QWidget::setTabOrder(anterior, e);
        anterior = e;
    }

    int l = 0;
    g->addWidget(Rotulo(p, QStringLiteral("Operação")), l, 0);
    g->addLayout(LinhaControles({DBEditOPNFCod, bbOpNF, EditOpNFDes}), l++, 1, 1, 5);
    g->addWidget(LabelForn, l, 0);
    g->addLayout(LinhaControles({EditCNPJ, bbForn, EditForDes, EditForFan, sbaddfor, DBEdit1}), l++,
                 1, 1, 5);
    g->addWidget(LabelPed, l, 0);
    g->addLayout(LinhaControles({DBEditPed, bbPed}), l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("Número")), l, 2);
    g->addLayout(LinhaControles({DBEditNFNum, Rotulo(p, QStringLiteral("Série")), DBEditNFSerie}),
                 l, 3);
    g->addWidget(Rotulo(p, QStringLiteral("Modelo")), l, 4);
    g->addWidget(cbModelo, l++, 5);
    g->addWidget(Rotulo(p, QStringLiteral("Emissão")), l, 0);
    g->addLayout(LinhaControles({DBEdit6, Rotulo(p, QStringLiteral("Saída")), DBEdit7,
                                 Rotulo(p, QStringLiteral("Lançamento")), DBEditNFCadHorario}),
                 l, 1, 1, 3);
    // Spans two rows in columns 4 and 5, beside both the dates and the volumes. The row of volumes
    // therefore stops at column 3, and a wider layout there would overlap the buttons.
    g->addWidget(DBRadioGroupTf, l++, 4, 2, 2);
    g->addWidget(Rotulo(p, QStringLiteral("Volumes")), l, 0);
    g->addLayout(
        LinhaControles({DBEditNFVol, Rotulo(p, QStringLiteral("Peso Bruto")), DBEditNFPesoBruto}),
        l++, 1, 1, 3);
    g->addWidget(Rotulo(p, QStringLiteral("Centro de Custo")), l, 0);
    g->addLayout(LinhaControles({EditCentroCustoCod, bbCentroCusto, EditCentroCustoDes}), l, 1, 1,
                 2);
    g->addWidget(Rotulo(p, QStringLiteral("Conta")), l, 3);
    g->addLayout(LinhaControles({EditContaCod, bbConta, EditContaDes}), l++, 4, 1, 2);

    auto *obs = new TGroupBox(p);
    obs->SetCaption(QStringLiteral("Observação"));
    Mnfobs = new TMemo(obs);
    Mnfobs->setObjectName(QStringLiteral("Mnfobs"));
    (new QVBoxLayout(obs))->addWidget(Mnfobs);
    g->addWidget(obs, l, 0, 1, 3);

    // "Condições de Pagamento" with the instalments and the return group.
    auto *condicoes = new TPageControl(p);
    condicoes->setObjectName(QStringLiteral("PageControl2"));
    TabSheet4 = new TTabSheet(condicoes);
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet4->SetCaption(QStringLiteral("Condições de Pagamento"));
    auto *cp = new QGridLayout(TabSheet4);
    const entrada::TEditoresParcela parcela = entrada::NovosEditoresParcela(
        TabSheet4, "EditCprpgCod", "EditCprpgValor", QStringLiteral("Tipo de Cobrança"), 80);
    // Hands the controls made by the shared builder over to the members of this form, through
    // which the state changes and lookups reach them.
    parcela.Distribui(EditCprpgCod, EditTCCod, bbTC, EditTCDes, EditCprpgValor, MkVenc);
    // DsNFStateChange and ConfiguraTelaOperacao find these four labels by name with findChild, so
    // the texts on the right are keys as much as names.
    entrada::PosicionaEditoresParcela(cp, TabSheet4, parcela,
                                      {{"Parc.", "LabelCprpgCod"},
                                       {"Cobr.", "LabelTC"},
                                       {"Valor", "LabelCprpgV"},
                                       {"Vencimento", "LabelCprpgVenc"}});
    DBGridCP = new TDBGrid(TabSheet4);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsCPRPg);
    DBGridCP->SetReadOnly(true);
    // The instalments are only listed here: Tab leaves the grid for the entry's values.
    DBGridCP->SetOptions(TDBGridOptions(DBGridCP->Options() & ~dgTabs));
    // The field names match those added to QueryCPRPg in MontaDados, which lets the grid be set up
    // before the query is opened.
    for (const auto &[campo, titulo] : {std::pair{"cprpgcod", "Parc."},
                                        {"cprpgtccod", "Cobr."},
                                        {"tcdes", "Descrição"},
                                        {"cprpgv", "Valor"},
                                        {"cprpgdvenc", "Vencimento"}}) {
        TColumn *col = DBGridCP->Columns().Add();
        col->SetFieldName(QString::fromLatin1(campo));
        col->Title().SetCaption(QString::fromUtf8(titulo));
    }
    cp->addWidget(DBGridCP, 2, 0, 1, 4);
    lbTotalParcelas = RotuloTotal(TabSheet4, "lbTotalParcelas");
    lbDifTotalNF = RotuloTotal(TabSheet4, "lbDifTotalNF");
    cp->addLayout(
        LinhaControles({Rotulo(TabSheet4, QStringLiteral("Total Parcelas: ")), lbTotalParcelas,
                        Rotulo(TabSheet4, QStringLiteral("Diferença Valor Total:")), lbDifTotalNF}),
        3, 0, 1, 4);
    GroupNFDev = new TGroupBox(TabSheet4);
    GroupNFDev->setObjectName(QStringLiteral("GroupNFDev"));
    GroupNFDev->SetCaption(QStringLiteral("Devolução Referente a Nota Fiscal "));
    auto *dg = new QGridLayout(GroupNFDev);
    DBEdit23 = NovoDBEdit(GroupNFDev, "DBEdit23", DsNF, "nfdevolnum", 0, 80);
    DBEdit24 = NovoDBEdit(GroupNFDev, "DBEdit24", DsNF, "nfdevolserie", 4, 50);
    DBEdit25 = NovoDBEdit(GroupNFDev, "DBEdit25", DsNF, "nfmotivdevolnfcod", 0, 60, false);
    bbTDVNF = NovoBotaoLista(GroupNFDev, "bbTDVNF", QStringLiteral("Motivos de Devolução"));
    EditTDVNFDes = NovaDescricao(GroupNFDev, "EditTDVNFDes");
    EditTDVNFPenalidade = NovaDescricao(GroupNFDev, "EditTDVNFPenalidade");
    DBEditRca = NovoDBEdit(GroupNFDev, "DBEditRca", DsNF, "nfrcaparcod", 0, 60, false);
    bbrca = NovoBotaoLista(GroupNFDev, "bbrca", QStringLiteral("R.C.A"));
    EditRcaDes = NovaDescricao(GroupNFDev, "EditRcaDes");
    dg->addLayout(LinhaControles({Rotulo(GroupNFDev, QStringLiteral("Número:")), DBEdit23,
                                  Rotulo(GroupNFDev, QStringLiteral("Série:")), DBEdit24}),
                  0, 0);
    dg->addWidget(Rotulo(GroupNFDev, QStringLiteral("Motivos de Devolução")), 1, 0);
    dg->addLayout(
        LinhaControles({DBEdit25, bbTDVNF, EditTDVNFDes,
                        Rotulo(GroupNFDev, QStringLiteral("Penalidade")), EditTDVNFPenalidade}),
        2, 0);
    dg->addLayout(
        LinhaControles({Rotulo(GroupNFDev, QStringLiteral("R.C.A")), DBEditRca, bbrca, EditRcaDes}),
        3, 0);
    // Hidden until the entry is a return: ConfiguraTelaOperacao shows it for operation type DC,
    // and QueryNFAfterScroll when a return reason is recorded.
    GroupNFDev->setVisible(false);
    cp->addWidget(GroupNFDev, 4, 0, 1, 4);
    // The remarks fill columns 0 to 2 of this row and the payment terms columns 3 to 5; the row
    // takes the spare height.
    g->addWidget(condicoes, l, 3, 1, 3);
    g->setRowStretch(l, 1);
    g->setColumnStretch(5, 1);
}

// Builds the page for other documents, such as expenses, from a shared panel. The form keeps its
// own pointers to the panel's editors because the state changes and lookups address them one by
// one.
void TFormNF::MontaPaginaDespesas(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *painel = new TPanel(p);
    painel->setObjectName(QStringLiteral("Panel5"));
    Panel5 = painel;
    const entrada::TPainelOutroDocumento outro = entrada::NovoPainelOutroDocumento(
        painel, "Edit3", "Edit4", QStringLiteral("Operação"), QStringLiteral("Fornecedor"),
        QStringLiteral("Tipo de Cobrança"));
    const entrada::TEditoresOutroDocumento &e = outro.Editores;
    Edit3 = e.Operacao;
    Edit4 = e.Fornecedor;
    Edit5 = e.Numero;
    Edit6 = e.Serie;
    Edit7 = e.BaseICMS;
    Edit8 = e.ValorICMS;
    Edit9 = e.Valor;
    EditNFODObs = e.Observacao;
    MKDEmi = e.Emissao;
    MKDSaid = e.Saida;
    EditTCODCod = e.Cobranca;
    EditTCODDes = e.CobrancaDes;
    MKVencDesp = e.Vencimento;
    // The positions matter: description 0 belongs to the operation and 1 to the supplier.
    // FormCreate pairs them with the lookups of Edit3 and Edit4 in that sense, and exchanging them
    // would show each name in the other's place.
    EditOpNFDes2 = e.Descricoes.at(0);
    EditForDes2 = e.Descricoes.at(1);
    bbOpNF2 = outro.ListaOperacao;
    bbForn2 = outro.ListaFornecedor;
    bbTCOD = outro.ListaCobranca;
    v->addWidget(painel);
    DBGrid1 = new TDBGrid(p);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsNFOD);
    DBGrid1->SetReadOnly(true);
    for (const auto &c : ColunasGradeDespesas) {
        TColumn *col = DBGrid1->Columns().Add();
        col->SetFieldName(QString::fromLatin1(c[0]));
        col->Title().SetCaption(QString::fromUtf8(c[1]));
    }
    v->addWidget(DBGrid1, 1);
    lbTotalNFOD = RotuloTotal(p, "lbTotalNFOD");
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Total Despesas: ")), lbTotalNFOD}));
}

// Builds the item editors from tables and keeps them in editsItem_ under their names. Other
// methods fetch them by that text, and QMap or QHash value() gives a null pointer for an unknown
// name, so table and uses must agree.
void TFormNF::MontaPaginaItens(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *painel = new TPanel(p);
    painel->setObjectName(QStringLiteral("PanelProduto"));
    PanelProduto = painel;
    auto *g = new QGridLayout(painel);
    g->setSpacing(2);
    // The product and its packaging on the first row; the quantities and taxes below, nine a
    // row; the PIS/COFINS editors are filled by code only and never shown.
    for (const char *nome : {"EditProDes", "EditUveCod", "EditUveDes", "EditUN"})
        editsItem_.insert(QString::fromLatin1(nome), NovoEdit(painel, nome, 70));
    // These editors exist in editsItem_ like the others, so code can fill and read them by name,
    // but they get no place in the grid.
    const QStringList ocultos{QStringLiteral("EditCSTPisCofins"), QStringLiteral("EditAliqPis"),
                              QStringLiteral("EditPautaPis"),     QStringLiteral("EditVlPis"),
                              QStringLiteral("EditAliqCofins"),   QStringLiteral("EditPautaCofins"),
                              QStringLiteral("EditVlCofins")};
    const char *const outros[][2] = {{"EditVlOutrasDespForn", "Vl. Desp. Forn."},
                                     {"EditAliqFCP", "Alíq. FCP"},
                                     {"EditBCFCP", "Base FCP"},
                                     {"EditVlFCP", "Valor FCP"},
                                     {"EditAliqFCPST", "Alíq. FCP ST"},
                                     {"EditBCFCPST", "Base FCP ST"},
                                     {"EditVlFCPST", "Valor FCP ST"}};
    int i = 0;
    // Creates one editor with its label. doEstado tells whether the label joins labelsItem_, the
    // map HabilitaEditsItem works on.
    auto coloca = [&](const char *nomeEdit, const char *titulo, bool doEstado) {
        const QString nome = QString::fromLatin1(nomeEdit);
        TEdit *edit = NovoEdit(painel, nomeEdit, nome == QLatin1String("Edit10") ? 80 : 70);
        // The label takes the editor's name with its first four letters replaced: "EditQtde" gives
        // "LabelQtde" and "Edit10" gives "Label10".
        TLabel *rotulo = Rotulo(painel, QString::fromUtf8(titulo),
                                ("Label" + nome.mid(4)).toLatin1().constData());
        editsItem_.insert(nome, edit);
        if (doEstado)
            labelsItem_.insert(nome, rotulo);
        // Leaves before i is increased, so a hidden editor makes no gap among the visible ones.
        if (ocultos.contains(nome)) {
            edit->setVisible(false);
            rotulo->setVisible(false);
            return;
        }
        // Labels and editors take alternating rows from row 2 on, nine pairs across. With i = 13,
        // 13 / 9 is 1 and 13 % 9 is 4, so the label goes to row 4 and the editor to row 5, both in
        // column 4.
        g->addWidget(rotulo, 2 + (i / 9) * 2, i % 9);
        g->addWidget(edit, 3 + (i / 9) * 2, i % 9);
        ++i;
    };
    // Each name in EditoresItem passes here with true, which fills both maps; HabilitaEditsItem
    // uses the pointers without testing them and depends on that.
    for (const auto &e : EditoresItem)
        coloca(e[0], e[1], true);
    for (const auto &e : outros)
        coloca(e[0], e[1], false);
    labelsItem_.value(QStringLiteral("EditQtdePend"))
        ->setObjectName(QStringLiteral("LabelQtdePend"));
    // The packaging code is kept for the code's use, while the user sees the packaging description
    // beside the product.
    editsItem_.value(QStringLiteral("EditUveCod"))->setVisible(false);
    bbPro = NovoBotaoLista(painel, "bbPro", QStringLiteral("Produto"));
    // Default caption; FormCreate replaces it when the registry holds another one.
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbCFOP = NovoBotaoLista(painel, "bbCFOP", QStringLiteral("CFOP"));
    bbCST = NovoBotaoLista(painel, "bbCST", QStringLiteral("CST"));
    bbCSOSN = NovoBotaoLista(painel, "bbCSOSN", QStringLiteral("CSOSN"));
    bbCSTIPI = NovoBotaoLista(painel, "bbCSTIPI", QStringLiteral("CST IPI"));
    bbCSTPISCOFINS = NovoBotaoLista(painel, "bbCSTPISCOFINS", QStringLiteral("CST Pis/Cofins"));
    bbCSTPISCOFINS->setVisible(false);
    sbaddpro = NovoBotaoLista(painel, "sbaddpro", QStringLiteral("Cadastro de Produtos"));
    sbaddpro->SetCaption(QStringLiteral("+"));
    g->addLayout(LinhaControles({bbPro, sbaddpro, editsItem_.value(QStringLiteral("EditProDes")),
                                 editsItem_.value(QStringLiteral("EditUveDes")),
                                 editsItem_.value(QStringLiteral("EditUN")), bbCFOP, bbCST, bbCSOSN,
                                 bbCSTIPI}),
                 0, 0, 1, 9);
    v->addWidget(painel);
    DBGrid2 = new TDBGrid(p);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsNFI);
    DBGrid2->SetReadOnly(true);
    // prodes, uvedes and proref are calculated fields and the other names are columns of nfi.
    // ConfiguraTelaOperacao later looks for the column nfiqtdedevolpend by its field name, not by
    // its position.
    for (const auto &c : ColunasGradeItens) {
        TColumn *col = DBGrid2->Columns().Add();
        col->SetFieldName(QString::fromLatin1(c[0]));
        col->Title().SetCaption(QString::fromUtf8(c[1]));
        col->SetWidth(70);
    }
    v->addWidget(DBGrid2, 1);
    auto *ultimas = new TGroupBox(p);
    ultimas->setObjectName(QStringLiteral("GroupUltEnt"));
    ultimas->SetCaption(QStringLiteral("Dados das Últimas 3 entradas"));
    DBGridUltEnt = new TDBGrid(ultimas);
    DBGridUltEnt->SetName(QStringLiteral("DBGridUltEnt"));
    DBGridUltEnt->SetDataSource(DsNFIUE);
    (new QVBoxLayout(ultimas))->addWidget(DBGridUltEnt);
    ultimas->setVisible(false);
    v->addWidget(ultimas);
    auto *totais = new TGroupBox(p);
    totais->setObjectName(QStringLiteral("GroupTotais"));
    totais->SetCaption(QStringLiteral("Totais"));
    auto *t = new QGridLayout(totais);
    // Each entry holds the address of a member, so the loop below can create the label and store
    // it in the right place.
    const std::pair<TLabel **, const char *> rotulos[] = {
        {&lbTotalBCICMS, "BC. ICMS"},
        {&lbTotalVLICMS, "Vl. ICMS"},
        {&lbTotalBCICMSST, "BC ICMS ST"},
        {&lbTotalVLICMSST, "Vl ICMS ST"},
        {&lbTotalFrete, "Frete"},
        {&lbTotalSeguro, "Seguro"},
        {&lbTotalDesconto, "Desconto"},
        {&lbTotalIsento, "Isento"},
        {&lbTotalIPI, "IPI"},
        {&lbTotalVlProdutos, "Produtos"},
        {&lbTotalDespNaoRateadas, "Desp. N Rateadas"}};
    // Runs parallel to rotulos and is read with the same index, so a total added to one list must
    // go into the other at the same position.
    const char *const nomes[] = {"lbTotalBCICMS",     "lbTotalVLICMS",         "lbTotalBCICMSST",
                                 "lbTotalVLICMSST",   "lbTotalFrete",          "lbTotalSeguro",
                                 "lbTotalDesconto",   "lbTotalIsento",         "lbTotalIPI",
                                 "lbTotalVlProdutos", "lbTotalDespNaoRateadas"};
    int n = 0;
    for (const auto &[alvo, titulo] : rotulos) {
        *alvo = RotuloTotal(totais, nomes[n]);
        t->addWidget(Rotulo(totais, QString::fromUtf8(titulo)), 0, n);
        t->addWidget(*alvo, 1, n);
        ++n;
    }
    v->addWidget(totais);
}

// True while a new entry is typed or an existing one is open for changes. A null or browsing state
// locks the editors and lets QueryNFAfterScroll reload the stored data.
bool TFormNF::Editando() const
{
    return QueryNF->State() == dsInsert || QueryNF->State() == dsEdit;
}

// Finishes what the constructor could not do: rights, saved caption, lookups, filters and company
// settings. The controls and datasets must already exist.
void TFormNF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Read first, because DsNFStateChange and QueryNFAfterCancel pass these three rights on to the
    // toolbar.
    LePrivilegiosTela(QStringLiteral("formnf"), podeIncluir_, podeAlterar_, podeExcluir_);
    {
        TRegistroWindows registro;
        const QString modo = registro.LerString(ChaveBotaoProduto);
        // With nothing saved yet the text is empty and the button keeps "Pro.".
        if (!modo.isEmpty())
            bbPro->SetCaption(modo);
    }
    SetHint(entrada::DicaDespesasNaoRateadas);
    PageControl1->SetActivePageIndex(0);
    // One callback serves the lookups created below; RetornaSQLPesquisa tells them apart by the
    // sender, which may be the editor or its list button.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLPesquisa(s, tipo, texto);
    };
    LigaEditores();
    LigaEditoresItem();
    LigaEditoresCampos();
    lookupOperacao_ = TCriadorLookup::Create(DBEditOPNFCod, {EditOpNFDes}, bbOpNF, sql);
    lookupPedido_ = TCriadorLookup::Create(DBEditPed, {}, bbPed, sql);
    lookupOperacaoDespesa_ = TCriadorLookup::Create(Edit3, {EditOpNFDes2}, bbOpNF2, sql);
    lookupFornecedorDespesa_ = TCriadorLookup::Create(Edit4, {EditForDes2}, bbForn2, sql);
    lookupCobrancaDespesa_ = TCriadorLookup::Create(EditTCODCod, {EditTCODDes}, bbTCOD, sql);
    // This lookup fills two descriptions, the reason and its penalty, so its statement has to
    // supply them in this order.
    lookupMotivo_ =
        TCriadorLookup::Create(DBEdit25, {EditTDVNFDes, EditTDVNFPenalidade}, bbTDVNF, sql);
    TCriadorLookup::Create(EditCentroCustoCod, {EditCentroCustoDes}, bbCentroCusto, sql);
    TCriadorLookup::Create(EditContaCod, {EditContaDes}, bbConta, sql);
    TCriadorLookup::Create(DBEditRca, {EditRcaDes}, bbrca, sql);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    CriaPainelParcelas();
    // Due dates, instalment number and value are restricted to numeric typing; the remarks below
    // get the common treatment without that filter.
    TCompCtrl::Cria(MkVenc)->AceitarNumeros();
    TCompCtrl::Cria(EditCprpgCod)->AceitarNumeros();
    TCompCtrl::Cria(EditCprpgValor)->AceitarNumeros();
    TCompCtrl::Cria(Mnfobs);
    const int empresa = Sessao.CodigoEmpresa;
    // Turned on by "S" alone and read once for the company of the session. QueryNFICalcFields
    // passes it to the expected cost of each item.
    creditoPisCofins_ =
        RetornaValorSQL(
            QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), empresa)
            .AsString() == QLatin1String("S");
    // Lower and upper item margin limits of the session's company, read once here; a change in
    // conf is seen when the form is created again.
    margemItemMin_ = RetornaValorSQL(QStringLiteral("select confmfitemaitemmin from conf where "
                                                    "confempparcod=:0"),
                                     empresa)
                         .AsFloat();
    margemItemMax_ = RetornaValorSQL(QStringLiteral("Select confmfitemaitemmax from conf where "
                                                    "confempparcod=:0"),
                                     empresa)
                         .AsFloat();
}

void TFormNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsNF);
    // Opened with keys of 0 and an empty series so that both datasets are active, with their
    // fields, before any entry is chosen.
    AbreComParametros(QueryNFE, {0});
    AbreComParametros(QueryCPR, {0, QString(), 0, 0});
    // Showing the form changes no dataset state, so the handler is called by hand to set the
    // buttons and colours of an idle screen.
    DsNFStateChange();
}

void TFormNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    Q_UNUSED(sender);
    Q_UNUSED(shift);
    // Ctrl+arrows change the page, as on the other entry screens.
    TrataTeclasFormulario(DsNF, key, 53, PageControl1, this);
}

// Makes Enter behave as Tab, except in editors that use Enter to add a row.
void TFormNF::FormKeyPress(QObject *sender, QChar &key)
{
    Q_UNUSED(sender);
    // Character 13 is Enter; other characters go on to the focused control unchanged.
    if (key != QChar(13))
        return;
    QWidget *ativo = ActiveControl();
    // These editors take Enter themselves: the due dates add their row, and the last item
    // editor of the operation adds the item.
    const bool ajuste = opnf_.TipoOperacao == QLatin1String("AJ");
    // An adjustment (AJ) has EditQtde as its last item editor and other operations have
    // EditDespNRat. Turning Enter into Tab in those, or in the two due dates, would move the focus
    // on instead of leaving the key to them.
    if (ativo == MkVenc || ativo == MKVencDesp ||
        (ajuste && ativo == editsItem_.value(QStringLiteral("EditQtde"))) ||
        (!ajuste && ativo == editsItem_.value(QStringLiteral("EditDespNRat"))))
        return;
    EnterComoTab(this, key);
}

void TFormNF::FormDestroy(QObject *sender)
{
    TRegistroWindows registro;
    // Saves the caption while bbPro still exists, before the base class handles the destruction.
    registro.GravarString(ChaveBotaoProduto, bbPro->Caption());
    TFormBase::FormDestroy(sender);
}

// Starts a blank entry. The queries of the previous one are closed, the three that receive typed
// data are reopened empty, and the inserts then fire the new-record handlers that set the
// defaults.
void TFormNF::tbNovoClick(QObject *)
{
    QueryNFOD->Close();
    if (QueryNF->Active())
        for (TQuery *q : {QueryDoc, QueryCDE, QueryCPRPg, QueryDocs, QueryNF, QueryNFI, QueryNFE})
            q->Close();
    // Key 0 gives the datasets their columns without loading a stored entry, which Insert needs in
    // order to work on an open dataset.
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFE})
        AbreComParametros(q, {0});
    // Answers and captured XML belong to the previous entry; carried over, they would be applied
    // to the new one.
    vencimentoConfirmado_ = false;
    xmlCapturado_ = TXMLCapturado();
    captura_.reset();
    // Fires QueryNFNewRecord, which fills the defaults, reopens QueryCPR, clears the totals and
    // puts the focus on the operation.
    QueryNF->Insert();
    QueryNFE->Insert();
    // The default operation is the current lookup code: leaving its editor unchanged searches
    // nothing again.
    CodigoLookupAtual = RemoveZerosEsquerda(CampoNF("nfopnfcod").AsString());
    PageControl1->SetActivePageIndex(0);
}

void TFormNF::tbAlterarClick(QObject *)
{
    // A saved entry is not altered here: it is excluded and entered again.
}

// Common end of a failed save or exclusion: silent for an abort, otherwise one warning.
void TFormNF::MostraMensagemFalha(const Exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return; // the step showed its own message
    // An empty result means the error is not one of the known refusals, and then its own text is
    // shown.
    const QString recusa = TServicoEntradaNF::MensagemRecusaGravacao(e);
    MostraMensagem(recusa.isEmpty() ? e.Message() : recusa, MENS_ADVERTENCIA);
}

// Saves the entry in three stages: checks and questions, then the posted header, then the
// transaction with the remaining writes. The caches are confirmed after the commit, and the XML is
// filed last because it may fail without undoing the entry.
void TFormNF::tbGravarClick(QObject *)
{
    try {
        // Cleared at each attempt, so an answer given for an earlier, failed save does not mark
        // the order now.
        marcaPedido_ = false;
        // Operations that do not check a purchase order skip both runs and keep marcaPedido_
        // false.
        if (opnf_.ConsistePedido) {
            if (!VerificaPedidoCompra()) {
                MostraMensagem(QStringLiteral("Corrija as pendências") + QChar(160) +
                                   QStringLiteral("da") + QChar(160) + QStringLiteral("nota") +
                                   QChar(160) + QStringLiteral("fiscal."),
                               MENS_ADVERTENCIA);
                return;
            }
            // The second run decides the marking; both questions come before the transaction.
            marcaPedido_ = VerificaPedidoCompra();
        }
        // Asked while no transaction is open, so no stock row stays locked while the user thinks.
        PerguntaItensPendentes();
        pBImportar->setVisible(true);
        MostraAguarde(2);
        // From here QueryNFICalcFields leaves the expected cost out, which matters because the
        // steps below walk the items several times.
        gravando_ = true;
        // The destructor restores flag, progress bar and wait window however the block is left. On
        // an exception it runs during unwinding, so MostraMensagemFalha already finds the wait
        // window closed.
        struct TFimGravacao
        {
            TFormNF *tela;
            ~TFimGravacao()
            {
                tela->gravando_ = false;
                tela->pBImportar->setVisible(false);
                FechaAguarde();
            }
        } fim{this};
        // Saving from the toolbar may leave the focus in a code editor whose exit check has not
        // run yet, so the code in the active control is checked here.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &sql) {
            RetornaSQLPesquisa(s, tipo, sql);
        });
        // An adjustment has its note prepared before the header is posted, so that PostaCabecalho
        // already finds the values set.
        if (opnf_.TipoOperacao == QLatin1String("AJ"))
            PreparaNotaAjuste();
        // The document queries may still be closed, as tbNovoClick closes them; the steps inside
        // the transaction can then count on open datasets.
        for (TQuery *q : {QueryCDE, QueryDoc, QueryDocs})
            if (!q->Active())
                q->Open();
        // One server time for the whole save, taken before the first step that may use it.
        horarioGravacao_ = DataHoraServidor();
        // Stands outside the inner try: if the header itself is refused, it was not posted and
        // there is no state to bring back.
        PostaCabecalho();
        try {
            // Commits through Confirmar alone. An exception leaves the block before that call, and
            // the scope ends before the catch below runs, so QueryNF returns to editing when the
            // transaction is already over.
            TEscopoTransacao escopo(this);
            pBImportar->SetPosition(0);
            // The purchase order closes inside the transaction: a failed save leaves it open.
            // Then the own-issue number and every stock row, in the program's lock order.
            FechaPedidoCompra();
            // The number is assigned before the stock rows are locked. Changing the order of these
            // calls would break the lock order shared with the rest of the program and could let
            // two users block each other.
            NumeraNotaPropria();
            TravaEstoqueEntrada();
            AtualizaEstoqueCompraPedido();
            RemoveSugestoesPreco();
            CompletaNFE();
            AtualizaOutrosDocumentos();
            FinalizaItensNota();
            GeraContasPagar();
            // The steps before this one change the cached rows; here they go to the database. What
            // needs the entry's row to be there has to come after it.
            AplicaAtualizacoes();
            // After the header's row is written: the credit may be the entry's own.
            LancaCreditoDevolucao();
            GravaObservacao();
            ExecutaAtualizacaoEntrada();
            LancaEntradaCega();
            AtualizaDetalheDevolucao();
            // Must remain the last call of the block, since a step placed after it would fall
            // outside the transaction.
            escopo.Confirmar();
        } catch (...) {
            // Nothing was written: the entry goes back to insert state with what was typed,
            // and the next save checks it again.
            if (QueryNF->State() == dsBrowse)
                QueryNF->Edit();
            // Passed on so that the outer handler shows the message, and ConfirmaCaches is not
            // reached for an entry that was not stored.
            throw;
        }
        // Done after the commit: had the caches been confirmed earlier, a failed save would lose
        // the pending changes that the next attempt must write.
        ConfirmaCaches();
        // The entry is stored: a failure to file its XML is a warning after the success.
        QString falhaXML;
        // Has its own handler, because the outer one would report a stored entry as a failed save.
        try {
            GravaXMLEntrada();
        } catch (const Exception &e) {
            falhaXML = e.Message();
        }
        MostraMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        if (!falhaXML.isEmpty())
            MostraMensagem(falhaXML, MENS_ADVERTENCIA);
    } catch (const Exception &e) {
        MostraMensagemFalha(e);
    }
}

// The save's steps are in FormNFGravacao.cpp (header), MovimentoEstoqueEntrada.cpp (items and
// stock), FormNFPedido.cpp, FormNFDespesas.cpp and FormNFPagar.cpp; the deletion
// (ExcluiNota) in FormNFExclusao.cpp.

void TFormNF::tbExcluirClick(QObject *)
{
    // An exclusion needs one confirmation, or two when the entry has already been updated. The
    // checks refuse by raising an exception, which skips ExcluiNota and ends in the warning below.
    try {
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        const int nfcod = QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
        // The second question and the checks on stock and freight apply to an updated entry only;
        // one in another accepted status goes straight to ExcluiNota.
        if (TServicoEntradaNF::VerificaStatusExclusao(nfcod, Sessao.CodigoUsuario) ==
            TExclusaoNF::Atualizada) {
            if (MostraMensagem(QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja "
                                              "excluir esta nota fiscal?"),
                               MENS_CONFIRMACAO) != mrYes)
                return;
            // Removing the entry takes its goods back out of stock, so the check is skipped when
            // the operation moves none. The flag comes from ConfiguraTelaOperacao.
            if (!naoMovimentaEstoque_)
                TServicoEntradaNF::VerificaEstoqueParaExclusao(nfcod, Sessao.CodigoEmpresa, opnf_);
            TServicoEntradaNF::VerificaConhecimentoFrete(
                QueryNF->FieldByName(QStringLiteral("nfconhecfretecod")).AsInteger(),
                Sessao.CodigoEmpresa);
        }
        ExcluiNota();
    } catch (const Exception &e) {
        MostraMensagemFalha(e);
    }
}

void TFormNF::tbBuscarClick(QObject *)
{
    // Leaves without touching the account editors when the search brings no entry.
    if (!PesquisaRegistro(TServicoEntradaNF::SQLPesquisaEntradas(), DsNF,
                          &QueryNF->FieldByName(QStringLiteral("nfopnfcod")), true))
        return;
    // Loading the entry made ConfiguraTelaOperacao show the default accounts of the operation. The
    // accounts recorded for this entry replace them here, so this has to follow the search.
    const TContaCentroCusto cc = TServicoEntradaNF::ContaCentroCustoEntrada(
        QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
    // The account decides for both pairs: without an account code the cost centre is blanked too,
    // rather than leaving the operation's defaults on screen.
    const bool tem = cc.Conta.Codigo > 0;
    EditContaCod->SetText(tem ? QString::number(cc.Conta.Codigo) : QString());
    EditContaDes->SetText(tem ? cc.Conta.Descricao : QString());
    EditCentroCustoCod->SetText(tem ? QString::number(cc.CentroCusto.Codigo) : QString());
    EditCentroCustoDes->SetText(tem ? cc.CentroCusto.Descricao : QString());
}

// Switches the item editors listed in EditoresItem together with their labels, white when enabled
// and in the face colour when not. Editors outside that table, such as the FCP ones, are not
// affected.
void TFormNF::HabilitaEditsItem(bool habilitar)
{
    for (const auto &e : EditoresItem) {
        const QString nome = QString::fromLatin1(e[0]);
        TEdit *edit = editsItem_.value(nome);
        edit->SetEnabled(habilitar);
        edit->SetColor(habilitar ? clWhite : clBtnFace);
        labelsItem_.value(nome)->SetEnabled(habilitar);
    }
}

// Brings buttons, editors and colours in line with the state of QueryNF. Runs on each state change
// and once from FormShow; calling it again does no harm, as it sets values and keeps no count.
void TFormNF::DsNFStateChange()
{
    const bool editando = Editando();
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    cbModelo->setEnabled(editando);
    bbCapturarXML->setEnabled(editando);
    HabilitaEditsItem(editando);
    QList<QWidget *> botoes{bbTC,           bbTDVNF, bbTCOD,  bbOpNF, bbCentroCusto, bbConta,
                            bbForn,         bbPro,   bbCFOP,  bbCST,  bbCSOSN,       bbCSTIPI,
                            bbCSTPISCOFINS, bbForn2, bbOpNF2, bbrca};
    // Labels without a member of their own are found by the names given when the pages were built.
    for (const char *nome :
         {"LabelCprpgCod", "LabelTC", "LabelCprpgV", "LabelCprpgVenc", "LabelTCOD"})
        botoes << findChild<QWidget *>(QString::fromLatin1(nome));
    HabilitaControles(botoes, editando);
    // Editable fields get the window colour here, while the descriptions in the next call get the
    // information colour, so the user can tell typed values from looked-up ones.
    HabilitaControlesCor({EditCprpgCod, EditTCCod, EditCprpgValor, MkVenc, EditTCODCod, MKDEmi,
                          MKDSaid, MKVencDesp, EditCentroCustoCod, EditContaCod},
                         editando, clWindow);
    HabilitaControlesCor({EditTCDes, EditTCODDes, editsItem_.value(QStringLiteral("EditProDes")),
                          editsItem_.value(QStringLiteral("EditUveDes")),
                          editsItem_.value(QStringLiteral("EditVlOutrasDespForn")),
                          editsItem_.value(QStringLiteral("EditUN")), EditForDes2, EditOpNFDes2},
                         editando, clInfoBk);
    // Works the other way round from the rest: the freight screen is available when no entry is
    // being edited.
    tbEntradaFrete->SetEnabled(!editando);
    EditCNPJ->SetReadOnly(!editando);
    Mnfobs->SetReadOnly(!editando);
    // The order starts locked in each state. ConfiguraTelaOperacao unlocks it when the operation
    // checks purchase orders and the entry is being edited, so it must run after this handler to
    // have effect.
    DBEditPed->SetReadOnly(true);
    DBEditPed->SetColor(clBtnFace);
    LabelPed->SetEnabled(false);
    bbPed->SetEnabled(false);
}

void TFormNF::QueryNFAfterCancel()
{
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    // A cancelled entry also drops the pending change of its payable account; a closed dataset has
    // nothing to cancel.
    if (QueryCPR->Active())
        QueryCPR->Cancel();
}

// For queries whose single parameter is the entry's code: QueryNFE, QueryNFI and QFaturas. A new
// entry has code 0, so they come back without the rows of a stored one.
void TFormNF::ReabreConsultaPorNota(TQuery *query)
{
    AbreComParametros(query, {QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()});
}

// Collects what the search statements depend on besides the typed code. It is built anew for each
// search, so it follows the partner and operation on screen at that moment.
TContextoPesquisaNF TFormNF::ContextoPesquisa() const
{
    TContextoPesquisaNF c;
    c.Empresa = Sessao.CodigoEmpresa;
    // A lookup may run before any entry is open; the partner is then 0 and its fields are not
    // read.
    c.Parceiro =
        QueryNF->Active() ? QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger() : 0;
    c.StatusOperacao = opnf_.Status;
    c.TipoOperacao = opnf_.TipoOperacao;
    c.RotuloParceiro = LabelForn->Caption();
    c.NivelCentroCusto = Sessao.NivelMaximoCentroCusto;
    // The origin compares partner and company, so it is asked for when there is a partner and
    // otherwise keeps its default.
    if (c.Parceiro > 0)
        c.OrigemCFOP = TServicoEntradaNF::OrigemCFOP(c.Parceiro, c.Empresa);
    return c;
}

// The lookups of the screen's code editors. The lookup layer binds only the typed code (:0):
// the context values, all codes read from the entry (never typed text), go in as numbers or
// as quoted fixed codes.
void TFormNF::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    struct TEditor
    {
        QObject *a, *b;
        TEditorPesquisaNF e;
    };
    // Each row ties an editor and its list button to one kind of search, so typing and listing use
    // the same rules. The two charge type editors share a kind, as both choose from the same list.
    const TEditor editores[] = {
        {DBEditOPNFCod, bbOpNF, TEditorPesquisaNF::Operacao},
        {DBEditPed, bbPed, TEditorPesquisaNF::Pedido},
        {DBEdit1, bbForn, TEditorPesquisaNF::Parceiro},
        {EditTCCod, bbTC, TEditorPesquisaNF::TipoCobranca},
        {EditTCODCod, bbTCOD, TEditorPesquisaNF::TipoCobranca},
        {Edit3, bbOpNF2, TEditorPesquisaNF::OperacaoDespesa},
        {Edit4, bbForn2, TEditorPesquisaNF::FornecedorDespesa},
        {DBEdit25, bbTDVNF, TEditorPesquisaNF::MotivoDevolucao},
        {DBEditRca, bbrca, TEditorPesquisaNF::RCA},
        {EditContaCod, bbConta, TEditorPesquisaNF::Conta},
        {EditCentroCustoCod, bbCentroCusto, TEditorPesquisaNF::CentroCusto},
        {editsItem_.value(QStringLiteral("Edit10")), bbPro, TEditorPesquisaNF::Produto},
        {editsItem_.value(QStringLiteral("EditCFOP")), bbCFOP, TEditorPesquisaNF::CFOP}};
    for (const TEditor &ed : editores) {
        // A sender that is not in the table leaves sql unchanged after the loop.
        if (sender != ed.a && sender != ed.b)
            continue;
        sql =
            TServicoEntradaNF::RetornaSQLPesquisa(ed.e, tipo, ContextoPesquisa()).SqlComContexto();
        return;
    }
}

// Adapts the screen to the operation of the entry: loads opnf_, then sets order, instalments,
// return fields, partner label, accounts, model and number from it. Later steps such as saving and
// excluding read the same opnf_, so it must match nfopnfcod.
void TFormNF::ConfiguraTelaOperacao()
{
    const int operacao = QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger();
    CarregaOpnf(operacao, opnf_);
    // Status C overrides the loaded setting, so neither this screen nor tbGravarClick asks for a
    // purchase order in that case.
    if (opnf_.Status == QLatin1String("C"))
        opnf_.ConsistePedido = false;
    // With a purchase order the freight type cannot be chosen here, and FocaTipoFrete then leaves
    // the focus alone.
    DBRadioGroupTf->SetEnabled(!opnf_.ConsistePedido);
    const bool pedido = opnf_.ConsistePedido && Editando();
    LabelPed->SetEnabled(pedido);
    DBEditPed->SetReadOnly(!pedido);
    DBEditPed->SetColor(pedido ? clWindow : clBtnFace);
    bbPed->SetEnabled(pedido);
    QList<QWidget *> rotulos;
    for (const char *nome : {"LabelCprpgCod", "LabelTC", "LabelCprpgV", "LabelCprpgVenc"})
        rotulos << findChild<QWidget *>(QString::fromLatin1(nome));
    rotulos << bbTC;
    // Instalments make sense when the operation creates a payable account; otherwise their labels,
    // list button and editors are turned off together.
    HabilitaControles(rotulos, opnf_.GeraConta);
    HabilitaControlesCor({EditCprpgCod, EditTCCod, EditCprpgValor, MkVenc}, opnf_.GeraConta,
                         clWindow);
    HabilitaControlesCor({EditTCDes}, opnf_.GeraConta, clInfoBk);
    TEdit *qtde = editsItem_.value(QStringLiteral("EditQtde"));
    TEdit *pend = editsItem_.value(QStringLiteral("EditQtdePend"));
    // Found by field name, so the columns of the grid can be reordered; the pointer stays null,
    // and is tested below, if the column is removed.
    TColumn *colunaPend = nullptr;
    for (int i = 0; i < DBGrid2->Columns().Count(); ++i)
        if (DBGrid2->Columns()[i]->FieldName() == QLatin1String("nfiqtdedevolpend"))
            colunaPend = DBGrid2->Columns()[i];
    const QString &t = opnf_.TipoOperacao;
    const bool devolucao = t == QLatin1String("DC");
    // The quantity gives up half its width to the pending quantity on a return: 58 wide beside it,
    // 117 when that editor is hidden.
    qtde->SetWidth(devolucao ? 58 : 117);
    pend->setVisible(devolucao);
    labelsItem_.value(QStringLiteral("EditQtdePend"))->setVisible(devolucao);
    if (colunaPend)
        colunaPend->SetVisible(devolucao);
    GroupNFDev->setVisible(devolucao);
    // The caption also travels in ContextoPesquisa as RotuloParceiro, so the lookups name the
    // partner as the screen does: Parceiro for these three types, Cliente for a return, Fornecedor
    // otherwise.
    if (t == QLatin1String("TR") || t == QLatin1String("SR") || t == QLatin1String("RM"))
        LabelForn->SetCaption(QStringLiteral("Parceiro"));
    else
        LabelForn->SetCaption(devolucao ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    // Without an operation the account editors keep their contents. With one, its defaults
    // overwrite them, and a code of 0 shows as empty.
    if (operacao > 0) {
        const TContaCentroCusto cc = TServicoEntradaNF::ContaCentroCustoOperacao(operacao);
        EditCentroCustoCod->SetText(
            cc.CentroCusto.Codigo > 0 ? QString::number(cc.CentroCusto.Codigo) : QString());
        EditCentroCustoDes->SetText(cc.CentroCusto.Descricao);
        EditContaCod->SetText(cc.Conta.Codigo > 0 ? QString::number(cc.Conta.Codigo) : QString());
        EditContaDes->SetText(cc.Conta.Descricao);
    }
    if (opnf_.TipoEmissao == 0)
        cbModelo->SetItemIndex(0);
    // Kept for tbExcluirClick, which skips the stock check when it is true.
    naoMovimentaEstoque_ = TServicoEntradaNF::OperacaoNaoMovimentaEstoque(operacao);
    // Emission type 1 means the note came from someone else, so its number and series are typed.
    // Otherwise both are read-only, and the save assigns the number in NumeraNotaPropria.
    const bool terceiros = opnf_.TipoEmissao == 1;
    for (TDBEdit *e : {DBEditNFNum, DBEditNFSerie}) {
        e->SetReadOnly(!terceiros);
        e->SetColor(terceiros ? clWindow : clBtnFace);
    }
}

// Warns about a note already recorded for the same company, partner, number and series. With parar
// it also aborts, which the save's handler treats as already reported; without it the user can go
// on typing.
void TFormNF::VerificaNotaDuplicada(bool parar)
{
    // A stored entry would find itself as its own duplicate, so the check is limited to a new one.
    if (QueryNF->State() != dsInsert)
        return;
    const int numero = QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger();
    const int parceiro = QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger();
    const QString serie = QueryNF->FieldByName(QStringLiteral("nfserie")).AsString();
    // The values are typed one after the other; until number, partner and series are all there,
    // nothing can be compared.
    if (numero <= 0 || parceiro <= 0 || serie.isEmpty())
        return;
    if (TServicoEntradaNF::NotaDuplicada(Sessao.CodigoEmpresa, parceiro, numero, serie)) {
        MostraMensagem(QStringLiteral("Nota Fiscal já cadastrada."), MENS_INFORMACAO);
        if (parar)
            Abort();
    }
}

// Links a return to the note it refers to. Failures, its own and those of the service, are raised
// as exceptions so they share one handler: message, fields cleared, abort.
void TFormNF::ValidaNotaDevolvida()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryNF->FieldByName(QString::fromLatin1(nome));
    };
    try {
        const int operacao = campo("nfopnfcod").AsInteger();
        const int parceiro = campo("nfparcod").AsInteger();
        if (operacao <= 0)
            throw Exception(QStringLiteral("Informe a Operação."));
        if (parceiro <= 0)
            throw Exception(QStringLiteral("Informe o Cliente."));
        const int numero = campo("nfdevolnum").AsInteger();
        const QString serie = campo("nfdevolserie").AsString();
        // Nothing is searched until number and series are both typed, or when the operation does
        // not ask for this check.
        if (numero > 0 && !serie.isEmpty() &&
            TServicoEntradaNF::ValidaNotaDevolvidaOperacao(operacao)) {
            const TNotaDevolvida nota = TServicoEntradaNF::LocalizaNotaDevolvida(
                opnf_.Status, numero, serie, parceiro, Sessao.CodigoEmpresa);
            // A link already recorded is kept, while the representative is taken from the note
            // found each time.
            if (campo("nfdevolnfcod").AsInteger() <= 0)
                campo("nfdevolnfcod").SetAsInteger(nota.NFCod);
            campo("nfrcaparcod").SetAsInteger(nota.RCA);
            EditRcaDes->SetText(nota.RCADes);
        }
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // The refused values are removed, so the user has to type them again and they cannot be
        // saved by accident.
        for (const char *nome : {"nfdevolnum", "nfdevolserie", "nfmotivdevolnfcod", "nfrcaparcod"})
            campo(nome).Clear();
        // Ends the caller's action silently, as the message has already been shown.
        Abort();
    }
}

void TFormNF::FocaTipoFrete()
{
    if (!DBRadioGroupTf->isEnabled())
        return;
    // Any value other than F, including an empty one on a new entry, leads to the first button,
    // CIF.
    const bool fob =
        QueryNF->FieldByName(QStringLiteral("nftipofrete")).AsString() == QLatin1String("F");
    if (QWidget *b = DBRadioGroupTf->Buttons(fob ? 1 : 0))
        b->setFocus();
}

void TFormNF::PreencheDataSaida()
{
    entrada::PreencheDataSaida(*QueryNF);
}

// Writes totais_ to the labels of three pages. It calculates nothing, so totais_ has to be brought
// up to date first.
void TFormNF::MostraTotais()
{
    const std::pair<TLabel *, double> valores[] = {
        {lbTotalBCICMS, totais_.BCICMS},
        {lbTotalVLICMS, totais_.VLICMS},
        {lbTotalBCICMSST, totais_.BCICMSST},
        {lbTotalVLICMSST, totais_.VLICMSST},
        {lbTotalFrete, totais_.Frete},
        {lbTotalSeguro, totais_.Seguro},
        {lbTotalDesconto, totais_.Desconto},
        {lbTotalIsento, totais_.Isento},
        {lbTotalIPI, totais_.IPI},
        {lbTotalVlProdutos, totais_.VlProdutos},
        {lbTotalDespNaoRateadas, totais_.DespNaoRateadas},
        {lbTotalParcelas, totais_.Parcelas},
        {lbDifTotalNF, totais_.DifTotalNF},
        {lbTotalNFOD, totais_.OutrosDocumentos}};
    for (const auto &[rotulo, valor] : valores)
        rotulo->SetCaption(FormatFloat(FormatoTotal, valor));
    // Called after the captions are set, since a longer number can change the width to align.
    AlinhaTotalPainelParcelas();
}

// Loads what belongs to the current entry: remarks, descriptions, electronic note, items,
// instalments and other documents, then the totals. The order matters where one query supplies the
// key of the next.
void TFormNF::QueryNFAfterScroll()
{
    const int nfcod = QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    CarregaObservacao();
    // The seven columns go to the seven controls by position. The left joins keep the row when the
    // entry has no partner, return reason or representative; par is joined twice, as p for the
    // partner and r for the representative.
    CarregaControlesSQL(
        QStringLiteral("select p.parcnpjcpf, p.pardes, p.parfan, cast(opnfdes||' - '||opnfsta "
                       "as varchar(254)), tdvnf_descricao, tdvnf_penalidade, r.pardes from nf "
                       "left join par p on p.parcod = nfparcod left join opnf on opnfcod = "
                       "nfopnfcod left join tdvnf on tdvnf_id = nfmotivdevolnfcod left join par r "
                       "on r.parcod = nfrcaparcod where nfcod = :0"),
        Variant(nfcod),
        {EditCNPJ, EditForDes, EditForFan, EditOpNFDes, EditTDVNFDes, EditTDVNFPenalidade,
         EditRcaDes});
    // While the entry is edited, QueryNFE holds its own unsaved row, started by tbNovoClick;
    // reopening it would throw away a typed access key.
    const bool editando = Editando();
    if (!editando)
        ReabreConsultaPorNota(QueryNFE);
    ReabreConsultaPorNota(QueryNFI);
    ReabreConsultaPorNota(QFaturas);
    const Variant numero = QueryNF->FieldByName(QStringLiteral("nfnum")).Value();
    const Variant serie = QueryNF->FieldByName(QStringLiteral("nfserie")).Value();
    const Variant parceiro = QueryNF->FieldByName(QStringLiteral("nfparcod")).Value();
    const Variant empresa = QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value();
    // The account is located by number, series, partner and company, not by nfcod. It must be open
    // before the next line, which takes the instalments' key from it.
    AbreComParametros(QueryCPR, {numero, serie, parceiro, empresa});
    AbreComParametros(QueryCPRPg, {QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                                   QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()});
    AbreComParametros(QueryNFOD, {numero, serie, parceiro, empresa});
    // Summed when the three datasets are loaded; the value of the note is passed along for the
    // difference between it and the instalments.
    totais_ = TServicoEntradaNF::SomaTotais(QueryNFI, QueryCPRPg, QueryNFOD,
                                            QueryNF->FieldByName(QStringLiteral("nfvl")).AsFloat());
    MostraTotais();
    // During editing this is what decides the visibility here. Otherwise ConfiguraTelaOperacao
    // follows and sets it again from the operation type.
    GroupNFDev->setVisible(!QueryNF->FieldByName(QStringLiteral("nfmotivdevolnfcod")).IsNull());
    if (!editando)
        ConfiguraTelaOperacao();
}

// Defaults of a new entry. Code 0 marks it as not stored yet, and one server time serves as
// launch, issue and exit date, so the three agree until the user changes them.
void TFormNF::QueryNFNewRecord()
{
    const QDateTime agora = DataHoraServidor();
    auto campo = [this](const char *nome) -> TField & {
        return QueryNF->FieldByName(QString::fromLatin1(nome));
    };
    campo("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("nfcod").SetAsInteger(0);
    campo("nfcadhorario").SetAsDateTime(agora);
    campo("nfcadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("nfdtemi").SetAsDateTime(agora);
    campo("nfdtsai").SetAsDateTime(agora);
    campo("nfdtemi").SetEditMask(QStringLiteral("99/99/9999"));
    campo("nfdtsai").SetEditMask(QStringLiteral("99/99/9999"));
    DBEditPed->SetText(QString());
    campo("nftipoemissao").SetAsString(QStringLiteral("T"));
    // Opens the payable account without rows, so the new entry does not show the one of the entry
    // displayed before.
    AbreComParametros(QueryCPR, {0, QString(), 0, 0});
    totais_ = TTotaisEntradaNF();
    MostraTotais();
    // Comes last, when the fields are filled, because it moves the focus into the operation
    // editor.
    FocaCampoCodigo(&campo("nfopnfcod"));
}

// A new item takes company and partner from the header, so both must be set in QueryNF first. The
// amounts start at 0 instead of null, which lets sums and calculations use them directly.
void TFormNF::QueryNFINewRecord()
{
    QueryNFI->FieldByName(QStringLiteral("nfinfempparcod"))
        .SetValue(QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value());
    QueryNFI->FieldByName(QStringLiteral("nfinfparcod"))
        .SetValue(QueryNF->FieldByName(QStringLiteral("nfparcod")).Value());
    for (const char *c :
         {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        QueryNFI->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
}

// Fills the descriptions and expected cost of an item row. It runs for each row that is
// calculated, so the texts come from descricoes_, looked up by product and packaging.
void TFormNF::QueryNFICalcFields()
{
    TField &produto = QueryNFI->FieldByName(QStringLiteral("nfiprocod"));
    // A row just inserted has no product yet, and its descriptions stay empty.
    if (!produto.IsNull()) {
        const QStringList d = descricoes_.Item(
            produto.AsInteger(), QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsInteger());
        QueryNFI->FieldByName(QStringLiteral("prodes")).SetAsString(d[0]);
        QueryNFI->FieldByName(QStringLiteral("uvedes")).SetAsString(d[1]);
        QueryNFI->FieldByName(QStringLiteral("proref")).SetAsString(d[2]);
    }
    // The expected cost is for the clerk's eyes: the save's passes over the items skip it.
    if (gravando_)
        return;
    const Variant custo = custoPrevisto_.Custo(
        DsNFI, QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), creditoPisCofins_);
    // A cost that cannot be determined stays null, so it is not mistaken for a cost of zero.
    if (!custo.IsNull())
        QueryNFI->FieldByName(QStringLiteral("vlCusto")).SetAsFloat(custo.AsFloat());
}

void TFormNF::QueryNFODNewRecord()
{
    // Ties the document to the company of the entry rather than to the session's, so the two rows
    // agree.
    QueryNFOD->FieldByName(QStringLiteral("nfodnfempparcod"))
        .SetValue(QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value());
}

void TFormNF::QueryNFODCalcFields()
{
    // One call returns the three texts in the order operation, supplier, charge type; the
    // assignments below depend on these positions.
    const QStringList d =
        descricoes_.Despesa(QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger(),
                            QueryNFOD->FieldByName(QStringLiteral("nfodforparcod")).AsInteger(),
                            QueryNFOD->FieldByName(QStringLiteral("nfodtccod")).AsInteger());
    QueryNFOD->FieldByName(QStringLiteral("OpNFDes")).SetAsString(d[0]);
    QueryNFOD->FieldByName(QStringLiteral("FornDes")).SetAsString(d[1]);
    QueryNFOD->FieldByName(QStringLiteral("TCDes")).SetAsString(d[2]);
}

// Gives the electronic note row neutral values, zeros and empty texts, because the entry it
// belongs to has no code yet.
void TFormNF::QueryNFENewRecord()
{
    for (const char *c :
         {"nfenfempparcod", "nfenfcod", "nfenfnum", "nfenfparcod", "nfecadusuparcod"})
        QueryNFE->FieldByName(QString::fromLatin1(c)).SetAsInteger(0);
    QueryNFE->FieldByName(QStringLiteral("nfenfserie")).SetAsString(QString());
    QueryNFE->FieldByName(QStringLiteral("nfecadhorario")).SetAsDateTime(DataHoraServidor());
    QueryNFE->FieldByName(QStringLiteral("nfechave")).SetAsString(QString());
}

// Sets the defaults of an instalment for QueryCPRPg or QFaturas. Account code 0 stands for an
// account that is not stored yet.
void TFormNF::QueryCPRPgNewRecord()
{
    // The event does not say who raised it: if QueryCPRPg is not inserting, the new row is taken
    // to be in QFaturas.
    TDataSet *q = QueryCPRPg->State() == dsInsert ? static_cast<TDataSet *>(QueryCPRPg)
                                                  : static_cast<TDataSet *>(QFaturas);
    const QString status = TServicoEntradaNF::StatusParcelaNova(Sessao.CodigoEmpresa);
    // Remembers that new instalments start with status P in this company, so other steps need not
    // ask again.
    parcelasAutorizacao_ = status == QLatin1String("P");
    // Fields are searched with FindField because the two queries differ: QFaturas selects none of
    // the columns set here, and FieldByName would be the wrong call for an optional one.
    if (TField *f = q->FindField(QStringLiteral("cprpgcprempparcod")))
        f->SetAsInteger(Sessao.CodigoEmpresa);
    if (TField *f = q->FindField(QStringLiteral("cprpgcprcod")))
        f->SetAsInteger(0);
    if (TField *f = q->FindField(QStringLiteral("cprpgsta")))
        f->SetAsString(status);
    for (const char *c : {"cprpgmoradiav", "cprpgdescv"})
        if (TField *f = q->FindField(QString::fromLatin1(c)))
            f->SetAsFloat(0);
    if (TField *f = q->FindField(QStringLiteral("cprpg_d_lanc")))
        f->SetAsDateTime(DataHoraServidor());
}

// The due date is checked in the same text form the user types, day first. Abort inside BeforePost
// stops the post, so an instalment with a refused date does not enter the dataset.
void TFormNF::QueryCPRPgBeforePost()
{
    const QString vencimento =
        FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                       QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime());
    if (!ValidaData(vencimento))
        Abort();
}

void TFormNF::QueryCPRPgBeforeDelete()
{
    // Read before the deletion, since afterwards the cursor stands on another row and the value
    // could no longer be taken out of the total.
    valorParcelaExcluida_ = QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsFloat();
}
