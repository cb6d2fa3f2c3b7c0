/*
 * Holds the data behind the configuration screen: one company's conf row, the detail datasets
 * edited along with it, and the list of controls the screen is drawn from. AbreConfiguracao opens
 * the row, whose scroll event reopens the details for the same company. Editing the row also puts
 * most single-record details in edition, and posting it builds its own SQL and then posts the
 * details. These datasets use cached updates, so a post here only fills caches: nothing in this
 * code applies them, and DetalhesGravacao gives the caller the details to write. Empresa supplies
 * the company code to every filter and default.
 */
#include "shell/DMConf.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "shell/MenuDados.h"

// The module in use. The first TDMConf built takes this pointer and a later one leaves it alone,
// so code that reaches the module through it sees the first instance until that one is destroyed.
QPointer<TDMConf> DMConf;

namespace {

// One row of ColunasConf, the single source for the conf columns. The constructor builds the
// select and the fields from it, MontaGravacaoConf builds the write statements from it, and
// CaptionTelaConf takes default captions from it. A new row therefore enters reading, writing and
// labelling at once, and the column has to exist in the conf table or the select fails.
struct TColunaConf
{
    // Used unchanged as column name, field name and SQL parameter name, so it must match the
    // database exactly. It is read as Latin-1, while Rotulo is read as UTF-8 and may hold accents.
    const char *Nome;
    // Also picks the display format in the constructor: ftFloat gets #,##0.00, ftTime hh:nn:ss and
    // ftDate dd/mm/yyyy. Integers and strings get none.
    TFieldType Tipo;
    // Handed to AddField as the field size. The string columns state their length here and the
    // other types carry 0.
    int Tamanho;
    const char *Rotulo; // the field's label and the caption of its control on the screen
};

// Every column of `conf` the configuration row handles, in the table's groups.
const TColunaConf ColunasConf[] = {
    {"confempparcod", ftInteger, 0, "Empresa"},
    {"confdiasatraso", ftInteger, 0, "Qtde. Dias Atraso para Bloquear pedido"},
    {"confmappvlay", ftInteger, 0, "Layout do Mapa por Pedido"},
    {"confchlimcredpzmaior", ftInteger, 0, "Prazo Max. P/Credito"},
    {"confversao", ftInteger, 0, ""},
    {"conflay_etiq_codbarras", ftInteger, 0, "Cod.Barras"},
    {"conflay_etiq_volumes", ftInteger, 0, "Volumes"},
    {"conflay_etiq_maladireta", ftInteger, 0, "Maladireta"},
    {"conflayduplicata", ftInteger, 0, "LayOut de Impressão de Duplicatas"},
    {"conf_ordem_map", ftInteger, 0, ""},
    {"conflayoutrom", ftInteger, 0, "LayOut do Romaneio"},
    {"confmapcarlay", ftInteger, 0, "Layout do Mapa por Carregamento"},
    {"confmenu", ftInteger, 0, "LayOut do Menu Principal"},
    {"conf_lay_col_disp_pvi", ftInteger, 0, "LayOut de Busca de Produtos (Colunas exibidas)"},
    {"conf_tipo_frete_padrao", ftInteger, 0, "Tipo de Frete Padrão - Pedido Varejo"},
    {"conf_cli_pvvarejo", ftInteger, 0, "Cliente Padrão"},
    {"conflayrascunho", ftInteger, 0, "LayOut da Impressão do Rascunho"},
    {"conf_rca_pvvarejo", ftInteger, 0, "R.C.A. Padrão"},
    {"conf_opnf_pvvarejo", ftInteger, 0, "Operação de Venda Padrão"},
    {"conf_tc_pvvarejo", ftInteger, 0, "Cob Padrão"},
    {"conf_pvvarejo_tc_disp", ftInteger, 0, "Tipo de Conbrança Disponível"},
    {"conf_cx_pvvarejo", ftInteger, 0, "Caixa Padrão"},
    {"conf_pp_pvvarejo", ftInteger, 0, "Plano Padrão"},
    {"conf_pv_usu_gerente", ftInteger, 0, "Usuário Gerente"},
    {"conf_total_parcial", ftInteger, 0, "Pagamento da META"},
    {"conf_tipo_meta", ftInteger, 0, "Tipo de Meta por Negócio"},
    {"conf_tipo_conf_cega", ftInteger, 0, "Tipos"},
    {"conf_lay_impr_op", ftInteger, 0, "LayOut da Impressão da Ordem de Produção"},
    {"conf_modo_produto", ftInteger, 0, "Modo Inserção dos Itens"},
    {"conflpecf", ftInteger, 0, "Livro de Preços"},
    {"conflpclpecf", ftInteger, 0, "Coluna"},
    {"conf_tipo_dt_emi_remessa", ftInteger, 0, "Tipo de Data Emissão Remessa"},
    {"confbloqmotefetpend", ftInteger, 0, "Bloqueia motorista com acerto pendente a"},
    {"confcontadebtransfcx", ftInteger, 0, "Débito"},
    {"confcontacredtransfcx", ftInteger, 0, "Crédito"},
    {"confcxefetautomatica", ftInteger, 0, "Caixa Para Efetivação Automática"},
    {"confspedformulaprecocompra", ftInteger, 0, "Composição de Preço de Venda"},
    {"confbloqclisemvenda", ftInteger, 0, "Bloquear cliente por"},
    {"confdirinst", ftString, 100, "Diretório de Instalação"},
    {"confexeexport", ftString, 40, "Executável Exportação"},
    {"confsif", ftString, 254, "Observação S.I.F."},
    {"conf_dir_arq_xml", ftString, 254, "Diretório dos XML da NF-e"},
    {"conf_dir_arq_pdf", ftString, 254, "Diretório dos PDF do DANFE"},
    {"conf_cert_num_serie", ftString, 254, "Certificado (número de série)"},
    {"confwebporta", ftString, 254, "Porta de Acesso (web)"},
    {"confpvstadisp", ftString, 254, "Status dos Pedidos disponíveis"},
    {"conf_obs_romaneio", ftString, 254, ""},
    {"conf_per_alt_pv_map", ftString, 254, "Permite alterar pedido Mapeado"},
    {"confdirlogoinicial", ftString, 254, "Diretório Logo Tela Inicial"},
    {"conf_jasper_ip", ftString, 254, "Endereço IP"},
    {"conf_jasper_porta", ftString, 254, "Porta"},
    {"conf_jasper_caminho", ftString, 254, "Caminho"},
    {"conf_jasper_banco", ftString, 254, "Banco de Dados"},
    {"confhorarioinireceberfv", ftString, 10, ""},
    {"confhorariofimreceberfv", ftString, 10, ""},
    {"confcarregpvsta", ftString, 20, "Método de Carregamento"},
    {"conftipometa", ftString, 40, "Tipo de Meta"},
    {"conf_regua_host", ftString, 50, "Host"},
    {"conf_regua_porta", ftString, 20, "Porta"},
    {"conf_regua_email", ftString, 50, "Usuário"},
    {"conf_regua_from", ftString, 50, "De"},
    {"conf_regua_assunto", ftString, 50, "Assunto"},
    {"conf_regua_email_senha", ftString, 50, "Senha"},
    {"confdpc", ftDate, 0, "Data da Próxima Correção Monetária"},
    {"conf_ini_expediente", ftTime, 0, "Início do expediente"},
    {"conf_fim_expediente", ftTime, 0, "Fim do expediente"},
    {"conftm", ftFloat, 0, "Taxa Mensal para Correção Monetária"},
    {"confmfitemaitemmax", ftFloat, 0, "Máxima de Fechamento da NF Item a Item"},
    {"confmfitemaitemmin", ftFloat, 0, "Mínima de Fechamento da NF Item a Item"},
    {"confmfnfanf", ftFloat, 0, "Fechamento Total da NF"},
    {"confmfparcnf", ftFloat, 0, "Fechamento das Parcelas da NF"},
    {"conf_tx_juros", ftFloat, 0, "Taxa de Juros"},
    {"confpercdescpv", ftFloat, 0, "Perc Máx de desconto no valor total do pedido"},
    {"conf_perc_fat_cpf", ftFloat, 0, "percentual de limite de faturamento para CPF"},
    {"confvalorboleto", ftFloat, 0, ""},
    {"conf_mora", ftFloat, 0, "Mora"},
    {"conf_fv_perc_min", ftFloat, 0, "Margem Mínima de Preço"},
    {"conf_fv_perc_max", ftFloat, 0, "Margem Máxima de Preço"},
    {"confdifcustoentrada", ftFloat, 0, "Perc. de diferença no custo aceito"},
    {"confsubpvap", ftString, 1, "Submete Pedido de Venda a Aprovação"},
    {"confimpsummapsep", ftString, 1, "Imprimir sumário"},
    {"confportaria", ftString, 1, "Utilizar Portaria"},
    {"confmappv", ftString, 1, "Mapear Por Pedido"},
    {"conffatdsaid", ftString, 1, "Faturar Vencimento a partir da Data de Saída"},
    {"confclipz", ftString, 1, "Prazo de Venda do Cliente"},
    {"confprorrogauto", ftString, 1, "Prorrogar automaticamente os vencimentos de NF em atraso"},
    {"confquebraend", ftString, 1, "Quebrar página por endereçamento"},
    {"confimpobsmapsep", ftString, 1, "Imprimir Observação"},
    {"confexccarmap", ftString, 1, "Excluir Carregamento Mapeado"},
    {"confpvsemest", ftString, 1, ""},
    {"confimprunidlp", ftString, 1, "Imprimir Linha de Unidade"},
    {"confimprascauto", ftString, 1, "Imprimir Rascunho Automaticamente"},
    {"confimpmapauto", ftString, 1, "Imprimir Mapa Automaticamente"},
    {"confimpbolauto", ftString, 1, "Imprimir Boleto Automaticamente"},
    {"confnfrave", ftString, 1, "Usa Nota Fiscal Rave"},
    {"confefetivarauto", ftString, 1, "Efetivar Automaticamente"},
    {"conf_critica_deb_cred", ftString, 1, "Critica Débito/Crédito"},
    {"conf_faturar_end_cad", ftString, 1, "Faturar por endereço de cadastro"},
    {"conf_cestabasica", ftString, 1, "Usa Cesta Básica"},
    {"conf_usa_bonificacao", ftString, 1, "Usa Bonificação"},
    {"conf_sug_dtpag_venc", ftString, 1, "Sugere o Vencimento como Data de Pagamento"},
    {"conf_pc_usa_gc_rep", ftString, 1, "Usa Gerente de Compra e Representante"},
    {"conf_usa_clicabecas_gado", ftString, 1, "Usa Cabeças de gado"},
    {"conf_critica_tfrete", ftString, 1, "Critica Tipo de Frete"},
    {"conf_usa_apoio", ftString, 1, "Usa Apoio"},
    {"conf_parcdiasemana", ftString, 1, "Parcelar apenas em dias de Semana"},
    {"conf_parcferiado", ftString, 1, "Não parcelar em Feriado"},
    {"conf_nf_trib", ftString, 1, "Controlar Tributação de Ítens"},
    {"conf_lp_n_contr", ftString, 1, "Imprimi Coluna Não Contribuinte"},
    {"conf_usa_agrupamento", ftString, 1, "Usa Agrupamento"},
    {"conf_usa_vende_pra_cpf", ftString, 1, "Usa Bloqueio em Venda pra CPF"},
    {"conf_imprromcontato", ftString, 1, "Imprimir Romaneio com informações dos Contatos"},
    {"confvenvispedoutven", ftString, 1, "Vendedor vizualiza os pedidos de outro vendedor"},
    {"conf_agrupa_retorno_banco", ftString, 1, "Agrupa Retorno para o Banco"},
    {"conf_agrup_doc_baixa", ftString, 1, "Agrupa Lançamento na Baixa de Doc."},
    {"conf_permite_agrup_cob_dist", ftString, 1, "Permite Agrupar com Cobranças Distintas"},
    {"conf_lp_impr_codigo_barras", ftString, 1, "Imprimi Coluna Codigo de Barras"},
    {"conf_clidtnasc_required", ftString, 1, "Torna Data de Nasc. Campo Obrigatório"},
    {"conf_usa_abastecimento", ftString, 1, "Usa Abastecimento de Mercadoria"},
    {"conf_usa_cortes", ftString, 1, "Usa Controle de Cortes"},
    {"conf_altera_pp", ftString, 1, "Altera Plano de Pagamento"},
    {"conf_emi_msg_pp_dife", ftString, 1,
     "Emite mensagem p/ plano de pagamento diferente do máximo"},
    {"conf_usa_controledelote", ftString, 1, "Usa Controle de Lote"},
    {"conf_usa_clicodcliimpor", ftString, 1, "Usa Código do cliente antigo - para importação"},
    {"conf_usa_forncodfornimpor", ftString, 1, "Usa Código do forncedor antigo - para importação"},
    {"confaltprectbf", ftString, 1, "Permite alterar Preço (Tmk, Bl, Fv)"},
    {"confdiscrlancxmv", ftString, 1, "Discrimina Mov. Caixa"},
    {"conf_usa_cobranca_em_carteira", ftString, 1, "Usa cobrança em carteira"},
    {"conf_esv_docnn", ftString, 1, "Esvazia 'Nosso Número' na renegociação"},
    {"conf_perm_cpr_nfdev", ftString, 1, "Permite Lançar Contas a Receber"},
    {"conf_perm_alt_tipo_frete", ftString, 1, "Permite alterar tipo de frete"},
    {"conf_usa_qtde_frac", ftString, 1, "Usa quantidade fracionada"},
    {"conf_lanca_conta_abatimento", ftString, 1, ""},
    {"conf_usa_dv_vux", ftString, 1, ""},
    {"conf_usa_dv_vux_pro", ftString, 1, ""},
    {"conf_usa_dv_vux_par", ftString, 1, ""},
    {"conf_usavalminped_desk", ftString, 1, ""},
    {"conf_travaef", ftString, 1, ""},
    {"conf_imprimenotag", ftString, 1, ""},
    {"conf_escolhe_impressora", ftString, 1, ""},
    {"conf_balcao_nf_escolhe_impr", ftString, 1, ""},
    {"conftravaprodutosemestoque", ftString, 1, "Trava venda para produto sem estoque (Gerencial)"},
    {"conf_sug_desc_pvi", ftString, 1, "Sugere Desconto no preço do Produto"},
    {"conf_pv_altera_rca", ftString, 1, "Permite alterar RCA"},
    {"conf_nf_permite_lancar_valor_in", ftString, 1, "Permite lançar valor incorreto no quadro"},
    {"conf_pv_permite_alterar_caixa", ftString, 1, "Permite alterar o caixa"},
    {"conf_apel_obrig_pvvarejo", ftString, 1, "Apelido Obrigatório"},
    {"conf_sug_dtpag_venc_receber", ftString, 1, "Sugere o Vencimento como Data de Pagamento"},
    {"conf_alt_cx_func", ftString, 1, "Permite Alterar Caixa do Funcionário"},
    {"conf_alt_comp_est_ant", ftString, 1, "Permite Alterar a data de competência do estorno"},
    {"conf_usa_conversao_de_emb", ftString, 1, "Usa conversão de embalagens"},
    {"conf_livro_cli_dados_gerenciais", ftString, 1, "Usa Senha Livro preço/Dados Gerenciais"},
    {"conf_ab_bo_debito_extra", ftString, 1, "Abater Bonificações do Crédito do RCA"},
    {"conf_ab_tr_debito_extra", ftString, 1, "Abater Trocas do Crédito do RCA"},
    {"conf_sug_valor_juros", ftString, 1, "Sugere valor com juros aplicados"},
    {"conf_usa_pv_usu_gerente", ftString, 1, "Utiliza validação do Gerente"},
    {"conf_permite_dupli_codbarras", ftString, 1,
     "Permite o mesmo código de barras para mais de um produto"},
    {"conf_trab_sabado", ftString, 1, "Trabalha aos Sábados"},
    {"conf_usa_conf_cega", ftString, 1, "Utiliza conferência cega"},
    {"conf_mostra_desc_itens_nfe", ftString, 1, ""},
    {"conf_valida_pv_nfe", ftString, 1, "Validar Pedidos NFE"},
    {"conf_conversao_de_emb_auto", ftString, 1, "Converte embalagens automaticamente"},
    {"conf_ecf_usa_gaveta", ftString, 1, "Usa Gaveta (ECF)"},
    {"conf_usa_nfe", ftString, 1, "Usa Nota Fiscal Eletrônica"},
    {"conf_fv_recusa_lim_cred", ftString, 1, "Recusa Pedido por Limite de Crédito Excedido"},
    {"conf_fv_sempre_pendente", ftString, 1, "Recebe Pedido Sempre Pendente"},
    {"conf_fv_usa_pp_cli_padrao", ftString, 1, "Usa Plano de Pag Padrão (Máximo) do Cliente"},
    {"conf_fv_recusa_item_sem_est", ftString, 1, "Recusa Item sem Estoque"},
    {"conf_efetiva_pvvarejo", ftString, 1, "Efetiva na Tela Balcão"},
    {"conf_permite_cpf_repetido", ftString, 1, "Permite cadastrar cliente com mesmo CNPJ/CPF"},
    {"conf_fv_recusa_pv_acima_limite_", ftString, 1, ""},
    {"conf_fv_vende_bo_opnf_n_contab", ftString, 1, "Vende com Boleto em operações 'G'"},
    {"conf_fv_pv_clibloq", ftString, 1, "Aceita Pedido(Pendente) para Cliente Bloqueado"},
    {"conftravaprodutosemestoquecont", ftString, 1,
     "Trava venda para produto sem estoque (Contábil)"},
    {"confimprdescnf", ftString, 1, "Imprimir desconto aplicado na venda no DANFE"},
    {"confgerarcodbarauto", ftString, 1, "Gerar Código de Barras Automático"},
    {"confusafretecustoentr", ftString, 1, "Usa Frete"},
    {"confusaipicustoentr", ftString, 1, "Usa IPI"},
    {"confusastcustoentr", ftString, 1, "Usa Subst. Tributária"},
    {"confusaoutrasdespcustoentr", ftString, 1, "Usa Outras Despesas"},
    {"confusaoutrasdespforncustoentr", ftString, 1, "Usa Outras Despesas Fornecedor"},
    {"confcondicaocortepvfv", ftString, 1, "No caso de ocorrer Cortes"},
    {"confusaentradacega", ftString, 1, "Usa Entrada Cega"},
    {"confbloqgrupocliente", ftString, 1, "Usa Bloqueio de Grupo de Cliente"},
    {"conffantasiarazao", ftString, 1, "Representação Cliente"},
    {"confvincularboniftroca", ftString, 1, "Vincular Bonificação/Troca"},
    {"confusadtentregaparagerarfin", ftString, 1, "Usar Data De Entrega p/ Gerar Financeiro"},
    {"confusaautorizacaocpag", ftString, 1, "Usa Autorização de Contas a Pagar"},
    {"confusasolicitautorizdesc", ftString, 1, "Usa Solicitação de Autorização de Desconto"},
    {"confenviarcodbarsefaz", ftString, 1, "Envia Cod.Bar. para SEFAZ"},
    {"confusafvnocaixabalcao", ftString, 1, "Usa FV no Caixa Balcão"},
    {"confpvpermiteuverepetida", ftString, 1, "Usa Embalagem Repetida"},
    {"confnfenviaeanprincipal", ftString, 1, "Imprimir Cod.Bar da Embalagem Principal no DANFE"},
    {"conf_usa_bloq_pv", ftString, 1, "Usa Bloqueio de pedido"},
    {"conf_usa_pv_orc", ftString, 1, "Inicia o pedido em ORÇAMENTO"},
    {"conf_fv_sempre_bloqueado", ftString, 1, "Recebe Pedido Sempre Bloqueado"},
    {"conf_atualiza_custo_empresas", ftString, 1, "Alimenta custo em todas as empresas"},
    {"conf_exibe_ipi_tabela_preco", ftString, 1, "Exibe IPI"},
    {"conf_exibe_ean_tabela_preco", ftString, 1, "Exibe EAN"},
    {"confusadesdobramentocxbalcao", ftString, 1, "Força efetivação no caixa balcão"},
    {"confalterarcobplpgpedidopromocaocxbalcao", ftString, 1,
     "Altera Cobrança/Plano de pedido com promoção no caixa balcão"},
    {"conf_b2b_sempre_pendente", ftString, 1, "Recebe Pedido Sempre Pendente"},
    {"conf_regua_ssl", ftString, 1, "SSL"},
    {"conf_regua_tsl", ftString, 1, "TSL"},
    {"conf_cadastra_pro_nf_entr", ftString, 1, "Cadastra Produto na entrada"},
    {"conf_mensagem_fatura_pedido", ftString, 1, ""},
    {"conf_fv_doc_mult_emp", ftString, 1,
     "Recusa pedido com financeiro aberto em multiplas empresas"},
    {"conf_div_st_parcelas", ftString, 1, "Divide ST igualmente entre as parcelas"},
};

using enum TControleTelaConf;

// The screen as a flat list in display order: a Pagina row, then a Grupo row, then the controls
// under them. Valores and Itens are split by a bar and pair up by position, so 0|1 with CIF|FOB
// stores 0 for CIF. Without a Caption the label in ColunasConf is used, which works for conf
// columns only, so the rows with another Fonte write their own. In Especial rows Coluna is the
// name of a special part, not of a column. A column may appear twice; Sufixo tells the second
// conf_sug_valor_juros apart.
const TItemTelaConf TelaConf[] = {
    {.Controle = Pagina, .Caption = "Configurações"},
    {.Controle = Grupo, .Caption = "Instalação"},
    {.Controle = Caixa,
     .Coluna = "confdirinst",
     .Caption = "Diretório de Instalação :",
     .Largura = 320,
     .Botao = "bbDirInst"},
    {.Controle = Check, .Coluna = "confportaria"},
    {.Controle = Caixa,
     .Coluna = "confwebporta",
     .Caption = "Porta de Acesso (web):",
     .Largura = 120},
    {.Controle = Caixa,
     .Coluna = "confdirlogoinicial",
     .Caption = "Diretório Logo Tela Inicial: ",
     .Largura = 320,
     .Botao = "bbLogo"},
    {.Controle = Grupo, .Caption = "Faturamento"},
    {.Controle = Check, .Coluna = "conffatdsaid"},
    {.Controle = Check, .Coluna = "confefetivarauto"},
    {.Controle = Check, .Coluna = "confexccarmap"},
    {.Controle = Check, .Coluna = "conf_faturar_end_cad"},
    {.Controle = Check, .Coluna = "conf_parcdiasemana"},
    {.Controle = Check, .Coluna = "conf_parcferiado"},
    {.Controle = Check, .Coluna = "conf_imprromcontato"},
    {.Controle = Caixa,
     .Coluna = "conf_perc_fat_cpf",
     .Caption = "Limite de Faturamento mensal para CPF (%)",
     .Largura = 80},
    {.Controle = Radio,
     .Coluna = "conf_tipo_frete_padrao",
     .Valores = "0|1",
     .Itens = "CIF|FOB",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "conf_perm_alt_tipo_frete"},
    {.Controle = Check, .Coluna = "conf_valida_pv_nfe"},
    {.Controle = Check, .Coluna = "conf_div_st_parcelas"},

    {.Controle = Pagina, .Caption = "Configurações 2"},
    {.Controle = Grupo, .Caption = "Calculo de Custo"},
    {.Controle = Caixa, .Coluna = "confdpc", .Largura = 100},
    {.Controle = Caixa, .Coluna = "conftm", .Largura = 80},
    {.Controle = Grupo, .Caption = "Entrada de Nota Fiscal"},
    {.Controle = Check, .Coluna = "confprorrogauto"},
    {.Controle = Caixa, .Coluna = "confmfitemaitemmax", .Largura = 80},
    {.Controle = Caixa,
     .Coluna = "confmfitemaitemmin",
     .Caption = "Mínima de Fechamento da NF Item a Item ",
     .Largura = 80},
    {.Controle = Caixa,
     .Coluna = "confmfnfanf",
     .Caption = "Fechamento Total da NF ",
     .Largura = 80},
    {.Controle = Caixa, .Coluna = "confmfparcnf", .Largura = 80},
    {.Controle = Check, .Coluna = "conf_critica_tfrete"},
    {.Controle = Check, .Coluna = "conf_nf_trib"},
    {.Controle = Check, .Coluna = "conf_nf_permite_lancar_valor_in"},
    {.Controle = Grupo, .Caption = "Livro de Preço"},
    {.Controle = Check, .Coluna = "confimprunidlp"},
    {.Controle = Check, .Coluna = "conf_lp_n_contr"},
    {.Controle = Check, .Coluna = "conf_lp_impr_codigo_barras"},
    {.Controle = Grupo, .Caption = "LayOut's de Etiquetas"},
    {.Controle = Caixa,
     .Coluna = "conflay_etiq_codbarras",
     .Caption = "Cod.Barras:",
     .Largura = 60},
    {.Controle = Caixa, .Coluna = "conflay_etiq_volumes", .Caption = "Volumes:", .Largura = 60},
    {.Controle = Caixa,
     .Coluna = "conflay_etiq_maladireta",
     .Caption = "Maladireta:",
     .Largura = 60},
    {.Controle = Grupo, .Caption = "Monetário"},
    {.Controle = Caixa, .Coluna = "conf_tx_juros", .Caption = "Taxa de Juros:", .Largura = 80},
    {.Controle = Caixa, .Coluna = "conf_mora", .Caption = "Mora:", .Largura = 80},
    {.Controle = Radio,
     .Coluna = "conflayduplicata",
     .Valores = "0|1|2|3|4",
     .Itens = "Layout Formulario Contínuo|Layout Pré-Impresso 1|Layout Pré-Impresso 2|Layout "
              "Pré-Impresso 3|Layout Jato de Tinta"},
    {.Controle = Grupo, .Caption = "Precificação"},
    {.Controle = Check, .Coluna = "confaltprectbf"},
    {.Controle = Grupo, .Caption = "Mapa de Separação"},
    {.Controle = Check, .Coluna = "confimpsummapsep"},
    {.Controle = Check, .Coluna = "confmappv"},
    {.Controle = Caixa,
     .Coluna = "confmappvlay",
     .Caption = "Layout do Mapa por Pedido:",
     .Largura = 60},
    {.Controle = Check, .Coluna = "confquebraend"},
    {.Controle = Check, .Coluna = "confimpobsmapsep"},
    {.Controle = Check, .Coluna = "confimpmapauto"},
    {.Controle = Especial, .Coluna = "ComboOrdemMap"},
    {.Controle = Caixa,
     .Coluna = "confmapcarlay",
     .Caption = "Layout do Mapa por Carregamento:",
     .Largura = 60},
    {.Controle = Radio,
     .Coluna = "confcarregpvsta",
     .Valores = "A|M|F",
     .Itens = "1-Pedido \"AA\", sem Mapa e sem Carregamento|2-Pedido \"AA\", com Mapa e sem "
              "Carregamento|3-Pedido \"FT\", sem Carregamento"},
    {.Controle = Radio,
     .Coluna = "confspedformulaprecocompra",
     .Valores = "1|2",
     .Itens = "Valor total do item = (VLNF - DESC + VLIPI + VLST + DESP_ACESSORIAS + SEGURO + "
              "FRETE)|Valor total do item = (VLNF - DESC)"},

    {.Controle = Pagina, .Caption = "Configurações 3"},
    {.Controle = Grupo, .Caption = "Apoio"},
    {.Controle = Caixa, .Coluna = "conf_ini_expediente", .Largura = 80},
    {.Controle = Caixa, .Coluna = "conf_fim_expediente", .Largura = 80},
    {.Controle = Check, .Coluna = "conf_usa_apoio"},
    {.Controle = Grupo, .Caption = "Renegociação"},
    {.Controle = Check, .Coluna = "conf_esv_docnn"},
    {.Controle = Grupo, .Caption = "Pedido de Compra"},
    {.Controle = Check, .Coluna = "conf_pc_usa_gc_rep"},
    {.Controle = Grupo, .Caption = "Produto"},
    {.Controle = Check, .Coluna = "conf_usa_agrupamento"},
    {.Controle = Check, .Coluna = "conf_usa_conversao_de_emb"},
    {.Controle = Check, .Coluna = "conf_permite_dupli_codbarras"},
    {.Controle = Check, .Coluna = "conf_conversao_de_emb_auto"},
    {.Controle = Check, .Coluna = "confgerarcodbarauto"},
    {.Controle = Grupo, .Caption = "Caixa"},
    {.Controle = Check, .Coluna = "conf_agrup_doc_baixa"},
    {.Controle = Check, .Coluna = "conf_permite_agrup_cob_dist"},
    {.Controle = Check, .Coluna = "confdiscrlancxmv"},
    {.Controle = Check, .Coluna = "conf_alt_cx_func"},
    {.Controle = Grupo, .Caption = "Boletos"},
    {.Controle = Check, .Coluna = "conf_agrupa_retorno_banco"},
    {.Controle = Grupo, .Caption = "Tabela de Preço"},
    {.Controle = Check, .Coluna = "conf_exibe_ipi_tabela_preco"},
    {.Controle = Check, .Coluna = "conf_exibe_ean_tabela_preco"},
    {.Controle = Grupo, .Caption = "Baixa de Contas a Pagar"},
    {.Controle = Check, .Coluna = "conf_sug_dtpag_venc"},
    {.Controle = Check, .Coluna = "conf_sug_valor_juros"},
    {.Controle = Grupo, .Caption = "Baixa de Contas a Receber"},
    {.Controle = Check, .Coluna = "conf_sug_dtpag_venc_receber"},
    {.Controle = Check, .Coluna = "conf_sug_valor_juros", .Sufixo = "_2"},
    {.Controle = Grupo, .Caption = "Estorno de Antecipação"},
    {.Controle = Check, .Coluna = "conf_alt_comp_est_ant"},
    {.Controle = Grupo, .Caption = "Parceiro"},
    {.Controle = Check, .Coluna = "conf_clidtnasc_required"},

    {.Controle = Pagina, .Caption = "Configurações 4"},
    {.Controle = Grupo, .Caption = "Contabilidade"},
    {.Controle = Caixa,
     .Coluna = "confexeexport",
     .Caption = "Executável Exportação:",
     .Largura = 240},
    {.Controle = Grupo, .Caption = "Romaneio"},
    {.Controle = Radio,
     .Coluna = "conflayoutrom",
     .Valores = "1|2|3|4|5|6|7|8|9|10|11|12",
     .Itens = "LayOut 1|LayOut 2|LayOut 3|LayOut 4|LayOut 5|LayOut 6|LayOut 7|LayOut 8|LayOut "
              "9|LayOut 10|LayOut 11|LayOut 12",
     .Colunas = 4},
    {.Controle = Especial, .Coluna = "MemoObsRomaneio"},
    {.Controle = Radio,
     .Coluna = "confmenu",
     .Valores = "1|2",
     .Itens = "LayOut 1|LayOut 2",
     .Colunas = 2},
    {.Controle = Grupo, .Caption = "Efetivação"},
    {.Controle = Check, .Coluna = "conf_usa_cobranca_em_carteira"},
    {.Controle = Grupo, .Caption = "Importação"},
    {.Controle = Check, .Coluna = "conf_usa_clicodcliimpor"},
    {.Controle = Check, .Coluna = "conf_usa_forncodfornimpor"},
    {.Controle = Grupo, .Caption = "Estoque e armazenamento"},
    {.Controle = Check, .Coluna = "conftravaprodutosemestoque"},
    {.Controle = Check, .Coluna = "conf_usa_controledelote"},
    {.Controle = Check, .Coluna = "conftravaprodutosemestoquecont"},
    {.Controle = Grupo, .Caption = "Devolução para Fornecedor"},
    {.Controle = Check, .Coluna = "conf_perm_cpr_nfdev"},
    {.Controle = Grupo, .Caption = "Cliente"},
    {.Controle = Check, .Coluna = "conf_ab_tr_debito_extra"},
    {.Controle = Check, .Coluna = "conf_ab_bo_debito_extra"},
    {.Controle = Grupo, .Caption = "Comercial"},
    {.Controle = Radio,
     .Coluna = "conf_total_parcial",
     .Valores = "0|1",
     .Itens = "Total|Parcial",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "conf_trab_sabado"},
    {.Controle = Grupo, .Caption = "Conferência Cega"},
    {.Controle = Radio,
     .Coluna = "conf_tipo_conf_cega",
     .Valores = "0|1",
     .Itens = "Por Pedido|Por Carregamento",
     .Colunas = 2},
    {.Controle = Radio,
     .Coluna = "conf_modo_produto",
     .Valores = "0|1",
     .Itens = "Informa a quantidade|Acumula a quantidade",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "conf_usa_conf_cega"},

    {.Controle = Pagina, .Caption = "Pedido de Venda"},
    {.Controle = Grupo, .Caption = "Balcão"},
    {.Controle = CaixaCodigo, .Coluna = "conf_cli_pvvarejo"},
    {.Controle = CaixaCodigo, .Coluna = "conf_rca_pvvarejo"},
    {.Controle = CaixaCodigo, .Coluna = "conf_opnf_pvvarejo"},
    {.Controle = CaixaCodigo, .Coluna = "conf_tc_pvvarejo"},
    {.Controle = Check, .Coluna = "conf_sug_desc_pvi"},
    {.Controle = Check, .Coluna = "conf_pv_altera_rca"},
    {.Controle = Radio,
     .Coluna = "conf_pvvarejo_tc_disp",
     .Valores = "0|1",
     .Itens = "Todos|Apenas do Cliente em questão",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "conf_pv_permite_alterar_caixa"},
    {.Controle = CaixaCodigo, .Coluna = "conf_cx_pvvarejo"},
    {.Controle = CaixaCodigo, .Coluna = "conf_pp_pvvarejo"},
    {.Controle = Check, .Coluna = "conf_apel_obrig_pvvarejo"},
    {.Controle = Check, .Coluna = "conf_efetiva_pvvarejo"},
    {.Controle = Check, .Coluna = "confusafvnocaixabalcao"},
    {.Controle = Check, .Coluna = "confusadesdobramentocxbalcao"},
    {.Controle = Check, .Coluna = "confalterarcobplpgpedidopromocaocxbalcao"},
    {.Controle = Grupo, .Caption = "PDV"},
    {.Controle = CaixaCodigo, .Coluna = "conflpecf"},
    {.Controle = CaixaCodigo, .Coluna = "conflpclpecf"},
    {.Controle = Grupo, .Caption = "TeleMarkting"},
    {.Controle = Radio,
     .Coluna = "conf_lay_col_disp_pvi",
     .Valores = "0|1",
     .Itens = "LayOut 1 - Código, Embalagem, Descrição, Referência, qtde, qtde. reservada , qtde. "
              "bloqueada, qtde. Divergente, Estoque Disp.|LayOut 2 - Código, Embalagem, Descrição, "
              "Referência, Estoque Disp, Cod. barras, Preço."},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "confclipz",
     .Valores = "X|M",
     .Itens = "Prazo Máximo|Prazo Médio",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "confsubpvap"},
    {.Controle = Caixa, .Coluna = "confdiasatraso", .Largura = 60},
    {.Controle = Caixa, .Coluna = "confchlimcredpzmaior", .Largura = 60},
    {.Controle = Check, .Coluna = "confimprascauto"},
    {.Controle = Check, .Coluna = "confimpbolauto"},
    {.Controle = Check, .Coluna = "conf_critica_deb_cred"},
    {.Controle = Check, .Coluna = "conf_usa_bonificacao"},
    {.Controle = Check, .Coluna = "conf_cestabasica"},
    {.Controle = Check, .Coluna = "conf_usa_clicabecas_gado"},
    {.Controle = Check, .Coluna = "conf_usa_vende_pra_cpf"},
    {.Controle = Check, .Coluna = "confvenvispedoutven"},
    {.Controle = Check, .Coluna = "conf_usa_cortes"},
    {.Controle = Check, .Coluna = "conf_altera_pp"},
    {.Controle = Check, .Coluna = "conf_emi_msg_pp_dife"},
    {.Controle = Caixa, .Coluna = "confpercdescpv", .Largura = 80},
    {.Controle = Caixa, .Coluna = "confpvstadisp", .Largura = 200},
    {.Controle = Check, .Coluna = "conf_usa_qtde_frac"},
    {.Controle = Check, .Coluna = "conf_per_alt_pv_map"},
    {.Controle = CaixaCodigo, .Coluna = "conf_pv_usu_gerente"},
    {.Controle = Check, .Coluna = "conf_usa_pv_usu_gerente"},
    {.Controle = Check, .Coluna = "conf_ecf_usa_gaveta"},
    {.Controle = Check, .Coluna = "confbloqgrupocliente"},
    {.Controle = Radio,
     .Coluna = "confusasolicitautorizdesc",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},
    {.Controle = Check, .Coluna = "confpvpermiteuverepetida"},
    {.Controle = Check, .Coluna = "conf_usa_bloq_pv"},
    {.Controle = Check, .Coluna = "conf_usa_pv_orc"},

    {.Controle = Pagina, .Caption = "Notas Fiscais - Saída"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Especial, .Coluna = "MemoObsNF"},
    {.Controle = Check, .Coluna = "confnfrave"},
    {.Controle = Caixa, .Coluna = "confsif", .Caption = "Observação S.I.F. :", .Largura = 300},
    {.Controle = Check, .Coluna = "conf_usa_nfe"},
    {.Controle = Check, .Coluna = "confimprdescnf"},
    {.Controle = Check, .Coluna = "confnfenviaeanprincipal"},
    {.Controle = Check, .Coluna = "confenviarcodbarsefaz"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "conflayrascunho",
     .Valores = "1|2|3|4|5|6|7|8",
     .Itens = "LayOut 1|LayOut 2|LayOut 3|LayOut 4|LayOut 5|LayOut 6|LayOut 7|LayOut 8",
     .Colunas = 2},

    // What the NF-e sender needs of the company (the installation's other settings are in the
    // sender's own .ini).
    {.Controle = Grupo, .Caption = "NF-e"},
    {.Controle = Caixa,
     .Coluna = "conf_dir_arq_xml",
     .Caption = "Diretório dos XML da NF-e :",
     .Largura = 320},
    {.Controle = Caixa,
     .Coluna = "conf_dir_arq_pdf",
     .Caption = "Diretório dos PDF do DANFE :",
     .Largura = 320},
    {.Controle = Caixa,
     .Coluna = "conf_cert_num_serie",
     .Caption = "Certificado (número de série) :",
     .Largura = 320},

    {.Controle = Pagina, .Caption = "Notas Fiscais - Entrada"},
    {.Controle = Grupo, .Caption = "Custos"},
    {.Controle = Caixa,
     .Coluna = "confdifcustoentrada",
     .Caption = "Perc. de diferença no custo aceito:",
     .Largura = 80},
    {.Controle = Check, .Coluna = "confusafretecustoentr"},
    {.Controle = Check, .Coluna = "confusaipicustoentr"},
    {.Controle = Check, .Coluna = "confusastcustoentr"},
    {.Controle = Check, .Coluna = "confusaoutrasdespcustoentr"},
    {.Controle = Check, .Coluna = "confusaoutrasdespforncustoentr"},
    {.Controle = Check, .Coluna = "conf_atualiza_custo_empresas"},
    {.Controle = Grupo, .Caption = "Entrada Cega"},
    {.Controle = Check, .Coluna = "confusaentradacega"},
    {.Controle = Check, .Coluna = "conf_cadastra_pro_nf_entr"},

    {.Controle = Pagina, .Caption = "Produção"},
    {.Controle = Grupo, .Caption = "Ordem de Produção"},
    {.Controle = Radio,
     .Coluna = "conf_lay_impr_op",
     .Valores = "0|1",
     .Itens = "LayOut 1 - Impressão Matricial|LayOut 2 - Impressão Jato de Tinta"},

    {.Controle = Pagina, .Caption = "Impressoras"},
    {.Controle = Grupo, .Caption = "Impressoras disponíveis no sistema"},
    {.Controle = Especial, .Coluna = "GridImpressora"},
    {.Controle = Grupo, .Caption = "Impressões automáticas"},
    {.Controle = Especial, .Coluna = "GridEsi"},

    {.Controle = Pagina, .Caption = "Relatórios Jasper"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Caixa, .Coluna = "conf_jasper_banco", .Largura = 200, .SemEnter = true},
    {.Controle = Caixa, .Coluna = "conf_jasper_porta", .Largura = 80},
    {.Controle = Caixa, .Coluna = "conf_jasper_ip", .Largura = 160},
    {.Controle = Caixa, .Coluna = "conf_jasper_caminho", .Largura = 300, .SemEnter = true},
    {.Controle = Radio,
     .Coluna = "conffantasiarazao",
     .Valores = "R|F",
     .Itens = "Razão|Fantasia",
     .Colunas = 2},

    {.Controle = Pagina, .Caption = "Boleto Laser"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "conf_tipo_dt_emi_remessa",
     .Valores = "0|1",
     .Itens = "Dt Lanc - Modificável em Renegociação/Efetivação|Dt Emi - Dt. Emissão da Nota"},

    {.Controle = Pagina, .Caption = "Força de Vendas"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Caixa, .Coluna = "conf_fv_perc_min", .Largura = 80},
    {.Controle = Caixa, .Coluna = "conf_fv_perc_max", .Largura = 80},
    {.Controle = Check, .Coluna = "conf_fv_recusa_lim_cred"},
    {.Controle = Check, .Coluna = "conf_fv_sempre_pendente"},
    {.Controle = Check, .Coluna = "conf_fv_usa_pp_cli_padrao"},
    {.Controle = Check, .Coluna = "conf_fv_recusa_item_sem_est"},
    {.Controle = Check, .Coluna = "conf_fv_vende_bo_opnf_n_contab"},
    {.Controle = Check, .Coluna = "conf_fv_pv_clibloq"},
    {.Controle = Check, .Coluna = "conf_fv_sempre_bloqueado"},
    {.Controle = Grupo, .Caption = "Intervalo de Recepção de Pedidos"},
    {.Controle = Especial, .Coluna = "IntervaloRecepcao"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "confcondicaocortepvfv",
     .Valores = "A|P|R",
     .Itens = "Mantém o status obtido no processamento anterior (A)|Aceita o pedido como pendente "
              "(P)|Recusa o pedido (R)"},
    {.Controle = Radio,
     .Coluna = "confvincularboniftroca",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},
    {.Controle = Grupo, .Caption = "B2B"},
    {.Controle = Check, .Coluna = "conf_b2b_sempre_pendente"},
    {.Controle = Check, .Coluna = "conf_fv_doc_mult_emp"},

    {.Controle = Pagina, .Caption = "Cliente"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Check, .Coluna = "conf_usa_abastecimento"},
    {.Controle = Check, .Coluna = "conf_livro_cli_dados_gerenciais"},
    {.Controle = Check, .Coluna = "conf_permite_cpf_repetido"},
    {.Controle = Radio,
     .Coluna = "confbloqgrupocliente",
     .Caption = "Bloquear Grupo de Cliente",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},
    {.Controle = Grupo, .Caption = "Bloquear Cliente Sem Venda"},
    {.Controle = Caixa,
     .Coluna = "confbloqclisemvenda",
     .Caption = "Bloquear cliente por:",
     .Largura = 60,
     .Unidade = "dias"},

    {.Controle = Pagina, .Caption = "Cliente Padrão"},
    {.Controle = Grupo, .Caption = "Bloqueio"},
    {.Controle = Check,
     .Coluna = "ccpbloq",
     .Caption = "Bloqueado",
     .Fonte = TFonteTelaConf::CliPadrao},
    {.Controle = Check,
     .Coluna = "ccpnegociacao",
     .Caption = "Em Negociação",
     .Fonte = TFonteTelaConf::CliPadrao},
    {.Controle = Especial, .Coluna = "MemoBloqObs"},
    {.Controle = Grupo, .Caption = "Plano de Pagamento"},
    {.Controle = CaixaCodigo,
     .Coluna = "ccpplpgcod",
     .Caption = "Plano",
     .Fonte = TFonteTelaConf::CliPadrao},
    {.Controle = Caixa,
     .Coluna = "ccppzmax",
     .Caption = "Prazo Max.",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 60},
    {.Controle = Grupo, .Caption = "Boleto"},
    {.Controle = Caixa,
     .Coluna = "ccpvlminbol",
     .Caption = "Vl. Min. Boleto",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 90},
    {.Controle = Caixa,
     .Coluna = "ccpdespbol",
     .Caption = "Vl. Despesas",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 90},
    {.Controle = Grupo, .Caption = "Livro de Preço"},
    {.Controle = CaixaCodigo,
     .Coluna = "ccplplpcod",
     .Caption = "Livro",
     .Fonte = TFonteTelaConf::CliPadraoLP},
    {.Controle = Grupo, .Caption = "Limite de Crédito Inicial"},
    {.Controle = Caixa,
     .Coluna = "ccpvllim",
     .Caption = "Valor do Limite",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 90},
    {.Controle = Caixa,
     .Coluna = "ccpdiasvenclim",
     .Caption = "Qtde Dias",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 60},
    {.Controle = Grupo, .Caption = "Pedido"},
    {.Controle = Caixa,
     .Coluna = "ccpvlminped",
     .Caption = "Vl. Min. Pedido",
     .Fonte = TFonteTelaConf::CliPadrao,
     .Largura = 90},
    {.Controle = Grupo, .Caption = "Cobranças"},
    {.Controle = Especial, .Coluna = "CobrancasCliPadrao"},

    {.Controle = Pagina, .Caption = "Carregamento"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Caixa,
     .Coluna = "confbloqmotefetpend",
     .Caption = "Bloqueia motorista com acerto pendente a ",
     .Largura = 60,
     .Unidade = "dias"},

    {.Controle = Pagina, .Caption = "Financeiro"},
    {.Controle = Grupo, .Caption = "Contas de Transferencia entre caixas"},
    {.Controle = CaixaCodigo, .Coluna = "confcontacredtransfcx"},
    {.Controle = CaixaCodigo, .Coluna = "confcontadebtransfcx"},
    {.Controle = Grupo, .Caption = "Efetivação Automática"},
    {.Controle = Radio,
     .Coluna = "confefetivarauto",
     .Caption = "Ativar Efetivação Automática",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},
    {.Controle = CaixaCodigo, .Coluna = "confcxefetautomatica"},
    {.Controle = Radio,
     .Coluna = "confusadtentregaparagerarfin",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},

    {.Controle = Pagina, .Caption = "Contas a Pagar"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "confusaautorizacaocpag",
     .Valores = "S|N",
     .Itens = "Sim|Não",
     .Colunas = 2},

    {.Controle = Pagina, .Caption = "Meta"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Radio,
     .Coluna = "conftipometa",
     .Valores = "EMPRESA_VENDEDOR|VENDEDOR_DISTRIBUICAO|VENDEDOR_CATEGORIA",
     .Itens = "Meta Vendedor|Meta Vendedor por Distribuição|Meta Vendedor por Categoria"},

    {.Controle = Pagina, .Caption = "Regua de cobrança"},
    {.Controle = Grupo, .Caption = "E-mail"},
    {.Controle = Caixa, .Coluna = "conf_regua_host", .Largura = 220},
    {.Controle = Caixa, .Coluna = "conf_regua_porta", .Largura = 70},
    {.Controle = Caixa, .Coluna = "conf_regua_email", .Largura = 220},
    {.Controle = Caixa, .Coluna = "conf_regua_from", .Caption = "De:", .Largura = 220},
    {.Controle = Lista, .Coluna = "conf_regua_ssl", .Valores = "S|N"},
    {.Controle = Lista, .Coluna = "conf_regua_tsl", .Valores = "S|N"},
    {.Controle = Caixa, .Coluna = "conf_regua_assunto", .Largura = 220},
    {.Controle = Caixa, .Coluna = "conf_regua_email_senha", .Largura = 160, .Senha = true},
    {.Controle = Especial, .Coluna = "btTestar"},
    {.Controle = Grupo, .Caption = ""},
    {.Controle = Especial, .Coluna = "MensagensRegua"},

    {.Controle = Pagina, .Caption = "PDV"},
    {.Controle = Grupo, .Caption = "Geral"},
    {.Controle = Check,
     .Coluna = "conf_pdvusagaveta",
     .Caption = "Usa gaveta",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusabalanca",
     .Caption = "Usa balança",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusatef",
     .Caption = "UsaTEF",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvpreviewdanfe",
     .Caption = "Usa preview DANFE",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusarca",
     .Caption = "Usa RCA",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusaclientecart",
     .Caption = "Usa cliente carteira",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvimprimeped",
     .Caption = "Imprime pedido",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvpermitefecharcaixa",
     .Caption = "Permite fechar caixa com documentos não enviados",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusabuscaproduto",
     .Caption = "Usa busca de produtos",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvusasincronismo",
     .Caption = "Usa sincronismo",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Check,
     .Coluna = "conf_pdvenvcont",
     .Caption = "Envia contigência automaticamente",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Radio,
     .Coluna = "conf_pdvambientedesc",
     .Caption = "Tipo de desconto",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "C|P",
     .Itens = "Cabeçalho|Item",
     .Colunas = 2},
    {.Controle = Check,
     .Coluna = "conf_pdvusaconcentrador",
     .Caption = "Usa concentrador",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = CaixaCodigo,
     .Coluna = "conf_pdvopnfnf",
     .Caption = "OPNF NFce",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = CaixaCodigo,
     .Coluna = "conf_pdvopnfdoc",
     .Caption = "OPNF PV",
     .Fonte = TFonteTelaConf::PDV},
    {.Controle = Lista,
     .Coluna = "conf_pdvnfesslcryptlib",
     .Caption = "SSLCryptLib",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "cryNone|cryOpenSSL|cryCapicom|cryWinCrypt"},
    {.Controle = Lista,
     .Coluna = "conf_pdvnfesslhttplib",
     .Caption = "SSLHttpLib",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "httpNone|httpWinINet|httpWinHttp|httpOpenSSL|httpIndy"},
    {.Controle = Lista,
     .Coluna = "conf_pdvnfessllib",
     .Caption = "SSLLib",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "libNone|libOpenSSL|libCapicom|libCapicomDelphiSoap|libWinCrypt|libCustom"},
    {.Controle = Lista,
     .Coluna = "conf_pdvnfesslxmlsignlib",
     .Caption = "SSLXmlSignLib",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "xsNone|xsXmlSec|xsMsXml|xsMsXmlCapicom|xsLibXml2"},
    {.Controle = Lista,
     .Coluna = "conf_pdvnfessltype",
     .Caption = "SSLType",
     .Fonte = TFonteTelaConf::PDV,
     .Valores = "LT_all,|LT_SSLv2|LT_SSLv3|LT_TLSv1|LT_TLSv1_1|LT_TLSv1_2|LT_TLSv1_3|LT_SSHv2"},
    {.Controle = Grupo, .Caption = "Terminais"},
    {.Controle = Especial, .Coluna = "TerminaisPDV"},
};

// Draws the next number of a database sequence. The BeforePost handlers call it for rows that
// still need a code, so the number is fixed when the row enters the cache, before the insert runs.
// A number drawn for a row that is later cancelled is not given back, so gaps in the codes are
// normal.
Variant Proximo(TDatabase &banco, const QString &sequencia)
{
    TQuery q(&banco);
    // The name travels as a parameter and is cast to regclass, so PostgreSQL resolves it as a
    // relation name. That lets a name carry its schema, as in pdv.seq_conf, and makes an unknown
    // sequence fail in the query.
    q.SQL().SetText(QStringLiteral("select nextval(cast(:0 as regclass))"));
    q.Params().SetValues(Variant(sequencia));
    q.Open();
    return q.Fields(0).Value();
}

// Treats a null Variant and an empty one alike, as no value. ValorMudou depends on this to avoid
// seeing a change between two ways of holding nothing.
bool Vazio(const Variant &v)
{
    return v.IsNull() || v.IsEmpty();
}

// Tells whether a field differs from the value it was read with. MontaGravacaoConf uses it to
// choose the columns of the update, so a wrong true costs one extra column while a wrong false
// would lose the user's change.
bool ValorMudou(const TField &campo)
{
    const Variant atual = campo.Value();
    const Variant lido = campo.OldValue();
    // Values are compared only when both sides have one. Nothing before and nothing now is no
    // change; nothing before and S now, or S before and nothing now, is a change, so clearing a
    // field is also written.
    if (Vazio(atual) || Vazio(lido))
        return Vazio(atual) != Vazio(lido);
    // The comparison is on the stored values, not on the displayed text, so a float shown with two
    // decimals still counts as changed when only its third decimal differs.
    return !(atual == lido);
}

// A detail row that EditaOuInsere added and that could not be written as it is (a ruler
// message without its days, a default price book when there is none) is given up instead of
// posted, so the save of the configuration does not fail on it.
void DescartaNovaIncompleta(TQuery *query, const QString &campo)
{
    // Only a row still in dsInsert is dropped. A row that came from the database is in dsEdit, so
    // clearing its field does not remove it here and it goes on to the post.
    if (query->State() == dsInsert && query->FieldByName(campo).IsNull())
        query->Cancel();
}

} // namespace

// Gives a view of the static table without copying it. The table is constant and lives as long as
// the program, so the caller may keep the span, and its order is the order of pages, groups and
// controls.
std::span<const TItemTelaConf> ItensTelaConf()
{
    return TelaConf;
}

// Finds the text to show for a screen item: its own caption first, then the label of its conf
// column, and otherwise an empty string.
QString CaptionTelaConf(const TItemTelaConf &item)
{
    // The test is on the pointer, not on the text. A group declared with an empty caption stops
    // here and stays without a title, while an item that leaves Caption out goes on to the column
    // table.
    if (item.Caption)
        return QString::fromUtf8(item.Caption);
    // A linear search by exact name. For example, confportaria has no caption in TelaConf and gets
    // Utilizar Portaria from here. Several columns have an empty label, and an item on one of
    // those would come out without text.
    for (const TColunaConf &c : ColunasConf)
        if (qstrcmp(c.Nome, item.Coluna) == 0)
            return QString::fromUtf8(c.Rotulo);
    // Reached when the name is not a conf column, as with the Especial items that carry no
    // caption, such as ComboOrdemMap.
    return QString();
}

// Builds one detail dataset whole: query, update object with its three statements, and data
// source. The update object and the data source come back through us and ds. The caller adds the
// fields afterwards. Colunas lists what is written and may leave out selected columns that belong
// to another table; chaves must identify one row, since update and delete use nothing else in
// their where clause.
TQuery *TDMConf::CriaQuery(const char *nome, const QString &sql, TUpdateSQL *&us, TDataSource *&ds,
                           const QString &tabela, const QStringList &colunas,
                           const QStringList &chaves)
{
    // The query, like the update object and the data source below, has the module as parent and is
    // destroyed with it, so callers never delete them.
    auto *q = new TQuery(database_, this);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(sql);
    // With cached updates a Post only changes the row in memory, and the statements built below
    // run when the cache is applied. This lets the screen gather changes in several tables and
    // write them together.
    q->SetCachedUpdates(true);

    // Drops the leading Query, or just the Q, to name the companions after the dataset: QueryPDV
    // gives UsPDV and DsPDV, QImpressora gives UsImpressora and DsImpressora. Names starting with
    // Query must be tested first, or QueryPDV would give UsueryPDV.
    const QString sufixo =
        QString::fromLatin1(nome).mid(QByteArray(nome).startsWith("Query") ? 5 : 1);
    us = new TUpdateSQL(this);
    us->setObjectName(QStringLiteral("Us") + sufixo);
    // Three pieces per statement set: parameters for the insert, assignments for the update and
    // the key condition shared by update and delete. All follow the order of the lists received,
    // which keeps each insert column next to its own parameter.
    QStringList valores, sets, onde;
    for (const QString &c : colunas) {
        valores << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    // The OLD_ prefix asks for the value the key had before the edit. Key columns are also in the
    // set list, so a changed key still finds its row: a charge type changed from 5 to 7 sets
    // ccptctccod to 7 where it is 5.
    for (const QString &k : chaves)
        onde << k + QStringLiteral(" = :OLD_") + k;
    // For impressora this gives insert into impressora (impr_id, impr_nome, impr_porta) values
    // (:impr_id, :impr_nome, :impr_porta). Every listed column is sent, null or not, unlike the
    // insert of conf, which leaves null columns out.
    us->InsertSQL().SetText(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // All listed columns are written on each update, changed or not. For esi the condition becomes
    // esiempparcod = :OLD_esiempparcod and esiserv = :OLD_esiserv and esilay = :OLD_esilay, so the
    // printer in esiimp can change without being part of the search.
    us->ModifySQL().SetText(
        QStringLiteral("update %1 set %2 where %3")
            .arg(tabela, sets.join(QStringLiteral(", ")), onde.join(QStringLiteral(" and "))));
    us->DeleteSQL().SetText(
        QStringLiteral("delete from %1 where %2").arg(tabela, onde.join(QStringLiteral(" and "))));
    // Connects the statements to the query. The selects here include a join and columns that are
    // not written, so the update object decides exactly what reaches the table.
    q->SetUpdateObject(us);

    ds = new TDataSource(this);
    ds->setObjectName(QStringLiteral("Ds") + sufixo);
    ds->SetDataSet(q);
    return q;
}

// Creates every dataset, its fields and its handlers, but opens none of these queries: data comes
// with AbreConfiguracao. The database is used and not owned, so it must outlive the module. The
// steps have an order: fields are added before FieldByName looks them up, and the handlers are set
// last, when all the datasets they touch exist.
TDMConf::TDMConf(TDatabase *database, QObject *parent) : QObject(parent), database_(database)
{
    setObjectName(QStringLiteral("DMConf"));

    // The company's configuration row.
    QueryConf = new TQuery(database, this);
    QueryConf->setObjectName(QStringLiteral("QueryConf"));
    // The select names its columns from ColunasConf instead of using an asterisk, so the result
    // holds exactly the fields declared below, in the same order, whatever else the table has.
    QStringList nomes;
    for (const TColunaConf &c : ColunasConf)
        nomes << QLatin1String(c.Nome);
    // Parameter :0 is the company code and is filled in AbreConfiguracao. The code is also the key
    // in the update's where clause, so the dataset is meant to hold one row at most.
    QueryConf->SQL().SetText(QStringLiteral("select ") + nomes.join(QStringLiteral(", ")) +
                             QStringLiteral(" from conf where confempparcod = :0"));
    for (const TColunaConf &c : ColunasConf) {
        TField &f = QueryConf->AddField(QLatin1String(c.Nome), c.Tipo, c.Tamanho);
        // Columns with an empty label keep whatever label the field starts with, because setting
        // an empty text would leave messages that quote the label without a name.
        if (*c.Rotulo)
            f.SetDisplayLabel(QString::fromUtf8(c.Rotulo));
        if (c.Tipo == ftFloat)
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
        else if (c.Tipo == ftTime)
            f.SetDisplayFormat(QStringLiteral("hh:nn:ss"));
        else if (c.Tipo == ftDate)
            f.SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
    // This field gets its limit here, once, because the query keeps its field objects. It has to
    // come after the loop that adds the fields, since FieldByName needs the field to exist.
    LimitaPercentualDesconto(QueryConf->FieldByName(QStringLiteral("confpercdescpv")));
    QueryConf->SetCachedUpdates(true);
    // UsConf starts without statements, unlike the update objects made by CriaQuery.
    // MontaGravacaoConf writes them at each post of the row, so the cache must not be applied with
    // a conf row that did not go through QueryConfBeforePost.
    UsConf = new TUpdateSQL(this);
    UsConf->setObjectName(QStringLiteral("UsConf"));
    QueryConf->SetUpdateObject(UsConf);
    DsConf = new TDataSource(this);
    DsConf->setObjectName(QStringLiteral("DsConf"));
    DsConf->SetDataSet(QueryConf);

    // Printers are shared by all companies: the query has no company filter. The code impr_id
    // comes from a sequence in BeforePost, so the user only fills in name and port.
    QImpressora = CriaQuery(
        "QImpressora",
        QStringLiteral("select impr_id, impr_nome, impr_porta from impressora "
                       "order by impr_nome"),
        UsImpressora, DsImpressora, QStringLiteral("impressora"),
        {QStringLiteral("impr_id"), QStringLiteral("impr_nome"), QStringLiteral("impr_porta")},
        {QStringLiteral("impr_id")});
    QImpressora->AddField(QStringLiteral("impr_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("ID"));
    QImpressora->AddField(QStringLiteral("impr_nome"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Nome"));
    QImpressora->AddField(QStringLiteral("impr_porta"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Porta"));

    // Which printer serves each company, service and layout. The first three columns are the key
    // and esiimp is the value. The list has no company filter, so rows of other companies show up
    // in it too, ordered by company.
    QEsi = CriaQuery(
        "QEsi",
        QStringLiteral("select esiempparcod, esiserv, esilay, esiimp from esi "
                       "order by esiempparcod, esiserv, esilay, esiimp"),
        UsEsi, DsEsi, QStringLiteral("esi"),
        {QStringLiteral("esiempparcod"), QStringLiteral("esiserv"), QStringLiteral("esilay"),
         QStringLiteral("esiimp")},
        {QStringLiteral("esiempparcod"), QStringLiteral("esiserv"), QStringLiteral("esilay")});
    QEsi->AddField(QStringLiteral("esiempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QEsi->AddField(QStringLiteral("esiserv"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Serviço"));
    QEsi->AddField(QStringLiteral("esilay"), ftInteger).SetDisplayLabel(QStringLiteral("Layout"));
    QEsi->AddField(QStringLiteral("esiimp"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Impressora"));

    // The blocking remark (ccpbloqobs) is read and written by the screen's memo editor.
    QConfCliPadrao = CriaQuery(
        "QConfCliPadrao",
        QStringLiteral("select ccpcod, ccpvllim, ccpdiasvenclim, ccpplpgcod, ccppzmax, ccpbloq, "
                       "ccpnegociacao, ccpvlminped, ccpvlminbol, ccpdespbol from confclipadrao "
                       "order by ccpcod"),
        UsConfCliPadrao, DsConfCliPadrao, QStringLiteral("confclipadrao"),
        {QStringLiteral("ccpcod"), QStringLiteral("ccpvllim"), QStringLiteral("ccpdiasvenclim"),
         QStringLiteral("ccpplpgcod"), QStringLiteral("ccppzmax"), QStringLiteral("ccpbloq"),
         QStringLiteral("ccpnegociacao"), QStringLiteral("ccpvlminped"),
         QStringLiteral("ccpvlminbol"), QStringLiteral("ccpdespbol")},
        {QStringLiteral("ccpcod")});
    // ccpcod has no label because the user does not type it: OnNewRecord puts 0 in it and
    // BeforePost changes that to a sequence number.
    QConfCliPadrao->AddField(QStringLiteral("ccpcod"), ftInteger);
    QConfCliPadrao->AddField(QStringLiteral("ccpvllim"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor do Limite"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QConfCliPadrao->AddField(QStringLiteral("ccpdiasvenclim"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Qtde Dias"));
    QConfCliPadrao->AddField(QStringLiteral("ccpplpgcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Plano"));
    QConfCliPadrao->AddField(QStringLiteral("ccppzmax"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Prazo Max."));
    QConfCliPadrao->AddField(QStringLiteral("ccpbloq"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Bloqueado"));
    QConfCliPadrao->AddField(QStringLiteral("ccpnegociacao"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Em Negociação"));
    // Three amounts with the same type and format are added in one go. Their labels differ, so
    // they are set right after through FieldByName, which works only once the fields have been
    // added.
    for (const char *c : {"ccpvlminped", "ccpvlminbol", "ccpdespbol"})
        QConfCliPadrao->AddField(QLatin1String(c), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QConfCliPadrao->FieldByName(QStringLiteral("ccpvlminped"))
        .SetDisplayLabel(QStringLiteral("Vl. Min. Pedido"));
    QConfCliPadrao->FieldByName(QStringLiteral("ccpvlminbol"))
        .SetDisplayLabel(QStringLiteral("Vl. Min. Boleto"));
    QConfCliPadrao->FieldByName(QStringLiteral("ccpdespbol"))
        .SetDisplayLabel(QStringLiteral("Vl. Despesas"));

    // The default client's price book for a company. The state in ccplpuf is not typed: BeforePost
    // copies it from the chosen book. All three columns form the key, so choosing another book
    // rewrites key columns and the update depends on the OLD_ values to find the row.
    QConfCliPadraoLP = CriaQuery(
        "QConfCliPadraoLP",
        QStringLiteral("select ccplpempparcod, ccplpuf, ccplplpcod from confclipadraolp "
                       "where ccplpempparcod = :0"),
        UsConfCliPadraoLP, DsConfCliPadraoLP, QStringLiteral("confclipadraolp"),
        {QStringLiteral("ccplpempparcod"), QStringLiteral("ccplpuf"), QStringLiteral("ccplplpcod")},
        {QStringLiteral("ccplpempparcod"), QStringLiteral("ccplpuf"),
         QStringLiteral("ccplplpcod")});
    QConfCliPadraoLP->AddField(QStringLiteral("ccplpempparcod"), ftInteger);
    QConfCliPadraoLP->AddField(QStringLiteral("ccplpuf"), ftString, 2);
    // A required column, which is why a new row without a price book has to be dropped in
    // QueryConfBeforePost before the details are posted.
    QConfCliPadraoLP->AddField(QStringLiteral("ccplplpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Livro de Preço do Cliente Padrão"))
        .SetRequired(true);

    // The default client's charge types, in the order of ccptcseq. The description comes from tc
    // through an inner join, so a row whose type is not in tc does not appear. Only the two
    // columns of confclipadraotc are in the write list; the type code alone is the key, so the
    // same type cannot be meant twice.
    QConfCliPadraoTC = CriaQuery(
        "QConfCliPadraoTC",
        QStringLiteral("select ccptctccod, ccptcseq, tcdes from confclipadraotc "
                       "join tc on tccod = ccptctccod order by ccptcseq"),
        UsConfCliPadraoTC, DsConfCliPadraoTC, QStringLiteral("confclipadraotc"),
        {QStringLiteral("ccptctccod"), QStringLiteral("ccptcseq")}, {QStringLiteral("ccptctccod")});
    QConfCliPadraoTC->AddField(QStringLiteral("ccptctccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Tipo Cobr."))
        .SetRequired(true);
    QConfCliPadraoTC->AddField(QStringLiteral("ccptcseq"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Sequência"));
    // Not a column of confclipadraotc: the screen's entry panel writes the type's description
    // with the row so that the grid shows it; the write statements leave it out.
    QConfCliPadraoTC->AddField(QStringLiteral("tcdes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"));

    // The messages of the collection ruler for one company, ordered by the number of days. The key
    // is the sequence code, so both days and text can change freely. A row without days is not
    // worth keeping and is dropped before the post when it is new.
    QueryConfReguaCob = CriaQuery(
        "QueryConfReguaCob",
        QStringLiteral("select confreguacob_cod, confreguacob_empparcod, confreguacob_dias, "
                       "confreguacob_mensagem, confreguacob_sms from confreguacob "
                       "where confreguacob_empparcod = :0 order by confreguacob_dias"),
        UsConfReguaCob, DsConfReguaCob, QStringLiteral("confreguacob"),
        {QStringLiteral("confreguacob_cod"), QStringLiteral("confreguacob_empparcod"),
         QStringLiteral("confreguacob_dias"), QStringLiteral("confreguacob_mensagem"),
         QStringLiteral("confreguacob_sms")},
        {QStringLiteral("confreguacob_cod")});
    QueryConfReguaCob->AddField(QStringLiteral("confreguacob_cod"), ftInteger);
    QueryConfReguaCob->AddField(QStringLiteral("confreguacob_empparcod"), ftInteger);
    QueryConfReguaCob->AddField(QStringLiteral("confreguacob_dias"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Dias"));
    // A memo has no declared size, so the display width of 50 keeps the message from deciding the
    // width of its grid column.
    QueryConfReguaCob->AddField(QStringLiteral("confreguacob_mensagem"), ftMemo)
        .SetDisplayLabel(QStringLiteral("Mensagem"))
        .SetDisplayWidth(50);
    QueryConfReguaCob->AddField(QStringLiteral("confreguacob_sms"), ftString, 140)
        .SetDisplayLabel(QStringLiteral("SMS"));

    // This list serves three purposes: the select, the write statements and the fields added in
    // the loop below. A new column goes in once, but its type follows from its name in that loop,
    // so check the rules there as well.
    const QStringList colunasPDV = {QStringLiteral("conf_id"),
                                    QStringLiteral("conf_pdvempparcod"),
                                    QStringLiteral("conf_pdvusagaveta"),
                                    QStringLiteral("conf_pdvusabalanca"),
                                    QStringLiteral("conf_pdvusatef"),
                                    QStringLiteral("conf_pdvpreviewdanfe"),
                                    QStringLiteral("conf_pdvusarca"),
                                    QStringLiteral("conf_pdvusaclientecart"),
                                    QStringLiteral("conf_pdvimprimeped"),
                                    QStringLiteral("conf_pdvpermitefecharcaixa"),
                                    QStringLiteral("conf_pdvusabuscaproduto"),
                                    QStringLiteral("conf_pdvusasincronismo"),
                                    QStringLiteral("conf_pdvenvcont"),
                                    QStringLiteral("conf_pdvambientedesc"),
                                    QStringLiteral("conf_pdvusaconcentrador"),
                                    QStringLiteral("conf_pdvopnfnf"),
                                    QStringLiteral("conf_pdvopnfdoc"),
                                    QStringLiteral("conf_pdvnfesslcryptlib"),
                                    QStringLiteral("conf_pdvnfesslhttplib"),
                                    QStringLiteral("conf_pdvnfessllib"),
                                    QStringLiteral("conf_pdvnfesslxmlsignlib"),
                                    QStringLiteral("conf_pdvnfessltype")};
    // The point-of-sale settings live in the pdv schema and have their own key, conf_id, besides
    // the company column used as filter. Both the table and its sequence are therefore written
    // with the schema.
    QueryPDV = CriaQuery("QueryPDV",
                         QStringLiteral("select ") + colunasPDV.join(QStringLiteral(", ")) +
                             QStringLiteral(" from pdv.conf where conf_pdvempparcod = :0"),
                         UsPDV, DsPDV, QStringLiteral("pdv.conf"), colunasPDV,
                         {QStringLiteral("conf_id")});
    for (const QString &c : colunasPDV) {
        // The four columns named here are integers; every other one is a string. A new numeric
        // column has to be added to this test, or it would become a string of one character.
        const bool inteiro =
            c == QLatin1String("conf_id") || c == QLatin1String("conf_pdvempparcod") ||
            c == QLatin1String("conf_pdvopnfnf") || c == QLatin1String("conf_pdvopnfdoc");
        // String size goes by prefix: names starting with conf_pdvnfe get 30, the rest 1. So
        // conf_pdvnfessltype is a string of 30, conf_pdvusatef a string of 1 and conf_pdvopnfdoc
        // an integer of size 0. The 30 leaves room for choices such as libCapicomDelphiSoap, which
        // has 20 characters.
        QueryPDV->AddField(c, inteiro ? ftInteger : ftString,
                           inteiro ? 0 : (c.startsWith(QLatin1String("conf_pdvnfe")) ? 30 : 1));
    }

    // The columns of a terminal: its code and number, its cash box and default client, and the
    // settings for its own database. As with colunasPDV, the list feeds both the select and the
    // write statements, but here the fields are declared one by one because they need labels and
    // sizes.
    const QStringList colunasPDVi = {
        QStringLiteral("pdvcod"),   QStringLiteral("pdvdes"),       QStringLiteral("pdvnum"),
        QStringLiteral("pdvcxcod"), QStringLiteral("pdvclipadrao"), QStringLiteral("pdvip"),
        QStringLiteral("pdvdb"),    QStringLiteral("pdvporta"),     QStringLiteral("pdvlojacod"),
        QStringLiteral("pdvusu"),   QStringLiteral("pdvpass")};
    // The terminals of one company, matched through pdvlojacod. The key is the code together with
    // the company, so an update or a delete cannot reach a terminal of another company with the
    // same code.
    QueryPDVi = CriaQuery("QueryPDVi",
                          QStringLiteral("select ") + colunasPDVi.join(QStringLiteral(", ")) +
                              QStringLiteral(" from pdv.pdv where pdvlojacod = :0 order by pdvcod"),
                          UsPDVi, DsPDVi, QStringLiteral("pdv.pdv"), colunasPDVi,
                          {QStringLiteral("pdvcod"), QStringLiteral("pdvlojacod")});
    QueryPDVi->AddField(QStringLiteral("pdvcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPDVi->AddField(QStringLiteral("pdvdes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryPDVi->AddField(QStringLiteral("pdvnum"), ftString, 4)
        .SetDisplayLabel(QStringLiteral("Numero"));
    QueryPDVi->AddField(QStringLiteral("pdvcxcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Caixa"));
    QueryPDVi->AddField(QStringLiteral("pdvclipadrao"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cli.Padrão"));
    QueryPDVi->AddField(QStringLiteral("pdvip"), ftString, 50)
        .SetDisplayLabel(QStringLiteral("IP"));
    QueryPDVi->AddField(QStringLiteral("pdvdb"), ftString, 50)
        .SetDisplayLabel(QStringLiteral("Database"));
    QueryPDVi->AddField(QStringLiteral("pdvporta"), ftString, 8)
        .SetDisplayLabel(QStringLiteral("Porta"));
    QueryPDVi->AddField(QStringLiteral("pdvlojacod"), ftInteger);
    QueryPDVi->AddField(QStringLiteral("pdvusu"), ftString, 50)
        .SetDisplayLabel(QStringLiteral("DB.Usuário"));
    // Never shown in a grid: the screen edits it in a masked box.
    QueryPDVi->AddField(QStringLiteral("pdvpass"), ftString, 50)
        .SetDisplayLabel(QStringLiteral("DB.Password"))
        .SetVisible(false);

    // The menu data belongs to this module as a child object. QMenu is only a shortcut to the
    // query inside it, not a second query, and is valid for as long as MenuDados is.
    MenuDados = new TMenuDados(this);
    MenuDados->setObjectName(QStringLiteral("MenuDadosConf"));
    QMenu = MenuDados->QMenu;
    // Makes this instance the one the global MenuDados() function returns. The destructor has to
    // undo this, because the object dies with the module.
    DefineMenuDados(MenuDados);

    // The handlers capture this without a guard. That holds because the datasets are children of
    // the module and do not outlive it.
    QueryConf->OnNewRecord = [this](TDataSet &ds) { QueryConfNewRecord(ds); };
    QueryConf->AfterEdit = [this](TDataSet &ds) { QueryConfAfterEdit(ds); };
    QueryConf->BeforePost = [this](TDataSet &ds) { QueryConfBeforePost(ds); };
    QueryConf->AfterScroll = [this](TDataSet &ds) { QueryConfAfterScroll(ds); };
    // A cancel runs the scroll handler as well: the details are read again from the database and
    // the screen is told to refresh, so the details do not stay in edition once the main row has
    // been given up.
    QueryConf->AfterCancel = [this](TDataSet &ds) { QueryConfAfterScroll(ds); };

    // Shared by the printer list and the automatic printing list; each passes the printer name
    // from its own column. It captures nothing, so the copies kept in the two handlers do not
    // depend on this constructor's scope.
    auto perguntaImpressora = [](const QString &nome) {
        // Only the answer 6 lets the deletion go on. Any other one, closing the message included
        // if it returns something else, calls Abort, which leaves BeforeDelete by an exception so
        // that the row stays.
        if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta impressora ") + nome +
                               QStringLiteral(" ?"),
                           MENS_CONFIRMACAO) != 6)
            Abort();
    };
    QImpressora->BeforeDelete = [perguntaImpressora](TDataSet &ds) {
        perguntaImpressora(ds.FieldByName(QStringLiteral("impr_nome")).AsString());
    };
    // The number is drawn only when the code is still null. A printer that already has one, read
    // from the table or posted earlier in this session, keeps it when it is edited and posted
    // again.
    QImpressora->BeforePost = [this](TDataSet &ds) {
        if (ds.FieldByName(QStringLiteral("impr_id")).IsNull())
            ds.FieldByName(QStringLiteral("impr_id"))
                .SetValue(Proximo(*database_, QStringLiteral("seq_impressora")));
    };
    QEsi->BeforeDelete = [perguntaImpressora](TDataSet &ds) {
        perguntaImpressora(ds.FieldByName(QStringLiteral("esiimp")).AsString());
    };
    // The 0 is provisional: it marks a row without its own code until BeforePost draws one. Since
    // the code is never null from here on, BeforePost has to go by the dataset's state and not by
    // a null test.
    QConfCliPadrao->OnNewRecord = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("ccpcod")).SetAsInteger(0);
    };
    // The required fields are checked before the sequence is touched, so a row refused by the
    // check does not use up a number.
    QConfCliPadrao->BeforePost = [this](TDataSet &ds) {
        VerificaCamposObrigatorios(*DsConfCliPadrao);
        // Only a row being inserted gets a number. Once posted, a later edit of it finds the state
        // dsEdit and keeps the code, even if the cache has not been applied yet.
        if (ds.State() == dsInsert)
            ds.FieldByName(QStringLiteral("ccpcod"))
                .SetValue(Proximo(*database_, QStringLiteral("confclipadrao_ccpcod_seq")));
    };
    // A new row starts with the company and the price book of lowest code. If lp is empty, the
    // book stays null, and that is the case DescartaNovaIncompleta looks for when the
    // configuration is posted.
    QConfCliPadraoLP->OnNewRecord = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("ccplpempparcod")).SetAsInteger(Empresa());
        TQuery q(database_);
        q.SQL().SetText(QStringLiteral("select lpcod from lp order by lpcod limit 1"));
        q.Open();
        if (!q.IsEmpty())
            ds.FieldByName(QStringLiteral("ccplplpcod")).SetValue(q.Fields(0).Value());
    };
    // Required fields first, because the lookup below needs a price book to search for. Only then
    // is the state read from the book.
    QConfCliPadraoLP->BeforePost = [this](TDataSet &ds) {
        VerificaCamposObrigatorios(*DsConfCliPadraoLP);
        TQuery q(database_);
        q.SQL().SetText(QStringLiteral("select lpuf from lp where lpcod =:0 "));
        q.Params().SetValues(ds.FieldByName(QStringLiteral("ccplplpcod")).Value());
        q.Open();
        // The state is set again at each post, so it follows the book when the user changes it. A
        // code that does not exist in lp leaves the state null instead of keeping the one from the
        // previous book.
        ds.FieldByName(QStringLiteral("ccplpuf"))
            .SetValue(q.IsEmpty() ? Variant::Null() : q.Fields(0).Value());
    };
    // Only the required fields are checked here, through the data source. No code is generated:
    // the key is the charge type itself, which the user picks.
    QConfCliPadraoTC->BeforePost = [this](TDataSet &) {
        VerificaCamposObrigatorios(*DsConfCliPadraoTC);
    };
    // Fills the company so that the new message is found again by the filter of the query when the
    // details are reopened.
    QueryConfReguaCob->OnNewRecord = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("confreguacob_empparcod")).SetAsInteger(Empresa());
    };
    // The code is drawn from the sequence only if still null, so a message edited again after its
    // first post keeps its number.
    QueryConfReguaCob->BeforePost = [this](TDataSet &ds) {
        if (ds.FieldByName(QStringLiteral("confreguacob_cod")).IsNull())
            ds.FieldByName(QStringLiteral("confreguacob_cod"))
                .SetValue(Proximo(*database_, QStringLiteral("seq_confreguacob")));
    };
    QueryPDV->OnNewRecord = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("conf_pdvempparcod")).SetAsInteger(Empresa());
    };
    // The company is set again at post time, not just in OnNewRecord, so the row is written for
    // the company open now whatever the field held before. The conf_id is drawn only for a row
    // that has none.
    QueryPDV->BeforePost = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("conf_pdvempparcod")).SetAsInteger(Empresa());
        if (ds.FieldByName(QStringLiteral("conf_id")).IsNull())
            ds.FieldByName(QStringLiteral("conf_id"))
                .SetValue(Proximo(*database_, QStringLiteral("pdv.seq_conf")));
    };
    // There is no OnNewRecord for terminals: the company and the code are both filled here. That
    // keeps a freshly inserted terminal untouched, so QueryConfBeforePost can tell by Modified
    // that nobody typed anything in it.
    QueryPDVi->BeforePost = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("pdvlojacod")).SetAsInteger(Empresa());
        if (ds.FieldByName(QStringLiteral("pdvcod")).IsNull())
            ds.FieldByName(QStringLiteral("pdvcod"))
                .SetValue(Proximo(*database_, QStringLiteral("pdv.seq_pdv")));
    };

    // Takes the global pointer only when it is free, so a second module, built while another one
    // is alive, does not displace it.
    if (!DMConf)
        DMConf = this;
}

// Clears the global references while the child objects still exist. They are destroyed after this
// body, by the QObject base, so anything left pointing at them would dangle.
TDMConf::~TDMConf()
{
    // The test keeps another module's registration: if a later TDMConf has put its own menu data
    // in place, this one leaves it there. The leading colons pick the global function, since
    // MenuDados alone is the member.
    if (&::MenuDados() == MenuDados)
        DefineMenuDados(nullptr);
    // Needed only for the instance that holds the pointer. QPointer would clear itself later, in
    // the base destructor, but this way nobody reaches a module that is already being torn down.
    if (DMConf == this)
        DMConf = nullptr;
}

// The company all filters and defaults work with: the one given to AbreConfiguracao, or the
// session's company while none has been given. A separate flag marks the difference, so no company
// code, 0 included, is taken to mean not set.
int TDMConf::Empresa() const
{
    return empresaDefinida_ ? empresa_ : Sessao.CodigoEmpresa;
}

// Opens the configuration of a company and, through the scroll handler, all its details. Calling
// it again with another code switches the whole module to that company.
void TDMConf::AbreConfiguracao(int empresa)
{
    // The company is stored before the query opens because opening can fire AfterScroll, and that
    // handler reopens the details with Empresa(). Set afterwards, the details would come from the
    // previous company.
    empresa_ = empresa;
    empresaDefinida_ = true;
    // Closed first so that the new parameter takes effect: an open query would go on showing the
    // row of the earlier company.
    QueryConf->Close();
    QueryConf->Params().SetValues(Variant(empresa));
    QueryConf->Open();
    // A company without a conf row leaves nothing to scroll to, so the handler is called by hand.
    // The details are then opened and the screen refreshed in this case too.
    if (QueryConf->IsEmpty())
        QueryConfAfterScroll(*QueryConf);
}

// Closes and reads again all eight details, so that each shows what the database holds for the
// current company. Changes still waiting in a detail have to be applied before this runs if they
// are to be kept.
void TDMConf::ReabreDetalhes()
{
    // These four have no company parameter: printers, automatic printing, the default client and
    // its charge types are common to all companies. Giving them a parameter value would not match
    // their SQL.
    for (TQuery *q : {QImpressora, QEsi, QConfCliPadrao, QConfCliPadraoTC}) {
        q->Close();
        q->Open();
    }
    // These four filter by company through :0. The value is set on each reopening, between Close
    // and Open, so they follow AbreConfiguracao.
    for (TQuery *q : {QConfCliPadraoLP, QueryConfReguaCob, QueryPDV, QueryPDVi}) {
        q->Close();
        q->Params().SetValues(Variant(Empresa()));
        q->Open();
    }
}

// Posts the dataset behind a data source if it is being edited or inserted, and otherwise does
// nothing, as with a null source or one without a dataset. The post runs the BeforePost of that
// dataset, and an exception from it goes up to the caller.
void TDMConf::PostaSeEditando(TDataSource *fonte)
{
    if (fonte && fonte->DataSet() && fonte->DataSet()->EmEdicao())
        fonte->DataSet()->Post();
}

// Makes a single-record detail ready for typing: the existing row is edited, and with no row a new
// one is inserted, which runs the OnNewRecord defaults. The query must be open, and rows added
// this way may have to be dropped later if nobody fills them.
void TDMConf::EditaOuInsere(TQuery *query)
{
    if (query->IsEmpty())
        query->Insert();
    else
        query->Edit();
}

// The details whose caches go with a save of the configuration. QueryConf is not among them, so
// the caller has to handle it separately. A new detail dataset must be added here as well as in
// ReabreDetalhes and in the post list of QueryConfBeforePost.
QList<TQuery *> TDMConf::DetalhesGravacao() const
{
    return {QImpressora,       QEsi,     QConfCliPadrao, QConfCliPadraoLP, QConfCliPadraoTC,
            QueryConfReguaCob, QueryPDV, QueryPDVi};
}

// Starts a configuration for a company that has none. The company code set here is also what
// guarantees that the insert built by MontaGravacaoConf has at least one column. Focus then goes
// to the first edit box of the first page.
void TDMConf::QueryConfNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("confempparcod")).SetAsInteger(Empresa());
    dataSet.FieldByName(QStringLiteral("confdirinst")).FocusControl();
}

// Puts the details that the screen edits in plain controls, not through a list of rows, in edition
// together with the main row, so the user can type in them without a separate command. Printers,
// automatic printing and charge types stay out and are edited on their own.
void TDMConf::QueryConfAfterEdit(TDataSet &)
{
    // A detail already in edition is skipped, which keeps what was typed in it. An empty one gets
    // a new row: that is where the incomplete rows dropped in QueryConfBeforePost come from.
    for (TQuery *q : {QConfCliPadrao, QConfCliPadraoLP, QueryConfReguaCob, QueryPDV, QueryPDVi})
        if (!q->EmEdicao())
            EditaOuInsere(q);
}

// Posting the configuration row posts everything. The order matters: check the value, build the
// statements of conf, drop the new details nobody filled in, then post the rest. If a step raises,
// the main row is not posted either, though details posted before that stay posted in their
// caches.
void TDMConf::QueryConfBeforePost(TDataSet &dataSet)
{
    // The percentage must lie between 0 and 100. It is checked first, so a refusal comes before
    // any statement is rebuilt or any detail is posted.
    Validar::CampoEntre(dataSet.FieldByName(QStringLiteral("conf_perc_fat_cpf")), QString(), 0,
                        100);
    // Built now because both the state of the dataset and the old and new values of the fields are
    // still available before the post completes.
    MontaGravacaoConf();
    // Must come before the posts below: a new price book row with no book would be stopped by its
    // own required field check and hold back the whole save.
    DescartaNovaIncompleta(QConfCliPadraoLP, QStringLiteral("ccplplpcod"));
    DescartaNovaIncompleta(QueryConfReguaCob, QStringLiteral("confreguacob_dias"));
    // An inserted terminal that nobody typed in is cancelled. Otherwise its BeforePost would give
    // it a company and a code, and an empty terminal would be saved each time the configuration of
    // a company without terminals is edited.
    if (QueryPDVi->State() == dsInsert && !QueryPDVi->Modified())
        QueryPDVi->Cancel();
    // All eight details pass through here, including those the user edits by row, so a line left
    // open in a grid is not lost. Those not in edition are skipped by PostaSeEditando.
    for (TDataSource *fonte : {DsEsi, DsImpressora, DsConfCliPadrao, DsConfCliPadraoLP,
                               DsConfCliPadraoTC, DsConfReguaCob, DsPDV, DsPDVi})
        PostaSeEditando(fonte);
}

// Brings the rest of the module in line with the current conf row: details first, edition next and
// the screen last. It serves AfterScroll and AfterCancel, and AbreConfiguracao calls it when there
// is no row.
void TDMConf::QueryConfAfterScroll(TDataSet &dataSet)
{
    ReabreDetalhes();
    // Reopening has left the details in browse state. If the main row is being inserted or edited
    // at this point, they are put back in edition to match it.
    if (dataSet.EmEdicao())
        QueryConfAfterEdit(dataSet);
    // The callback is optional, so the module also works without a screen. It comes last so that
    // the screen finds the details already open and in their final state.
    if (AoAtualizarRegistro)
        AoAtualizarRegistro();
}

// Lets the caller drop an unfilled ruler message on its own, by the same rule as the save: only a
// new row, and only while its days are null.
void TDMConf::DescartaReguaIncompleta()
{
    DescartaNovaIncompleta(QueryConfReguaCob, QStringLiteral("confreguacob_dias"));
}

// The write statements of the row: an update of the columns changed since the row was read,
// or an insert of the columns that have a value.
void TDMConf::MontaGravacaoConf()
{
    // A row posted earlier but not yet applied is no longer in dsInsert when edited again, yet the
    // database does not have it. Its update status is still usInserted, and without that test it
    // would get an update that finds no row.
    const bool novo = QueryConf->State() == dsInsert || QueryConf->UpdateStatus() == usInserted;
    QStringList colunas, valores;
    // The statement is rebuilt from the full column table each time, never extended from the last
    // one, so it always describes the row as it stands at this post.
    for (const TColunaConf &c : ColunasConf) {
        const QString nome = QLatin1String(c.Nome);
        const TField &campo = QueryConf->FieldByName(nome);
        if (novo) {
            // Null columns are left out of the insert so that the database can apply their
            // defaults; naming them would store an explicit null. With company 3 and confmenu 1
            // the result is insert into conf (confempparcod, confmenu) values (:confempparcod,
            // :confmenu).
            if (!campo.IsNull()) {
                colunas << nome;
                valores << QLatin1Char(':') + nome;
            }
        } else if (ValorMudou(campo)) {
            // In an update a cleared column does count as changed, so its null is written. If only
            // conf_mora went from 1 to 2, the statement is update conf set conf_mora = :conf_mora
            // where confempparcod = :OLD_confempparcod, and the other columns keep what another
            // user may have saved meanwhile.
            colunas << nome + QStringLiteral(" = :") + nome;
        }
    }
    if (colunas.isEmpty()) {
        // Nothing changed: the row is written as it stands, so the pending update of an
        // unchanged row never runs a statement of an earlier save.
        if (!novo)
            UsConf->ModifySQL().SetText(
                QStringLiteral("update conf set confempparcod = :confempparcod "
                               "where confempparcod = :OLD_confempparcod"));
        // Leaving here avoids building a statement with an empty column list, which would be
        // invalid SQL. A new row does not normally get this far, since QueryConfNewRecord has
        // filled its company.
        return;
    }
    // Only the statement that this row needs is replaced. The old key in the where clause finds
    // the row even if the company code itself was changed.
    if (novo)
        UsConf->InsertSQL().SetText(
            QStringLiteral("insert into conf (%1) values (%2)")
                .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    else
        UsConf->ModifySQL().SetText(
            QStringLiteral("update conf set %1 where confempparcod = :OLD_confempparcod")
                .arg(colunas.join(QStringLiteral(", "))));
}
