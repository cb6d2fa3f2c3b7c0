// The pre-printed invoice forms over invoices built for each case: the fit test with the batch
// lines of layout 13, its pages and continuation, its three instalment lines, its carrier, its
// CFOP and its observation, and the print state by destination.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutFormularioTest : public LayoutNota16Test
{
protected:
    static TNotaTeste Nota(int numero, QList<TItemTeste> itens, int parcelas = 0)
    {
        TNotaTeste n{numero, std::move(itens)};
        n.Operacao = OperacaoLayout(13);
        n.Pedido = Pedido;
        n.Parcelas = parcelas;
        n.MensagemFiscal = false;
        return n;
    }
    // The classifications of `lotes` batches on item line `seq` of the invoice.
    static void Lotes(int numero, int seq, int lotes)
    {
        for (int l = 1; l <= lotes; ++l)
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfiltclassificacao) values (:0, :1, :2, "
                                      "'TIPO ' || :3)"),
                       VarArrayOf({CodigoNota(numero), seq, 9900 + l, l}));
    }
    static QString Recuo() { return QString(8, QLatin1Char(' ')); }
};

// The fit test over blocks (an item and the lines written after it): a block is tested before its
// first line only, and a line total equal to the capacity never breaks.
TEST_F(LayoutFormularioTest, ContaPaginasPorBlocos)
{
    struct Caso
    {
        QList<int> blocos;
        int observacao, contagem, elqinf, esperado;
    };
    const QList<int> oito(8, 1);
    const Caso casos[] = {
        {oito, 0, 8, 10, 1},                                // 8 items fit (count 1..8)
        {QList<int>(9, 1), 0, 9, 10, 2},                    // the ninth opens form 2
        {QList<int>{1, 1, 1, 1, 1, 1, 1, 4}, 0, 11, 10, 1}, // batches of the 8th never break
        {QList<int>{1, 1, 1, 1, 1, 1, 1, 4, 1}, 0, 12, 10, 2},
        {QList<int>(20, 1), 0, 10, 10, 1}, // total = capacity: one form
        {oito, 3, 11, 10, 2},              // observation after a full form
        {QList<int>(17, 1), 0, 17, 10, 3},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TLayoutNota::ContaPaginas(c.blocos, c.observacao, c.contagem, c.elqinf, 2),
                  c.esperado)
            << c.blocos.size() << " blocos, contagem " << c.contagem;
}

// Capacity 10: eight item lines a form; the batch lines of the eighth item follow it on the same
// form, the ninth item opens the next one after " Continua " at line 56, and the page count agrees
// with the forms printed.
TEST_F(LayoutFormularioTest, Layout13ContinuaComLotes)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 13"));
    QList<TItemTeste> itens = ItensSimples(10);
    itens[7].Produto = 9101;
    TNotaTeste n = Nota(1301, itens, 2);
    Garante({n});
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from nfilote where nfilotenfcod = :0"),
                           CodigoNota(1301)))
        Lotes(1301, 8, 3);
    const QByteArray bytes = ImprimeLayout(13, {1301}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    // items 1 to 8 from line 23, the three batch lines after the eighth
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(leitor.Texto(1, 23 + i, 9, 4), QStringLiteral(i % 2 ? "9101" : "9102")) << i;
    for (int l = 1; l <= 3; ++l)
        EXPECT_EQ(leitor.Texto(1, 30 + l, 9).trimmed(),
                  QStringLiteral("Classificacao: TIPO %1").arg(l));
    EXPECT_EQ(leitor.Linha(1, 56), QStringLiteral("  ") + RepeteCaractere(QLatin1Char('*'), 119) +
                                       QStringLiteral(" Continua ") +
                                       RepeteCaractere(QLatin1Char('*'), 6));
    EXPECT_EQ(leitor.Texto(1, 71, 9).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(1, 57, 9), RepeteCaractere(QLatin1Char('*'), 134));
    EXPECT_EQ(leitor.Texto(1, 83, 120), QStringLiteral("001301 - 01/02"));
    // form 2: the ninth and tenth items, then the last form's footer
    EXPECT_EQ(leitor.Texto(2, 23, 9, 4), QStringLiteral("9102"));
    EXPECT_EQ(leitor.Texto(2, 70, 9).trimmed(), QStringLiteral("FOLHA 02/02"));
    EXPECT_EQ(leitor.Texto(2, 83, 120), QStringLiteral("001301 - 02/02"));
    EXPECT_EQ(leitor.Texto(2, 2, 128), QStringLiteral("001301 - 02/02"));
}

// Three instalment lines whatever the count (a fourth instalment is not printed; none leaves
// three blank lines); "Tipo de Cobr.: " is the instalment where the block stopped.
TEST_F(LayoutFormularioTest, Layout13TresLinhasDeParcelas)
{
    struct Caso
    {
        int numero, parcelas;
        QStringList linhas;
    };
    const Caso casos[] = {
        {1311, 0, {QString(), QString(), QString()}},
        {1312, 2, {QStringLiteral("1312-1"), QStringLiteral("1312-2"), QString()}},
        {1313, 4, {QStringLiteral("1313-1"), QStringLiteral("1313-2"), QStringLiteral("1313-3")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        Garante({Nota(c.numero, {{9101, 1, 10}}, c.parcelas)});
        const QByteArray bytes = ImprimeLayout(13, {c.numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(leitor.Texto(1, 18 + i, 9, 16).trimmed(), c.linhas.at(i))
                << DumpSaidaTexto(bytes).toStdString();
        // the fourth instalment (1.003,00) never shows
        EXPECT_EQ(leitor.Procura(QStringLiteral("1.003,00")).Pagina, 0);
        EXPECT_EQ(leitor.Texto(1, 23, 9, 4), QStringLiteral("9101"));
    }
}

// The carrier is nftranspcod's party, else the driver's (nfmotcod), within the loading; two items
// of one CFOP print the CFOP, of two CFOPs "Diversos"; the observation is nfobs for any type and
// the company message.
TEST_F(LayoutFormularioTest, Layout13TransportadoraCfopEObservacao)
{
    TNotaTeste um = Nota(1321, {{9101, 1, 10}, {9102, 2, 20}});
    um.Observacao = QStringLiteral("ENTREGA URGENTE");
    TNotaTeste dois = Nota(1322, {{9101, 1, 10}, {9102, 2, 20, 0, 5405}});
    Garante({um, dois});
    ExecutaSQL(QStringLiteral("update nf set nftranspcod = 9960 where nfcod = :0"),
               CodigoNota(1321));
    ExecutaSQL(QStringLiteral("update nf set nfmotcod = 9960 where nfcod = :0"), CodigoNota(1322));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = 'OBRIGADO PELA PREFERENCIA' where "
                              "confempparcod = 1"));
    const QByteArray bytes = ImprimeLayout(13, {1321, 1322}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 8, 54, 12).trimmed(), QStringLiteral("5102"));
    EXPECT_EQ(leitor.Texto(2, 8, 54, 12).trimmed(), QStringLiteral("Diversos"));
    for (int p : {1, 2})
        EXPECT_EQ(leitor.Texto(p, 63, 9, 24).trimmed(), QStringLiteral("TRANSPORTES RAPIDOS LTDA"))
            << p;
    EXPECT_TRUE(leitor.Linhas(1).contains(QStringLiteral("  ENTREGA URGENTE")));
    EXPECT_TRUE(leitor.Linhas(1).contains(QStringLiteral("  OBRIGADO PELA PREFERENCIA")));
    EXPECT_EQ(leitor.Texto(1, 77, 9).trimmed(), QStringLiteral("-- DEUS É PODER --"));
}

// A printer run marks the invoices and sends the set-up; "<Arquivo>" marks nothing, has no set-up
// and no form feed, but ESC J 18 at every form; an unreachable printer marks nothing.
TEST_F(LayoutFormularioTest, Layout13EstadoDeImpressao)
{
    Garante({Nota(1331, {{9101, 1, 10}})});
    Desmarca({1331});
    const QByteArray arquivo = ImprimeLayout(13, {1331}, false);
    EXPECT_EQ(Marcas(1331), 0);
    EXPECT_EQ(abridor_.Abertos.size(), 1);
    EXPECT_TRUE(arquivo.startsWith(QByteArrayLiteral("\x1b\x4a\x12")));
    EXPECT_FALSE(arquivo.contains('\x0c'));

    EXPECT_THROW(ImprimeNFLayout13(SelecaoDe({1331}, QStringLiteral("S"), 13), QString(),
                                   QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(1331), 0);

    const QByteArray impressora = ImprimeLayout(13, {1331}, true);
    EXPECT_TRUE(impressora.startsWith(
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58\x1b\x4a\x12")));
    EXPECT_TRUE(impressora.endsWith('\x0c'));
    EXPECT_EQ(Marcas(1331), 1);
}

} // namespace
