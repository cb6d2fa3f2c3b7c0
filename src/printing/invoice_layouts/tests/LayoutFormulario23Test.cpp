// Form 23 over invoices built for each case: pages of elqinf − 2 lines and their count, the
// reference line with and without instalments, the route of the recipient's locality, the X by
// nature, the double width of the number on a printer only, one exit time for the run.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

constexpr int Entrada23 = 9985;

class LayoutFormulario23Test : public LayoutNota16Test
{
protected:
    void SetUp() override
    {
        LayoutNota16Test::SetUp();
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 23"));
    }
    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 23"));
        LayoutNota16Test::TearDown();
    }
    static QString Continua(int antes)
    {
        return RepeteCaractere(QLatin1Char('*'), antes) + QStringLiteral(" Continua ") +
               RepeteCaractere(QLatin1Char('*'), 6);
    }
};

// elqinf 23: 22 items and the observation's blank line are the 23 lines of one page; 42 items and
// that line are 43 lines: pages of 21 lines (32–52) with " Continua " at 53 (the shorter one
// before the observation line), then that line on page 3; "FOLHA" counts three pages; the reference
// line gives each page's opening item's order; the exit time is the same on every page.
TEST_F(LayoutFormulario23Test, Layout23Paginas)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 23 where ellaycod = 23"));
    Garante({NotaFormulario(4301, ItensSimples(22), OperacaoLayout(23), 0),
             NotaFormulario(4302, ItensSimples(42), OperacaoLayout(23), 0)});
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(23, {4301}, true)).Paginas(), 1);
    const QByteArray bytes = ImprimeLayout(23, {4302}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 3) << DumpSaidaTexto(bytes).toStdString();
    for (int p = 1; p <= 2; ++p) {
        EXPECT_FALSE(leitor.Texto(p, 52, 2, 10).trimmed().isEmpty()) << p;
        // before an item on page 1, before the observation line on page 2
        EXPECT_EQ(leitor.Linha(p, 53), Continua(p == 1 ? 119 : 105)) << p;
        EXPECT_EQ(leitor.Texto(p, 57, 1), RepeteCaractere(QLatin1Char('*'), 134)) << p;
    }
    EXPECT_EQ(leitor.Texto(3, 32, 1).trimmed(), QString());
    EXPECT_EQ(leitor.Texto(3, 33, 1).trimmed(), QString());
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(leitor.Texto(p, 71, 61).trimmed(),
                  QStringLiteral("FOLHA %1/03").arg(p, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(leitor.Texto(p, 23, 124, 13).trimmed(), QStringLiteral("08:15:42")) << p;
        EXPECT_EQ(leitor.Texto(p, 27, 1, 22).trimmed(), QStringLiteral("8601")) << p;
    }
}

// The reference line: order, route, seller, payment plan, and with instalments the first one's
// collection type and due date; a recipient whose locality has no route prints "0000".
TEST_F(LayoutFormulario23Test, Layout23LinhaDeReferencia)
{
    TNotaTeste semParcelas = NotaFormulario(4311, {{9101, 1, 10}}, OperacaoLayout(23), 0);
    semParcelas.Cliente = 9960; // a party that is no client: no locality
    Garante({semParcelas, NotaFormulario(4312, {{9101, 1, 10}}, OperacaoLayout(23), 3)});
    const TLeitorSaidaTexto sem(ImprimeLayout(23, {4311}, true));
    EXPECT_EQ(sem.Texto(1, 27, 1, 22).trimmed(), QStringLiteral("8601"));
    EXPECT_EQ(sem.Texto(1, 27, 24, 22).trimmed(), QStringLiteral("0000"));
    EXPECT_EQ(sem.Texto(1, 27, 47, 22).trimmed(), QStringLiteral("0022")); // the seller
    EXPECT_EQ(sem.Texto(1, 27, 92), QString());
    const TLeitorSaidaTexto com(ImprimeLayout(23, {4312}, true));
    const QString rota = FormatFloat(
        QStringLiteral("#0000"),
        RetornaValorSQL(QStringLiteral("select locrotacod from loc join cli on cliloccod = loccod "
                                       "where cliparcod = 30"))
            .AsFloat());
    EXPECT_EQ(com.Texto(1, 27, 24, 22).trimmed(), rota);
    EXPECT_EQ(com.Texto(1, 27, 93, 22).trimmed(), QStringLiteral("BOLETO BANCARIO"));
    EXPECT_EQ(com.Texto(1, 27, 116, 13), QStringLiteral("   08/02/2027"));
}

// The X in column 90 for an outgoing invoice, 100 for an incoming one; SO before lines 2 and 82
// on a printer only; the file has no set-up or form feeds; the continuation before an
// observation line is the shorter one.
TEST_F(LayoutFormulario23Test, Layout23NaturezaEDuplaLargura)
{
    Garante({NotaFormulario(4321, {{9101, 1, 10}}, OperacaoLayout(23), 0),
             NotaFormulario(4322, {{9101, 1, 10}}, Entrada23, 0)});
    const QByteArray impressora = ImprimeLayout(23, {4321}, true);
    const TLeitorSaidaTexto saida(impressora);
    EXPECT_EQ(saida.Texto(1, 4, 90, 11), QStringLiteral("X          "));
    EXPECT_EQ(impressora.count("\r\n\x0e"), 2);
    EXPECT_EQ(saida.Linha(1, 82).trimmed(), QStringLiteral("004321"));
    const QByteArray arquivo = ImprimeLayout(23, {4321}, false);
    EXPECT_FALSE(arquivo.contains('\x0e'));
    EXPECT_FALSE(arquivo.contains('\x0c'));
    EXPECT_FALSE(arquivo.contains("\x1b\x78"));

    QFile::remove(Porta());
    ImprimeNFLayout23(SelecaoDe({4322}, QStringLiteral("E"), 23), QString(), QStringLiteral("LPT1"),
                      false);
    QFile f(Porta());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(TLeitorSaidaTexto(f.readAll()).Texto(1, 4, 90, 11), QStringLiteral("          X"));

    // 21 items fill the page: the observation line opens page 2 after the shorter continuation
    ExecutaSQL(QStringLiteral("update el set elqinf = 23 where ellaycod = 23"));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = 1"),
               QString(100, QLatin1Char('M')) + QLatin1Char(' ') + QString(100, QLatin1Char('N')));
    Garante({NotaFormulario(4323, ItensSimples(21), OperacaoLayout(23), 0)});
    const TLeitorSaidaTexto cheia(ImprimeLayout(23, {4323}, true));
    ASSERT_EQ(cheia.Paginas(), 2);
    EXPECT_EQ(cheia.Linha(1, 53), Continua(105));
}

} // namespace
