/*
 * Turns the text key of a menu row into an opened screen, a started companion program or a custom
 * report. Four constant tables are folded once into a hash that gives each key a kind and a
 * target. AbreChaveMenu looks the key up there, lets classic-menu items be refused, tries the
 * opening registered under the key, and only then acts on the kind; a key of no kind is looked up
 * as a report in the database. The result tells an opening from an unavailable target and from a
 * key that was not found. Starting programs goes through one shared set of replaceable functions,
 * so that set and the key hash are the state kept here between calls.
 */
#include "shell/MenuDispatcher.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "shell/ConexaoDados.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <QFileInfo>
#include <QHash>

namespace {

// A row of the screen table. The class name ends up as the destination's Alvo, which describes the
// key to whoever asks DestinoChaveMenu; AbreChaveMenu does not create the screen from it but
// relies on the opening registered under the key.
struct TChaveTela
{
    // Must be written in lower case without outer spaces, here and in the other tables: lookups
    // trim and lower the key they are given, while the tables are stored as typed, so an entry
    // with a capital letter would never be found.
    const char *chave;
    const char *classe;
};

// A row that sends a key to an item of the classic main menu. Several keys may share an item:
// "formdivped" and "formdivpv" both lead to "vencardiv".
struct TChaveItem
{
    const char *chave;
    // Handed on exactly as typed to RecusaItemMenuClassico and AbreItemMenuClassico, capitals
    // included; unlike the key, it is not lowered on the way.
    const char *item;
};

// A row that sends a key to a separate program. Two keys may name the same executable, as "nfe40"
// and "nfce40" do; the running check goes by executable, so once one key has started it the other
// finds it already open.
struct TChaveModulo
{
    const char *chave;
    const char *executavel;
    bool sempre; // started at every choice; otherwise only when not running
};

// A row that opens the goals screen with a preset. The two type numbers and the group flag are
// passed unchanged to the screen's DefinirTipos.
struct TChaveMeta
{
    const char *chave;
    int tipoGrupo;
    int tipoItem;
    bool mostraGrupo;
    // Only a flag, because the company is not fixed when the table is built: montaTabela turns it
    // into the marker "EMPRESA" and DestinoChaveMenu writes the real condition at each lookup.
    bool condicaoEmpresa; // " and empparcod  = " + the current company
};

// Screens opened through MostrarForm with nothing preset: key, screen class.
const TChaveTela ChavesTelas[] = {
    {"formacertocx", "TFormAcertoCX"},
    {"formadmcarreg", "TFormAdmCarreg"},
    {"formadmrca", "TFormAdmRCA"},
    {"formajustecusto", "TFormAjusteCusto"},
    {"formajusteest", "TFormAjusteEst"},
    {"formapp", "TFormApp"},
    {"formatualcusto", "TFormAtualCusto"},
    {"formatucreal", "TFormAtuCReal"},
    {"formatuentr", "TFormAtuEntr"},
    {"formatupre", "TFormAtuPre"},
    {"formautorizdescespecial", "TFormAutorizDescEspecial"},
    {"formautrec", "TFormAutRec"},
    {"formavarias", "TFormAvarias"},
    {"formbaiestpag", "TFormBaiEstCP"},
    {"formbaiestrec", "TFormBaiEstCR"},
    {"formban", "TFormBan"},
    {"formbckup", "TFormBckUp"},
    {"formbenef", "TFormBenef"},
    {"formbenf", "TFormBenf"},
    {"formcadcst", "TFormCadCst"},
    {"formcamp", "TFormCamp"},
    {"formcar", "TFormCar"},
    {"formcat", "TFormCat"},
    {"formcategfrota", "TFormCategFrota"},
    {"formcbo", "TFormCBO"},
    {"formce", "TFormCE"},
    {"formcest", "TFormCEST"},
    {"formcfop", "TFormCFOP"},
    {"formcli", "TFormCli"},
    {"formclipp", "TFormCliPP"},
    {"formclp", "TFormCLP"},
    {"formcomissregiao", "TFormComissRegiao"},
    {"formcomissviagem", "TFormComissViagem"},
    {"formcomplicms", "TFormComplICMS"},
    {"formconccartao", "TFormConcCartao"},
    {"formconf", "TFormConf"},
    {"formconfconta", "TFormConfConta"},
    {"formconferente", "TFormConferente"},
    {"formconsultacfrete", "TFormConsultaCFrete"},
    {"formconsultapc", "TFormConsultaPC"},
    {"formconsultapreco", "TFormConsultaPreco"},
    {"formconsultaprecoproduto", "TFormConsultaPrecoProduto"},
    {"formcontratoverba", "TFormContratoVerba"},
    {"formcpagaprov", "TFormCpagAprov"},
    {"formcprpag", "TFormCPRPag"},
    {"formcprrec", "TFormCPRRec"},
    {"formcr", "TFormCR"},
    {"formcreceb", "TFormCReceb"},
    {"formcte", "TFormCTe"},
    {"formcx", "TFormCx"},
    {"formdepe", "TFormDepE"},
    {"formdepp", "TFormDepP"},
    {"formdesagregacao", "TFormDesagregacao"},
    {"formdescpv", "TFormDescPV"},
    {"formdescqtde", "TFormDescQtde"},
    {"formel", "TFormEL"},
    {"formemp", "TFormEmp"},
    {"formentrcega", "TFormEntrCega"},
    {"formestgt", "TFormEstGT"},
    {"formexped", "TFormExped"},
    {"formfa", "TFormFichaAtendimento"},
    {"formfechcx", "TFormFechCX"},
    {"formferiados", "TFormCalendarioFeriado"},
    {"formfolhapagamento", "TFormFolhaPagamento"},
    {"formfolhapagcompleta", "TFormFolhaPagamentoCompleta"},
    {"formfun", "TFormFun"},
    {"formfunc", "TFormFunc"},
    {"formgc", "TFormGrupo_Conta"},
    {"formgce", "TFormGCE"},
    {"formgerencial", "TFormGerencial"},
    {"formgrupo_conta", "TFormGrupo_Conta"},
    {"formgrupo_princ", "TFormGrupoPrinc"},
    {"formgt", "TFormGT"},
    {"formimprbol", "TFormImprBol"},
    {"formimprrascnf", "TFormImprRascNF"},
    {"formimprrom", "TFormImprRom"},
    {"formlanccx", "TFormLancCXMV"},
    {"formlcar", "TFormLCar"},
    {"formlfapicms", "TFormLFApICMS"},
    {"formlfappiscofins", "TFormLFApPISCOFINS"},
    {"formlfcredout", "TFormLFCredOut"},
    {"formlflistacfop", "TFormLFListaCFOP"},
    {"formlfregent", "TFormLFRegEnt"},
    {"formlfreginv", "TFormLFRegInv"},
    {"formlistaprecoproduto", "TFormListaPrecoProduto"},
    {"formlistavalorressarc", "TFormListaValorRessarc"},
    {"formlistpro", "TFormListPro"},
    {"formllp", "TFormLLP"},
    {"formloc", "TFormLoc"},
    {"formlp", "TFormLP"},
    {"formmanestpend", "TFormManEstPend"},
    {"formmanvol", "TFormManVol"},
    {"formmanvolumepedido", "TFormManVolumePedido"},
    {"formmapped", "TFormMapPed"},
    {"formmarca", "TFormMarcas"},
    {"formmeta", "TFormMeta"},
    {"formmetaatac", "TFormMetaAtac"},
    {"formmun", "TFormMun"},
    {"formnfcce", "TFormNFCCe"},
    {"formnfcceserv", "TFormNFCCeServ"},
    {"formnfentradaaguaenergiagas", "TFormNFEntradaAguaEnergiaGas"},
    {"formnfimport", "TFormNFImportacao"},
    {"formopnf", "TFormOpNF"},
    {"formoutrasnfes", "TFormOutrasNFEs"},
    {"formpais", "TFormPais"},
    {"formpcred", "TFormPCred"},
    {"formpedcompra", "TFormPedCompra"},
    {"formportaria", "TFormPortaria"},
    {"formportariaocorr", "TFormPortariaOcorr"},
    {"formpp", "TFormPlpg"},
    {"formpraca", "TFormPrac"},
    {"formprecificacaolivro", "TFormPrecificacaoLivro"},
    {"formproconvert", "TFormProConvert"},
    {"formproduto", "TFormProduto"},
    {"formprodutofpe", "TFormProdutoFPE"},
    {"formprodutouve", "TFormProdutoUVE"},
    {"formprom", "TFormProm"},
    {"formpropimportacao", "TFormPropImportacao"},
    {"formproserv", "TFormProServ"},
    {"formpvserv", "TFormPVServ"},
    {"formra", "TFormRA"},
    {"formrca", "TFormRCA"},
    {"formrcamv", "TFormRCAMv"},
    {"formrcapro", "TFormRCAPro"},
    {"formrecalccom", "TFormReCalcCom"},
    {"formreg", "TFormReg"},
    {"formreimprmapa", "TFormReImprMapa"},
    {"formrel", "TFormCriacaoFiltrosJasper"},
    {"formrelanuallavra", "TFormRelAnualLavra"},
    {"formrelapuracaoicmsanalitico", "TFormRelApuracaoICMSAnalitico"},
    {"formrelapuracaoipi", "TFormRelApuracaoIPI"},
    {"formrelcadastroproduto", "TFormRelCadastroProduto"},
    {"formrelclientesemvenda", "TFormRelClienteSemVenda"},
    {"formrelclisemven", "TFormRelCliSemVen"},
    {"formrelcomissao", "TFormRelComissao"},
    {"formrelcomissaoviag", "TFormRelComissaoViag"},
    {"formrelcompacum", "TFormRelCompAcum"},
    {"formrelconsumomateriaprima", "TFormRelConsumoMateriaPrima"},
    {"formrelcontratoverba", "TFormRelContratoVerba"},
    {"formrelcontroleacesso", "TFormRelControleAcesso"},
    {"formrelcontrolearmaz", "TFormRelControleArmaz"},
    {"formrelcorteproduto", "TFormRelCorteProduto"},
    {"formrelcpagaberto", "TFormRelCPagAberto"},
    {"formrelcpagcentrocusto", "TFormRelCPagCentroCusto"},
    {"formrelcpaggrupoconta", "TFormRelCPagGrupoConta"},
    {"formrelcpagquitado", "TFormRelCPagQuitado"},
    {"formrelcpagresumo", "TFormRelCPagResumo"},
    {"formrelcrecebaberto", "TFormRelCRecebAberto"},
    {"formrelcrecebabertocob", "TFormRelCRecebAbertoCob"},
    {"formrelcrecebquitado", "TFormRelCRecebQuitado"},
    {"formrelcrecebresumo", "TFormRelCRecebResumo"},
    {"formrelctesaida", "TFormRelCTeSaida"},
    {"formreldebcred", "TFormRelDebCred"},
    {"formreldemfluxocaixa", "TFormRelDemFluxoCaixa"},
    {"formreldemonstrativoconta", "TFormRelDemonstrativoConta"},
    {"formreldesc", "TFormRelDesc"},
    {"formrelentradaproducao", "TFormRelEntradaProducao"},
    {"formrelentrfut", "TFormRelEntrFut"},
    {"formrelentrsaiproduto", "TFormRelEntrSaiProduto"},
    {"formrelevolprvenda", "TFormRelEvolPrVenda"},
    {"formrelfatdia", "TFormRelFatDia"},
    {"formrelfiscalicmsregsaida", "TFormRelFiscalIcmsRegSaida"},
    {"formrelfrete", "TFormRelFrete"},
    {"formrelgiroestoque", "TFormRelGiroEstoque"},
    {"formrelhisttitulos", "TFormRelHistTitulos"},
    {"formrellistacliente", "TFormRelListaCliente"},
    {"formrellistaclientecomodato", "TFormRelListaClienteComodato"},
    {"formrellistaforn", "TFormRelListaForn"},
    {"formrellistavendaendereco", "TFormRelListaVendaEndereco"},
    {"formrellivropreco", "TFormRelLivroPreco"},
    {"formrelmapasepconsolidado", "TFormRelMapaSepConsolidado"},
    {"formrelmapavenda", "TFormRelMapaVenda"},
    {"formrelmapavendafilial", "TFormRelMapaVendaFilial"},
    {"formrelmovproduto", "TFormRelMovProduto"},
    {"formrelnfserv", "TFormRelNFServ"},
    {"formrelordprodcbconsolidado", "TFormRelOrdProdCBConsolidado"},
    {"formrelposicaocarreg", "TFormRelPosicaoCarreg"},
    {"formrelposicaoestoque", "TFormRelPosicaoEstoque"},
    {"formrelproconvert", "TFormRelProConvert"},
    {"formrelprodutosemvenda", "TFormRelProdutoSemVenda"},
    {"formrelrca", "TFormRelRCA"},
    {"formrelrelacaofinanceiroxfaturado", "TFormRelFatXFinanceiro"},
    {"formrelrelacaoperdas", "TFormRelRelacaoPerdas"},
    {"formrelrelacaovenda", "TFormRelRelacaoVenda"},
    {"formrelsaldoprodarmaz", "TFormRelSaldoProdArmaz"},
    {"formrelsugestaocompra", "TFormRelSugestaoCompra"},
    {"formrelvalorestoque", "TFormRelValorEstoque"},
    {"formrelvenacum", "TFormRelVenAcum"},
    {"formremapped", "TFormMapPed"},
    {"formrendocpag", "TFormRenDocCPag"},
    {"formrendocrec", "TFormRenDocCReceb"},
    {"formrep", "TFormRep"},
    {"formrestrvenda", "TFormRestrVenda"},
    {"formretpedcar", "TFormRetPedCar"},
    {"formroi", "TFormROI"},
    {"formrota", "TFormRota"},
    {"formscat", "TFormSCat"},
    {"formsece", "TFormSecE"},
    {"formsecp", "TFormSecP"},
    {"formservicodeportaria", "TFormServicoDePortaria"},
    {"formsintegra", "TFormSintegra"},
    {"formsugestao_preco", "TFormSugestao_Preco"},
    {"formtb", "TFormTB"},
    {"formtbon", "TFormTBon"},
    {"formtc", "TFormTC"},
    {"formtcxmv", "TFormTCxMV"},
    {"formtipoforn", "TFormTipoForn"},
    {"formtransf", "TFormTransfCaixa"},
    {"formtransfcart", "TFormTransfCart"},
    {"formtransppedido", "TFormTranspPedido"},
    {"formtrib", "TFormTrib"},
    {"formtribbenef", "TFormTribBenef"},
    {"formtribentr", "TFormTribEntrada"},
    {"formtribpro", "TFormTribPro"},
    {"formtribtransf", "TFormTribEmpTransf"},
    {"formuf", "TFormUF"},
    {"formunidade", "TFormUnidade"},
    {"formusr", "TFormUsr"},
    {"formusu", "TFormUsr"},
    {"formutilizacaoverba", "TFormUtilizacaoVerba"},
    {"formvale", "TFormLancVale"},
    {"formvalidaquery", "TFormValidaQuery"},
    {"formvei", "TFormVeiculos"},
    {"formvendfut", "TFormVendFut"},
    {"formzona", "TFormZona"},
    {"frmapoio", "TFrmApoio"},
    {"frmboleto", "TFormBoleto"},
    {"frmrelmetafat", "TFormMeta"},
    {"relcomissaoliquidez", "TRelComissaoLiquidez"},
};

// Handlers of the classic main menu: key, menu item.
const TChaveItem ChavesItens[] = {
    {"boletolaser", "venfatimprbolLaser"},
    {"exportcontabil", "contexport"},
    {"formadmcarteira", "comadmcarteira"},
    {"formadmpro", "ComProAdminPro"},
    {"formadmprospect", "apoio_adm_prospect"},
    {"formagrup", "coproagrup"},
    {"formanttit", "fincranttit"},
    {"formarea_venda", "venav"},
    {"formatuprecped", "vendaAtu"},
    {"formbaipag", "finnbaipg"},
    {"formbairec", "finnbairc"},
    {"formbaivale", "finrecvalebai"},
    {"formbalanco_gerencial", "finnbg"},
    {"formbordero", "FinCRBordDoc"},
    {"formbrinde", "ComerBrinde"},
    {"formcaixabalcao", "finreccaixabalcao"},
    {"formcaixabalcaotef", "finreccaixabalcaotef"},
    {"formcanal_atendimento", "apoio_canal_atendimento"},
    {"formcancelarcupom", "VenPedCancECF"},
    {"formcancnf", "venfatcancnf"},
    {"formcarnf", "vencarcarnotas"},
    {"formcarpv", "vencarpv"},
    {"formcesta", "coprocesta"},
    {"formcestaep", "vencestaep"},
    {"formcestaop", "vencestaop"},
    {"formcestaopalt", "venpvtrocaitem"},
    {"formcestaprop", "coprocestaprop"},
    {"formcestapropaprov", "vencestapropaprov"},
    {"formcliente_grupo", "vencg"},
    {"formcomppro", "ProdCompPro"},
    {"formconfcega", "RelAnaConfCega"},
    {"formconfirmseppv", "venfatconfirmseppv"},
    {"formconpv", "VenPedConPv"},
    {"formconsultaop", "ProdConsultaOP"},
    {"formconsultapvcar", "consultapvcar"},
    {"formconta", "fincontas"},
    {"formcontrcob", "FinContrCob"},
    {"formcprelfin", "FinCPRel"},
    {"formcrce", "comcomisaoprod"},
    {"formcrtc", "comcomissaoTC"},
    {"formctrltranspnf", "venfatctrltranspnf"},
    {"formdemcontas", "FinDemContas"},
    {"formdepcustdescdoc", "finndepcustdescdoc"},
    {"formdevdoc", "finnrecdevdoc"},
    {"formdevforncar", "codevforncar"},
    {"formdevnf", "vendevnf"},
    {"formdistr", "comFornDistri"},
    {"formdivped", "vencardiv"},
    {"formdivpv", "vencardiv"},
    {"formecartapr", "finncarprorrog"},
    {"formecf", "VenPedECF"},
    {"formecfutil", "VenPedECFUtil"},
    {"formef", "finnrecefCar"},
    {"formefbl", "finnrecefBalcao"},
    {"formentrlote", "ComEntrLote"},
    {"formestant", "FinEstAnt"},
    {"formestcancnf", "VenFatEstCanNF"},
    {"formestcustcheque", "Finestcustche"},
    {"formestfechcx", "finncxestornofech"},
    {"formestornocaixa", "finncxestorno"},
    {"formestped", "venpedvoltarpedidos"},
    {"formestprotesto", "FinRecEstprotesto"},
    {"formfam", "ComProFam"},
    {"formfat", "venfatfat"},
    {"formfatped", "venfatfatPed"},
    {"formfluxocaixa", "RelFluxoCaixa"},
    {"formforn", "coforfor"},
    {"formgtentr", "CadGtEntr"},
    {"formhoneywell", "venhoneywell"},
    {"formicustoprod", "ProdICP"},
    {"formimportaecf", "contImportarECF"},
    {"formimportpc", "utilimportpc"},
    {"formimprdp", "venfatimprdp"},
    {"formimpretiq", "ComProdImprEtiq"},
    {"formimprmapacoleta", "venCarMapaColeta"},
    {"formimprmapanf", "I1"},
    {"formimprnf", "venfatimprnf"},
    {"formimprnfrav", "venfatimprnf"},
    {"formimprpromissoria", "venfatimprNpromissoria"},
    {"formlancconfcega", "RelLancConfCega"},
    {"formlayetiqzebra", "CadLayEtiqZebra"},
    {"formlfpiscofins", "contlfpiscofins"},
    {"formlfrea", "contlfrea"},
    {"formlfreginvcredito", "contlfreginvcred"},
    {"formlfregitem", "contlfregsaiItem"},
    {"formlfregsaicpf", "contlfregsaicpf"},
    {"formlivro_eletronico", "contLivroEletronico"},
    {"formlote", "ComEnLote"},
    {"formmannf", "ComEntManNF"},
    {"formmannfsai", "ManutenoNotaFiscaldeSada1"},
    {"formmanvol", "venfatctrlvolumes"},
    {"formmaqecf", "VenPedMaqECF"},
    {"formmensagem", "UtilMensagem"},
    {"formmetavendedorapoio", "ApoioMetaVen"},
    {"formmnqtdediverg", "ManutenodeQuantidadeDivergente1"},
    {"formmot", "venmot"},
    {"formncm", "cancm"},
    {"formnf", "confnf"},
    {"formnfdev", "codevfor"},
    {"formnfep", "ProdNFEP"},
    {"formnfmf", "confmf"},
    {"formnfpedcompra", "ComPedEntPedCompra"},
    {"formnfprod", "CompEntrNfProd"},
    {"formop", "ProdOP"},
    {"formpagdoc", "finpagdocterceiros"},
    {"formpopro", "ComPoPro"},
    {"formpreco", "copreco"},
    {"formpromocao", "ComPromocao"},
    {"formprotesta", "finrecprotesto"},
    {"formpvadmin", "VenPedpvAdmin"},
    {"formpvaprov", "venaprov"},
    {"formpvbalcao", "venpvbalcao"},
    {"formpvcb", "venpvcb"},
    {"formpvtl", "venpvpvoa"},
    {"formpvtlpassivo", "venpvpvop"},
    {"formpvvarejo", "venpedvarejo"},
    {"formreapdoc", "finnreapdoc"},
    // Receivables document management (the payables preset opened here is the sibling key's).
    {"formrecgercart", "GerDocConRec"},
    {"formregtrib", "caregtrib"},
    {"formreimprnf", "venfatreimprnf"},
    {"formrelfechcarga", "RelRelFechCarga"},
    {"formreltotalvencpf", "RelReltotalVenCpf"},
    {"formrendocvale", "FinCRManValeRen"},
    {"formretnfcar", "VenCarRetNfCar"},
    {"formservico", "FrotasLancServ"},
    {"formsorvani", "UtiSorvani"},
    {"formsup", "VenSup"},
    {"formtabpreco", "VenLpTabPreco"},
    {"formtdvch", "finntdvch"},
    {"formtdvnf", "ventdvnf"},
    {"formtiposervico", "FrotasTServ"},
    {"formtmex", "cadtmex"},
    {"formtransestoque", "transfernciaentreFiliais1"},
    {"formtrocaitem", "VenCarTroca"},
    {"formvenacumulada", "relvenacu"},
    {"formvinscr", "contvinscr"},
    {"formvlnscr", "UtiVIncr"},
    {"frmalterarsenha", "acealtsenha"},
    {"frmcancheque", "fincpcancpagcheque"},
    {"frmcentro_custo", "fin_centro_custos"},
    {"frmcfrete_ent", "fincfrete_ent"},
    {"frmcfrete_sai", "fincfrete_sai"},
    {"frmconfgetiq", "caconfetiq"},
    {"frmconfrontofiscal", "utilconfrontofiscal"},
    {"frmconsultanf", "utilconsultaNF"},
    {"frmcontagemest", "utilcontagemest"},
    {"frmcota_venda", "vencotasvenda"},
    {"frmctrlcontagemest", "utilctrlcontagemest"},
    {"frmctrllote", "venCtrlLote"},
    {"frmcxvarejo", "fincxvarejo"},
    {"frmexportcart", "comexportcart"},
    {"frmextrmovcx", "FinMvCxExtMvCx"},
    {"frmlfapvencpf", "contrvencpf"},
    {"frmmaladireta", "commaladireta"},
    {"frmmanvisitas", "ApoioManVisitas"},
    {"frmmetacli", "commetascli"},
    {"frmmetarca", "commetasrca"},
    {"frmpagcheque", "finpagcheque"},
    {"frmqtdepv", "venpvqtdepv"},
    {"frmreagvisitas", "apoioReagVisitas"},
    {"frmrelbol", "venfatlistbol"},
    {"frmrelclicomppro", "relclicomppro"},
    {"frmrelcliqtdeanimais", "relcliqtdeanimais"},
    {"frmrelest", "relrelEst"},
    {"frmrelestpreco", "relEst"},
    {"frmrelnfi", "RelRelNfi"},
    {"frmrelprecmedio", "relprecmedio"},
    {"frmrelrefcli", "VenCliRelRef"},
    {"frmrelvencpf", "relvendaCPF"},
    {"frmsugcad", "ComProSugCad"},
    {"frmvendasrca", "venvendasrca"},
    {"nfe", "VenFatNFE"},
    {"tribprodutos", "tribinv1"},
    {"webfeldor", "relwsync"},
    // Payables document management keeps a key of its own.
    {"formpaggercart", "GerDocConPagar"},
    {"formexportaforcavendas", "venexportaforcavendas"},
    {"formambientecontabil", "UtiExportaContabil"},
};

// Companion programs: key, executable file name (beside the program), started always.
const TChaveModulo ChavesModulos[] = {
    {"formsped", "SpedFiscal", true},
    {"formrobonfe", "ServidorSefaz", true},
    {"formservidorsefaz", "ServidorSefaz", true},
    {"formspedpiscofins", "SpedPisCofins", true},
    {"formdoce", "DocumentosEletronicos", true},
    {"formcomodequip", "ComodatoEquipamentos", true},
    {"formcomodcontrato", "ComodatoContratos", true},
    {"formpro", "CadastroProdutos", false},
    // The NF-e sender issues NF-e and NFC-e alike.
    {"nfe40", "orvalek-nfe", false},
    {"nfce40", "orvalek-nfe", false},
    {"nfse40", "NFSe40", false},
    {"nfsex", "NFSeX", false},
    {"cte", "CTe", false},
    {"mdfe", "MDFe", false},
    {"lancvale", "LancamentoVales", false},
    {"sicredi", "CobrancaSicredi", false},
    {"sicoob", "CobrancaSicoob", false},
    {"banrisul", "CobrancaBanrisul", false},
    {"bradesco", "CobrancaBradesco", false},
    {"brasil", "CobrancaBancoBrasil", false},
    {"itau", "CobrancaItau", false},
    {"safra", "CobrancaSafra", false},
    {"caixa", "CobrancaCaixa", false},
    {"santander", "CobrancaSantander", false},
    {"brb", "CobrancaBRB", false},
    {"exportarpdv", "ExportarPDV", false},
    {"conciliacaobancaria", "ConciliacaoBancaria", false},
    {"mapacegoconsolidado", "MapaCegoConsolidado", false},
    {"fluxocaixa", "FluxoCaixa", false},
    {"atualizaorvalek", "AtualizaOrvalek", false},
    {"negociacaodoc", "NegociacaoDocumentos", false},
    {"exportarsorvani", "ExportarSorvani", false},
    {"contpag", "ContasPagar", false},
    {"contrec", "ContasReceber", false},
    {"reguacob", "ReguaCobranca", false},
    {"posicaoestoque", "PosicaoEstoque", false},
    {"fatagrupado", "FaturamentoAgrupado", false},
    {"proenderecamento", "EnderecamentoProdutos", false},
    {"proenderecamentorel", "RelatorioEnderecamentoProdutos", false},
    {"clilicensavencimentorel", "RelatorioLicencasClientes", false},
};

// The goals screen preset to one kind of goal.
const TChaveMeta ChavesMetas[] = {
    {"formmetarcadistri", 1, 11, true, false},
    {"formmetarcacat", 1, 6, true, false},
    {"formmetaemprca", 3, 1, false, true},
};

// Builds the key hash from the four tables, in the order screens, classic items, programs, goals.
// That order decides between tables when a key is in two of them: "formmanvol" is both a screen
// and a classic item, and since the screens go in first it resolves to the screen TFormManVol.
// Moving a loop can therefore change what a key opens.
QHash<QString, TDestinoChaveMenu> montaTabela()
{
    QHash<QString, TDestinoChaveMenu> tabela;
    auto insere = [&tabela](const char *chave, TDestinoChaveMenu destino) {
        // The first match wins.
        const QString k = QString::fromLatin1(chave);
        // The test is needed because QHash::insert replaces the value of a key already present,
        // which would make the last entry win instead of the first.
        if (!tabela.contains(k))
            tabela.insert(k, std::move(destino));
    };
    for (const TChaveTela &t : ChavesTelas) {
        TDestinoChaveMenu d;
        d.Tipo = TTipoChaveMenu::Tela;
        d.Alvo = QString::fromLatin1(t.classe);
        insere(t.chave, d);
    }
    for (const TChaveItem &t : ChavesItens) {
        TDestinoChaveMenu d;
        d.Tipo = TTipoChaveMenu::ItemMenuClassico;
        d.Alvo = QString::fromLatin1(t.item);
        insere(t.chave, d);
    }
    for (const TChaveModulo &t : ChavesModulos) {
        TDestinoChaveMenu d;
        d.Tipo = TTipoChaveMenu::Modulo;
        d.Alvo = QString::fromLatin1(t.executavel);
        // Only program rows set this; it makes abreModulo skip the running check, so "formsped"
        // starts SpedFiscal at each choice even while a copy is running.
        d.SempreInicia = t.sempre;
        insere(t.chave, d);
    }
    for (const TChaveMeta &t : ChavesMetas) {
        TDestinoChaveMenu d;
        d.Tipo = TTipoChaveMenu::Meta;
        d.TipoGrupo = t.tipoGrupo;
        d.TipoItem = t.tipoItem;
        d.MostraGrupo = t.mostraGrupo;
        // "EMPRESA" is a marker and not SQL. It must stay equal to the text DestinoChaveMenu
        // compares with, otherwise the bare word would reach the goals screen as its condition.
        d.Condicao = t.condicaoEmpresa ? QStringLiteral("EMPRESA") : QString();
        insere(t.chave, d);
    }
    return tabela;
}

// Gives access to the one key hash, built on the first call and kept for the life of the program.
// Anything that varies during a run, such as the current company, must stay out of it, since it is
// not built again.
const QHash<QString, TDestinoChaveMenu> &tabela()
{
    static const QHash<QString, TDestinoChaveMenu> t = montaTabela();
    return t;
}

// Holds the functions used to check and start companion programs, created empty on first use. The
// reference is writable: DefineLancadorModulos assigns through it, and the three helpers below
// read it at every call, so a replacement takes effect at once.
TLancadorModulos &lancador()
{
    static TLancadorModulos l;
    return l;
}

// Asks the replacement function when one is set and the real process check otherwise. Each of the
// three functions falls back separately, so a launcher may replace just one of them.
bool moduloEmExecucao(const QString &executavel)
{
    return lancador().EmExecucao ? lancador().EmExecucao(executavel)
                                 : ProgramaEmExecucao(executavel);
}

// Starts the program through the replacement or ExecutarModulo and returns its success. It checks
// neither whether the program is running nor whether it is installed; callers do that first.
bool executaModulo(const QString &executavel)
{
    return lancador().Executar ? lancador().Executar(executavel) : ExecutarModulo(executavel);
}

// Decides in three steps: the replacement's own answer if it has one, then yes if only the start
// is replaced, and last a look for the executable on disk.
bool moduloInstalado(const QString &executavel)
{
    if (lancador().Instalado)
        return lancador().Instalado(executavel);
    // With the start replaced, no real file needs to exist, so a disk check would stop the
    // replacement from ever being called. A launcher that wants programs to count as missing has
    // to set Instalado as well.
    if (lancador().Executar)
        return true;
    // isFile is true only for an existing file (or a link to one), so a folder with the program's
    // name does not count as an installed program.
    return QFileInfo(CaminhoModulo(executavel)).isFile();
}

// The name the user knows a companion program by: its window's title where it has one.
QString nomeModulo(const QString &executavel)
{
    // For example, "nfe40" leads to orvalek-nfe and the user reads "Envio de NF-e", while "cte"
    // leads to CTe, which is shown under that same name.
    if (executavel == QLatin1String("orvalek-nfe"))
        return QStringLiteral("Envio de NF-e");
    return executavel;
}

// Opens a companion program in a fixed order: running check, installed check, start. Each path
// that does not start it tells the user why, so callers need not add a message of their own.
TResultadoAbertura abreModulo(const TDestinoChaveMenu &destino)
{
    if (!destino.SempreInicia && moduloEmExecucao(destino.Alvo)) {
        // Another program's window cannot be raised from here: the user is told where it is.
        MostraMensagem(QStringLiteral("O programa \"") + nomeModulo(destino.Alvo) +
                           QStringLiteral("\" já está aberto nesta estação: a sua janela está "
                                          "na barra de tarefas."),
                       MENS_INFORMACAO);
        // A program already running counts as opened: what the user asked for is there, and the
        // boolean wrappers report true for it.
        return TResultadoAbertura::Aberta;
    }
    // A companion program that does not come with this installation is not a broken one.
    if (!moduloInstalado(destino.Alvo))
        return MostraTelaIndisponivel();
    // Reached with the program believed installed, so a failure here gets its own message naming
    // the executable instead of the general unavailable one.
    if (!executaModulo(destino.Alvo)) {
        MostraMensagem(QStringLiteral("Não foi possível iniciar o programa ") + destino.Alvo +
                           QStringLiteral("."),
                       MENS_INFORMACAO);
        return TResultadoAbertura::Indisponivel;
    }
    return TResultadoAbertura::Aberta;
}

// Opens the goals screen for one kind of goal, through the functions registered for it in
// TelaMetaRegistrada; without a registration the user gets the unavailable message. The preset is
// applied only to a screen created here. One that is already open is just brought to the front and
// the arguments are not applied to it.
TResultadoAbertura abreMeta(int tipoGrupo, int tipoItem, bool mostraGrupo, const QString &condicao)
{
    const TTelaMeta *tela = TelaMetaRegistrada();
    if (!tela)
        return MostraTelaIndisponivel();
    // Asking for an open screen first keeps a second choice in the menu from creating another one
    // beside it.
    TForm *form = tela->Aberta();
    if (form) {
        RegistroTelasInterno::TrazTelaFrente(form);
    } else {
        form = tela->Cria();
        if (form)
            form->Show();
        // The handler is called by hand, after Show and with the form itself as the sender; it is
        // optional, hence the test.
        if (form && form->OnShow)
            form->OnShow(form);
        // Runs after OnShow so that whatever the handler sets up cannot overwrite the preset. Mind
        // the argument order: the condition comes before the group flag here, the reverse of this
        // function's own parameters.
        if (form)
            tela->DefinirTipos(form, tipoGrupo, tipoItem, condicao, mostraGrupo);
    }
    // Done for a screen just created and for one brought to the front alike, so the list of open
    // forms hears of both.
    if (form)
        RegistraFormAberto(ListaFormsAbertos, form);
    return TResultadoAbertura::Aberta;
}

} // namespace

// Resolves a key without opening anything. The key is trimmed and lowered, so " FormUsr " finds
// "formusr" and gives the screen TFormUsr. A key in none of the tables gives a default-constructed
// destination, not an error. The result is a copy, so changing it leaves the shared hash as it
// was.
TDestinoChaveMenu DestinoChaveMenu(const QString &chave)
{
    TDestinoChaveMenu destino = tabela().value(chave.trimmed().toLower());
    // Filled in at each call, so a change of company during the session is followed. With company
    // 3, "formmetaemprca" gets the condition " and empparcod  = 3"; the leading " and " means it
    // has to be appended to an existing where clause.
    if (destino.Tipo == TTipoChaveMenu::Meta && destino.Condicao == QLatin1String("EMPRESA"))
        destino.Condicao =
            QStringLiteral(" and empparcod  = ") + QString::number(Sessao.CodigoEmpresa);
    return destino;
}

// Lists the keys of the four tables, without duplicates. Keys that exist only as registered
// openings or as report rows in the database are not among them.
QStringList ChavesMenu()
{
    // QHash gives its keys in no defined order, so the sort is what makes the list the same from
    // one run to the next.
    QStringList chaves = tabela().keys();
    chaves.sort();
    return chaves;
}

// Replaces the whole set of launcher functions, not single ones: a function left empty in the new
// set goes back to the real behaviour even if the previous set had replaced it. Passing an empty
// set restores all three.
void DefineLancadorModulos(TLancadorModulos novo)
{
    lancador() = std::move(novo);
}

// Opens whatever a menu key stands for. The order of the steps matters: refusal of classic items,
// registered opening, then the kind from the tables, and last the report lookup. A registered
// opening therefore also takes precedence over starting a program or opening the goals screen
// under the same key.
TResultadoAbertura AbreChaveMenu(const QString &chave)
{
    // Normalised once here so that the scope, the registered openings and the report lookup all
    // see the same spelling of the key.
    const QString k = chave.trimmed().toLower();
    // The screen created below reads its rights by this key.
    TEscopoAberturaTela escopo(k);
    // Looked up before the registered openings are tried, because the refusal below needs to know
    // whether the key belongs to a classic item and which one.
    const TDestinoChaveMenu destino = DestinoChaveMenu(k);
    // A key of a classic-menu item is refused as the item is (a stock count, an open order
    // screen), however its screen is reached.
    if (destino.Tipo == TTipoChaveMenu::ItemMenuClassico && RecusaItemMenuClassico(destino.Alvo))
        return TResultadoAbertura::Indisponivel;
    // Then registered openings: a subsystem may also register keys of its own.
    if (TAberturaTela abrir = AberturaTela(k)) {
        // The opening returns nothing that is looked at here, so the result says that it was
        // called, not that a window appeared.
        abrir();
        return TResultadoAbertura::Aberta;
    }
    switch (destino.Tipo) {
    // A screen key gets this far only when no opening is registered under it, so there is nothing
    // to show and the user is told so.
    case TTipoChaveMenu::Tela:
        return MostraTelaIndisponivel();
    case TTipoChaveMenu::ItemMenuClassico: {
        // The classic menu's handler, its refusals done: the opening registered for the item.
        const TResultadoAbertura resultado = AbreItemMenuClassico(destino.Alvo);
        // The key is in the tables, so it must not come back as not found; a classic item without
        // an opening is reported as unavailable, like a screen without one.
        if (resultado == TResultadoAbertura::NaoEncontrada)
            return MostraTelaIndisponivel();
        return resultado;
    }
    case TTipoChaveMenu::Modulo:
        return abreModulo(destino);
    case TTipoChaveMenu::Meta:
        return abreMeta(destino.TipoGrupo, destino.TipoItem, destino.MostraGrupo, destino.Condicao);
    // Leaves the switch for the report lookup. The switch has no default, so a new kind added
    // without a case would also end up there, being searched for as a report.
    case TTipoChaveMenu::Nenhum:
        break;
    }
    // Only keys of no kind pay for this database query; NaoEncontrada can come back from here when
    // no report has the key either.
    return AbreRelatorioMenu(k);
}

// For callers that need only success or failure. False covers a refusal, an unavailable target and
// an unknown key alike; use AbreChaveMenu to tell them apart.
bool AbrirTelaPorMenuForm(const QString &chave)
{
    return AbreChaveMenu(chave) == TResultadoAbertura::Aberta;
}

// Opens the custom report whose menu row carries the key. It finds the report's code and name by
// joining menurel to relatorio, then hands them to the opening registered for custom reports. It
// normalises the key itself because it can also be called directly, not just through
// AbreChaveMenu.
TResultadoAbertura AbreRelatorioMenu(const QString &chave)
{
    const QString k = chave.trimmed().toLower();
    // The key is bound as parameter :0 and never pasted into the statement. It arrives in lower
    // case, so a menuform stored with capitals matches only if the database compares without
    // regard to case.
    const Variant relatorio = RetornaValorSQL(
        QStringLiteral("select relatoriocod,relatoriodes from relatorio join menurel on "
                       "menurelatoriocod = relatoriocod and menuform = :0"),
        k);
    const int codigo = relatorio[0].AsInteger();
    // A code of zero or less counts as no such report. No message is shown on this path, unlike
    // the unavailable one below, so it is left to the caller to say something.
    if (codigo <= 0)
        return TResultadoAbertura::NaoEncontrada;
    const TAberturaRelatorioPersonalizado abrir = AberturaRelatorioPersonalizado();
    if (!abrir)
        return MostraTelaIndisponivel();
    abrir(k, codigo, relatorio[1].AsString());
    return TResultadoAbertura::Aberta;
}

// False means either that no report has the key, in which case the user has seen nothing, or that
// reports cannot be opened, in which case the user has already been told.
bool AbrirRelatorioMenu(const QString &chave)
{
    return AbreRelatorioMenu(chave) == TResultadoAbertura::Aberta;
}

// Opens the goals screen with a preset chosen by the caller instead of one from the table. The
// condition is passed on as given: the "EMPRESA" marker is expanded only in DestinoChaveMenu, so a
// caller must supply the finished SQL text.
bool MostrarFormMeta(int tipoGrupo, int tipoItem, bool mostraGrupo, const QString &condicao)
{
    return abreMeta(tipoGrupo, tipoItem, mostraGrupo, condicao) == TResultadoAbertura::Aberta;
}

// Shows the message and returns Indisponivel in one step, so a caller can end with "return
// MostraTelaIndisponivel();". Whoever receives that result from it should not show the message
// again.
TResultadoAbertura MostraTelaIndisponivel()
{
    MostraMensagem(MensagemTelaIndisponivel, MENS_INFORMACAO);
    return TResultadoAbertura::Indisponivel;
}

// The silent way to start a program: already running, not installed and failed to start all give
// false without a message. True means that this call started it, not merely that it is running.
bool IniciaModuloSeParado(const QString &executavel)
{
    if (moduloEmExecucao(executavel) || !moduloInstalado(executavel))
        return false;
    return executaModulo(executavel);
}

// Like IniciaModuloSeParado, but a missing program is reported to the user. A program already
// running still gives false without a message, and so does a failed start, so false alone does not
// mean that the user was told.
bool IniciaModuloOuAvisa(const QString &executavel)
{
    // Comes before the installed check so that a running program is never reported as unavailable,
    // even if its file cannot be found.
    if (moduloEmExecucao(executavel))
        return false;
    if (!moduloInstalado(executavel)) {
        MostraTelaIndisponivel();
        return false;
    }
    return executaModulo(executavel);
}
