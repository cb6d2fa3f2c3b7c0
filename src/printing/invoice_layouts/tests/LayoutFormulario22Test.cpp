// Forms 22, 27, 38, 32, 33, 34 and 35 over invoices built for each case: the page capacity and the
// continued page of each, the X of the nature, the "Diversos" prefix, the returned invoice line;
// 22's free-text instalments, observation by recipient, order cut and single destination; 27's
// operation 214, fixed instalment columns, orders' note and file; 38's file without instalments;
// the bank-slip rows of 32 and 33, 32's messages of every client and 33's CST.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "core/text/Texto.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

// `n` asterisks, " Continua " and `m` asterisks.
QString Continua(int n, int m)
{
    return QString(n, QLatin1Char('*')) + QStringLiteral(" Continua ") +
           QString(m, QLatin1Char('*'));
}

class LayoutFormulario22Test : public LayoutNota16Test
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
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod in (22, 27, 32, 33, "
                                  "34, 35, 38)"));
        ExecutaSQL(QStringLiteral("update eol set eollaycod = 20 where eolempparcod = 1 and "
                                  "eolopnfcod = 214"));
    }
    static QString Asteriscos(int n) { return RepeteCaractere(QLatin1Char('*'), n); }
    // The invoice's instalments in the collection type `tipo` (2 bank slip, 1 cash, 9990 cheque)
    // from the ordinal `de` on.
    static void TipoDasParcelas(int numero, int tipo, int de = 1)
    {
        ExecutaSQL(QStringLiteral("update cprpg set cprpgtccod = :0 where cprpgcprcod = :1 and "
                                  "cprpgcod >= :2"),
                   VarArrayOf({tipo, CodigoNota(numero), de}));
    }
    static void Devolve(int numero)
    {
        ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
                   CodigoNota(numero));
    }
};

// What a form's page and lines are, from its column tables.
struct TForma
{
    int Codigo;
    int Margem;
    int Desconto;
    int LinhaItem;
    // items that with the observation lines of a plain sale make elqinf 10 exactly
    int ItensUmaPagina;
    int LinhaContinua;
    QString Continua;
    int LinhaFolhaContinuacao, ColunaFolha, LinhaFolhaUltima;
    int LinhaX, ColunaSaida, ColunaEntrada;
    // "Diversos" cut to the CFOP's width
    int LinhaCfop, ColunaCfop, LarguraCfop;
    int LinhaCanhoto;
};

QList<TForma> Formas()
{
    return {
        {22, 0, 2, 29, 10, 54, Continua(119, 6), 73, 1, 73, 4, 88, 100, 9, 48, 8, 83},
        {27, 3, 2, 26, 9, 71, Continua(119, 6), 72, 4, 51, 1, 90, 102, 7, 41, 6, 82},
        {38, 1, 1, 22, 10, 51, Continua(119, 6), 65, 3, 65, 4, 62, 74, 11, 31, 4, 82},
        {32, 0, 1, 28, 9, 62, Continua(119, 6), 80, 1, 80, 2, 86, 104, 8, 40, 9, 91},
        {33, 1, 1, 25, 9, 55, Continua(81, 6), 71, 2, 71, 1, 62, 75, 7, 30, 7, 81},
        {34, 0, 1, 29, 9, 62, Continua(119, 6), 80, 1, 80, 1, 86, 104, 8, 40, 9, 91},
        {35, 1, 1, 27, 9, 54, Continua(119, 6), 73, 2, 73, 2, 88, 101, 9, 47, 10, 83},
    };
}

// elqinf 10: the invoice whose lines make 10 prints on one page without "Continua", also with
// more than elqinf − 2 items (22, 27); 12 items put elqinf − 2 or − 1 on the first page, the
// continuation line, the page over the count and the stub, the rest on the second page.
TEST_F(LayoutFormulario22Test, PaginasDosFormularios)
{
    for (const TForma &f : Formas()) {
        SCOPED_TRACE(f.Codigo);
        const int umaPagina = 6000 + f.Codigo * 10, duas = umaPagina + 1;
        Garante(
            {NotaFormulario(umaPagina, ItensSimples(f.ItensUmaPagina), OperacaoLayout(f.Codigo), 0),
             NotaFormulario(duas, ItensSimples(12), OperacaoLayout(f.Codigo), 0)});
        ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = :0"), f.Codigo);

        const TLeitorSaidaTexto uma(ImprimeLayout(f.Codigo, {umaPagina}, true));
        ASSERT_EQ(uma.Paginas(), 1);
        EXPECT_EQ(uma.Procura(QStringLiteral(" Continua ")).Pagina, 0);
        EXPECT_EQ(uma.Texto(1, f.LinhaFolhaUltima, f.ColunaFolha, 11),
                  QStringLiteral("FOLHA 01/01"));
        EXPECT_FALSE(uma.Linha(1, f.LinhaItem + f.ItensUmaPagina - 1).trimmed().isEmpty());

        const QByteArray bytes = ImprimeLayout(f.Codigo, {duas}, true);
        const TLeitorSaidaTexto leitor(bytes);
        ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
        const int cabem = 10 - f.Desconto;
        EXPECT_FALSE(leitor.Linha(1, f.LinhaItem + cabem - 1).trimmed().isEmpty());
        EXPECT_TRUE(leitor.Linha(1, f.LinhaItem + cabem).trimmed().isEmpty());
        EXPECT_EQ(leitor.Texto(1, f.LinhaContinua, f.Margem + 1), f.Continua);
        EXPECT_EQ(leitor.Texto(1, f.LinhaFolhaContinuacao, f.ColunaFolha, 11),
                  QStringLiteral("FOLHA 01/02"));
        EXPECT_EQ(leitor.Texto(2, f.LinhaFolhaUltima, f.ColunaFolha, 11),
                  QStringLiteral("FOLHA 02/02"));
        const QString numero = QStringLiteral("%1").arg(duas, 6, 10, QLatin1Char('0'));
        for (int p : {1, 2}) {
            EXPECT_TRUE(leitor.Linha(p, f.LinhaCanhoto).contains(numero)) << p;
            EXPECT_EQ(leitor.Linhas(p).size(), f.LinhaCanhoto) << p; // nothing after the stub
        }
        EXPECT_FALSE(leitor.Linha(2, f.LinhaItem + 12 - cabem - 1).trimmed().isEmpty());
        EXPECT_TRUE(leitor.Linha(2, f.LinhaItem + 12 - cabem).trimmed().isEmpty());
    }
}

// The X of an incoming invoice and of an outgoing one; the items' CFOPs as the form's prefix of
// "Diversos"; "Dev.NF:" only for a return.
TEST_F(LayoutFormulario22Test, NaturezaCfopEDevolucao)
{
    for (const TForma &f : Formas()) {
        SCOPED_TRACE(f.Codigo);
        const int saida = 6002 + f.Codigo * 10, entrada = saida + 1, devolucao = saida + 2;
        const QList<TItemTeste> cfops{{9101, 1, 10, 0, 5102}, {9102, 1, 10, 0, 5405}};
        Garante({NotaFormulario(saida, cfops, OperacaoLayout(f.Codigo), 0),
                 NotaFormulario(entrada, {{9101, 1, 10}}, EntradaLayout(f.Codigo), 0),
                 NotaFormulario(devolucao, {{9101, 1, 10}}, OperacaoLayout(f.Codigo), 0)});
        Devolve(devolucao);

        const TLeitorSaidaTexto s(ImprimeLayout(f.Codigo, {saida}, true));
        EXPECT_EQ(s.Texto(1, f.LinhaX, f.ColunaSaida, 1), QStringLiteral("X"));
        EXPECT_EQ(
            s.Texto(1, f.LinhaX, f.ColunaSaida + 1, f.ColunaEntrada - f.ColunaSaida).trimmed(),
            QString());
        EXPECT_EQ(s.Texto(1, f.LinhaCfop, f.ColunaCfop, f.LarguraCfop).trimmed(),
                  QStringLiteral("Diversos").left(f.LarguraCfop));
        EXPECT_EQ(s.Procura(QStringLiteral("Dev.NF:")).Pagina, 0);

        const TLayoutTeste layout = LayoutDoCodigo(f.Codigo);
        QFile::remove(Porta());
        layout.Imprime(SelecaoDe({entrada}, QStringLiteral("E"), f.Codigo), QString(),
                       QStringLiteral("LPT1"), false);
        QFile porta(Porta());
        ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
        const TLeitorSaidaTexto e(porta.readAll());
        EXPECT_EQ(e.Texto(1, f.LinhaX, f.ColunaEntrada, 1), QStringLiteral("X"));
        EXPECT_EQ(e.Texto(1, f.LinhaX, f.ColunaSaida, f.ColunaEntrada - f.ColunaSaida).trimmed(),
                  QString());
        EXPECT_EQ(e.Texto(1, f.LinhaCfop, f.ColunaCfop, f.LarguraCfop).trimmed(),
                  QStringLiteral("5102"));

        const TLeitorSaidaTexto d(ImprimeLayout(f.Codigo, {devolucao}, true));
        EXPECT_NE(d.Procura(QStringLiteral("Dev.NF:000077-1")).Pagina, 0);
    }
}

// An item of quantity 0 has no unit value to divide: the invoice prints, the value reads 0,00.
TEST_F(LayoutFormulario22Test, ItemDeQuantidadeZero)
{
    for (const TForma &f : Formas()) {
        SCOPED_TRACE(f.Codigo);
        const int numero = 6005 + f.Codigo * 10;
        Garante({NotaFormulario(numero, {{9101, 0, 10}}, OperacaoLayout(f.Codigo), 0)});
        const TLeitorSaidaTexto leitor(ImprimeLayout(f.Codigo, {numero}, true));
        const QString item = leitor.Linha(1, f.LinhaItem);
        EXPECT_TRUE(item.contains(QStringLiteral(" 000"))) << item.toStdString();
        EXPECT_TRUE(item.contains(QStringLiteral(" 0,00"))) << item.toStdString();
        EXPECT_FALSE(item.contains(QStringLiteral("10,00"))) << item.toStdString();
    }
}

// Four instalments a row after 5 blanks, as free text: 9 → 8 on lines 23 and 24 (the ninth
// never printed), 5 → 4 + 1.
TEST_F(LayoutFormulario22Test, Layout22Parcelas)
{
    Garante({NotaFormulario(5201, {{9101, 1, 10}}, OperacaoLayout(22), 9),
             NotaFormulario(5202, {{9101, 1, 10}}, OperacaoLayout(22), 5)});
    TipoDasParcelas(5201, 2);
    const TLeitorSaidaTexto nove(ImprimeLayout(22, {5201}, true));
    EXPECT_EQ(nove.Texto(1, 23, 1, 43),
              QStringLiteral("     1 - 08/02/2027 BO  R$ 250,75        2 "));
    EXPECT_TRUE(nove.Linha(1, 23).contains(QStringLiteral(" 4 - 09/05/2027 BO  R$ 1.003,00")));
    EXPECT_TRUE(nove.Linha(1, 24).startsWith(QStringLiteral("     5 - 08/06/2027 BO  R$ ")));
    EXPECT_TRUE(nove.Linha(1, 24).contains(QStringLiteral(" 8 - ")));
    EXPECT_TRUE(nove.Linha(1, 25).trimmed().isEmpty());
    EXPECT_EQ(nove.Procura(QStringLiteral("9 - ")).Pagina, 0);

    const TLeitorSaidaTexto cinco(ImprimeLayout(22, {5202}, true));
    EXPECT_TRUE(cinco.Linha(1, 23).contains(QStringLiteral(" 4 - ")));
    EXPECT_EQ(cinco.Linha(1, 24).trimmed(), QStringLiteral("5 - 08/06/2027 BO  R$ 1.253,75"));
}

// "DF": nfobs first, then the suppliers' messages; a sale to an ICMS payer: its messages and no
// nfobs; to a non-payer: neither.
TEST_F(LayoutFormulario22Test, Layout22ObservacaoPorDestinatario)
{
    TNotaTeste contribuinte = NotaFormulario(5211, {{9101, 1, 10}}, OperacaoLayout(22), 0);
    TNotaTeste naoContribuinte = NotaFormulario(5212, {{9101, 1, 10}}, OperacaoLayout(22), 0);
    naoContribuinte.Cliente = 31;
    TNotaTeste df = NotaFormulario(5213, {{9101, 1, 10}}, DevolucaoLayout(22), 0);
    df.Cliente = 9960;
    for (TNotaTeste *n : {&contribuinte, &naoContribuinte, &df}) {
        n->MensagemFiscal = true;
        n->Observacao = QStringLiteral("OBSERVACAO DA NOTA");
    }
    Garante({contribuinte, naoContribuinte, df});
    const QString mensagem = QStringLiteral("ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA");
    struct TCaso
    {
        int Numero;
        QString Observacao;
    };
    for (const TCaso &c : {TCaso{5211, mensagem}, TCaso{5212, QString()},
                           TCaso{5213, QStringLiteral("OBSERVACAO DA NOTA   ") + mensagem}}) {
        SCOPED_TRACE(c.Numero);
        const TLeitorSaidaTexto leitor(ImprimeLayout(22, {c.Numero}, true));
        // on the line after the last item
        EXPECT_EQ(leitor.Linha(1, 30).trimmed(), c.Observacao);
    }
}

// The order line cut at 18 ("Ped.Orvalek: " and five of six digits); the set-up bytes and a form
// feed after every invoice whatever the destination, the print state in both; an unreachable
// printer raises its error and marks nothing.
TEST_F(LayoutFormulario22Test, Layout22DestinoUnico)
{
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvparcod, pvrcaparcod) values "
                              "(1, 123456, 30, 22) on conflict do nothing"));
    TNotaTeste longo = NotaFormulario(5221, {{9101, 1, 10}}, OperacaoLayout(22), 0);
    longo.Pedido = 123456;
    Garante({longo, NotaFormulario(5222, {{9101, 1, 10}}, OperacaoLayout(22), 0)});
    Desmarca({5221, 5222});

    const QByteArray setup("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58", 14);
    const QByteArray impressora = ImprimeLayout(22, {5221, 5222}, true);
    EXPECT_TRUE(impressora.startsWith(setup));
    EXPECT_EQ(impressora.count('\x0c'), 2);
    EXPECT_TRUE(impressora.endsWith("\x0c"));
    const TLeitorSaidaTexto leitor(impressora);
    EXPECT_EQ(leitor.Linha(1, 75), QStringLiteral("Ped.Orvalek: 12345"));
    EXPECT_EQ(leitor.Linha(2, 75), QStringLiteral("Ped.Orvalek: 8601 "));
    EXPECT_EQ(Marcas(5221), 1);

    Desmarca({5221, 5222});
    const QByteArray arquivo = ImprimeLayout(22, {5221, 5222}, false);
    EXPECT_TRUE(arquivo.startsWith(setup));
    EXPECT_EQ(arquivo.count('\x0c'), 2);
    EXPECT_EQ(Marcas(5221), 1);
    EXPECT_EQ(Marcas(5222), 1);

    Desmarca({5222});
    EXPECT_THROW(LayoutDoCodigo(22).Imprime(SelecaoDe({5222}, QStringLiteral("S"), 22), QString(),
                                            QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(5222), 0);
    EXPECT_EQ(Status(5222), QStringLiteral("FT"));
}

// The continued page: items, blanks up to 70, " Continua " on 71, the page on 72, the crossed
// totals 73 to 77, the stub on 82, and the next page from ESC J 1.
TEST_F(LayoutFormulario22Test, Layout27Continuacao)
{
    Garante({NotaFormulario(5701, ItensSimples(12), OperacaoLayout(27), 0)});
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 27"));
    const QByteArray bytes = ImprimeLayout(27, {5701}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2);
    EXPECT_FALSE(leitor.Linha(1, 33).trimmed().isEmpty());
    for (int linha = 34; linha <= 70; ++linha)
        EXPECT_TRUE(leitor.Linha(1, linha).trimmed().isEmpty()) << linha;
    EXPECT_EQ(leitor.Texto(1, 71, 4), Continua(119, 6));
    EXPECT_EQ(leitor.Texto(1, 72, 4).trimmed(), QStringLiteral("FOLHA 01/02"));
    for (int linha : {73, 74, 75, 76})
        EXPECT_EQ(leitor.Texto(1, linha, 4), Asteriscos(134)) << linha;
    EXPECT_EQ(leitor.Texto(1, 77, 4), Asteriscos(61));
    EXPECT_TRUE(leitor.Linha(1, 82).contains(QStringLiteral("005701")));
    EXPECT_TRUE(bytes.contains(QByteArray("\x0c\x1b\x4a\x01", 4)));
}

// Operation 214: line 14 ends with the postal code in 20 columns and line 17 with the IE in 26,
// no exit date or time; 7 instalments → 6 at columns 19, 55 and 91 of lines 21 and 22; the
// orders' note closes the observation.
TEST_F(LayoutFormulario22Test, Layout27Operacao214ParcelasEObservacao)
{
    ExecutaSQL(QStringLiteral("update eol set eollaycod = 27 where eolempparcod = 1 and "
                              "eolopnfcod = 214"));
    TNotaTeste remessa = NotaFormulario(5711, {{9101, 1, 10}}, 214, 0);
    remessa.MensagemFiscal = true;
    Garante({remessa, NotaFormulario(5712, {{9101, 1, 10}}, OperacaoLayout(27), 7)});
    const TLeitorSaidaTexto r(ImprimeLayout(27, {5711}, true));
    EXPECT_EQ(r.Linha(1, 14).size(), 115);
    EXPECT_EQ(r.Linha(1, 17).size(), 116);
    EXPECT_EQ(r.Procura(QStringLiteral("11/12/2026")).Pagina, 0);
    EXPECT_EQ(r.Procura(QStringLiteral("08:15:42")).Pagina, 0);
    // the message first, the orders' note last
    EXPECT_EQ(r.Linha(1, 31).trimmed(),
              QStringLiteral("ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA  ENTREGAR NA DOCA 3 "
                             "ANTES DAS 10H."));

    const TLeitorSaidaTexto p(ImprimeLayout(27, {5712}, true));
    for (int linha : {21, 22})
        for (int coluna : {19, 55, 91}) {
            const int ordem = (linha - 21) * 3 + (coluna - 19) / 36 + 1;
            EXPECT_EQ(p.Texto(1, linha, coluna, 9).trimmed(), QString::number(ordem))
                << linha << " " << coluna;
        }
    EXPECT_EQ(p.Texto(1, 21, 28, 14), QStringLiteral("08/02/2027-BO "));
    EXPECT_TRUE(p.Linha(1, 23).trimmed().isEmpty());
    EXPECT_EQ(p.Procura(QStringLiteral("1.755,25")).Pagina, 0); // the seventh's value
}

// "<Arquivo>": "Pedido.txt" without set-up bytes and without a form feed after the invoice, but
// with the page heads (27) and the page-break form feeds, and the print state (27 and 38); 38
// prints no instalment.
TEST_F(LayoutFormulario22Test, Layouts27e38NoArquivo)
{
    Garante({NotaFormulario(5721, ItensSimples(12), OperacaoLayout(27), 3),
             NotaFormulario(5801, ItensSimples(12), OperacaoLayout(38), 3)});
    for (int codigo : {27, 38}) {
        SCOPED_TRACE(codigo);
        const int numero = codigo == 27 ? 5721 : 5801;
        ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = :0"), codigo);
        Desmarca({numero});
        const QByteArray arquivo = ImprimeLayout(codigo, {numero}, false);
        EXPECT_FALSE(arquivo.contains("\x1b\x78"));
        EXPECT_EQ(arquivo.count('\x0c'), 1);
        EXPECT_FALSE(arquivo.endsWith("\x0c"));
        EXPECT_EQ(arquivo.count(QByteArray("\x1b\x4a\x01", 3)), codigo == 27 ? 2 : 0);
        EXPECT_EQ(Marcas(numero), 1);
        const TLeitorSaidaTexto leitor(arquivo);
        EXPECT_EQ(leitor.Procura(QStringLiteral("250,75")).Pagina, codigo == 27 ? 1 : 0);
    }
    // 38's continued page
    const TLeitorSaidaTexto leitor(ImprimeLayout(38, {5801}, true));
    EXPECT_EQ(leitor.Texto(1, 51, 2), Continua(119, 6));
    for (int linha : {54, 56, 59, 61, 63})
        EXPECT_EQ(leitor.Linha(1, linha), QStringLiteral("  ") + Asteriscos(79)) << linha;
    EXPECT_EQ(leitor.Texto(1, 65, 3).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Linha(1, 66), QStringLiteral("  ") + Asteriscos(70));
    EXPECT_TRUE(leitor.Linha(1, 82).contains(QStringLiteral("005801")));
}

// Only bank slips, labelled with the invoice number and i/N: 4 → a row of three on 21 and one on
// 22; cash and cheque instalments neither printed nor counted; 22 → rows 21 to 28 and the first
// item on 29; none → a row of 2 blanks. A non-payer's message is printed.
TEST_F(LayoutFormulario22Test, Layout32Boletos)
{
    TNotaTeste naoContribuinte = NotaFormulario(5301, {{9101, 1, 10}}, OperacaoLayout(32), 6);
    naoContribuinte.Cliente = 31;
    naoContribuinte.MensagemFiscal = true;
    Garante({naoContribuinte, NotaFormulario(5302, {{9101, 1, 10}}, OperacaoLayout(32), 22),
             NotaFormulario(5303, {{9101, 1, 10}}, OperacaoLayout(32), 0)});
    TipoDasParcelas(5301, 1, 5);
    ExecutaSQL(QStringLiteral("update cprpg set cprpgtccod = 9990 where cprpgcprcod = :0 and "
                              "cprpgcod = 6"),
               CodigoNota(5301));
    TipoDasParcelas(5302, 2);

    const TLeitorSaidaTexto quatro(ImprimeLayout(32, {5301}, true));
    EXPECT_EQ(quatro.Texto(1, 21, 1, 47),
              QStringLiteral("       5301 1/4      08/02/2027          250,75"));
    EXPECT_EQ(quatro.Texto(1, 21, 48, 13).trimmed(), QStringLiteral("5301 2/4"));
    EXPECT_EQ(quatro.Texto(1, 21, 93, 13).trimmed(), QStringLiteral("5301 3/4"));
    EXPECT_EQ(quatro.Linha(1, 22).trimmed().left(8), QStringLiteral("5301 4/4"));
    EXPECT_EQ(quatro.Linha(1, 22).size(), 47);
    EXPECT_EQ(quatro.Procura(QStringLiteral("1.253,75")).Pagina, 0); // the fifth, in cash
    EXPECT_TRUE(quatro.Linha(1, 23).isEmpty() || quatro.Linha(1, 23) == QStringLiteral(" "));
    EXPECT_EQ(quatro.Linha(1, 29), QStringLiteral(" ")); // the leading blank line
    EXPECT_EQ(quatro.Linha(1, 30).trimmed(),
              QStringLiteral("ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA"));

    const TLeitorSaidaTexto muitas(ImprimeLayout(32, {5302}, true));
    EXPECT_EQ(muitas.Texto(1, 21, 3, 13).trimmed(), QStringLiteral("5302 1/22"));
    EXPECT_EQ(muitas.Linha(1, 28).trimmed().left(9), QStringLiteral("5302 22/2"));
    EXPECT_TRUE(muitas.Linha(1, 29).startsWith(QStringLiteral("9101")));

    const TLeitorSaidaTexto nenhuma(ImprimeLayout(32, {5303}, true));
    EXPECT_EQ(nenhuma.Linha(1, 21), QStringLiteral("  "));
    EXPECT_TRUE(nenhuma.Linha(1, 28).startsWith(QStringLiteral("9101")));
}

// 7 bank slips → rows of 3, 3 and 1 on 19 to 21 labelled n/7; 12 → the first nine, n/12; none →
// no row. CST "060" prints "60" and "60" prints " 0" in columns 68 and 69.
TEST_F(LayoutFormulario22Test, Layout33BoletosECst)
{
    Garante({NotaFormulario(5401, {{9101, 1, 10, 0, 5102, "060"}, {9102, 1, 10, 0, 5102, "60"}},
                            OperacaoLayout(33), 7),
             NotaFormulario(5402, {{9101, 1, 10}}, OperacaoLayout(33), 12),
             NotaFormulario(5403, {{9101, 1, 10}}, OperacaoLayout(33), 0)});
    TipoDasParcelas(5402, 2);

    const TLeitorSaidaTexto sete(ImprimeLayout(33, {5401}, true));
    for (int ordem = 1; ordem <= 7; ++ordem) {
        const int linha = 19 + (ordem - 1) / 3, coluna = 6 + (ordem - 1) % 3 * 31;
        EXPECT_EQ(sete.Texto(1, linha, coluna, 9).trimmed(), QStringLiteral("5401 %1/7").arg(ordem))
            << ordem;
    }
    EXPECT_EQ(sete.Linha(1, 21).size(), 36);
    EXPECT_EQ(sete.Texto(1, 25, 2, 6).trimmed(), QStringLiteral("9101"));
    EXPECT_EQ(sete.Texto(1, 25, 68, 2), QStringLiteral("60"));
    EXPECT_EQ(sete.Texto(1, 26, 68, 2), QStringLiteral(" 0"));

    const TLeitorSaidaTexto doze(ImprimeLayout(33, {5402}, true));
    EXPECT_EQ(doze.Texto(1, 19, 6, 9).trimmed(), QStringLiteral("5402 1/12"));
    EXPECT_EQ(doze.Texto(1, 21, 68, 9), QStringLiteral("5402 9/12"));
    EXPECT_EQ(doze.Linha(1, 21).size(), 98);
    EXPECT_TRUE(doze.Linha(1, 22).trimmed().isEmpty());

    const TLeitorSaidaTexto nenhuma(ImprimeLayout(33, {5403}, true));
    for (int linha = 16; linha < 25; ++linha)
        EXPECT_TRUE(nenhuma.Linha(1, linha).trimmed().isEmpty()) << linha;
}

// "<Arquivo>": "Nota.txt" without set-up bytes, form feeds or print state (32 and 33), with ESC
// J 77 at every page head of 33.
TEST_F(LayoutFormulario22Test, Layouts32e33NoArquivo)
{
    Garante({NotaFormulario(5311, ItensSimples(12), OperacaoLayout(32), 0),
             NotaFormulario(5411, ItensSimples(12), OperacaoLayout(33), 0)});
    for (int codigo : {32, 33}) {
        SCOPED_TRACE(codigo);
        const int numero = codigo == 32 ? 5311 : 5411;
        ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = :0"), codigo);
        Desmarca({numero});
        const QByteArray arquivo = ImprimeLayout(codigo, {numero}, false);
        EXPECT_FALSE(arquivo.contains("\x1b\x78"));
        EXPECT_EQ(arquivo.count('\x0c'), 0);
        EXPECT_EQ(arquivo.count(QByteArray("\x1b\x4a\x4d", 3)), codigo == 33 ? 2 : 0);
        EXPECT_EQ(Marcas(numero), 0);
        const QByteArray impressora = ImprimeLayout(codigo, {numero}, true);
        EXPECT_EQ(impressora.count('\x0c'), 2);
        EXPECT_EQ(Marcas(numero), 1);
    }
}

} // namespace
