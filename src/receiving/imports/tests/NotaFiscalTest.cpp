/*
 * Checks how TNotaFiscal reads an import declaration and spreads its taxes and costs over the
 * products. A test fills a TArquivoDI, whose notes text is usually a Cabecalho followed by a Bloco
 * for an addition, and the fixture writes it as XML and loads it. The figures follow one path: a
 * block is matched to an addition by number, the products take their shares of that addition, and
 * their costs add up to the totals. The test of refused files builds its XML itself, since it has
 * to alter the text and catch the error.
 */
#include "receiving/imports/NotaFiscal.h"

#include "receiving/imports/tests/ArquivoDITestSupport.h"

#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/QtPrinters.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <functional>

#include <gtest/gtest.h>

using namespace importacao;
using namespace importacao_teste;

namespace {

// Each test gets its own directory, removed with the fixture, so the default file name can repeat
// only within a test, where a later load writes to the same path.
class NotaFiscalTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString Grava(const TArquivoDI &di, const QString &nome = "di.xml")
    {
        return GravaArquivoTeste(dir.filePath(nome), di.Xml());
    }

    std::unique_ptr<TNotaFiscal> Carrega(const TArquivoDI &di)
    {
        auto nota = std::make_unique<TNotaFiscal>();
        nota->CarregaArquivo(Grava(di));
        return nota;
    }
};

// The worked example: one addition, two products, no ICMS in the broker's notes.
TEST_F(NotaFiscalTest, CalculoDoExemplo)
{
    TArquivoDI di;
    di.informacao = Cabecalho() + Bloco("001");
    const auto nota = Carrega(di);

    EXPECT_EQ(nota->DataRegistro, QDate(2024, 3, 15));
    EXPECT_DOUBLE_EQ(nota->PesoLiquido, 1500.25);
    EXPECT_DOUBLE_EQ(nota->PesoBruto, 1600.50);
    EXPECT_DOUBLE_EQ(nota->ValorPisCofins, 1200.00);
    EXPECT_DOUBLE_EQ(nota->ValorIPI, 696.00);
    EXPECT_DOUBLE_EQ(nota->ValorICMS, 1234.00);
    ASSERT_EQ(nota->Adicoes.Count(), 1);
    const TAdicao &a = *nota->Adicoes.Items(0);
    EXPECT_EQ(a.NumeroDI, QStringLiteral("2401234567"));
    EXPECT_EQ(a.NumeroAdicao, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(a.DespesasAduaneiras, 6000.00);
    EXPECT_DOUBLE_EQ(a.AliquotaICMS, 18.00);
    // Customs value plus import tax: 6000 + 576 + 384 = 6960.
    EXPECT_NEAR(a.ValorCusto, 6960.00, 1e-6);
    EXPECT_NEAR(nota->ValorProdutos, 6960.00, 1e-6);
    EXPECT_NEAR(nota->ValorMercadorias, 5432.10, 1e-6);
    // The block carries no ICMS base, so the note's total stays 0 although the products below get
    // a base built up from their own amounts.
    EXPECT_DOUBLE_EQ(nota->BaseICMS, 0);

    struct
    {
        // The products hold 60% and 40% of the addition. For the first: base 6000 × 0.6 = 3600, ii
        // 16% = 576, ipi 10% of 3600 + 576 = 417.60, siscomex 214.50 × 0.6 = 128.70. outras is pis
        // + cofins + siscomex = 75.60 + 347.40 + 128.70 = 551.70, and baseICMS is base + ii + ipi
        // + outras = 5145.30. That custo equals ipi in the first row is a coincidence.
        double taxa, base, pis, cofins, ii, ipi, siscomex, outras, custo, baseICMS;
    } esperado[] = {
        {5.4321, 3600.00, 75.60, 347.40, 576.00, 417.60, 128.70, 551.70, 417.60, 5145.30},
        {5.4321, 2400.00, 50.40, 231.60, 384.00, 278.40, 85.80, 367.80, 556.80, 3430.20},
    };
    ASSERT_EQ(a.Produtos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TProduto &p = *a.Produtos.Items(i);
        const auto &e = esperado[i];
        EXPECT_EQ(p.Descricao, QStringLiteral("PEÇA %1").arg(i + 1));
        EXPECT_EQ(p.NumeroItem, i + 1);
        EXPECT_EQ(p.Unidade, QStringLiteral("UNIDADE"));
        EXPECT_DOUBLE_EQ(p.Cotacao.Taxa(), e.taxa);
        EXPECT_NEAR(p.PisCofins.Base, e.base, 1e-9);
        EXPECT_NEAR(p.ImpostoImportacao.Base, e.base, 1e-9);
        EXPECT_NEAR(p.PisCofins.ValorPis, e.pis, 1e-9);
        EXPECT_NEAR(p.PisCofins.ValorCofins, e.cofins, 1e-9);
        EXPECT_NEAR(p.ImpostoImportacao.Valor, e.ii, 1e-9);
        EXPECT_NEAR(p.IPI.Valor, e.ipi, 1e-9);
        EXPECT_NEAR(p.ValorSiscomex, e.siscomex, 1e-9);
        EXPECT_NEAR(p.OutrasDespesas, e.outras, 1e-9);
        EXPECT_NEAR(p.CustoUnitario, e.custo, 1e-9);
        EXPECT_NEAR(p.ICMS.Base, e.baseICMS, 1e-6);
        EXPECT_DOUBLE_EQ(p.ICMS.Aliquota, 18.00);
        // Not base times rate: with no ICMS value in the block it stays 0, even though a base and
        // 18% are present.
        EXPECT_DOUBLE_EQ(p.ICMS.Valor, 0);
    }
}

// The broker's ICMS base is spread by the product's share of the whole declaration (here twice
// the addition's value); the ICMS value by its share of the addition, whatever the capitals of
// "CAmbio" in the text; the accented capitals of "IMPORTAÇÃO" do not match the marker.
TEST_F(NotaFiscalTest, BaseICMSDaCorretoraPelaParticipacaoNaDeclaracao)
{
    TArquivoDI di;
    di.adicoes.push_back(TAdicaoDI{});
    di.adicoes.back().numero = "002";
    for (const char *cambio : {"Cambio", "CAMBIO"}) {
        SCOPED_TRACE(cambio);
        // The capitals leave the header's PIS/COFINS amount unrecognised, so ValorPisCofins reads
        // 0 instead of the 1200 of the worked example.
        di.informacao = Cabecalho().replace(QStringLiteral("PIS IMPORTAção"),
                                            QStringLiteral("PIS IMPORTAÇÃO")) +
                        Bloco("001", 214.50, "9.000,00", "1.000,00", cambio);
        const auto nota = Carrega(di);
        EXPECT_DOUBLE_EQ(nota->ValorPisCofins, 0);
        const TProduto &p1 = *nota->Adicoes.Items(0)->Produtos.Items(0);
        // The first product holds 60% of its addition and so 30% of the declaration: 9000 × 0.3 =
        // 2700 for the base, but 1000 × 0.6 = 600 for the value.
        EXPECT_NEAR(p1.ICMS.Base, 2700.00, 1e-9);
        EXPECT_NEAR(p1.ICMS.Valor, 600.00, 1e-9);
        EXPECT_DOUBLE_EQ(nota->BaseICMS, 9000.00);
        // The second addition is named by no block: not calculated.
        EXPECT_DOUBLE_EQ(nota->Adicoes.Items(1)->Produtos.Items(0)->CustoUnitario, 0);
        EXPECT_NEAR(nota->ValorProdutos, 6960.00, 1e-6);
    }
}

// Cases where nothing (or only part) is calculated.
TEST_F(NotaFiscalTest, AdicoesNaoCalculadas)
{
    {
        SCOPED_TRACE("taxa 0");
        TArquivoDI di;
        // With a foreign amount of zero there is no rate to derive, and without a rate the
        // matching block calculates nothing.
        di.adicoes[0].moeda = 0;
        di.informacao = Cabecalho() + Bloco("001");
        const auto nota = Carrega(di);
        for (int i = 0; i < 2; ++i) {
            const TProduto &p = *nota->Adicoes.Items(0)->Produtos.Items(i);
            EXPECT_DOUBLE_EQ(p.Cotacao.Taxa(), 0);
            EXPECT_DOUBLE_EQ(p.ValorUnitarioReais(), 0);
            EXPECT_DOUBLE_EQ(p.PisCofins.Base + p.PisCofins.ValorPis + p.ImpostoImportacao.Valor +
                                 p.IPI.Valor + p.ValorSiscomex + p.CustoUnitario + p.ICMS.Base,
                             0);
        }
        EXPECT_DOUBLE_EQ(nota->ValorProdutos, 0);
    }
    {
        SCOPED_TRACE("informação antes das adições");
        TArquivoDI di;
        // The notes are read before the additions exist, so the block finds no 001 to attach to
        // and the note's totals stay 0, even with an ICMS base of 9.000,00 in the text.
        di.informacaoAntes = true;
        di.informacao = Cabecalho() + Bloco("001", 214.50, "9.000,00");
        const auto nota = Carrega(di);
        EXPECT_DOUBLE_EQ(nota->Adicoes.Items(0)->Produtos.Items(0)->CustoUnitario, 0);
        EXPECT_DOUBLE_EQ(nota->ValorProdutos, 0);
        EXPECT_DOUBLE_EQ(nota->BaseICMS, 0);
    }
    {
        SCOPED_TRACE("bloco de adição desconhecida, depois o da 001");
        TArquivoDI di;
        // The unknown block must be passed over whole: if its 999.99 leaked into the addition that
        // follows, the Siscomex check below would fail.
        di.informacao = Cabecalho() + Bloco("009", 999.99) + Bloco("001");
        const auto nota = Carrega(di);
        const TAdicao &a = *nota->Adicoes.Items(0);
        EXPECT_DOUBLE_EQ(a.TaxaSiscomex, 214.50);
        EXPECT_NEAR(a.ValorCusto, 6960.00, 1e-6);
    }
}

// The other broker's notes: customs value and Siscomex per "ADIÇÃO:" block, addition numbers
// compared as integers, no ICMS base (built up from the cost).
TEST_F(NotaFiscalTest, LayoutDaCorretoraDemonstrativo)
{
    TArquivoDI di;
    di.adicoes.push_back(TAdicaoDI{});
    di.adicoes[1].numero = "002";
    di.adicoes[1].moeda = 100;
    // 543.21 / 100 gives the same rate of 5.4321 as the worked example, and the single product
    // takes the whole addition.
    di.adicoes[1].reais = 543.21;
    di.adicoes[1].basePisCofins = 600;
    di.adicoes[1].produtos = {{1, 100}};
    // The header selects this broker's layout. The blocks come as 2, 7, 1: out of order, with 7
    // matching no addition, and "2" has to match "002".
    di.informacao = Cabecalho(TNotaFiscal::CorretoraDemonstrativo) +
                    QStringLiteral("DEMONSTRATIVO DE CALCULOS:\n"
                                   "ADIÇÃO: 2 - NCM: 1234\nVALOR ADUANEIRO .......R$ 600,00 "
                                   "I.I. 96,00\nTX.SISCOMEX............R$ 10,00\n"
                                   "ADIÇÃO: 7 - NCM: 1234\nVALOR ADUANEIRO .......R$ 1,00 "
                                   "I.I. 1,00\nTX.SISCOMEX............R$ 1,00\n"
                                   "ADIÇÃO: 1 - NCM: 1234\nVALOR ADUANEIRO .......R$ 6.000,00 "
                                   "I.I. 960,00\nTX.SISCOMEX............R$ 214,50\n");
    const auto nota = Carrega(di);
    const TAdicao &a1 = *nota->Adicoes.Items(0);
    const TAdicao &a2 = *nota->Adicoes.Items(1);
    EXPECT_DOUBLE_EQ(a1.DespesasAduaneiras, 6000.00);
    EXPECT_DOUBLE_EQ(a1.TaxaSiscomex, 214.50);
    EXPECT_DOUBLE_EQ(a2.DespesasAduaneiras, 600.00);
    EXPECT_DOUBLE_EQ(a2.TaxaSiscomex, 10.00);
    EXPECT_NEAR(a1.Produtos.Items(0)->ValorSiscomex, 128.70, 1e-9);
    // The same base as in the worked example: once the block is read, both layouts lead to the
    // same calculation.
    EXPECT_NEAR(a1.Produtos.Items(0)->ICMS.Base, 5145.30, 1e-6);
    // 600 base, II 96, IPI 69,60; unit cost 696 for one unit.
    EXPECT_NEAR(a2.Produtos.Items(0)->CustoUnitario, 696.00, 1e-9);
    EXPECT_NEAR(nota->ValorProdutos, 6960.00 + 696.00, 1e-6);
    EXPECT_DOUBLE_EQ(nota->BaseICMS, 0);
}

// Hostile and broken files: each refused with its Portuguese text, promptly; a cut note stops
// the block scan (no endless loop).
TEST_F(NotaFiscalTest, ArquivosRecusados)
{
    // A real file for the entity to point at. If the entity were expanded, this text would land in
    // dataRegistro, whose error message quotes the value, and the check for "SEGREDO" would find
    // it.
    const QString segredo = GravaArquivoTeste(dir.filePath("segredo.txt"), "SEGREDO-123");
    struct Caso
    {
        const char *nome;
        // Null for the case with another root element, which replaces the whole file instead of
        // changing a declaration.
        std::function<void(TArquivoDI &)> prepara;
        QString mensagem; // "" = loads
    };
    const Caso casos[] = {
        {"DOCTYPE com entidade externa",
         [&](TArquivoDI &di) {
             di.cabecalho =
                 QStringLiteral("<!DOCTYPE ListaDeclaracoes [<!ENTITY s SYSTEM \"file://") +
                 segredo + QStringLiteral("\">]>");
             di.dataRegistro = "&s;";
         },
         "XML com DOCTYPE não é aceito."},
        {"sem ListaDeclaracoes", nullptr, "Nó: \"ListaDeclaracoes\" não encontrado"},
        {"sem iiBaseCalculo", [](TArquivoDI &di) { di.adicoes[0].semCampo = "iiBaseCalculo"; },
         "Nó: iiBaseCalculo não encontrado no nó: adicao"},
        {"dataRegistro inválida", [](TArquivoDI &di) { di.dataRegistro = "20241399"; },
         "Data inválida no nó: dataRegistro: \"20241399\""},
        {"quantidade zero", [](TArquivoDI &di) { di.adicoes[0].produtos[1].quantidade = 0; },
         "Quantidade zero no item 2 da adição 001."},
        {"marcador final ausente",
         [](TArquivoDI &di) {
             // The added block for 002 has no end marker. That is not an error: the file still
             // loads, with block 001 calculated.
             di.informacao =
                 Cabecalho() + Bloco("001") + QStringLiteral("ADICAO.............: 002");
         },
         ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TArquivoDI di;
        di.informacao = Cabecalho() + Bloco("001");
        QString arquivo;
        if (c.prepara) {
            c.prepara(di);
            QString xml = di.Xml();
            // The stream writer escapes "&": the entity reference goes in as written.
            xml.replace("&amp;s;", "&s;");
            arquivo = GravaArquivoTeste(dir.filePath("di.xml"), xml);
        } else {
            arquivo =
                GravaArquivoTeste(dir.filePath("di.xml"),
                                  "<?xml version=\"1.0\"?><Outra><declaracaoImportacao/></Outra>");
        }
        // Started after the file is written, so the limit below covers the load alone.
        QElapsedTimer relogio;
        relogio.start();
        TNotaFiscal nota;
        QString mensagem;
        try {
            nota.CarregaArquivo(arquivo);
        } catch (const Exception &e) {
            mensagem = e.Message();
        }
        EXPECT_LT(relogio.elapsed(), 1000);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_FALSE(mensagem.contains("SEGREDO"));
        if (c.mensagem.isEmpty()) {
            // The blocks before the cut one are calculated; the scan stops at it.
            EXPECT_NEAR(nota.ValorProdutos, 6960.00, 1e-6);
        }
    }
}

} // namespace
