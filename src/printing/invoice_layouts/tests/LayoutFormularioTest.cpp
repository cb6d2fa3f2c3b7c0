// The pre-printed invoice forms over invoices built for each case: the fit test with the batch
// lines of layout 13, its pages and continuation, its three instalment lines, its carrier, its
// CFOP and its observation, and the print state by destination; layout 15's instalment cells,
// grouped lines, "VV" values and discount, observation by operation type, driver and vehicle,
// and its continuation; layout 25's header by operation type, discount and footer; layout 26's sale
// values, discount, pages, observation and spacing bytes.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutFormularioTest : public LayoutNota16Test
{
protected:
    static TNotaTeste Nota(int numero, QList<TItemTeste> itens, int parcelas = 0,
                           int operacao = OperacaoLayout(13))
    {
        return NotaFormulario(numero, std::move(itens), operacao, parcelas);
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
    for (TItemTeste &i : itens)
        i.Produto = 9101; // the items in line order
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
        EXPECT_EQ(leitor.Texto(1, 23 + i, 88, 7),
                  QStringLiteral("    %1").arg(i + 1, 3, 10, QLatin1Char('0')))
            << i;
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
    EXPECT_EQ(leitor.Texto(2, 23, 88, 7), QStringLiteral("    009"));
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

// Up to nine instalments, three a line from line 18 (columns 3, 45 and 87); four give a full line
// and a line of one cell.
TEST_F(LayoutFormularioTest, Layout15CelulasDeParcelas)
{
    struct Caso
    {
        int numero, parcelas;
        QList<QStringList> linhas;
    };
    const Caso casos[] = {
        {1501,
         10,
         {{"1501-1", "1501-2", "1501-3"},
          {"1501-4", "1501-5", "1501-6"},
          {"1501-7", "1501-8", "1501-9"}}},
        {1502, 4, {{"1502-1", "1502-2", "1502-3"}, {"1502-4", "", ""}, {"", "", ""}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        Garante({Nota(c.numero, {{9101, 1, 10}}, c.parcelas, OperacaoLayout(15))});
        const QByteArray bytes = ImprimeLayout(15, {c.numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        for (int l = 0; l < 3; ++l)
            for (int celula = 0; celula < 3; ++celula)
                EXPECT_EQ(leitor.Texto(1, 18 + l, 3 + 42 * celula, 18).trimmed(),
                          c.linhas.at(l).at(celula))
                    << l << " " << celula << DumpSaidaTexto(bytes).toStdString();
        EXPECT_EQ(leitor.Procura(QStringLiteral("-10 ")).Pagina, 0);
        // the number line at 92, column 126
        EXPECT_EQ(leitor.Texto(1, 92, 126), QStringLiteral("00%1-1").arg(c.numero));
    }
}

// "VV": an ungrouped item at its sold value, the two items of grouping 9 on one line (summed
// quantity and value, the unit value their quotient), and after the observation an empty line
// and the discount; the driver and the vehicle in the footer.
TEST_F(LayoutFormularioTest, Layout15AgrupadosEDesconto)
{
    TNotaTeste vv =
        Nota(1511, {{9104, 1, 10, 12}, {9105, 3, 36, 12}, {9101, 2, 20, 12}}, 0, VendaVV15);
    Garante({vv});
    ExecutaSQL(QStringLiteral("update nf set nfmotcod = 9960, nfveicod = 9960 where nfcod = :0"),
               CodigoNota(1511));
    const QByteArray bytes = ImprimeLayout(15, {1511}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
    // the ungrouped item first: 2 × 12,00
    EXPECT_EQ(leitor.Texto(1, 26, 85, 6), QStringLiteral("   002"));
    EXPECT_EQ(leitor.Texto(1, 26, 91, 16).trimmed(), QStringLiteral("12,00"));
    EXPECT_EQ(leitor.Texto(1, 26, 107, 23).trimmed(), QStringLiteral("24,00"));
    // grouping 9: 1 + 3 at 12,00 sold
    EXPECT_EQ(leitor.Texto(1, 27, 3, 9).trimmed(), QStringLiteral("AGR9"));
    EXPECT_EQ(leitor.Texto(1, 27, 85, 6), QStringLiteral("   004"));
    EXPECT_EQ(leitor.Texto(1, 27, 91, 16).trimmed(), QStringLiteral("12,00"));
    EXPECT_EQ(leitor.Texto(1, 27, 107, 23).trimmed(), QStringLiteral("48,00"));
    // (12 − 10) + (36 − 36) + (24 − 20) after the observation's blank line and an empty line
    const auto desconto = leitor.Procura(QStringLiteral(" Desconto Incondicional : "));
    ASSERT_GT(desconto.Linha, 28);
    EXPECT_EQ(leitor.Linha(1, desconto.Linha).trimmed(),
              QStringLiteral("Desconto Incondicional :                    6,00"));
    EXPECT_EQ(leitor.Linha(1, desconto.Linha - 1).trimmed(), QString());
    EXPECT_EQ(leitor.Texto(1, 72, 3, 24), QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    EXPECT_EQ(leitor.Texto(1, 72, 89, 14).trimmed(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(leitor.Texto(1, 72, 103, 5).trimmed(), QStringLiteral("SP"));
}

// nfobs prints for "DF" only; the suppliers' tax message for "DF", the company message always.
TEST_F(LayoutFormularioTest, Layout15ObservacaoPorTipo)
{
    TNotaTeste df = Nota(1521, {{9101, 1, 5}}, 0, DevolucaoDF15);
    df.Cliente = 9960;
    df.MensagemFiscal = true;
    df.Observacao = QStringLiteral("MERCADORIA AVARIADA");
    TNotaTeste venda = Nota(1522, {{9101, 1, 5}}, 0, OperacaoLayout(15));
    venda.Observacao = QStringLiteral("NAO SAI NA NOTA");
    Garante({df, venda});
    ExecutaSQL(QStringLiteral("update conf set confmensnf = 'OBRIGADO PELA PREFERENCIA' where "
                              "confempparcod = 1"));
    const TLeitorSaidaTexto leitor(ImprimeLayout(15, {1521, 1522}, true));
    ASSERT_EQ(leitor.Paginas(), 2);
    const QString obsDF = leitor.Linhas(1).join(u'|');
    EXPECT_TRUE(obsDF.contains(QStringLiteral("MERCADORIA AVARIADA"))) << obsDF.toStdString();
    EXPECT_TRUE(obsDF.contains(QStringLiteral("ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA")));
    EXPECT_TRUE(obsDF.contains(QStringLiteral("OBRIGADO PELA PREFERENCIA")));
    const QString obsVenda = leitor.Linhas(2).join(u'|');
    EXPECT_FALSE(obsVenda.contains(QStringLiteral("NAO SAI NA NOTA")));
    EXPECT_TRUE(obsVenda.contains(QStringLiteral("OBRIGADO PELA PREFERENCIA")));
}

// Capacity 10: the ninth item opens form 2 after " Continua " at line 62; the continued form's
// asterisk rows and "FOLHA 01/02"; the last form's "FOLHA 02/02".
TEST_F(LayoutFormularioTest, Layout15Continua)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 15"));
    Garante({Nota(1531, ItensSimples(9), 0, OperacaoLayout(15))});
    const QByteArray bytes = ImprimeLayout(15, {1531}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Linha(1, 62), QStringLiteral("  ") + RepeteCaractere(QLatin1Char('*'), 105) +
                                       QStringLiteral(" Continua ") +
                                       RepeteCaractere(QLatin1Char('*'), 6));
    for (int linha : {65, 69, 72, 74, 76})
        EXPECT_EQ(leitor.Texto(1, linha, 3), RepeteCaractere(QLatin1Char('*'), 134)) << linha;
    EXPECT_EQ(leitor.Texto(1, 79, 3).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(2, 79, 3).trimmed(), QStringLiteral("FOLHA 02/02"));
    EXPECT_EQ(leitor.Texto(2, 92, 126), QStringLiteral("001531-1"));
}

// Items at their sale value per unit and times the quantity; the discount (sale values over the
// totals, any operation type) between an empty line and " " before the observation; "Dev.NF: ".
TEST_F(LayoutFormularioTest, Layout26ValoresDeVendaEDesconto)
{
    Garante({Nota(8601, {{9101, 2, 20}, {9102, 1, 8}}, 0, OperacaoLayout(26))});
    ExecutaSQL(QStringLiteral("update nfi set nfivv = case nfiseq when 1 then 12 else 8 end where "
                              "nfinfcod = :0"),
               CodigoNota(8601));
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
               CodigoNota(8601));

    const QByteArray bytes = ImprimeLayout(26, {8601}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
    const auto item = leitor.Procura(QStringLiteral("   002"));
    ASSERT_GT(item.Linha, 0) << DumpSaidaTexto(bytes).toStdString();
    const QString linha = leitor.Linha(1, item.Linha);
    EXPECT_EQ(linha.mid(94, 19).trimmed(), QStringLiteral("12,00")) << linha.toStdString();
    EXPECT_EQ(linha.mid(113, 19).trimmed(), QStringLiteral("24,00"));
    // 2 × 12 + 8 − (20 + 8): after the two item lines
    EXPECT_EQ(leitor.Linha(1, 24), QString());
    EXPECT_EQ(leitor.Linha(1, 25),
              AlinhaTexto(QStringLiteral(" Desconto : "), 113, QLatin1Char('d'), true) +
                  AlinhaTexto(QStringLiteral("4,00"), 19, QLatin1Char('d'), true));
    EXPECT_EQ(leitor.Linha(1, 26), QStringLiteral(" "));
    EXPECT_TRUE(leitor.Linhas(1).join(u'|').contains(QStringLiteral("|Dev.NF: 000077-1")));
}

// elqinf 20: 18 item lines a page, " Continua " at line 54, "FOLHA 01/02"; "AR" begins its
// observation with nfobs.
TEST_F(LayoutFormularioTest, Layout26PaginasEObservacao)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 20 where ellaycod = 26"));
    TNotaTeste ar = Nota(8611, ItensSimples(20), 0, RetornoAR26);
    ar.Observacao = QStringLiteral("RETORNO DE VASILHAME");
    Garante({ar});
    const QByteArray bytes = ImprimeLayout(26, {8611}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_FALSE(leitor.Linha(1, 39).trimmed().isEmpty());
    EXPECT_TRUE(leitor.Linha(1, 40).trimmed().isEmpty());
    EXPECT_EQ(leitor.Linha(1, 54), RepeteCaractere(QLatin1Char('*'), 119) +
                                       QStringLiteral(" Continua ") +
                                       RepeteCaractere(QLatin1Char('*'), 6));
    EXPECT_EQ(leitor.Texto(1, 74, 13).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(2, 74, 13, 18).trimmed(), QStringLiteral("FOLHA 02/02"));
    // two items on page 2, then the observation: " ", nfobs first
    EXPECT_EQ(leitor.Linha(2, 24), QStringLiteral(" "));
    EXPECT_TRUE(leitor.Linha(2, 25).startsWith(QStringLiteral("RETORNO DE VASILHAME")))
        << leitor.Linha(2, 25).toStdString();
}

// The text file has no set-up bytes, but ESC 3 27 leads line 3 and ESC 0 line 9, as on paper.
TEST_F(LayoutFormularioTest, Layout26EspacamentoNoArquivo)
{
    Garante({Nota(8621, {{9101, 1, 10}}, 0, OperacaoLayout(26))});
    for (bool impressora : {false, true}) {
        const QList<QByteArray> linhas = ImprimeLayout(26, {8621}, impressora).split('\n');
        ASSERT_GT(linhas.size(), 9);
        EXPECT_TRUE(linhas.at(2).startsWith(QByteArrayLiteral("\x1b\x33\x1b"))) << impressora;
        EXPECT_TRUE(linhas.at(8).startsWith(QByteArrayLiteral("\x1b\x30"))) << impressora;
        EXPECT_EQ(linhas.at(0).startsWith(QByteArrayLiteral("\x1b\x78\x00")), impressora);
    }
}

// Layout 25 (margin 8): more than one CFOP prints "Dive"; the discount line between two " "
// lines for any type; a returned invoice's line; no loading: no carrier on line 47, no line 49,
// "No Carga: 0000"; the company message except for "AC".
TEST_F(LayoutFormularioTest, Layout25Casos)
{
    TNotaTeste venda =
        Nota(8501, {{9101, 2, 20, 12}, {9102, 1, 8, 8, 5405}}, 0, OperacaoLayout(25));
    venda.Carregamento = 0;
    venda.Observacao = QStringLiteral("ENTREGA URGENTE");
    TNotaTeste ac = Nota(8502, {{9101, 1, 10}}, 0, Acompanhamento25);
    Garante({venda, ac});
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
               CodigoNota(8501));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = 'OBRIGADO PELA PREFERENCIA' where "
                              "confempparcod = 1"));
    const QByteArray bytes = ImprimeLayout(25, {8501, 8502}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 11, 57, 4), QStringLiteral("Dive"));
    EXPECT_EQ(leitor.Texto(2, 11, 57, 4), QStringLiteral("5102"));
    // the observation at 29: " ", the discount (2 × 12 + 8 − 28), " ", an empty line, the text
    EXPECT_EQ(leitor.Linha(1, 29).trimmed(), QString());
    EXPECT_EQ(leitor.Texto(1, 30, 9),
              AlinhaTexto(QStringLiteral(" Desconto : "), 93, QLatin1Char('d'), true) +
                  AlinhaTexto(QStringLiteral("4,00"), 19, QLatin1Char('d'), true));
    EXPECT_EQ(leitor.Linha(1, 31).trimmed(), QString());
    EXPECT_EQ(leitor.Texto(1, 33, 9), QStringLiteral("ENTREGA URGENTE"));
    EXPECT_EQ(leitor.Texto(1, 34, 9), QStringLiteral("OBRIGADO PELA PREFERENCIA"));
    // no carrier: its name and CNPJ blank (the freight code is the invoice's)
    EXPECT_TRUE(leitor.Texto(1, 47, 9, 45).trimmed().isEmpty());
    EXPECT_TRUE(leitor.Texto(1, 47, 106).trimmed().isEmpty()) << leitor.Linha(1, 47).toStdString();
    EXPECT_TRUE(leitor.Linha(1, 49).trimmed().isEmpty());
    EXPECT_EQ(leitor.Texto(1, 53, 24, 14), QStringLiteral("No Carga: 0000"));
    EXPECT_TRUE(
        leitor.Linhas(1).join(u'|').contains(QStringLiteral("Dev. ref. Nota Fiscal: 000077-1")));
    EXPECT_FALSE(leitor.Linhas(2).join(u'|').contains(QStringLiteral("Dev. ref.")));
    // "AC": no company message
    EXPECT_FALSE(leitor.Linhas(2).join(u'|').contains(QStringLiteral("OBRIGADO")));
    EXPECT_FALSE(leitor.Linhas(2).join(u'|').contains(QStringLiteral("Desconto")));
}

// "AC": the delivery address, and the producer's registration unless the order asks for the
// ordinary one; any other type: the party's own address and the producer's registration.
TEST_F(LayoutFormularioTest, Layout25InscricaoDoProdutor)
{
    Garante({Nota(8511, {{9101, 1, 10}}, 0, Acompanhamento25),
             Nota(8512, {{9101, 1, 10}}, 0, OperacaoLayout(25))});
    ExecutaSQL(QStringLiteral("update par set par_inscr_produtor = 'PR-555' where parcod = 30"));
    ExecutaSQL(
        QStringLiteral("update cli set cliruaent = 'RUA DA ENTREGA 1' where cliparcod = 30"));
    ExecutaSQL(QStringLiteral("update par set parrua = 'RUA DO CADASTRO 2' where parcod = 30"));
    const QString ie =
        RetornaValorSQL(QStringLiteral("select parierg from par where parcod = 30")).AsString();
    struct Caso
    {
        int numero;
        const char *acompanhamento;
        QString inscricao, rua;
    };
    const Caso casos[] = {
        {8511, "S", ie, QStringLiteral("RUA DA ENTREGA 1")},
        {8511, "N", QStringLiteral("PR-555"), QStringLiteral("RUA DA ENTREGA 1")},
        {8512, "S", QStringLiteral("PR-555"), QStringLiteral("RUA DO CADASTRO 2")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        SCOPED_TRACE(c.acompanhamento);
        ExecutaSQL(QStringLiteral("update pv set pv_acompanhamento_inscrestadual = :0 where "
                                  "pvcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.acompanhamento), Pedido}));
        const QByteArray bytes = ImprimeLayout(25, {c.numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        EXPECT_EQ(leitor.Texto(1, 18, 96, 17).trimmed(), c.inscricao)
            << DumpSaidaTexto(bytes).toStdString();
        EXPECT_EQ(leitor.Texto(1, 16, 9, 70).trimmed(), c.rua);
    }
}

} // namespace
