/*
 * Fills the registers that start-up needs for reports, in two independent passes.
 * RegistrarTelasRelatorios ties string keys to the forms that ask for a report's parameters,
 * either as screens or as classic menu items. RegistrarRelatoriosPrograma covers the printing side
 * by calling the registering functions of the report areas, which file their listings under report
 * names such as "ov_relacao_estoque". The functions here keep no state and return nothing, so
 * their whole effect is on registers held elsewhere. Order matters at the end of the second pass,
 * where the management hub follows the reports it reuses.
 */
#include "reports/RegistroRelatorios.h"

#include "reports/FormBaseRelJasper.h"
#include "reports/FormConsultaPreco.h"
#include "reports/FormGerencial.h"
#include "reports/FormImprEtiq.h"
#include "reports/FormLayEtiqZebra.h"
#include "reports/FormListPro.h"
#include "reports/FormRelCPag.h"
#include "reports/FormRelCReceb.h"
#include "reports/FormRelCliCompPro.h"
#include "reports/FormRelCliQtdeAnimais.h"
#include "reports/FormRelCliente.h"
#include "reports/FormRelComissao.h"
#include "reports/FormRelCompra.h"
#include "reports/FormRelEstoque.h"
#include "reports/FormRelFinanceiro.h"
#include "reports/FormRelFiscal.h"
#include "reports/FormRelRefCli.h"
#include "reports/FormRelSolicitacoes.h"
#include "reports/FormRelTotalVenCPF.h"
#include "reports/FormRelVenda.h"
#include "reports/FormVenAcumulada.h"
#include "reports/FrmRelEst.h"
#include "reports/FrmRelEstPreco.h"
#include "reports/FrmRelPrecMedio.h"
#include "reports/FrmRelVenCPF.h"
#include "reports/FrmSugCad.h"
#include "reports/RelacaoEstoque.h"
#include "reports/RelatoriosAmbienteFiscal.h"
#include "reports/RelatoriosAntecipacao.h"
#include "reports/RelatoriosCaixa.h"
#include "reports/RelatoriosCliente.h"
#include "reports/RelatoriosComissao.h"
#include "reports/RelatoriosCompra.h"
#include "reports/RelatoriosConciliacao.h"
#include "reports/RelatoriosConsultas.h"
#include "reports/RelatoriosDocumentos.h"
#include "reports/RelatoriosEntrada.h"
#include "reports/RelatoriosEstoque.h"
#include "reports/RelatoriosEstoqueTransporte.h"
#include "reports/RelatoriosFinanceiros.h"
#include "reports/RelatoriosFiscais.h"
#include "reports/RelatoriosGerencial.h"
#include "reports/RelatoriosLivrosFiscais.h"
#include "reports/RelatoriosNotas.h"
#include "reports/RelatoriosOperacoes.h"
#include "reports/RelatoriosPagar.h"
#include "reports/RelatoriosReceber.h"
#include "reports/RelatoriosSolicitacoes.h"
#include "reports/RelatoriosVenda.h"
#include "reports/filters/FormCriacaoFiltrosJasper.h"
#include "reports/filters/FormFiltroJasperArquivo.h"
#include "shell/RegistroTelas.h"

// The compiler checks the form in each call but not its key, so a mistyped key still builds and
// just fails to match what the caller asks for. Keys given to RegistraTela are all lower case
// here, while those of the classic menu items vary in case. Copy a key exactly as its caller
// writes it.
void RegistrarTelasRelatorios()
{
    // The opener is handed over as a callback, without parentheses, so nothing is opened during
    // registration.
    RegistraAberturaRelatorioPersonalizado(AbreRelatorioPersonalizado);
    // This short key is also the beginning of many keys below, yet it names a screen of its own,
    // the one that creates filters. Keep it whole when searching or renaming by prefix.
    RegistraTela(QStringLiteral("formrel"), FormCriacaoFiltrosJasper);
    RegistraTela(QStringLiteral("formrelcrecebaberto"), FormRelCRecebAberto);
    RegistraTela(QStringLiteral("formrelcrecebabertocob"), FormRelCRecebAbertoCob);
    RegistraTela(QStringLiteral("formrelcrecebquitado"), FormRelCRecebQuitado);
    RegistraTela(QStringLiteral("formrelcpagquitado"), FormRelCPagQuitado);
    RegistraTela(QStringLiteral("formrelcpagresumo"), FormRelCPagResumo);
    RegistraTela(QStringLiteral("formrelcpagcentrocusto"), FormRelCPagCentroCusto);
    RegistraTela(QStringLiteral("formrelcpaggrupoconta"), FormRelCPagGrupoConta);
    RegistraTela(QStringLiteral("formreldemonstrativoconta"), FormRelDemonstrativoConta);
    RegistraTela(QStringLiteral("formreldemfluxocaixa"), FormRelDemFluxoCaixa);
    RegistraTela(QStringLiteral("formreldebcred"), FormRelDebCred);
    RegistraTela(QStringLiteral("formrelhisttitulos"), FormRelHistTitulos);
    // Key and form name the two sides in opposite order, so a search for the form's name does not
    // lead to this key.
    RegistraTela(QStringLiteral("formrelrelacaofinanceiroxfaturado"), FormRelFatXFinanceiro);

    // Not to be confused with "formvenacumulada" further down: the two keys open different forms,
    // FormRelVenAcum and FormVenAcumulada.
    RegistraTela(QStringLiteral("formrelvenacum"), FormRelVenAcum);
    RegistraTela(QStringLiteral("formrelmapavenda"), FormRelMapaVenda);
    RegistraTela(QStringLiteral("formrelmapavendafilial"), FormRelMapaVendaFilial);
    RegistraTela(QStringLiteral("formrellistavendaendereco"), FormRelListaVendaEndereco);
    RegistraTela(QStringLiteral("formrelevolprvenda"), FormRelEvolPrVenda);
    RegistraTela(QStringLiteral("formrelprodutosemvenda"), FormRelProdutoSemVenda);
    RegistraTela(QStringLiteral("formreldesc"), FormRelDesc);
    RegistraTela(QStringLiteral("formrelentrfut"), FormRelEntrFut);
    RegistraTela(QStringLiteral("formrellistacliente"), FormRelListaCliente);
    RegistraTela(QStringLiteral("formrellistaclientecomodato"), FormRelListaClienteComodato);
    RegistraTela(QStringLiteral("formrelrca"), FormRelRCA);
    // This key has no "form" prefix, unlike its neighbours; adding one for uniformity would change
    // the name that callers must use.
    RegistraTela(QStringLiteral("relcomissaoliquidez"), RelComissaoLiquidez);
    RegistraTela(QStringLiteral("formrelcomissao"), FormRelComissao);

    RegistraTela(QStringLiteral("formrelposicaoestoque"), FormRelPosicaoEstoque);
    RegistraTela(QStringLiteral("formrelvalorestoque"), FormRelValorEstoque);
    RegistraTela(QStringLiteral("formrelgiroestoque"), FormRelGiroEstoque);
    RegistraTela(QStringLiteral("formrelsaldoprodarmaz"), FormRelSaldoProdArmaz);
    RegistraTela(QStringLiteral("formrelcontrolearmaz"), FormRelControleArmaz);
    RegistraTela(QStringLiteral("formrelcorteproduto"), FormRelCorteProduto);
    RegistraTela(QStringLiteral("formrelmovproduto"), FormRelMovProduto);
    RegistraTela(QStringLiteral("formrelproconvert"), FormRelProConvert);

    RegistraTela(QStringLiteral("formrelcadastroproduto"), FormRelCadastroProduto);
    RegistraTela(QStringLiteral("formrelsugestaocompra"), FormRelSugestaoCompra);
    RegistraTela(QStringLiteral("formrelcompacum"), FormRelCompAcum);
    RegistraTela(QStringLiteral("formrellistaforn"), FormRelListaForn);
    RegistraTela(QStringLiteral("formrelrelacaoperdas"), FormRelRelacaoPerdas);
    RegistraTela(QStringLiteral("formrelconsumomateriaprima"), FormRelConsumoMateriaPrima);
    RegistraTela(QStringLiteral("formrelentradaproducao"), FormRelEntradaProducao);

    // Label layouts and label printing.
    RegistraTela(QStringLiteral("formlayetiqzebra"), FormLayEtiqZebra);
    // The same form as the screen key above, reached from the classic menu. The lambda captures
    // nothing and shows the form only when the item is run, so registering it here displays
    // nothing.
    RegistraItemMenuClassico(QStringLiteral("CadLayEtiqZebra"),
                             [] { MostrarForm(FormLayEtiqZebra); });
    RegistraTela(QStringLiteral("formimpretiq"), FormImprEtiq);
    // Label printing also has two entries, "formimpretiq" and this menu item. A form that replaces
    // FormImprEtiq has to be put in both, or the two ways in would open different screens.
    RegistraItemMenuClassico(QStringLiteral("ComProdImprEtiq"), [] { MostrarForm(FormImprEtiq); });

    // Fiscal, transport and other requests.
    RegistraTela(QStringLiteral("formlfappiscofins"), FormLFApPISCOFINS);
    RegistraTela(QStringLiteral("formrelapuracaoicmsanalitico"), FormRelApuracaoICMSAnalitico);
    RegistraTela(QStringLiteral("formrelapuracaoipi"), FormRelApuracaoIPI);
    RegistraTela(QStringLiteral("formrelentrsaiproduto"), FormRelEntrSaiProduto);
    RegistraTela(QStringLiteral("formrelnfserv"), FormRelNFServ);
    RegistraTela(QStringLiteral("formrelctesaida"), FormRelCTeSaida);
    RegistraTela(QStringLiteral("formrelfrete"), FormRelFrete);
    // Registered apart from the other "formrelcpag" keys, which stand in the first group. Look a
    // key up by its text before adding it, since the groups do not gather every related screen.
    RegistraTela(QStringLiteral("formrelcpagaberto"), FormRelCPagAberto);
    RegistraTela(QStringLiteral("formrelrelacaovenda"), FormRelRelacaoVenda);
    RegistraTela(QStringLiteral("formrelcomissaoviag"), FormRelComissaoViag);
    RegistraTela(QStringLiteral("formrelordprodcbconsolidado"), FormRelOrdProdCBConsolidado);
    RegistraTela(QStringLiteral("formrellivropreco"), FormRelLivroPreco);
    RegistraTela(QStringLiteral("formrelclisemven"), FormRelCliSemVen);
    RegistraTela(QStringLiteral("formrelposicaocarreg"), FormRelPosicaoCarreg);
    RegistraTela(QStringLiteral("formrelmapasepconsolidado"), FormRelMapaSepConsolidado);
    RegistraTela(QStringLiteral("formrelcontroleacesso"), FormRelControleAcesso);
    RegistraTela(QStringLiteral("formrelanuallavra"), FormRelAnualLavra);
    RegistraTela(QStringLiteral("formrelcontratoverba"), FormRelContratoVerba);
    // Price quotation and the stock listings with their grids.
    RegistraTela(QStringLiteral("formconsultapreco"), FormConsultaPreco);
    RegistraTela(QStringLiteral("formlistpro"), FormListPro);
    // "relrelEst" and "relEst" on the next line differ by one repeated syllable but open different
    // forms: the first FrmRelEst, the second FrmRelEstPreco. Swapping them would still compile.
    RegistraItemMenuClassico(QStringLiteral("relrelEst"), [] { MostrarForm(FrmRelEst); });
    RegistraItemMenuClassico(QStringLiteral("relEst"), [] { MostrarForm(FrmRelEstPreco); });

    // The average price screens.
    RegistraTela(QStringLiteral("frmrelprecmedio"), FrmRelPrecMedio);
    // The key makes the screen reachable, but what the average price screens print is registered
    // separately, by RegistrarProjetosPrecoMedio in the function below.
    RegistraTela(QStringLiteral("frmrelnfi"), FrmRelNFI);
    RegistraTela(QStringLiteral("formvenacumulada"), FormVenAcumulada);

    // The management reports hub (read in the companion report reader).
    RegistraTela(QStringLiteral("formgerencial"), FormGerencial);

    // Sales crossed by client and product.
    RegistraItemMenuClassico(QStringLiteral("relclicomppro"),
                             [] { MostrarForm(FrmRelCliCompPro); });
    // Reached only through the menu item in this function, with no screen key beside it. Its
    // printing project comes from RegistrarProjetoCliQtdeAnimais, so removing the report means
    // removing both registrations.
    RegistraItemMenuClassico(QStringLiteral("relcliqtdeanimais"),
                             [] { MostrarForm(FrmRelCliQtdeAnimais); });
    // Clients with their references.
    RegistraItemMenuClassico(QStringLiteral("VenCliRelRef"), [] { MostrarForm(FrmRelRefCli); });
    // The listings drawn in code: sales to individuals, their totals, the price sheet.
    RegistraItemMenuClassico(QStringLiteral("relvendaCPF"), [] { MostrarForm(FrmRelVenCPF); });
    // The key's capitals follow neither the form's name nor the "relvendaCPF" item above, so it
    // cannot be derived from either.
    RegistraItemMenuClassico(QStringLiteral("RelReltotalVenCpf"),
                             [] { MostrarForm(FormRelTotalVenCPF); });
    RegistraItemMenuClassico(QStringLiteral("ComProSugCad"), [] { MostrarForm(FrmSugCad); });
}

// A new report area needs its call added here. Leaving it out causes no build error: the area's
// request screen may still open, but its report names are never registered by this pass.
void RegistrarRelatoriosPrograma()
{
    RegistrarRelatoriosReceber();
    RegistrarRelatoriosPagar();
    RegistrarRelatoriosFinanceiros();
    RegistrarRelatoriosVenda();
    RegistrarRelatoriosComissao();
    RegistrarRelatoriosCliente();
    RegistrarRelatoriosEstoque();
    RegistrarRelatoriosEstoqueTransporte();
    RegistrarRelatoriosCompra();
    RegistrarRelatoriosFiscais();
    RegistrarRelatoriosSolicitacoes();
    RegistrarRelatoriosCaixa();
    RegistrarRelatoriosConsultas();
    RegistrarRelatoriosLivrosFiscais();
    RegistrarRelatoriosOperacoes();
    RegistrarRelatoriosEntrada();
    // Adds "ov_extrato_caixa_sorvani", which is built on the cash statement. It gets that listing
    // by calling ListagemExtratoCaixa directly, not by looking up a registered name, so it does
    // not depend on RegistrarRelatoriosCaixa having run before.
    RegistrarRelatoriosAmbienteFiscal();
    RegistrarRelatoriosConciliacao();
    RegistrarRelatoriosDocumentos();
    // One call adds six reports, three kinds of title times two states. The names are put together
    // from both parts: kind 2 already anticipated gives "ov_ant_tit_antecipado_cartao", so a
    // search for the full name finds no literal.
    RegistrarRelatoriosAntecipacao();
    RegistrarRelatoriosNotas();

    // The stock relation printed from its grid screen.
    RegistrarRelatorioRelacaoEstoque();
    // The average price screens' projects.
    RegistrarProjetosPrecoMedio();

    // The projects of sales crossed by client and product, of clients by herd size and of
    // the clients' references.
    RegistrarProjetosCliCompPro();
    // The projects here belong to forms opened from the classic menu above; this one serves
    // FrmRelCliQtdeAnimais.
    RegistrarProjetoCliQtdeAnimais();
    RegistrarProjetoRelCliRef();

    // The management hub's reports, for the report reader (after the ones it reuses).
    RegistrarRelatoriosGerencial();
}
