// Form 28 over invoices built for each case: the fit test with the observation counted with the
// items, the continued footer, the X by nature, the observation by operation type, the company's
// inspection text of flagged products and the return line.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

constexpr int Entrada28 = 9986, DevolucaoDF28 = 9987;

class LayoutFormulario28Test : public LayoutNota16Test
{
protected:
    void SetUp() override
    {
        LayoutNota16Test::SetUp();
        Restaura();
    }
    void TearDown() override
    {
        Restaura();
        LayoutNota16Test::TearDown();
    }
    static void Restaura()
    {
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 28"));
        ExecutaSQL(QStringLiteral("update est set estsif = 'N' where estempparcod = 1 and "
                                  "estprocod between 9101 and 9105"));
        ExecutaSQL(QStringLiteral("update conf set confsif = null where confempparcod = 1"));
    }
};

// elqinf 10, 12 items and 3 observation lines: 9 items, " Continua " at 31, the asterisk footer
// and "FOLHA 01/02"; then the 3 items at 22–24 and the observation at 25–27 (the blank line
// first). Items filling the page exactly: the first observation line breaks it; a line count
// equal to elqinf: one page.
TEST_F(LayoutFormulario28Test, Layout28Paginas)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 28"));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = 1"),
               QString(100, QLatin1Char('M')) + QLatin1Char(' ') + QString(100, QLatin1Char('N')));
    Garante({NotaFormulario(4801, ItensSimples(12), OperacaoLayout(28), 0),
             NotaFormulario(4802, ItensSimples(9), OperacaoLayout(28), 0),
             NotaFormulario(4803, ItensSimples(7), OperacaoLayout(28), 0)});
    const QByteArray bytes = ImprimeLayout(28, {4801}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_FALSE(leitor.Texto(1, 30, 1, 12).trimmed().isEmpty());
    EXPECT_EQ(leitor.Linha(1, 31), RepeteCaractere(QLatin1Char('*'), 105) +
                                       QStringLiteral(" Continua ") +
                                       RepeteCaractere(QLatin1Char('*'), 6));
    EXPECT_EQ(leitor.Linha(1, 34), RepeteCaractere(QLatin1Char('*'), 132));
    EXPECT_EQ(leitor.Texto(1, 47, 1).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Linha(1, 55), RepeteCaractere(QLatin1Char('*'), 56));
    for (int linha = 22; linha <= 24; ++linha)
        EXPECT_FALSE(leitor.Texto(2, linha, 1, 12).trimmed().isEmpty()) << linha;
    EXPECT_EQ(leitor.Linha(2, 25), QStringLiteral(" "));
    EXPECT_EQ(leitor.Linha(2, 26), QString(100, QLatin1Char('M')));
    EXPECT_EQ(leitor.Linha(2, 27), QString(100, QLatin1Char('N')));
    EXPECT_EQ(leitor.Texto(2, 47, 1).trimmed(), QStringLiteral("FOLHA 02/02"));
    EXPECT_EQ(leitor.Texto(2, 62, 127), QStringLiteral("004801"));

    // 9 items fill the page: the observation opens page 2
    const TLeitorSaidaTexto cheia(ImprimeLayout(28, {4802}, true));
    ASSERT_EQ(cheia.Paginas(), 2);
    EXPECT_EQ(cheia.Linha(2, 22), QStringLiteral(" "));
    // 7 items and 3 observation lines are the 10 lines of one page
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(28, {4803}, true)).Paginas(), 1);
}

// "Diversos" in columns 42–50 of line 11; the X in column 81, or 94 for an incoming invoice;
// nfobs only for "DF"/"AR", first; the company's inspection text only with a flagged product;
// "Dev.NF:" only for a returned invoice; the file without set-up or form feeds; an unreachable
// printer marks nothing.
TEST_F(LayoutFormulario28Test, Layout28Casos)
{
    TNotaTeste venda =
        NotaFormulario(4811, {{9101, 1, 10}, {9102, 1, 10, 0, 5405}}, OperacaoLayout(28), 0);
    venda.Observacao = QStringLiteral("OBSERVACAO DA NOTA");
    TNotaTeste df = NotaFormulario(4812, {{9101, 1, 10}}, DevolucaoDF28, 0);
    df.Observacao = QStringLiteral("OBSERVACAO DA NOTA");
    df.Cliente = 9960;
    df.MensagemFiscal = true;
    Garante({venda, df, NotaFormulario(4813, {{9101, 1, 10}}, Entrada28, 0)});
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
               CodigoNota(4812));

    // an unreachable printer marks nothing
    Desmarca({4811});
    EXPECT_THROW(ImprimeNFLayout28(SelecaoDe({4811}, QStringLiteral("S"), 28), QString(),
                                   QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(4811), 0);

    const TLeitorSaidaTexto v(ImprimeLayout(28, {4811}, true));
    EXPECT_EQ(v.Texto(1, 11, 42, 9).trimmed(), QStringLiteral("Diversos"));
    EXPECT_EQ(v.Texto(1, 4, 81, 14), QStringLiteral("X             "));
    EXPECT_EQ(v.Procura(QStringLiteral("OBSERVACAO DA NOTA")).Pagina, 0);
    EXPECT_TRUE(v.Linha(1, 53).startsWith(QStringLiteral("Cob:")));
    EXPECT_EQ(v.Linha(1, 54).trimmed(), QString()); // no inspection text, no return line

    const TLeitorSaidaTexto d(ImprimeLayout(28, {4812}, true));
    EXPECT_EQ(d.Linha(1, 24), QStringLiteral("OBSERVACAO DA NOTA   ICMS RECOLHIDO POR SUBSTITUICAO "
                                             "TRIBUTARIA"));
    EXPECT_EQ(d.Linha(1, 54).trimmed(), QStringLiteral("Dev.NF:000077-1"));

    QFile::remove(Porta());
    ImprimeNFLayout28(SelecaoDe({4813}, QStringLiteral("E"), 28), QString(), QStringLiteral("LPT1"),
                      false);
    QFile f(Porta());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(TLeitorSaidaTexto(f.readAll()).Texto(1, 4, 81, 14), QStringLiteral("             X"));

    ExecutaSQL(QStringLiteral("update est set estsif = 'S' where estempparcod = 1 and estprocod = "
                              "9102"));
    ExecutaSQL(QStringLiteral("update conf set confsif = 'PRODUTO SOB INSPECAO SIF 123' where "
                              "confempparcod = 1"));
    const QByteArray arquivo = ImprimeLayout(28, {4811}, false);
    const TLeitorSaidaTexto sif(arquivo);
    EXPECT_EQ(sif.Linha(1, 54).trimmed(), QStringLiteral("PRODUTO SOB INSPECAO SIF 123"));
    EXPECT_FALSE(arquivo.contains('\x0c'));
    EXPECT_FALSE(arquivo.contains("\x1b\x78"));
}

} // namespace
