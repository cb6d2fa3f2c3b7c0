/*
 * Checks the text blocks that the DANFE class composes from a note: option defaults, discounts,
 * specific item details, item taxes, referenced documents, contingency, protocol and payments.
 * Each test builds its own TFisNFeDANFEClass and, where needed, a TNFe filled in memory, then
 * compares whole strings, so order, separators and number formats are all pinned. Options are
 * changed step by step within a test, and later expectations rest on the state left by earlier
 * lines. Descriptions of codes come from the same conversion functions the printed text should
 * use, so their wording is not pinned here.
 */
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/FisNFeDANFEClass.h"
#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace {

const QString kQuebraTextos = QStringLiteral("\r\n");

// A 44-digit access key whose model (characters 21-22) is the one given.
QString ChaveModelo(const QString &modelo)
{
    // The fixed part has 20 digits, so 20 + 2 + 22 makes 44. No check digit is computed: the tail
    // is simply ones.
    return QStringLiteral("35240114200166000187") + modelo + QString(22, u'1');
}

// The separator, then each line followed by the separator.
QString Linhas(const QStringList &linhas, const QString &sep = kQuebraTextos)
{
    // An empty list still gives one separator, so a test that expects no text must compare with
    // QString() and not with Linhas({}).
    QString texto = sep;
    for (const QString &l : linhas)
        texto += l + sep;
    return texto;
}

// Each call appends one item, so the index later passed to the text methods follows the order of
// the calls.
TDetCollectionItem &NovoItem(TNFe &n)
{
    TDetCollectionItem *item = n.det.New();
    item->prod.xProd = QStringLiteral("ITEM");
    return *item;
}

// Fills the fields of the default set plus colour code and power, which are outside it. The
// operation type, seating capacity and restriction stay at their initial values, and the vehicle
// test relies on that.
void PrepararVeiculo(TveicProd &v)
{
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("12");
    v.xCor = QStringLiteral("PRATA");
    v.nSerie = QStringLiteral("S123");
    v.tpComb = QStringLiteral("02");
    v.nMotor = QStringLiteral("M999");
    v.pot = QStringLiteral("110");
    v.anoMod = 2024;
    v.anoFab = 2023;
}

} // namespace

TEST(TextosDANFe, OptionDefaultsAndSetters)
{
    TFisNFeDANFEClass d;
    // The masks pin the bit position of each default member as well as the choice: 26378 is 16384
    // + 8192 + 1024 + 512 + 256 + 8 + 2, seven bits for the seven vehicle members listed below.
    // Reordering an enum would change these numbers; 31, 15 and 255 are the lowest five, four and
    // eight bits.
    EXPECT_EQ(d.DetVeiculos.Mascara(), 26378u);
    EXPECT_EQ(d.DetMedicamentos.Mascara(), 31u);
    EXPECT_EQ(d.DetArmamentos.Mascara(), 15u);
    EXPECT_EQ(d.DetCombustiveis.Mascara(), 255u);
    EXPECT_EQ(d.DetRastros.Mascara(), 31u);
    using enum TDetVeiculo;
    EXPECT_EQ(d.DetVeiculos, TDetVeiculos({dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor,
                                           dv_anoMod, dv_anoFab}));
    EXPECT_TRUE(d.ImprimeDetalhamentoEspecifico && d.ExibeDadosDocReferenciados &&
                d.ExibeDadosInscricaoSuframa && d.FormatarNumeroDocumento);
    EXPECT_FALSE(d.ImprimeDescPorPercentual || d.Etiqueta || d.FormularioContinuo);
    EXPECT_EQ(d.ExibeCampoDePagamento, TfisInformacoesDePagamento::eipNunca);
    EXPECT_EQ(d.TributosPercentual(), TfisPercentualTributos::ptValorProdutos);

    // The fixed percentage is kept only under ptPersonalizado.
    d.SetTributosPercentualPersonalizado(7.5);
    // The value set just before was dropped because the mode was still ptValorProdutos. The mode
    // therefore has to be set first and the percentage after it, as the next two lines do.
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0.0);
    d.SetTributosPercentual(TfisPercentualTributos::ptPersonalizado);
    d.SetTributosPercentualPersonalizado(7.5);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 7.5);
    // The fixed percentage wins over the amounts, which would give 10 or 20 in the other modes.
    EXPECT_EQ(d.PercentualTributos(1000, 500, 100), 7.5);
    // Leaving ptPersonalizado also resets the stored percentage, so going back to that mode later
    // needs the value to be set again.
    d.SetTributosPercentual(TfisPercentualTributos::ptValorNF);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0.0);
    // The arguments are note value, products value and taxes: 100 of 1000 is 10% here, and 100 of
    // 500 is 20% under ptValorProdutos. A zero in the base that the mode uses gives 0 instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(d.PercentualTributos(1000, 500, 100), 10.0);
    EXPECT_EQ(d.PercentualTributos(0, 500, 100), 0.0);
    d.SetTributosPercentual(TfisPercentualTributos::ptValorProdutos);
    EXPECT_DOUBLE_EQ(d.PercentualTributos(1000, 500, 100), 20.0);
    EXPECT_EQ(d.PercentualTributos(1000, 0, 100), 0.0);
}

TEST(TextosDANFe, DiscountAndDiscountDisplay)
{
    TFisNFeDANFEClass d;
    // With the percentage option off, the discount comes back as the amount given, whatever the
    // quantity and price.
    EXPECT_EQ(d.ValorDescontoItem(2, 50, 10), 10.0);
    d.ImprimeDescPorPercentual = true;
    EXPECT_DOUBLE_EQ(d.ValorDescontoItem(2, 50, 10), 10.0); // 10 of 100
    // The gross value is 4 × 50 = 200, so a discount of 10 is 5%. The case before it has a gross
    // of 100, where amount and percentage happen to be equal.
    EXPECT_DOUBLE_EQ(d.ValorDescontoItem(4, 50, 10), 5.0);
    // A zero quantity or price makes the gross value zero, and the result must then be 0 rather
    // than infinity.
    EXPECT_EQ(d.ValorDescontoItem(0, 50, 10), 0.0);
    EXPECT_EQ(d.ValorDescontoItem(2, 0, 10), 0.0);
    EXPECT_EQ(d.ValorDescontoItem(2, 50, 0), 0.0);

    // Under idaiSempre a zero still shows and under idaiNunca a value of 5 stays hidden; the
    // amount decides just under idaiComValor, where one cent is enough.
    const struct
    {
        TfisImprimeDescAcrescItem modo;
        double valor;
        bool exibe;
    } casos[] = {
        {TfisImprimeDescAcrescItem::idaiSempre, 0, true},
        {TfisImprimeDescAcrescItem::idaiNunca, 5, false},
        {TfisImprimeDescAcrescItem::idaiComValor, 0, false},
        {TfisImprimeDescAcrescItem::idaiComValor, 0.01, true},
    };
    for (const auto &c : casos) {
        d.ImprimeDescAcrescItem = c.modo;
        EXPECT_EQ(d.ExibirDescAcrescItem(c.valor), c.exibe) << int(c.modo) << " " << c.valor;
    }
}

TEST(TextosDANFe, VehicleDetails)
{
    TFisNFeDANFEClass d;
    TNFe n;
    PrepararVeiculo(NovoItem(n).prod.veicProd);
    // The colour belongs to the default set, so the empty text expected for this item proves that
    // the missing chassis suppresses the lines that do have a value.
    NovoItem(n).prod.veicProd.xCor = QStringLiteral("SEM CHASSI");

    // The default set, in the order of the members.
    const QStringList padrao = {
        QStringLiteral("CHASSI: 9BWZZZ377VT004251"),
        QStringLiteral("NOME DA COR: PRATA"),
        QStringLiteral("NÚMERO DE SÉRIE: S123"),
        QStringLiteral("COMBUSTÍVEL: ") + ConverteTpCombParaTextoDANFE(QStringLiteral("02")),
        QStringLiteral("NÚMERO DO MOTOR: M999"),
        QStringLiteral("ANO DO MODELO: 2024"),
        QStringLiteral("ANO DE FABRICAÇÃO: 2023"),
    };
    EXPECT_EQ(d.MontarDetVeiculos(n, 0), Linhas(padrao));
    // No chassis, no details; an index outside the items gives nothing.
    EXPECT_EQ(d.MontarDetVeiculos(n, 1), QString());
    EXPECT_EQ(d.MontarDetVeiculos(n, 2), QString());
    EXPECT_EQ(d.MontarDetVeiculos(n, -1), QString());

    // " - " mode: the text starts with the separator and every line ends with it.
    d.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(d.MontarDetVeiculos(n, 0), Linhas(padrao, QStringLiteral(" - ")));

    // Members outside the default; codes go through their printed descriptions.
    d.QuebraLinhaEmDetalhamentos = true;
    // The chassis of item 0 still lets the block through although dv_chassi is not in this set.
    // Capacity and restriction were never filled in, and their lines are expected all the same,
    // with 0 and the description of code 0.
    d.DetVeiculos = TDetVeiculos(
        {TDetVeiculo::dv_tpOp, TDetVeiculo::dv_pot, TDetVeiculo::dv_lota, TDetVeiculo::dv_tpRest});
    EXPECT_EQ(
        d.MontarDetVeiculos(n, 0),
        Linhas({QStringLiteral("TIPO DA OPERAÇÃO: ") + ConverteTpOpParaTextoDANFE(TtpOp::tpOp1),
                QStringLiteral("POTÊNCIA DO MOTOR: 110"),
                QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: 0"),
                QStringLiteral("RESTRIÇÃO: ") + ConverteTpRestParaTextoDANFE(0)}));
}

TEST(TextosDANFe, MedicineArmsAndBatchDetails)
{
    TFisNFeDANFEClass d;
    TNFe n;
    // The layout version selects between two forms of the medicine text, so it is set before the
    // first expectation and lowered further down.
    n.infNFe.versao = 4.0;
    TDetCollectionItem &item = NovoItem(n);
    TMedCollectionItem *m = item.prod.med.New();
    m->cProdANVISA = QStringLiteral("1234567890123");
    m->nLote = QStringLiteral("L1");
    m->qLote = Currency(2);
    // The manufacturing date is filled in from the start but is expected in the older layout
    // alone; in the 4.00 form it does not appear, nor do batch and quantity.
    m->dFab = MakeDateTime(QDate(2024, 3, 5));
    m->vPMC = Currency(12.5);

    // Layout 4.00: the registry line whatever the set holds, then the PMC.
    d.DetMedicamentos = TDetMedicamentos();
    EXPECT_EQ(d.MontarDetMedicamentos(n, 0),
              Linhas({QStringLiteral("Registro ANVISA 1234567890123")}));
    d.DetMedicamentos.Incluir(TDetMedicamento::dm_vPMC);
    EXPECT_EQ(
        d.MontarDetMedicamentos(n, 0),
        Linhas({QStringLiteral("Registro ANVISA 1234567890123"), QStringLiteral("PMC: R$12,50")}));

    // Before 4.00: batch, quantity with three places and dates; an empty expiry is left out.
    n.infNFe.versao = 3.10;
    // The set was narrowed to the PMC above, so the default has to be put back before the older
    // lines can appear. The registry line is gone in this layout even though cProdANVISA is still
    // filled.
    d.DetMedicamentos = TDetMedicamentos(TFisNFeDANFEClass::DetMedicamentosPadrao);
    EXPECT_EQ(d.MontarDetMedicamentos(n, 0),
              Linhas({QStringLiteral("LOTE: L1"), QStringLiteral("QTD: 2,000"),
                      QStringLiteral("FAB: 05/03/2024"), QStringLiteral("PMC: R$12,50")}));

    // Arms: every entry, each member in order.
    TArmaCollectionItem *a = item.prod.arma.New();
    a->tpArma = TtpArma::tpArma1;
    a->nSerie = QStringLiteral("A1");
    a->nCano = QStringLiteral("C1");
    a->descr = QStringLiteral("PISTOLA");
    // The barrel number has a value, so its absence from the expected lines shows that the set
    // filters it and not an empty field.
    d.DetArmamentos.Excluir(TDetArmamento::da_nCano);
    EXPECT_EQ(
        d.MontarDetArmamentos(n, 0),
        Linhas({QStringLiteral("TIPO DE ARMA: ") + ConverteTpArmaParaTextoDANFE(TtpArma::tpArma1),
                QStringLiteral("No. SÉRIE ARMA: A1"), QStringLiteral("DESCRIÇÃO ARMA: PISTOLA")}));

    // Batches: dates as dd/mm/yyyy; an empty set prints nothing.
    TRastroCollectionItem *r = item.prod.rastro.New();
    r->nLote = QStringLiteral("R7");
    // Quantities are printed with three places and a decimal comma, so 1.5 becomes 1,500.
    r->qLote = Currency(1.5);
    r->dVal = MakeDateTime(QDate(2026, 12, 31));
    r->cAgreg = QStringLiteral("AG");
    EXPECT_EQ(d.MontarDetRastros(n, 0),
              Linhas({QStringLiteral("LOTE: R7"), QStringLiteral("QTD: 1,500"),
                      QStringLiteral("VAL: 31/12/2026"), QStringLiteral("C.AGREGAÇÃO: AG")}));
    d.DetRastros = TDetRastros();
    EXPECT_EQ(d.MontarDetRastros(n, 0), QString());
}

TEST(TextosDANFe, FuelDetails)
{
    TFisNFeDANFEClass d;
    TNFe n;
    // The reference points into the item held by the note, so the values assigned below are seen
    // by the next call without adding another item.
    TComb &c = NovoItem(n).prod.comb;
    c.CODIF = QStringLiteral("X9");
    c.UFCons = QStringLiteral("SP");
    // No ANP product code: nothing, even with CODIF and UF.
    EXPECT_EQ(d.MontarDetCombustiveis(n, 0), QString());

    // The product code opens the whole block; CODIF and UF, set earlier and ignored until now,
    // appear from here on.
    c.cProdANP = 210203001;
    c.qTemp = Currency(1000.5);
    c.CIDE.qBCProd = Currency(10);
    c.CIDE.vAliqProd = Currency(0.1);
    c.CIDE.vCIDE = Currency(1);
    c.encerrante.nBico = 3;
    c.encerrante.nTanque = 2;
    c.encerrante.vEncIni = Currency(100);
    c.encerrante.vEncFin = Currency(150.25);
    // The places differ by field: four for the temperature quantity, the CIDE base and its rate
    // (1000.5 gives 1.000,5000), two for the CIDE value, and three for the pump readings, which
    // follow their own ENCERRANTE heading.
    EXPECT_EQ(
        d.MontarDetCombustiveis(n, 0),
        Linhas(
            {QStringLiteral("CÓD. PRODUTO ANP: 210203001"), QStringLiteral("AUTORIZAÇÃO/CODIF: X9"),
             QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: 1.000,5000"),
             QStringLiteral("UF DE CONSUMO: SP"), QStringLiteral("BASE DE CÁLCULO CIDE: 10,0000"),
             QStringLiteral("ALÍQUOTA CIDE: 0,1000"), QStringLiteral("VALOR CIDE: 1,00"),
             QStringLiteral("ENCERRANTE"), QStringLiteral("BICO: 3"), QStringLiteral("TANQUE: 2"),
             QStringLiteral("NO INÍCIO: 100,000"), QStringLiteral("NO FINAL: 150,250")}));
}

TEST(TextosDANFe, ItemTaxesAndAdditionalInformation)
{
    TFisNFeDANFEClass d;
    TNFe n;
    TDetCollectionItem &item = NovoItem(n);
    item.infAdProd = QStringLiteral("OBS");
    item.prod.vProd = Currency(200);
    item.prod.vFrete = Currency(50);
    item.imposto.vTotTrib = Currency(25);
    PrepararVeiculo(item.prod.veicProd);
    // Any product code is enough to make the fuel block appear, which the full item text needs
    // further down.
    item.prod.comb.cProdANP = 1;

    // Off by default.
    EXPECT_EQ(d.MontarTributosItem(n, 0), QString());
    d.ExibeTotalTributosItem = true;
    // The base is the products value alone: 25 of 200 is 12,50%.
    EXPECT_EQ(d.MontarTributosItem(n, 0), kQuebraTextos + "Val Aprox Tributos: 25,00 (12,50%)");
    // ptPersonalizado still computes over the item's products value.
    d.SetTributosPercentual(TfisPercentualTributos::ptPersonalizado);
    d.SetTributosPercentualPersonalizado(3);
    // The fixed 3% set just above must not show in the item line; the result is the same 12,50% as
    // before.
    EXPECT_EQ(d.MontarTributosItem(n, 0), kQuebraTextos + "Val Aprox Tributos: 25,00 (12,50%)");
    // Over the note's value the base holds freight and the other item amounts.
    d.SetTributosPercentual(TfisPercentualTributos::ptValorNF);
    // Freight enters the base now: 200 + 50 = 250, and 25 of 250 is 10,00%.
    EXPECT_EQ(d.MontarTributosItem(n, 0), kQuebraTextos + "Val Aprox Tributos: 25,00 (10,00%)");
    // A zero base leaves the percentage out.
    item.prod.vFrete = Currency();
    // Freight has to be cleared along with the products value, because the mode is still ptValorNF
    // and the freight alone would keep the base above zero.
    item.prod.vProd = Currency();
    EXPECT_EQ(d.MontarTributosItem(n, 0), kQuebraTextos + "Val Aprox Tributos: 25,00");
    item.prod.vProd = Currency(200);

    // The full item text: own text, taxes, then vehicle … fuel details.
    d.SetTributosPercentual(TfisPercentualTributos::ptValorProdutos);
    // The expected text is joined from the single methods, so this checks the order of the blocks
    // and that nothing stands between them; their contents are checked elsewhere. Blocks for which
    // the item has no data add nothing.
    EXPECT_EQ(d.ObterInfAdicionalProduto(n, 0), kQuebraTextos + "OBS" + d.MontarTributosItem(n, 0) +
                                                    d.MontarDetVeiculos(n, 0) +
                                                    d.MontarDetCombustiveis(n, 0));
    // The switch removes the vehicle and fuel blocks but leaves the item's own text and its tax
    // line.
    d.ImprimeDetalhamentoEspecifico = false;
    EXPECT_EQ(d.ObterInfAdicionalProduto(n, 0), kQuebraTextos + "OBS" + d.MontarTributosItem(n, 0));
    EXPECT_EQ(d.ObterInfAdicionalProduto(n, 5), QString());
}

TEST(TextosDANFe, ReferencedDocuments)
{
    TFisNFeDANFEClass d;
    TNFe n;
    EXPECT_EQ(d.MontarDocReferenciados(n), QString());

    const QString nfe1 = ChaveModelo(QStringLiteral("55"));
    // Replacing the first two digits, 35 by 41, gives a second key of the same length and model,
    // so two entries must share one "NFe Ref.:" label.
    const QString nfe2 = QStringLiteral("41") + nfe1.mid(2);
    n.ide.NFref.Add()->refNFe = nfe1;
    n.ide.NFref.Add()->refNFe = nfe2;
    TNFrefCollectionItem *nf1 = n.ide.NFref.Add();
    nf1->refNF.CNPJ = QStringLiteral("14200166000187");
    nf1->refNF.serie = 1;
    nf1->refNF.nNF = 10;
    nf1->refNF.mod = 1;
    TNFrefCollectionItem *nf2 = n.ide.NFref.Add();
    // Eleven digits in the CNPJ field are expected to be printed with the CPF mask,
    // 123.456.789-09, while the fourteen digits above get the CNPJ mask.
    nf2->refNF.CNPJ = QStringLiteral("12345678909");
    nf2->refNF.serie = 2;
    nf2->refNF.nNF = 20;
    nf2->refNF.mod = 1;
    // These keys sit in refNFe like the first two; the model digits inside the key decide the
    // label, 65 giving NFCe and 59 giving CFe-SAT.
    n.ide.NFref.Add()->refNFe = ChaveModelo(QStringLiteral("65"));
    n.ide.NFref.Add()->refNFe = ChaveModelo(QStringLiteral("59"));
    TNFrefCollectionItem *ecf = n.ide.NFref.Add();
    ecf->refECF.mod = TmodRefECF::modRefECF2D;
    ecf->refECF.nECF = QStringLiteral("001");
    ecf->refECF.nCOO = QStringLiteral("000123");
    TNFrefCollectionItem *nfp = n.ide.NFref.Add();
    nfp->refNFP.nNF = 5;
    nfp->refNFP.serie = 3;
    nfp->refNFP.mod = QStringLiteral("04");
    nfp->refNFP.CNPJCPF = QStringLiteral("12345678909");
    nfp->refNFP.IE = QStringLiteral("ISENTO");
    nfp->refNFP.cUF = 35;

    // Entries of one kind are joined by a comma under a single label, each in its own parentheses,
    // and the groups follow one another the same way. One line break closes the whole text. The
    // state code 35 is printed as SP.
    EXPECT_EQ(d.MontarDocReferenciados(n),
              QStringLiteral("NFe Ref.:(") + AgruparChaveEmBlocos(nfe1) + QStringLiteral("), (") +
                  AgruparChaveEmBlocos(nfe2) +
                  QStringLiteral("), NF Ref.:(série: 1 número: 10 emit: 14.200.166/0001-87 "
                                 "modelo: 1), (série: 2 número: 20 emit: 123.456.789-09 "
                                 "modelo: 1), NFCe Ref.:(") +
                  AgruparChaveEmBlocos(ChaveModelo(QStringLiteral("65"))) +
                  QStringLiteral("), CFe-SAT Ref.:(") +
                  AgruparChaveEmBlocos(ChaveModelo(QStringLiteral("59"))) +
                  QStringLiteral("), ECF Ref.:(modelo: 2D ECF: 001 COO: 000123), NFP Ref.:(série: "
                                 "3 número: 5 modelo: 04 emit: 123.456.789-09 IE: ISENTO UF: SP)") +
                  kQuebraTextos);

    d.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(d.MontarDocReferenciados(n), QString());
}

TEST(TextosDANFe, ContingencyProtocolSuframaAndPayments)
{
    TFisNFeDANFEClass d;
    // The single-block methods return "|" as a line marker. MontarInformacoesAdicionais turns it
    // into CR LF, so expected pieces keep the marker and joined texts replace it.
    const QString geral =
        QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS|");
    const QString protocolo =
        QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135240000000001 05/01/2024 10:20:30|");

    TNFe n;
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135240000000001");
    n.procNFe.dhRecbto = MakeDateTime(QDate(2024, 1, 5), QTime(10, 20, 30));

    // A normal note with its protocol: neither line.
    EXPECT_EQ(d.MontarDadosContingencia(n), QString());
    EXPECT_EQ(d.MontarProtocoloAutorizacao(n), QString());
    EXPECT_EQ(d.MontarInformacoesAdicionais(n), QString());

    // FS-DA with protocol 100: both, the protocol first; the marker becomes CR LF.
    n.ide.tpEmis = TFisTipoEmissao::teFSDA;
    EXPECT_EQ(d.MontarProtocoloAutorizacao(n), protocolo);
    EXPECT_EQ(d.MontarDadosContingencia(n), geral);
    QString esperado = protocolo + geral;
    esperado.replace(u'|', kQuebraTextos);
    EXPECT_EQ(d.MontarInformacoesAdicionais(n), esperado);
    // Emission is still FS-DA, so the status alone takes the protocol line away. The contingency
    // text does not depend on it, as the SVC-AN case shows.
    n.procNFe.cStat = 110;
    EXPECT_EQ(d.MontarProtocoloAutorizacao(n), QString());
    n.ide.tpEmis = TFisTipoEmissao::teSVCAN;
    EXPECT_EQ(d.MontarDadosContingencia(n), geral);

    // DPEC without start time or reason: a blank after each label.
    n.ide.tpEmis = TFisTipoEmissao::teDPEC;
    EXPECT_EQ(
        d.MontarDadosContingencia(n),
        QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                       "RECEITA FEDERAL DO BRASIL|DATA/HORA INÍCIO:  |MOTIVO CONTINGÊNCIA:  |"));

    // SUFRAMA line.
    n.dest.ISUF = QStringLiteral("123456789");
    EXPECT_EQ(d.MontarInscricaoSuframa(n), QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789|"));
    d.ExibeDadosInscricaoSuframa = false;
    EXPECT_EQ(d.MontarInscricaoSuframa(n), QString());

    // Payments: only in the additional information mode.
    TpagCollectionItem *p1 = n.pag.New();
    p1->tPag = TFormaPagamento::fpDinheiro;
    p1->vPag = Currency(1234.5);
    TpagCollectionItem *p2 = n.pag.New();
    p2->tPag = TFormaPagamento::fpCheque;
    p2->vPag = Currency(10);
    // Payments exist on the note, so these two empty results come from the display mode: first the
    // default eipNunca, then eipQuadro.
    EXPECT_EQ(d.MontarPagamentos(n), QString());
    d.ExibeCampoDePagamento = TfisInformacoesDePagamento::eipQuadro;
    EXPECT_EQ(d.MontarPagamentos(n), QString());
    d.ExibeCampoDePagamento = TfisInformacoesDePagamento::eipAdicionais;
    // This block ends with a real CR LF and not with the marker, so the later replacement of "|"
    // leaves it unchanged.
    const QString pagamentos =
        QStringLiteral("Pagamento(s): (") +
        ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpDinheiro, {}) +
        QStringLiteral(" R$1.234,50, ") +
        ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpCheque, {}) +
        QStringLiteral(" R$10,00)") + kQuebraTextos;
    EXPECT_EQ(d.MontarPagamentos(n), pagamentos);

    // The box: protocol, SUFRAMA, payments, references, the base's texts, contingency.
    n.ide.tpEmis = TFisTipoEmissao::teContingencia;
    n.procNFe.cStat = 100;
    d.ExibeDadosInscricaoSuframa = true;
    n.infAdic.infCpl = QStringLiteral("COMPLEMENTO");
    n.infAdic.infAdFisco = QStringLiteral("FISCO|LINHA");
    esperado = protocolo + QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789|") + pagamentos +
               d.ObterInformacoesComplementares(n) + QStringLiteral("FISCO|LINHA") + geral;
    // The replacement runs over the joined text, so the "|" typed inside infAdFisco becomes a line
    // break too.
    esperado.replace(u'|', kQuebraTextos);
    EXPECT_EQ(d.MontarInformacoesAdicionais(n), esperado);
}
