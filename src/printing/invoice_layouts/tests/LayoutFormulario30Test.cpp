// Form 30 over invoices built for each case: four instalments two by two, the CFOPs of a mixed
// invoice, the page text with and without loading, the two continuation lengths, the accents
// removed, and its file.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutFormulario30Test : public LayoutNota16Test
{
protected:
    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 30"));
        LayoutNota16Test::TearDown();
    }
    static QString Margem() { return QString(18, QLatin1Char(' ')); }
};

// 5 instalments → 4 on lines 20 and 21; 3 → 2 + 1; 1 alone; none → both lines empty.
TEST_F(LayoutFormulario30Test, Layout30Parcelas)
{
    struct Caso
    {
        int numero, parcelas;
        QString linha20, linha21;
    };
    const Caso casos[] = {
        {5001, 5, QStringLiteral("001"), QStringLiteral("003")},
        {5002, 3, QStringLiteral("001"), QStringLiteral("003")},
        {5003, 1, QStringLiteral("001"), QString()},
        {5004, 0, QString(), QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        Garante({NotaFormulario(c.numero, {{9101, 1, 10}}, OperacaoLayout(30), c.parcelas)});
        const QByteArray bytes = ImprimeLayout(30, {c.numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        EXPECT_EQ(leitor.Texto(1, 20, 19, 15).trimmed(), c.linha20)
            << DumpSaidaTexto(bytes).toStdString();
        EXPECT_EQ(leitor.Texto(1, 21, 19, 15).trimmed(), c.linha21);
        EXPECT_EQ(leitor.Texto(1, 20, 69, 15).trimmed(),
                  c.parcelas >= 2 ? QStringLiteral("002") : QString());
        EXPECT_EQ(leitor.Texto(1, 21, 69, 15).trimmed(),
                  c.parcelas >= 4 ? QStringLiteral("004") : QString());
        EXPECT_EQ(leitor.Procura(QStringLiteral("1.253,75")).Pagina, 0);
    }
}

// CFOPs 5102 and 5405: "Diverso" in the header and "CFOP: 5102/5405" after the order; without
// loading the page text has no spaces around the slash and "No Carga: " no number; the accents
// of the recipient, the seller and the observation are removed.
TEST_F(LayoutFormulario30Test, Layout30CfopsCarregamentoEAcentos)
{
    TNotaTeste n =
        NotaFormulario(5011, {{9101, 1, 10}, {9102, 1, 10, 0, 5405}}, OperacaoLayout(30), 0);
    n.Carregamento = 0;
    n.Observacao = QStringLiteral("Entrega após às 10h.");
    Garante({n});
    const QByteArray bytes = ImprimeLayout(30, {5011}, true);
    const TLeitorSaidaTexto leitor(bytes);
    EXPECT_EQ(leitor.Texto(1, 10, 54, 7), QStringLiteral("Diverso"))
        << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 68, 19),
              QStringLiteral(" FOLHA 01/01       No Carga: ") + QString(15, QLatin1Char(' ')));
    EXPECT_EQ(leitor.Linha(1, 69), Margem() + QStringLiteral(" Pedido: 8601     CFOP: 5102/5405") +
                                       QString(10, QLatin1Char(' ')));
    EXPECT_EQ(leitor.Texto(1, 17, 19, 9), QStringLiteral("Sao Paulo"));
    EXPECT_NE(leitor.Procura(QStringLiteral("Entrega apos as 10h.")).Pagina, 0);
    EXPECT_EQ(leitor.Procura(QStringLiteral("após")).Pagina, 0);
}

// elqinf 10: 9 items, then 84 asterisks before " Continua " at 53; items filling the page before
// an observation line: 73; the file "Notas.txt" with ESC J 12 at each page, every form feed and
// the double-width bytes, no set-up bytes and no print state.
TEST_F(LayoutFormulario30Test, Layout30ContinuacaoEArquivo)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 30"));
    // two observation lines: 9 items and 2 lines are more than elqinf
    ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = 1"),
               QString(60, QLatin1Char('M')) + QLatin1Char(' ') + QString(60, QLatin1Char('N')));
    Garante({NotaFormulario(5021, ItensSimples(12), OperacaoLayout(30), 0),
             NotaFormulario(5022, ItensSimples(9), OperacaoLayout(30), 0)});
    const TLeitorSaidaTexto itens(ImprimeLayout(30, {5021}, true));
    ASSERT_EQ(itens.Paginas(), 2);
    EXPECT_EQ(itens.Linha(1, 53), Margem() + RepeteCaractere(QLatin1Char('*'), 84) +
                                      QStringLiteral(" Continua ") +
                                      RepeteCaractere(QLatin1Char('*'), 6));
    EXPECT_EQ(itens.Texto(1, 68, 19).trimmed(), QStringLiteral("FOLHA 01/02"));
    Desmarca({5022});
    const QByteArray arquivo = ImprimeLayout(30, {5022}, false);
    const TLeitorSaidaTexto cheia(arquivo);
    ASSERT_EQ(cheia.Paginas(), 2) << DumpSaidaTexto(arquivo).toStdString();
    EXPECT_EQ(cheia.Linha(1, 53), Margem() + RepeteCaractere(QLatin1Char('*'), 73) +
                                      QStringLiteral(" Continua ") +
                                      RepeteCaractere(QLatin1Char('*'), 6));
    EXPECT_TRUE(arquivo.startsWith("\x1b\x4a\x0c"));
    EXPECT_EQ(arquivo.count("\x1b\x4a\x0c"), 2);
    EXPECT_EQ(arquivo.count("\x0c\x1b"), 1);       // the page break, then the next page head
    EXPECT_TRUE(arquivo.endsWith("\x14\r\n\x0c")); // the stub's DC4, the last form feed
    EXPECT_EQ(arquivo.count('\x0e'), 2 * 4);       // lines 2, 4 and 81 of each page
    EXPECT_FALSE(arquivo.contains("\x1b\x78"));
    EXPECT_EQ(Marcas(5022), 0);
}

} // namespace
