// Form 29 over invoices built for each case: the bill block with the punctual-payment discount,
// the shorter reference line without instalments, the items' IPI rate and value, the vehicle's
// plate, who supplies the client, the double width of the numbers and the total, the continued
// footer and an unreachable printer.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "core/text/Texto.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutFormulario29Test : public LayoutNota16Test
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
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 29"));
        ExecutaSQL(QStringLiteral("update cli set cli_perc_desc_pontual_bol = null, clirespabas = "
                                  "null, clirespabasfunparcod = null where cliparcod = 30"));
    }
    static QString Asteriscos(int n) { return RepeteCaractere(QLatin1Char('*'), n); }
};

// 2 % of a first instalment of 1.500,00 is "R$ 30,00" ending at column 111 of line 26, a negative
// percentage gives "R$ 0,00"; line 27 the number, value, title and due date; line 30 the order and
// the collection type. Without instalments lines 26 and 27 stay empty and line 30 is the shorter
// one (a party without locality: route "0000").
TEST_F(LayoutFormulario29Test, Layout29BlocoDeCobranca)
{
    TNotaTeste semParcelas = NotaFormulario(4902, {{9101, 1, 10}}, OperacaoLayout(29), 0);
    semParcelas.Cliente = 9960; // a party that is no client: no locality
    Garante({NotaFormulario(4901, {{9101, 1, 10}}, OperacaoLayout(29), 2), semParcelas});
    ExecutaSQL(QStringLiteral("update cprpg set cprpgv = 1500 where cprpgcprcod = :0 and cprpgcod "
                              "= 1"),
               CodigoNota(4901));
    ExecutaSQL(QStringLiteral("update cli set cli_perc_desc_pontual_bol = 2 where cliparcod = 30"));
    const TLeitorSaidaTexto com(ImprimeLayout(29, {4901}, true));
    EXPECT_EQ(com.Texto(1, 26, 1, 111),
              AlinhaTexto(QStringLiteral("R$ 30,00"), 111, QLatin1Char('d'), true));
    EXPECT_EQ(com.Texto(1, 26, 112), QStringLiteral("                08/02/2027"));
    EXPECT_EQ(com.Texto(1, 27, 1, 21).trimmed(), QStringLiteral("4901"));
    EXPECT_EQ(com.Texto(1, 27, 22, 28).trimmed(), QStringLiteral("1.500,00"));
    EXPECT_EQ(com.Texto(1, 27, 50, 20).trimmed(), QString::number(CodigoNota(4901)));
    EXPECT_EQ(com.Texto(1, 27, 70), QStringLiteral("       08/02/2027"));
    EXPECT_EQ(com.Texto(1, 30, 1, 21).trimmed(), QStringLiteral("8601"));
    EXPECT_EQ(com.Texto(1, 30, 50, 30).trimmed(), QStringLiteral("0022")); // the seller
    EXPECT_EQ(com.Texto(1, 30, 109).trimmed(), QStringLiteral("BOLETO BANCARIO"));

    ExecutaSQL(
        QStringLiteral("update cli set cli_perc_desc_pontual_bol = -2 where cliparcod = 30"));
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(29, {4901}, true)).Texto(1, 26, 1, 111).trimmed(),
              QStringLiteral("R$ 0,00"));

    const TLeitorSaidaTexto sem(ImprimeLayout(29, {4902}, true));
    EXPECT_EQ(sem.Linha(1, 26).trimmed(), QString());
    EXPECT_EQ(sem.Linha(1, 27).trimmed(), QString());
    EXPECT_EQ(sem.Texto(1, 30, 1, 21).trimmed(), QStringLiteral("8601"));
    EXPECT_EQ(sem.Texto(1, 30, 22, 29).trimmed(), QStringLiteral("0000"));
    EXPECT_EQ(sem.Texto(1, 30, 51, 1), QStringLiteral(" "));
    EXPECT_EQ(sem.Texto(1, 30, 52, 30).trimmed(), QStringLiteral("0022"));
    EXPECT_EQ(sem.Texto(1, 30, 82), QString());
}

// The IPI rate is the integer part of the value over the sold total ("05%" for 12,50 on 250,00);
// no IPI, or a sold total of 0, leaves both columns blank; a value wider than 6 keeps its last 6;
// a quantity of 0 has no unit value to divide (0,00).
TEST_F(LayoutFormulario29Test, Layout29IpiDoItem)
{
    Garante({NotaFormulario(
        4911, {{9101, 2, 200, 125}, {9102, 1, 10, 10}, {9104, 1, 100, 100}, {9105, 0, 10, 10}},
        OperacaoLayout(29), 0)});
    const auto ipi = [](int produto, double valor) {
        ExecutaSQL(QStringLiteral("update nfi set nfivipi = :0 where nfinfcod = :1 and nfiprocod "
                                  "= :2"),
                   VarArrayOf({valor, CodigoNota(4911), produto}));
    };
    ipi(9101, 12.5);
    ipi(9104, 1234567.89);
    ipi(9105, 5);
    const TLeitorSaidaTexto leitor(ImprimeLayout(29, {4911}, true));
    const auto linhaDe = [&leitor](int produto) {
        const QString ref =
            RetornaValorSQL(QStringLiteral("select proref from pro where procod = :0"), produto)
                .AsString();
        for (int linha = 35; linha < 53; ++linha)
            if (leitor.Texto(1, linha, 1, 10).trimmed() == ref.left(10).trimmed())
                return linha;
        return 0;
    };
    struct TCaso
    {
        int Produto;
        QString Unitario, Total, Taxa, Valor;
    };
    for (const TCaso &c :
         {TCaso{9101, "125,00", "250,00", "05%", " 12,50"}, TCaso{9102, "10,00", "10,00", "", ""},
          TCaso{9104, "100,00", "100,00", "567%", "567,89"}, TCaso{9105, "0,00", "0,00", "", ""}}) {
        SCOPED_TRACE(c.Produto);
        const int linha = linhaDe(c.Produto);
        ASSERT_GT(linha, 0);
        EXPECT_EQ(leitor.Texto(1, linha, 78, 12).trimmed(), c.Unitario);
        EXPECT_EQ(leitor.Texto(1, linha, 90, 33).trimmed(), c.Total);
        EXPECT_EQ(leitor.Texto(1, linha, 123, 5), QStringLiteral("  18%"));
        EXPECT_EQ(leitor.Texto(1, linha, 128, 4).trimmed(), c.Taxa);
        EXPECT_EQ(leitor.Texto(1, linha, 132, 6), c.Valor.rightJustified(6));
    }
}

// The plate of the invoice's vehicle; "Resp. Abast.: " by the client's supply responsibility
// (none counts as the client); SO before lines 1 and 83 on a printer only and before the total
// of line 60 in both modes; the X by nature.
TEST_F(LayoutFormulario29Test, Layout29RodapeEDuplaLargura)
{
    Garante({NotaFormulario(4921, {{9101, 1, 10}}, OperacaoLayout(29), 0)});
    ExecutaSQL(QStringLiteral("update nf set nfveicod = 9960 where nfcod = :0"), CodigoNota(4921));
    const QString nomeFuncionario =
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = 9960")).AsString();
    struct TCaso
    {
        const char *Definicao;
        QString Esperado;
    };
    for (const TCaso &c :
         {TCaso{"null, clirespabasfunparcod = null", QStringLiteral("Resp. Abast.: CLIENTE")},
          TCaso{"0", QStringLiteral("Resp. Abast.: CLIENTE")},
          TCaso{"1", QStringLiteral("Resp. Abast.: ENTREGADOR")},
          TCaso{"2, clirespabasfunparcod = 9960",
                QStringLiteral("Resp. Abast.: 9960 - ") + nomeFuncionario}}) {
        SCOPED_TRACE(c.Definicao);
        ExecutaSQL(QStringLiteral("update cli set clirespabas = %1 where cliparcod = 30")
                       .arg(QString::fromLatin1(c.Definicao)));
        const TLeitorSaidaTexto leitor(ImprimeLayout(29, {4921}, false));
        const TLeitorSaidaTexto::TPosicao resp = leitor.Procura(QStringLiteral("Resp. Abast.: "));
        ASSERT_EQ(resp.Pagina, 1);
        EXPECT_EQ(leitor.Linha(1, resp.Linha).mid(58).trimmed(), c.Esperado.left(60).trimmed());
    }

    const QByteArray impressora = ImprimeLayout(29, {4921}, true);
    const TLeitorSaidaTexto saida(impressora);
    EXPECT_EQ(saida.Texto(1, 64, 76, 26).trimmed(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(saida.Texto(1, 4, 89, 13), QStringLiteral("X            "));
    EXPECT_EQ(impressora.count('\x0e'), 3);
    EXPECT_EQ(saida.Linha(1, 1).trimmed(), QStringLiteral("004921"));
    EXPECT_EQ(saida.Linha(1, 83).trimmed(), QStringLiteral("004921"));
    const QByteArray arquivo = ImprimeLayout(29, {4921}, false);
    EXPECT_EQ(arquivo.count('\x0e'), 1);
    const qsizetype so = arquivo.indexOf('\x0e');
    EXPECT_EQ(arquivo.mid(so + 1, 14), QByteArray("      1.255,00"));
    EXPECT_FALSE(arquivo.contains('\x0c'));
    EXPECT_FALSE(arquivo.contains("\x1b\x78"));
}

// elqinf 10 with 12 items: 9 on page 1, the continuation at 53, the asterisk rows on 58 and 70
// where the last page has its totals on 57 and 69; an unreachable printer marks nothing.
TEST_F(LayoutFormulario29Test, Layout29ContinuacaoEImpressoraInacessivel)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 29"));
    Garante({NotaFormulario(4931, ItensSimples(12), OperacaoLayout(29), 0)});
    const TLeitorSaidaTexto leitor(ImprimeLayout(29, {4931}, true));
    ASSERT_EQ(leitor.Paginas(), 2);
    EXPECT_EQ(leitor.Linha(1, 53), Asteriscos(119) + QStringLiteral(" Continua ") + Asteriscos(6));
    EXPECT_FALSE(leitor.Linha(1, 43).trimmed().isEmpty());
    EXPECT_EQ(leitor.Linha(1, 44).trimmed(), QString());
    for (int linha : {58, 60, 64, 67, 70})
        EXPECT_EQ(leitor.Linha(1, linha), Asteriscos(134)) << linha;
    for (int linha : {57, 69})
        EXPECT_EQ(leitor.Linha(1, linha).trimmed(), QString()) << linha;
    EXPECT_EQ(leitor.Texto(1, 72, 59).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(1, 73, 59), Asteriscos(60));
    EXPECT_EQ(leitor.Texto(1, 77, 59), Asteriscos(60));
    EXPECT_EQ(leitor.Texto(2, 57, 107).trimmed(), QStringLiteral("1.234,50"));
    EXPECT_EQ(leitor.Linha(2, 58).trimmed(), QString());
    EXPECT_EQ(leitor.Texto(2, 72, 59).trimmed(), QStringLiteral("FOLHA 02/02"));

    Desmarca({4931});
    EXPECT_THROW(ImprimeNFLayout29(SelecaoDe({4931}, QStringLiteral("S"), 29), QString(),
                                   QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(4931), 0);
}

} // namespace
