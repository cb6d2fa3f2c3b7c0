/*
 * Builds the pull-down menu bar from a static table and decides what happens when one of its items
 * is chosen. PreencheMenuClassico turns the rows of LinhasMenu into a tree, and a click on a row
 * flagged H calls ExecutaItemMenuClassico with its component name. That call first asks
 * RecusaItemMenuClassico, which looks for an open stock count in the database and an open order
 * screen in ListaFormsAbertos, then passes on to AbreItemMenuClassico, which tries the registered
 * action before the shell's own handler. Both lowercase the name themselves, so the sets and
 * literals they compare it with are lowercase.
 */
#include "shell/MenuClassico.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/system/Arquivos.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "shell/ConexaoDados.h"
#include "shell/RegistroTelas.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>

namespace {

// One row of the menu: depth (0 = top-level menu), component name, caption, flags ("H" the item
// has a handler in this menu, "O" hidden).
struct TLinhaMenuClassico
{
    // A row belongs to the nearest earlier row one level up, so the order of the table is the
    // shape of the menu: coforfor at 2 falls under coforn at 1, which falls under co at 0. A row
    // may go at most one level deeper than the row before it.
    int nivel;
    // Becomes the objectName in the case written here, while lookups use it trimmed and
    // lowercased, so two names that differ only in case would be the same item. It may be empty,
    // as for Municípios, and the item then gets no objectName.
    const char *nome;
    const char *titulo;
    // Searched letter by letter, so flags combine in one string: HO is an item that has a handler
    // and is hidden. H both wires the click and puts the name in itensComHandler; a row without it
    // gets no OnClick here.
    const char *marcas;
};

// clang-format off
const TLinhaMenuClassico LinhasMenu[] = {
    {0, "ca", "Cadastros", ""},
    {1, "caban", "Bancos", ""},
    {1, "cadbenf", "Benefícios Fiscais", "H"},
    {1, "caBoletos", "&Boletos Laser", ""},
    {1, "caconfetiq", "&Configurar Etiquetas", "H"},
    {1, "caconf", "Configurações", ""},
    {1, "cacbo", "C.B.O.s", ""},
    {1, "cacfop", "C.F.O.P.s", ""},
    {1, "cadepe", "Departamentos", ""},
    {1, "caemp", "Empresas", ""},
    {1, "cauf", "Estados", ""},
    {1, "cafun", "Funcionários", ""},
    {1, "cafunc", "Funções", ""},
    {1, "CadGtEntr", "Grupos de Tributações de Entrada", "H"},
    {1, "cagt", "Grupos de Tributações", ""},
    {1, "cagtfederal", "Grupo de Tributação Federal", ""},
    {1, "caregtrib", "Regime de Tributação", "H"},
    {1, "comestgt", "Tributação por Produto e por UF", ""},
    {1, "cadtmex", "Motivos de Exclusão", "H"},
    {1, "", "Municípios", ""},
    {1, "caopnf", "Operações da NF", ""},
    {1, "capais", "Países", ""},
    {1, "capcred", "Proteção ao Crédito", ""},
    {1, "casece", "Seções", ""},
    {1, "CadLayEtiqZebra", "Etiquetas Zebra", "H"},
    {1, "CadMotNV", "Motivos de Não Venda", ""},
    {1, "CadFeriados", "Feriados", ""},
    {1, "cancm", "Cadastro de NCM", "H"},
    {1, "lin", "-", ""},
    {1, "fechar", "Fechar", "H"},
    {1, "CadAjusteCusto", "Ajuste de Custos", ""},
    {1, "cadConcCartao", "Conciliação de Cartão", ""},
    {1, "meta", "Meta", ""},
    {1, "CadDescPv", "Desconto de Pedido", ""},
    {1, "atualCusto", "Atualizacao de Custo", ""},
    {0, "co", "Compras", ""},
    {1, "cogce", "Gerentes de Categorias", ""},
    {1, "corep", "Representantes", ""},
    {1, "coforn", "Fornecedores", ""},
    {2, "coforfor", "Fornecedores", "H"},
    {2, "comFornDistri", "Distribuições", "H"},
    {1, "copro", "Produtos", ""},
    {2, "coproapp", "Aplicações", ""},
    {2, "coproatucreal", "Atualizar Custo Real", ""},
    {2, "coprocat", "Categorias", ""},
    {2, "coprocesta", "&Cesta Básica", "H"},
    {2, "coprodepp", "Departamentos", ""},
    {2, "coprolistpro", "&Listagem de Produtos", ""},
    {2, "coproembpro", "Manutenção das Embalagens de Venda", ""},
    {2, "coprosit", "Manutenção de Situações", ""},
    {2, "copromarcas", "Marcas", ""},
    {2, "copropro", "Produtos", ""},
    {2, "coprosecp", "Seções", ""},
    {2, "coproseg", "Segmentos", ""},
    {2, "coproscat", "SubCategorias", ""},
    {2, "coprosseg", "SubSegmentos", ""},
    {2, "coproagrup", "Agrupamento", "H"},
    {2, "ComProSugCad", "Sugestão de Cadastro", "H"},
    {2, "ComProFam", "Familia de Produto", "H"},
    {2, "ComProdImprEtiq", "Impressão de Etiquetas", "H"},
    {2, "ComProAdminPro", "Administração de Produtos", "H"},
    {2, "coprocestaprop", "Proposta Cesta Básica", "H"},
    {1, "copc", "Pedidos", ""},
    {1, "conf", "Entrada", ""},
    {2, "confnf", "Notas Fiscais", "H"},
    {2, "confmf", "Manifesto", "H"},
    {2, "ComEnLote", "Manutenção de Lotes", "H"},
    {2, "CompEntrNfProd", "Notas Fiscais de Produção", "H"},
    {2, "ComPedEntPedCompra", "Entrada Pedido de Compra", "H"},
    {2, "ComEntManNF", "Manutenção de Notas de Entrada", "H"},
    {2, "ComEntrLote", "Entrada de Lote", "H"},
    {1, "cosug", "Sugestão de Preços", "H"},
    {1, "compdesag", "Desagregação", ""},
    {1, "coatuentr", "Atualização de Entradas", ""},
    {1, "coatupre", "Atualização de Preços", ""},
    {1, "codevfor", "Devolução para fornecedor", "H"},
    {1, "codevforncar", "Devolução Fornecedor por Carregamento", "H"},
    {1, "coautrec", "Autorização de Recebimento", "H"},
    {1, "copedcompra", "Pedido de Compra", ""},
    {1, "coprecmarj", "Precificação com Marjoração", ""},
    {1, "copreccolunas", "Precificação Colunas STP", ""},
    {1, "CompConPed", "Consulta Pedido de Compra", ""},
    {1, "copreco", "Precificação", "H"},
    {1, "cotrib", "Tributação", ""},
    {1, "CoTribPro", "Tributação por Produto", ""},
    {1, "coTribEmpTransf", "Tributação de Transferencia entre Empresas", ""},
    {1, "coBenef", "Beneficios", ""},
    {1, "coTribBenef", "Tributação por beneficio", ""},
    {1, "coProServ", "Serviços", ""},
    {1, "coPVServ", "Nota de Serviço", ""},
    {1, "coNFImport", "Nota de Importação", ""},
    {0, "finn", "Financeiro", ""},
    {1, "finnbg", "Balanço Gerencial", "H"},
    {1, "finnpag", "Contas a Pagar", ""},
    {2, "finnpagman", "Lançamento", ""},
    {2, "finnpagrendoc", "Renegociação", ""},
    {2, "finnbaipg", "Baixa", "H"},
    {2, "finpagcheque", "&Pagamento com Cheque", "H"},
    {2, "finpagdocterceiros", "Pagamento com Documentos de Terceiros", "H"},
    {2, "fin_estbaicp", "Estorno de Baixa", "H"},
    {2, "fincpsispag", "Sispag", "H"},
    {2, "fincpcancpagcheque", "Cancelamento de Pagamento com Cheque", "H"},
    {2, "GerDocConPagar", "Gerencia de Carteira de Documentos a pagar", "H"},
    {2, "FinCPRel", "Relatorio de Contas a Pagar", "H"},
    {1, "finnrec", "Contas a Receber", ""},
    {2, "finnrecman", "Lançamento", ""},
    {2, "finnrecefCar", "Efetivação de Carregamento", "H"},
    {2, "finnrecrendoc", "Renegociação", ""},
    {2, "finnbairc", "Baixa", "H"},
    {2, "finnrecdevdoc", "Devolução de Cheques", "H"},
    {2, "finnreapdoc", "Reapresentação de Cheques", "H"},
    {2, "finndepcustdescdoc", "Depósito/Custódia/Desconto de Cheques", "H"},
    {2, "ImprimirBoleto1", "Impressão de Boletos Avulsos", ""},
    {2, "fin_estbairc", "Estorno de Baixa", "H"},
    {2, "finrecprotesto", "Protesto de Títulos", "H"},
    {2, "FinRecEstprotesto", "Estorno de Protesto", "H"},
    {2, "fincranttit", "Antecipação de Títulos", "H"},
    {2, "Vales1", "Manutenção de Vales", ""},
    {3, "FinCRManValeLan", "Lançamento", ""},
    {3, "finrecvalebai", "Baixa", "H"},
    {3, "FinCRManValeRen", "Recebimento de Vales", "H"},
    {2, "FinCRBordDoc", "BorderoDoc", "H"},
    {2, "FinEstAnt", "Estorno de Antecipação", "H"},
    {2, "Finestcustche", "Estorno de cutódia de cheque", "H"},
    {2, "GerDocConRec", "Gerencia de Documento de contas a receber", "H"},
    {2, "FinCRRel", "Relatório de Contas a Receber", "H"},
    {2, "finnrecefBalcao", "Efetivação Balcão", "H"},
    {2, "finreccaixabalcao", "Caixa Balcão", "H"},
    {2, "finreccaixabalcaotef", "Caixa Balcão TEF", "H"},
    {2, "finrecacertocaixa", "", ""},
    {1, "finncx", "Movimento de Caixa", ""},
    {2, "finncxcx", "Caixas", ""},
    {2, "finncxfech", "Fechamento", ""},
    {2, "finncxlanccx", "Lançamentos", ""},
    {2, "finncxtransf", "Transferência", ""},
    {2, "finncxestorno", "Estorno de Lançamento", "H"},
    {2, "finncxestornofech", "Estorno de Fechamento", "H"},
    {2, "FinMvCxExtMvCx", "Extrato de Movimentação de Caixa", "H"},
    {1, "finntdvch", "Tipos de Devolução de Cheques", "H"},
    {1, "fingc", "Grupo de Contas", ""},
    {1, "fincontas", "Contas Gerenciais", "H"},
    {1, "finntbon", "Tipos de Bônus", ""},
    {1, "finntb", "Tipos de Baixa", ""},
    {1, "finntc", "Tipos de Cobrança", ""},
    {1, "finntcxmv", "Tipos de Movimentação do Caixa", ""},
    {1, "finncarprorrog", "Carta de Prorrogação", "H"},
    {1, "fincfrete_ent", "&Conhecimento de Frete - Entrada", "H"},
    {1, "fin_centro_custos", "Centro de Custos", "H"},
    {1, "FinContrCob", "Contrato de Cobrança", "H"},
    {1, "FinDemContas", "Demonstrativo de Contas", "H"},
    {1, "FinRelPlanoContas", "Relatorios de Plano de Contas", ""},
    {1, "fincxvarejo", "Caixa Varejo", "H"},
    {1, "fingp", "Grupo Principal", "H"},
    {1, "fincfrete_sai", "Conhecimento de Frete - Saída", "H"},
    {0, "ven", "Vendas", ""},
    {1, "venexportaforcavendas", "Exporta dados Vendas Externas (Força de Vendas)", "H"},
    {1, "venprac", "Praças", ""},
    {1, "venlp", "Livro de Preços", ""},
    {2, "venlpllp", "Listagem", ""},
    {2, "venlpclp", "Colunas do Livro de Preços", ""},
    {2, "venlplp", "Manutenção", ""},
    {2, "VenLpTabPreco", "Tabela de Preços", "H"},
    {1, "venrota", "Rotas", ""},
    {1, "venloc", "Localidades", ""},
    {1, "venreg", "Regionais", ""},
    {1, "venrca", "RCA", "H"},
    {1, "VenSup", "Supervisor", "H"},
    {1, "venav", "Áreas de Venda", "H"},
    {1, "venprom", "Promotores", "H"},
    {1, "venra", "Ramos de Atividades", ""},
    {1, "vencg", "Grupo de Cliente", "H"},
    {1, "venpp", "Planos de Pagamento", ""},
    {1, "vencli", "Clientes", ""},
    {2, "venclicli", "Clientes", "H"},
    {2, "VenCliRelRef", "Relação de Referencias", "H"},
    {1, "venvei", "Veículos", "H"},
    {1, "venmot", "Motorista", "H"},
    {1, "venpv", "Pedidos", ""},
    {2, "venpvapoioor", "Apoio Orçamento", ""},
    {2, "VenPvApoioAC", "Aprovação de Crédito", ""},
    {2, "venpvapoioap", "Aprovação de Pedidos", ""},
    {2, "lin2", "-", ""},
    {2, "venaprov", "Aprovação de Pedidos", "H"},
    {2, "venpedCarPed", "Carteira de Pedidos", ""},
    {2, "venpvpvob", "Pedido - Balcão", ""},
    {2, "venpvpvoa", "Pedido - Telemarketing Ativo", "H"},
    {2, "venpvpvop", "Pedido - Telemarketing Passivo", "H"},
    {2, "venpedvarejo", "Pedido - Balcão/Atacado", "H"},
    {2, "VenPedECF", "ECF - Emissor de Cupom Fiscal do Feldor", "H"},
    {2, "venpvmapped", "Mapeamento de Pedidos", ""},
    {2, "venpvreimpmappv", "ReImpressão de Mapa de Pedido", ""},
    {2, "venpvqtdepv", "Qtde de Pedidos", "H"},
    {2, "venpedvoltarpedidos", "Voltar Pedidos", "H"},
    {2, "VenPedpvAdmin", "Pedido - Admin", "H"},
    {2, "VenPedConPv", "Consulta de Pedidos", ""},
    {2, "consultapvcar", "Consulta de Pedidos Carregamento", "H"},
    {2, "VenPedMaqECF", "Máquinas ECF", "H"},
    {2, "VenPedCancECF", "ECF - Cancelar Cupom Fiscal", "H"},
    {2, "VenPedECFUtil", "Utilitário ECF", "H"},
    {2, "venpvbalcao", "Pedido Balcão", "H"},
    {2, "venpvcb", "Pedido de Venda Cesta Básica", "H"},
    {2, "vencestapropaprov", "Aprovação Proposta Cesta Básica ", "H"},
    {2, "vencestaep", "Entrada Produção Cesta Básica", "H"},
    {2, "vencestaop", "Ordem de Produção Cesta Básica", "H"},
    {2, "vencarpv", "Montagem de Carregamento Por Pedido", "H"},
    {2, "venhoneywell", "Contagem - HoneyWell", "H"},
    {2, "venpvtrocaitem", "Alterar Item da Cesta Basica", "H"},
    {1, "vencar", "Carregamento", ""},
    {2, "vencarcarped", "Carregamento por pedido", ""},
    {2, "vencarcarnotas", "Carregamento por notas fiscais", "H"},
    {2, "vencardiv", "Divergências", "H"},
    {2, "vencarlcar", "Listagem", ""},
    {2, "vencarreimprmapa", "ReImpressão Mapa de Separação", ""},
    {2, "I1", "Impressão Mapa de Separação por Notas Fiscais", "H"},
    {2, "vencarretcar", "Retirar pedido de Carregamento Mapeado", ""},
    {2, "VenCarTroca", "Troca de Produto", "H"},
    {2, "VenCarRetNfCar", "Retirar Nota Fiscal de Carregamento Mapeado", "H"},
    {2, "venCarMapaColeta", "Impressão Mapa Coleta", "H"},
    {1, "venfat", "Faturamento", ""},
    {2, "venfatcancnf", "Cancelamento de Nota Fiscal", "H"},
    {2, "venfatexped", "Expedição", ""},
    {2, "venfatfat", "Faturamento", "H"},
    {2, "venfatfatPed", "Faturamento por Pedido", "H"},
    {2, "venfatimprnf", "Impressão Nota Fiscal", "H"},
    {2, "venfatimprbol", "Imprimir Boletos", ""},
    {2, "venfatimprbolLaser", "Imprimir Boletos Laser", "H"},
    {2, "venfatimprdp", "Imprimir &Duplicatas", "H"},
    {2, "venfatimprNpromissoria", "Imprimir Notas Promissórias", "H"},
    {2, "venfatimprrascnf", "Imprimir Rascunho", ""},
    {2, "venfatrelfatdia", "Imprimir Relatório de Faturamento Diário", ""},
    {2, "venimprdanfe", "Imprimir DANFE", ""},
    {2, "venfatimprrom", "Impressão Romaneio", ""},
    {2, "venfatlistbol", "&Listagem de Boletos", "H"},
    {2, "venfatreimprnf", "ReImpressão de Nota Fiscal", "H"},
    {2, "VenFatEstCanNF", "Estorno de Cancelamento de Nota Fiscal", "H"},
    {2, "venfatctrlvolumes", "Controle de volumes", "H"},
    {2, "venfatctrltranspnf", "Controle do Transporte de Notas Fiscais", "H"},
    {2, "VenFatNFE", "Nota Fiscal Eletrônica", ""},
    {2, "VenFatNFCCe", "Carta de Correção", ""},
    {2, "venfatconfirmseppv", "Confirmar Separação de Pedido", "H"},
    {2, "ManutenoNotaFiscaldeSada1", "Manutenção Nota Fiscal de Saída", "H"},
    {2, "transfernciaentreFiliais1", "Transferência entre Filiais", "H"},
    {2, "venadmcarreg", "Administração de Carregamento", ""},
    {1, "venport", "Portaria", ""},
    {1, "venavarias", "Controle de Avarias", ""},
    {1, "vendevnf", "Devolução sem documento do Cliente", "H"},
    {1, "venCtrlLote", "&Controle de Lote", "H"},
    {1, "ventdvnf", "Motivos de devolução de Nota Fiscal", "H"},
    {1, "venImprCodBarras", "Imprimir Códigos de Barras", ""},
    {0, "com", "Comercial", ""},
    {1, "comcomissao", "Comissão", ""},
    {2, "comcomissaocat", "Categorias", ""},
    {3, "comcomissaocatvend", "Categoria de Comissão de Vendedor", ""},
    {3, "comcomissaocatprod", "Categoria de Comissão de Produto", ""},
    {2, "comcomisaoprod", "Por Produto", "H"},
    {2, "comcomissaoTC", "Por Tipo de Cobrança", "H"},
    {2, "comcomissaorecalccom", "Recalcular Comissão", "H"},
    {1, "comadmcarteira", "Administração de Carteiras", "H"},
    {1, "complespcli", "Planos de Pagamento Especiais do Cliente", "H"},
    {1, "commetas", "Metas", ""},
    {2, "commetasrca", "Metas dos RCAs", "H"},
    {2, "commetascli", "Metas dos Clientes", "H"},
    {2, "ComMetaMRD", "Metas dos RCAs / Distribuições", "H"},
    {1, "comcamp", "Campanhas", "H"},
    {1, "vencotasvenda", "&Cotas de Venda", "H"},
    {1, "venvendasrca", "Manutenção de Vendas do RCA", "H"},
    {1, "commaladireta", "&Mala Direta", "H"},
    {1, "comexportcart", "&Exportar Carteira", "H"},
    {1, "vendaAtu", "atualizacao de vendas de pedidos", "H"},
    {1, "ComerBrinde", "Brindes", "H"},
    {1, "ComPoPro", "Políticas de Promoção", ""},
    {1, "ComPromocao", "Administrar Promoção", "H"},
    {1, "ComDescQtde", "Desconto por Qtde", ""},
    {0, "Apoio", "Apoio", ""},
    {1, "apoio_adm_prospect", "Administração de Prospect", "H"},
    {1, "apoio_canal_atendimento", "Canal de Atendimento", "H"},
    {1, "ApoioMetaVen", "Meta de Vendedor", "H"},
    {1, "ApoioClassifven", "Classificação de Vendedor", ""},
    {1, "ApoioManVisitas", "Manutenção de visitas", "H"},
    {1, "apoioReagVisitas", "Reagendamento de Visitas", "H"},
    {0, "cont", "Contabilidade", ""},
    {1, "controi", "Arquivos ROI", ""},
    {1, "contexport", "Exportação", "H"},
    {1, "contMovimentacao", "Movimentações", "H"},
    {1, "contvinscr", "Listagem de Inscrições Estaduais Inválidas", "H"},
    {1, "contlistvressarc", "Listagem dos Valores de Ressarcimento", ""},
    {1, "contlf", "Livros Fiscais", ""},
    {2, "contrvencpf", "Apuração de Vendas para CPF", "H"},
    {2, "contlfapicms", "Apuração de I.C.M.S.", ""},
    {2, "contlfpiscofins", "Apuração de Pis/Cofins", "H"},
    {2, "contlfcredout", "Crédito Outorgado", ""},
    {2, "contlfregent", "Registro de Entradas", ""},
    {2, "contlfreginv", "Registro de Inventário", ""},
    {2, "contlfreginvcred", "Registro de Inventário - Credito", "H"},
    {2, "contlfregsai", "Registro de Saídas", ""},
    {2, "contlfregsaicpf", "Registro de Saídas por CNPJ/CPF", "H"},
    {2, "contlfregsaicfop", "Registro de Entradas/Saídas por C.F.O.P.", ""},
    {2, "contlfregsaiItem", "Registro de Saídas por Item da Portaria e  por C.F.O.P.", "H"},
    {2, "contlfressarc", "Ressarcimento de I.C.M.S.", ""},
    {2, "contlfrea", "REA", "H"},
    {1, "contsintegra", "Sintegra", ""},
    {1, "contLivroEletronico", "Livro Eletrônico", "H"},
    {1, "contImportarECF", "Importar ECF", "H"},
    {1, "ContSped", "S.P.E.D.", ""},
    {1, "ConSPEDPISCOFINS", "SPED PisCofins", ""},
    {0, "util", "Utilitários", ""},
    {1, "utilbckup", "Backup...", ""},
    {1, "utilconfrontofiscal", "Confronto Fiscal", "H"},
    {1, "utilconsultaNF", "&Consulta Notas Fiscais", "H"},
    {1, "utilctrlcontagemest", "Controle da Contagem de Estoque", "H"},
    {1, "utilcontagemest", "Contagem de Estoque", "H"},
    {1, "utilFrac", "&Fracionamento", ""},
    {1, "utilimportacfrete", "&Importar Conhecimento de Frete", "H"},
    {1, "utilLayoutdeNotasFiscais", "&Layout de Notas Fiscais", ""},
    {1, "ManutenodeQuantidadeDivergente1", "Manutenção de Quantidade Divergente...", "H"},
    {1, "UtilMensagem", "Mensagem", "H"},
    {1, "UtiExportaContabil", "Ambiente Contábil", "H"},
    {1, "UtiVIncr", "Listar Inscrição Inválida", "H"},
    {1, "UtiSorvani", "Ambiente Sorvani", "H"},
    {1, "utilimportpc", "Importar PC", "H"},
    {0, "ace", "Acessos", ""},
    {1, "aceusu", "Usuários", ""},
    {1, "acealtsenha", "Alterar Senha", "H"},
    {0, "rel", "Relatórios", ""},
    {1, "relEst", "Estoque - Preços", "H"},
    {1, "relwsync", "Web Sync", "H"},
    {1, "relclicomppro", "Clientes X Produto", "H"},
    {1, "relcliqtdeanimais", "Clientes X Qtde Animais", "H"},
    {1, "relvendaCPF", "Vendas para CPF", "H"},
    {1, "RelMeta", "Meta X Faturamento", "H"},
    {1, "tribinv1", "Tributação dos Produtos", "HO"},
    {1, "relprecmedio", "Preço Médio", "H"},
    {1, "relrelEst", "Relatório de Estoque", "H"},
    {1, "relvenacu", "venda acumulada", "H"},
    {1, "RelRelFechCarga", "Relatório de Fechamento de Carga", "H"},
    {1, "RelRelNfi", "Entradas e Saidas por Produto", "H"},
    {1, "RelReltotalVenCpf", "Relatório Total de Vendas para CPF", "H"},
    {1, "RelLancConfCega", "Lançamento de Conferencia Cega", "H"},
    {1, "RelAnaConfCega", "Análise de Conferência Cega", "H"},
    {1, "RelFluxoCaixa", "Fluxo Caixa", "H"},
    {1, "RelEstRetro", "Relatório Estoque Retroativo", ""},
    {0, "Prod", "Produção", ""},
    {1, "ProdICP", "Ítens de Custo de Produção", "H"},
    {1, "ProdCompPro", "Composição de produtos", "H"},
    {1, "ProdOP", "Lançamento de ordem", "H"},
    {1, "ProdNFEP", "Entrada de Produção", "H"},
    {1, "ProdConsultaOP", "Consulta Ordem de Produçao", "H"},
    {0, "sobre", "Sobre", ""},
    {0, "Frotas", "Frotas", ""},
    {1, "FrotasTServ", "Tipos de Serviço", "H"},
    {1, "FrotasLancServ", "Lançamento de Serviço", "H"},
    {0, "Gen", "Gerencial", ""},
    {1, "Gerencial", "Gerencial", ""},
};
// clang-format on

// Refused while a full stock count is open.
const char *const ItensContagemTotal[] = {"confnf",
                                          "confmf",
                                          "ComEnLote",
                                          "CompEntrNfProd",
                                          "ComEntrLote",
                                          "codevfor",
                                          "codevforncar",
                                          "venpvpvoa",
                                          "VenPedpvAdmin",
                                          "venpvbalcao",
                                          "venpvcb",
                                          "venpedvarejo",
                                          "venfatcancnf",
                                          "venfatfat",
                                          "venfatfatPed",
                                          "VenFatEstCanNF",
                                          "ManutenoNotaFiscaldeSada1",
                                          "transfernciaentreFiliais1",
                                          "vendevnf"};

// Companion programs the classic menu starts itself when its subsystem registered nothing:
// item, executable (beside the program, in a folder of its own where it has one).
struct TItemModulo
{
    // Can keep the mixed case of the menu table, as handlerProprio normalizes it before comparing.
    // The item's row in LinhasMenu still needs H, or a click on it never gets as far as this
    // table.
    const char *item;
    const char *executavel;
};
const TItemModulo ItensModulos[] = {
    {"venfatimprbolLaser", "BoletoLaser/BoletoLaser"},
    {"contMovimentacao", "MovimentacaoContabil"},
    {"venexportaforcavendas", "ForcaVendas/ExportaForcaVendas"},
    {"fincpsispag", "Sispag"},
};

// The one form in which item names are compared: " VenPedECF " becomes "venpedecf". The names in
// itensContagemTotal and itensComHandler are held in this form, so a name must pass through here
// before it is looked up in them.
QString normalizaItem(const QString &item)
{
    return item.trimmed().toLower();
}

// Lowercased copy of ItensContagemTotal for lookups, built on the first call and kept. The array
// itself keeps the menu's case because ItensRecusadosContagemEstoque returns it as written.
const QSet<QString> &itensContagemTotal()
{
    static const QSet<QString> itens = [] {
        QSet<QString> s;
        for (const char *item : ItensContagemTotal)
            s.insert(normalizaItem(QString::fromLatin1(item)));
        return s;
    }();
    return itens;
}

// Checks for a stock count and tells the user when one is open, so a caller that gets true has
// only to stop. With qualquerContagem a partial count refuses too; without it only a full one
// does. The flag goes straight to MostraMensagem and has no part in the decision.
bool recusaContagem(bool qualquerContagem, int flag)
{
    const bool aberta = qualquerContagem ? ContagemEstoqueAberta() : ContagemEstoqueTotalAberta();
    if (aberta)
        MostraMensagem(MensagemContagemEstoque, flag);
    return aberta;
}

// No name or no file gives the answer of MostraTelaIndisponivel, a start that fails gives its own
// message and Indisponivel, and a start that works gives Aberta. The test for an empty name
// matters because contexport takes its name from the database and may find none.
TResultadoAbertura iniciaModulo(const QString &executavel)
{
    // A companion program that does not come with this installation (no executable beside the
    // program) is an entry not available, as the dispatcher says of its own.
    if (executavel.trimmed().isEmpty() || !QFileInfo(CaminhoModulo(executavel)).isFile())
        return MostraTelaIndisponivel();
    // The file exists at this point, so a failure is one of starting it; the message names the
    // executable to tell this case apart from a program that is not installed.
    if (!ExecutarModulo(executavel)) {
        MostraMensagem(QStringLiteral("Não foi possível iniciar o programa ") + executavel +
                           QStringLiteral("."),
                       MENS_INFORMACAO);
        // Indisponivel and not NaoEncontrada, because the user has been told; NaoEncontrada would
        // send AbreItemMenuClassico on to show a second message.
        return TResultadoAbertura::Indisponivel;
    }
    return TResultadoAbertura::Aberta;
}

// The shell's own handlers; NaoEncontrada when the item has none here.
TResultadoAbertura handlerProprio(const QString &item)
{
    // Expects a name that has been through normalizaItem: the literals are lowercase and the
    // comparison is exact. sair1 has no row in LinhasMenu, so it arrives only from a caller that
    // passes the name itself.
    if (item == QLatin1String("fechar") || item == QLatin1String("sair1")) {
        if (TForm *principal = Application().MainForm())
            principal->Close();
        return TResultadoAbertura::Aberta;
    }
    if (item == QLatin1String("relwsync")) {
        const QString porta =
            RetornaValorSQL(QStringLiteral("select confwebporta from conf where confempparcod=:0"),
                            Variant(Sessao.CodigoEmpresa))
                .AsString()
                .trimmed();
        // The host comes from the connection settings and the port from the company's row in conf,
        // where it may be empty. With Servidor "srv" and port "8080", endereco becomes "srv:8080";
        // with no port it stays "srv".
        QString endereco = DadosConexao().Servidor;
        if (!porta.isEmpty())
            endereco += QLatin1Char(':') + porta;
        AbreLinkExterno(endereco + QStringLiteral("/orvalek/"), QStringLiteral("H"));
        return TResultadoAbertura::Aberta;
    }
    // The program to run is set per company in confexeexport. When the column is empty,
    // iniciaModulo answers with the not-available message instead of trying to start a blank name.
    if (item == QLatin1String("contexport"))
        return iniciaModulo(
            RetornaValorSQL(QStringLiteral("select confexeexport from conf where confempparcod=:0"),
                            Variant(Sessao.CodigoEmpresa))
                .AsString());
    // The table's names are mixed case and item is lowercase, so each is normalized here; without
    // that venfatimprbolLaser would not match "venfatimprbollaser".
    for (const TItemModulo &m : ItensModulos)
        if (item == normalizaItem(QString::fromLatin1(m.item)))
            return iniciaModulo(QString::fromLatin1(m.executavel));
    return TResultadoAbertura::NaoEncontrada;
}

// Handlers the menu bar does not wire but the dispatcher runs.
const char *const ItensSoDoDespachante[] = {"vencarretcar", "venpedconpv"};

// Names that AbreItemMenuClassico treats as known: the H rows plus ItensSoDoDespachante. A name in
// this set with nothing to run gets the not-available message, while one outside it yields
// NaoEncontrada. Items that subsystems register are not added here.
const QSet<QString> &itensComHandler()
{
    static const QSet<QString> itens = [] {
        QSet<QString> s;
        for (const TLinhaMenuClassico &l : LinhasMenu)
            if (QByteArray(l.marcas).contains('H'))
                s.insert(normalizaItem(QString::fromUtf8(l.nome)));
        // Inserted without normalizaItem, so the entries of ItensSoDoDespachante have to be
        // written in lowercase; a capital there would make the name impossible to find.
        for (const char *item : ItensSoDoDespachante)
            s.insert(QString::fromLatin1(item));
        return s;
    }();
    return itens;
}

} // namespace

// A count qualifies when its status is AB and inv_parcial is exactly N. A row whose inv_parcial is
// null fails that test, and then only ContagemEstoqueAberta sees it.
bool ContagemEstoqueTotalAberta()
{
    // One row is enough to answer, hence limit 1. The company filter keeps a count in one company
    // from blocking the screens of another.
    return ExisteRegistroSQL(
        QStringLiteral("select inv_id from inventario where inv_parcial ='N' and inv_sta='AB' "
                       "and inv_empparcod = :0 limit 1"),
        Variant(Sessao.CodigoEmpresa));
}

// Same question without the inv_parcial condition, so it is true whenever
// ContagemEstoqueTotalAberta is; the converse does not hold during a partial count.
bool ContagemEstoqueAberta()
{
    return ExisteRegistroSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' "
                                            "and inv_empparcod = :0 limit 1"),
                             Variant(Sessao.CodigoEmpresa));
}

// Works from the form names in ListaFormsAbertos, so this code depends on no order screen class;
// an order screen under a new name has to be added to the list below to count.
bool TelaPedidoAberta()
{
    static const QStringList nomes = {QStringLiteral("FormPV"), QStringLiteral("FormPVAprov"),
                                      QStringLiteral("FormPVvarejo"),
                                      QStringLiteral("FormPVBalcao")};
    // An entry counts only while it is marked open and still has a form; one with a null form or
    // with aberto false is passed over. The name comparison ignores case.
    for (const TipoForm &f : ListaFormsAbertos)
        if (f.aberto && f.form && nomes.contains(f.nome, Qt::CaseInsensitive))
            return true;
    return false;
}

// Menu rows come first in table order, then the dispatcher's extras, then registered items found
// in neither. Table names keep their own case, so a caller comparing them must ignore case.
QStringList ItensMenuClassicoComHandler()
{
    QStringList itens;
    for (const TLinhaMenuClassico &l : LinhasMenu)
        if (QByteArray(l.marcas).contains('H'))
            itens << QString::fromUtf8(l.nome);
    for (const char *item : ItensSoDoDespachante)
        itens << QString::fromLatin1(item);
    // Tested against itensComHandler and not against itens, because itens holds mixed-case names
    // and the set holds lowercased ones. A registered "venfatfat" is thus left out, its H row
    // having been listed above, while a name unknown to the set is added.
    for (const QString &item : ItensMenuClassicoRegistrados())
        if (!itensComHandler().contains(item))
            itens << item;
    return itens;
}

// Returns the array in its own order and case. The refusal itself looks in the lowercased set, so
// a normalized name should not be searched for directly in this list.
QStringList ItensRecusadosContagemEstoque()
{
    QStringList itens;
    for (const char *item : ItensContagemTotal)
        itens << QString::fromLatin1(item);
    return itens;
}

// Answers true only after a message has been shown, so the caller must not add one. Only names
// picked out by the branches below lead to a database query; any other name returns false without
// one.
bool RecusaItemMenuClassico(const QString &nomeItem)
{
    const QString item = normalizaItem(nomeItem);
    // This order screen is stopped by any open count, partial ones included, while the items of
    // ItensContagemTotal are stopped by a full one alone. It has no entry in that array, so its
    // wider test is made here.
    if (item == QLatin1String("venpvpvop")) {
        if (recusaContagem(true, MENS_INFORMACAO))
            return true;
    } else if (item == QLatin1String("venfatfatped")) {
        // venfatfatPed is in ItensContagemTotal too, but this branch comes first, so its refusal
        // is shown with MENS_ADVERTENCIA instead of MENS_INFORMACAO. Moving the set lookup ahead
        // of it would lose that.
        if (recusaContagem(false, MENS_ADVERTENCIA))
            return true;
    } else if (itensContagemTotal().contains(item)) {
        if (recusaContagem(false, MENS_INFORMACAO))
            return true;
    }
    // Reached for venfatfat only when no full count refused it above, so the user sees one message
    // and not two. The name must match exactly: venfatfatped is not held back by an open order
    // screen.
    if (item == QLatin1String("venfatfat") && TelaPedidoAberta()) {
        MostraMensagem(MensagemTelaPedidoAberta, MENS_INFORMACAO);
        return true;
    }
    return false;
}

TResultadoAbertura ExecutaItemMenuClassico(const QString &nomeItem)
{
    // Refusals come before anything else.
    if (RecusaItemMenuClassico(nomeItem))
        return TResultadoAbertura::Indisponivel;
    return AbreItemMenuClassico(nomeItem);
}

// Tries its sources in a fixed order: the registered action, the shell's own handler, the
// not-available message, and last NaoEncontrada. A subsystem can therefore take over an item from
// the shell, such as one listed in ItensModulos, just by registering it.
TResultadoAbertura AbreItemMenuClassico(const QString &nomeItem)
{
    const QString item = normalizaItem(nomeItem);
    // An empty action tests false and falls through to the shell's handlers. What the action did
    // is not looked at: once it returns, the result is Aberta.
    if (TAcaoItemMenu acao = AcaoItemMenuClassico(item)) {
        acao();
        return TResultadoAbertura::Aberta;
    }
    // Called once and its result kept, because the handler acts as well as answers: a second call
    // would start the program again.
    const TResultadoAbertura proprio = handlerProprio(item);
    if (proprio != TResultadoAbertura::NaoEncontrada)
        return proprio;
    // For example, finnbaipg carries H, so with no action registered it ends here with the
    // not-available message. caban carries no flag, so with no action registered it goes on to
    // NaoEncontrada.
    if (itensComHandler().contains(item))
        return MostraTelaIndisponivel();
    return TResultadoAbertura::NaoEncontrada;
}

// For a caller with no bar yet; one that has a bar calls PreencheMenuClassico directly. The name
// has to be set here, since the filling names the items and not the bar itself.
TMainMenu *CriaMenuClassico(QWidget *parent)
{
    auto *menu = new TMainMenu(parent);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    PreencheMenuClassico(menu);
    return menu;
}

// Builds the tree in one pass over LinhasMenu, with no search for parents by name. A second call
// adds nothing, since the bar then has items, and so entries are not doubled.
void PreencheMenuClassico(TMainMenu *menu)
{
    if (!menu || menu->Items()->Count() > 0)
        return;
    // Path from the root to the last item added: index 0 is the bar's root and index n + 1 the
    // latest item of level n.
    QList<TMenuItem *> pais{menu->Items()};
    for (const TLinhaMenuClassico &l : LinhasMenu) {
        // Cuts the path back until its last entry is the parent. After comFornDistri at level 2
        // the path holds four entries; copro at level 1 trims it to two, leaving co as the parent.
        // The root stays, as levels start at 0.
        while (pais.size() > l.nivel + 1)
            pais.removeLast();
        auto *item = new TMenuItem(QString::fromUtf8(l.titulo), menu);
        const QString nome = QString::fromUtf8(l.nome);
        if (!nome.isEmpty())
            item->setObjectName(nome);
        const QByteArray marcas(l.marcas);
        // Hidden but still created, so tribinv1 keeps its place and name, and its handler still
        // runs when ExecutaItemMenuClassico is called with it.
        if (marcas.contains('O'))
            item->SetVisible(false);
        if (nome == QLatin1String("fechar"))
            item->SetShortCut(QKeySequence(Qt::ALT | Qt::Key_F4));
        // The name is captured by value because nome ends with this turn of the loop, long before
        // a click; a reference would dangle. Going through ExecutaItemMenuClassico makes the
        // refusals run at each click, against the state at that time.
        if (marcas.contains('H'))
            item->OnClick = [nome](QObject *) { ExecutaItemMenuClassico(nome); };
        pais.last()->Add(item);
        // Each item joins the path, even one without children: the next row's level shows whether
        // it is a parent, and the loop above drops it if not.
        pais << item;
    }
}
