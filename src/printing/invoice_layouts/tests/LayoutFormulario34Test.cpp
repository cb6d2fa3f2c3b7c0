// Forms 34, 35/36, 37, 31 and 40 over invoices built for each case: 34's bank-slip rows, transport
// without a loading, observation past the form's line and total quantity over the pages; 35/36's
// instalments of every kind, the carrier or the driver, the "CFOP" heading on every page and the
// two codes' own capacity; 37's compact instalments, vehicle, payment plan, packed references and
// continued page; 31's page count, continued footer, mark and instalment row; 40's mark by
// nature, state boxes, references and instalment row.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "core/text/Texto.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutFormulario34Test : public LayoutNota16Test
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
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod in (31, 34, 35, 36, "
                                  "37, 40)"));
        ExecutaSQL(QStringLiteral("update eol set eollaycod = 35 where eolempparcod = 1 and "
                                  "eolopnfcod = :0"),
                   OperacaoLayout(35));
    }
    // The invoice's instalments from the ordinal `de` on in the collection type `tipo` (2 bank
    // slip, 1 cash, 9990 cheque).
    static void TipoDasParcelas(int numero, int tipo, int de = 1)
    {
        ExecutaSQL(QStringLiteral("update cprpg set cprpgtccod = :0 where cprpgcprcod = :1 and "
                                  "cprpgcod >= :2"),
                   VarArrayOf({tipo, CodigoNota(numero), de}));
    }
    // The bytes of layout `codigo` printing the incoming invoice `numero` to the printer.
    QByteArray ImprimeEntrada(int codigo, int numero)
    {
        QFile::remove(Porta());
        LayoutDoCodigo(codigo).Imprime(SelecaoDe({numero}, QStringLiteral("E"), codigo), QString(),
                                       QStringLiteral("LPT1"), false);
        QFile porta(Porta());
        EXPECT_TRUE(porta.open(QIODevice::ReadOnly));
        return porta.readAll();
    }
    static void Transporte(int numero, const Variant &transportadora, const Variant &motorista)
    {
        ExecutaSQL(QStringLiteral("update nf set nftranspcod = :0, nfmotcod = :1 where nfcod = :2"),
                   VarArrayOf({transportadora, motorista, CodigoNota(numero)}));
    }
};

// 14 bank slips → 1/14 … 12/14 on lines 22 to 25 (the first row after 2 blanks, the others after
// 4), the last two never; a cash instalment is neither printed nor counted. Without a loading the
// transport lines are blank and the CNPJ column holds the formatting's bare punctuation; without
// a return the stub still ends the page at 91.
TEST_F(LayoutFormulario34Test, Layout34BoletosETransporte)
{
    TNotaTeste quatorze = NotaFormulario(3401, {{9101, 1, 10}}, OperacaoLayout(34), 15);
    quatorze.Carregamento = 0;
    Garante({quatorze});
    TipoDasParcelas(3401, 2);
    TipoDasParcelas(3401, 1, 15);

    const TLeitorSaidaTexto leitor(ImprimeLayout(34, {3401}, true));
    for (int ordem = 1; ordem <= 12; ++ordem) {
        const int linha = 22 + (ordem - 1) / 3,
                  coluna = (ordem <= 3 ? 3 : 5) + (ordem - 1) % 3 * 45;
        EXPECT_EQ(leitor.Texto(1, linha, coluna, 13).trimmed(),
                  QStringLiteral("3401 %1/14").arg(ordem))
            << ordem;
    }
    EXPECT_EQ(leitor.Texto(1, 22, 1, 2), QStringLiteral("  "));
    EXPECT_EQ(leitor.Texto(1, 25, 1, 4), QStringLiteral("    "));
    EXPECT_EQ(leitor.Procura(QStringLiteral("13/14")).Pagina, 0);
    EXPECT_EQ(leitor.Procura(QStringLiteral("/15")).Pagina, 0);
    EXPECT_TRUE(leitor.Linha(1, 26).trimmed().isEmpty());
    EXPECT_TRUE(leitor.Linha(1, 29).startsWith(QStringLiteral("9101")));

    EXPECT_TRUE(leitor.Texto(1, 72, 1, 65).trimmed().isEmpty());
    EXPECT_EQ(leitor.Texto(1, 72, 102, 34),
              AlinhaTexto(QStringLiteral("../-"), 34, QLatin1Char('c'), true));
    EXPECT_TRUE(leitor.Linha(1, 75).trimmed().isEmpty());
    EXPECT_EQ(leitor.Procura(QStringLiteral("Dev.NF:")).Pagina, 0);
    EXPECT_TRUE(
        leitor.Linha(1, 91).startsWith(QString(28, QLatin1Char(' ')) + QStringLiteral("CNPJ: ")));
    EXPECT_EQ(leitor.Linhas(1).size(), 91);
}

// elqinf 10, 12 items of quantities 1 to 12: every page has the ESC J 5 feed (in the file too),
// the header and the rows; the last page's total quantity is the whole invoice's (78,00). An
// invoice whose lines fit the form prints its observation past line 61 and the footer after it.
TEST_F(LayoutFormulario34Test, Layout34PaginasEObservacao)
{
    Garante({NotaFormulario(3402, ItensSimples(12), OperacaoLayout(34), 2),
             NotaFormulario(3403, ItensSimples(30), OperacaoLayout(34), 0)});
    TipoDasParcelas(3402, 2);
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 34"));
    const QByteArray bytes = ImprimeLayout(34, {3402}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(bytes.count(QByteArray("\x1b\x4a\x05", 3)), 2);
    for (int p : {1, 2}) {
        EXPECT_EQ(leitor.Texto(p, 22, 3, 13).trimmed(), QStringLiteral("3402 1/2")) << p;
        EXPECT_TRUE(leitor.Linha(p, 1).endsWith(QStringLiteral("003402"))) << p;
    }
    EXPECT_EQ(leitor.Texto(1, 77, 1, 14), QString(14, QLatin1Char('*')));
    EXPECT_EQ(leitor.Texto(2, 77, 1, 14).trimmed(), QStringLiteral("78,00"));
    const QByteArray arquivo = ImprimeLayout(34, {3402}, false);
    EXPECT_EQ(arquivo.count(QByteArray("\x1b\x4a\x05", 3)), 2);
    EXPECT_FALSE(arquivo.contains("\x1b\x78"));
    EXPECT_EQ(arquivo.count('\x0c'), 0);

    ExecutaSQL(QStringLiteral("update el set elqinf = 40 where ellaycod = 34"));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = 1"),
               QStringList(100, QStringLiteral("MERCADORIA")).join(u' '));
    const QByteArray longa = ImprimeLayout(34, {3403}, true);
    const TLeitorSaidaTexto observacao(longa);
    ASSERT_EQ(observacao.Paginas(), 1) << DumpSaidaTexto(longa).toStdString();
    EXPECT_EQ(observacao.Procura(QStringLiteral(" Continua ")).Pagina, 0);
    int fim = observacao.Procura(QStringLiteral("MERCADORIA MERCADORIA")).Linha;
    while (observacao.Linha(1, fim + 1).contains(QStringLiteral("MERCADORIA")))
        ++fim;
    EXPECT_GT(fim, 65);
    EXPECT_GT(observacao.Procura(QStringLiteral("1.234,50")).Linha, fim);
}

// 35 and 36: 7 instalments of any kind → six on lines 22 and 23 (" | code-n  form date value"),
// the seventh never; the carrier without a loading, else the driver, neither → blank lines and
// the bare punctuation; "RCA:" and "MOT:" on the last page.
TEST_F(LayoutFormulario34Test, Layout35ParcelasETransporte)
{
    TNotaTeste sete = NotaFormulario(3501, {{9101, 1, 10}}, OperacaoLayout(35), 7);
    sete.Carregamento = 0;
    TNotaTeste motorista = sete, nenhum = sete;
    motorista.Numero = 3502;
    nenhum.Numero = 3503;
    Garante({sete, motorista, nenhum});
    TipoDasParcelas(3501, 9990, 4);
    Transporte(3501, 9960, Variant::Null());
    Transporte(3502, 0, 9960);
    Transporte(3503, Variant::Null(), Variant::Null());

    const TLeitorSaidaTexto leitor(ImprimeLayout(35, {3501}, true));
    const QString codigo = QStringLiteral("%1").arg(CodigoNota(3501));
    EXPECT_EQ(leitor.Texto(1, 22, 2, 42),
              QStringLiteral(" | ") +
                  AlinhaTexto(codigo + QStringLiteral("-1"), 10, QLatin1Char('e'), true) +
                  QStringLiteral("BO     08/02/2027      250,75"));
    for (int ordem = 1; ordem <= 6; ++ordem)
        EXPECT_EQ(leitor.Texto(1, 22 + (ordem - 1) / 3, 5 + (ordem - 1) % 3 * 42, 10).trimmed(),
                  codigo + QStringLiteral("-%1").arg(ordem))
            << ordem;
    EXPECT_EQ(leitor.Texto(1, 23, 15, 6), QStringLiteral("CH/DH "));
    EXPECT_EQ(leitor.Procura(codigo + QStringLiteral("-7")).Pagina, 0);
    EXPECT_TRUE(leitor.Linha(1, 24).trimmed().isEmpty());
    EXPECT_EQ(leitor.Texto(1, 64, 2, 60).trimmed(), QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    EXPECT_EQ(leitor.Texto(1, 64, 101, 36).trimmed(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(leitor.Texto(1, 73, 19, 17).trimmed(), QStringLiteral("Car: 0000"));
    EXPECT_EQ(leitor.Texto(1, 73, 36, 17).trimmed(), QStringLiteral("RCA: 0022"));
    EXPECT_EQ(leitor.Texto(1, 73, 53, 17).trimmed(), QStringLiteral("MOT: 0000"));

    const TLeitorSaidaTexto doMotorista(ImprimeLayout(35, {3502}, true));
    EXPECT_EQ(doMotorista.Texto(1, 64, 2, 60).trimmed(),
              QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    EXPECT_EQ(doMotorista.Texto(1, 67, 70, 26).trimmed(), QStringLiteral("São Paulo"));
    EXPECT_EQ(doMotorista.Texto(1, 73, 53, 17).trimmed(), QStringLiteral("MOT: 9960"));

    const TLeitorSaidaTexto semTransporte(ImprimeLayout(35, {3503}, true));
    EXPECT_TRUE(semTransporte.Texto(1, 64, 2, 60).trimmed().isEmpty());
    EXPECT_EQ(semTransporte.Texto(1, 64, 101, 36),
              AlinhaTexto(QStringLiteral("../-"), 36, QLatin1Char('c'), true));
    EXPECT_TRUE(semTransporte.Linha(1, 67).trimmed().isEmpty());
}

// The same invoice under 35 (elqinf 10) and, once its operation is bound to 36, under 36 (elqinf
// 36): two pages, then one; the "CFOP" heading on every page in columns 76 to 79, and the rest of
// the text the same.
TEST_F(LayoutFormulario34Test, Layouts35e36PaginamCadaUmComSeuElqinf)
{
    Garante({NotaFormulario(3504, ItensSimples(12), OperacaoLayout(35), 0)});
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 35"));
    const TLeitorSaidaTexto em35(ImprimeLayout(35, {3504}, true));
    ASSERT_EQ(em35.Paginas(), 2);
    for (int p : {1, 2})
        EXPECT_EQ(em35.Texto(p, 25, 76, 4), QStringLiteral("CFOP")) << p;
    EXPECT_EQ(em35.Texto(1, 54, 2), QString(119, QLatin1Char('*')) + QStringLiteral(" Continua ") +
                                        QString(6, QLatin1Char('*')));
    EXPECT_EQ(em35.Texto(1, 73, 2, 11), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(em35.Texto(1, 76, 2), QString(70, QLatin1Char('*')));
    EXPECT_EQ(em35.Linhas(1).size(), 83);

    ExecutaSQL(QStringLiteral("update eol set eollaycod = 36 where eolempparcod = 1 and "
                              "eolopnfcod = :0"),
               OperacaoLayout(35));
    const TLeitorSaidaTexto em36(ImprimeLayout(36, {3504}, true));
    ASSERT_EQ(em36.Paginas(), 1);
    EXPECT_EQ(em36.Texto(1, 25, 76, 4), QStringLiteral("CFOP"));
    EXPECT_EQ(em36.Texto(1, 73, 2, 11), QStringLiteral("FOLHA 01/01"));
    EXPECT_EQ(em36.Linha(1, 13), em35.Linha(1, 13));
}

// 37: 5 instalments → the first four on line 26, each right-aligned in 30 columns from 7, 37, 67
// and 97; the driver without a carrier, the vehicle's plate and state, blank without a vehicle;
// the order's payment plan beside the operation, blank without one; "Diversos" in 103–116; the X
// in 84 (out) and 100 (in).
TEST_F(LayoutFormulario34Test, Layout37ParcelasTransporteEPlano)
{
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvparcod, pvrcaparcod, pvppcod) "
                              "select 1, 8637, 30, 22, min(ppcod) from pp on conflict do nothing"));
    TNotaTeste cinco = NotaFormulario(3701, {{9101, 1, 10, 0, 5102}, {9102, 1, 10, 0, 5405}},
                                      OperacaoLayout(37), 5);
    cinco.Pedido = 8637;
    TNotaTeste semVeiculo = NotaFormulario(3702, {{9101, 1, 10}}, OperacaoLayout(37), 0);
    TNotaTeste entrada = NotaFormulario(3703, {{9101, 1, 10}}, EntradaLayout(37), 0);
    Garante({cinco, semVeiculo, entrada});
    Transporte(3701, 0, 9960);
    Transporte(3702, Variant::Null(), 9960);
    ExecutaSQL(QStringLiteral("update nf set nfveicod = 9960 where nfcod = :0"), CodigoNota(3701));

    const TLeitorSaidaTexto leitor(ImprimeLayout(37, {3701}, true));
    const QStringList valores{QStringLiteral("250,75"), QStringLiteral("501,50"),
                              QStringLiteral("752,25"), QStringLiteral("1.003,00")};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(leitor.Texto(1, 26, 7 + 30 * i, 30).endsWith(QStringLiteral(" ") + valores[i]))
            << i;
    EXPECT_TRUE(leitor.Texto(1, 26, 7, 30).contains(QStringLiteral("-1 BO 08/02/2027 ")));
    EXPECT_EQ(leitor.Linha(1, 26).size(), 126);
    EXPECT_EQ(leitor.Procura(QStringLiteral("1.253,75")).Pagina, 0);
    EXPECT_EQ(leitor.Texto(1, 12, 52, 50).trimmed(),
              RetornaValorSQL(QStringLiteral("select ppdes from pp where ppcod = (select pvppcod "
                                             "from pv where pvcod = 8637 and pvempparcod = 1)"))
                  .AsString()
                  .trimmed());
    EXPECT_EQ(leitor.Texto(1, 12, 103, 14).trimmed(), QStringLiteral("Diversos"));
    EXPECT_EQ(leitor.Texto(1, 5, 84, 1), QStringLiteral("X"));
    EXPECT_EQ(leitor.Texto(1, 72, 7, 52).trimmed(), QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    EXPECT_EQ(leitor.Texto(1, 72, 93, 22),
              AlinhaTexto(QStringLiteral("ABC1D23"), 22, QLatin1Char('d'), true));
    EXPECT_EQ(leitor.Texto(1, 72, 116, 11), QStringLiteral("         SP"));
    EXPECT_TRUE(leitor.Linha(1, 79).contains(QStringLiteral(" MOT:9960 ")));

    const TLeitorSaidaTexto sem(ImprimeLayout(37, {3702}, true));
    EXPECT_EQ(sem.Texto(1, 72, 7, 52).trimmed(), QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    EXPECT_TRUE(sem.Texto(1, 72, 93, 34).trimmed().isEmpty());
    EXPECT_TRUE(sem.Texto(1, 12, 52, 50).trimmed().isEmpty());
    EXPECT_TRUE(sem.Linha(1, 26).trimmed().isEmpty());

    const TLeitorSaidaTexto e(ImprimeEntrada(37, 3703));
    EXPECT_EQ(e.Texto(1, 5, 100, 1), QStringLiteral("X"));
    EXPECT_TRUE(e.Texto(1, 5, 1, 99).trimmed().isEmpty());
}

// 37's reference line: "FOLHA:01/01 Fant:… Car:… RCA:… MOT:… Ped.:…" then the client's order
// and contact, cut at 149 with the contact lost first; a return puts "Dev.NF:" in their place
// (cut at 146). The number in plain format on 86, the stub on 87, nothing after it.
TEST_F(LayoutFormulario34Test, Layout37Referencias)
{
    Garante({NotaFormulario(3704, {{9101, 1, 10}}, OperacaoLayout(37), 0),
             NotaFormulario(3705, {{9101, 1, 10}}, OperacaoLayout(37), 0)});
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
               CodigoNota(3705));
    // a trade name and a contact of 40 each: the line is longer than 149
    const QString fantasia = QStringLiteral("FANTASIA ") + QString(31, u'F'),
                  contato = QStringLiteral("FALAR COM O GERENTE DE COMPRAS ") + QString(9, u'Z');
    const QString fantasiaAnterior =
        RetornaValorSQL(QStringLiteral("select parfan from par where parcod = 30")).AsString();
    const QString contatoAnterior =
        RetornaValorSQL(QStringLiteral("select coalesce(clicontato, '') from cli where cliparcod = "
                                       "30"))
            .AsString();
    ExecutaSQL(QStringLiteral("update par set parfan = :0 where parcod = 30"), fantasia);
    ExecutaSQL(QStringLiteral("update cli set clicontato = :0 where cliparcod = 30"), contato);

    const TLeitorSaidaTexto leitor(ImprimeLayout(37, {3704}, true));
    const QString referencias = QStringLiteral("FOLHA:01/01 Fant:") + fantasia +
                                QStringLiteral(" Car:9961 RCA:0022 MOT:0000 Ped.:8601 "
                                               "Ped.Cli.:PC-1234 Contato: ");
    const QString linha = leitor.Texto(1, 79, 7);
    EXPECT_GT((referencias + contato).size(), 149);
    EXPECT_EQ(linha, (referencias + contato).left(149));
    EXPECT_EQ(leitor.Texto(1, 86, 1), QString(38, u' ') + QStringLiteral("3704"));
    EXPECT_TRUE(leitor.Texto(1, 87, 39).startsWith(QStringLiteral("60.746.948/0001-12 - ") +
                                                   fantasia + QStringLiteral(" - 30")));
    EXPECT_EQ(leitor.Linhas(1).size(), 87);

    const TLeitorSaidaTexto devolucao(ImprimeLayout(37, {3705}, true));
    EXPECT_EQ(devolucao.Texto(1, 79, 7).trimmed(),
              referencias.left(referencias.indexOf(QStringLiteral(" Ped.Cli."))) +
                  QStringLiteral(" Dev.NF:000077-1"));
    ExecutaSQL(QStringLiteral("update par set parfan = :0 where parcod = 30"), fantasiaAnterior);
    ExecutaSQL(QStringLiteral("update cli set clicontato = :0 where cliparcod = 30"),
               contatoAnterior);
}

// 37 with elqinf 10 and 12 items: 9 on page 1, 136 asterisks and " Continua" on 63, the asterisk
// lines of 146 and "FOLHA 01/02" on 79, the number and the stub on both pages; nothing in the
// file before the first line and no form feed in it.
TEST_F(LayoutFormulario34Test, Layout37Continuacao)
{
    Garante({NotaFormulario(3706, ItensSimples(12), OperacaoLayout(37), 0)});
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 37"));
    const QByteArray bytes = ImprimeLayout(37, {3706}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_FALSE(leitor.Linha(1, 39).trimmed().isEmpty());
    EXPECT_TRUE(leitor.Linha(1, 40).trimmed().isEmpty());
    EXPECT_EQ(leitor.Texto(1, 63, 7), QString(136, u'*') + QStringLiteral(" Continua"));
    for (int linha : {66, 68, 72, 74, 76})
        EXPECT_EQ(leitor.Texto(1, linha, 7), QString(146, u'*')) << linha;
    EXPECT_EQ(leitor.Texto(1, 79, 7, 11), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(2, 79, 7, 11), QStringLiteral("FOLHA:02/02"));
    for (int p : {1, 2}) {
        EXPECT_EQ(leitor.Linha(p, 86).trimmed(), QStringLiteral("3706")) << p;
        EXPECT_EQ(leitor.Linhas(p).size(), 87) << p;
    }
    EXPECT_FALSE(bytes.contains("\x1b\x4a"));
    const QByteArray arquivo = ImprimeLayout(37, {3706}, false);
    EXPECT_EQ(arquivo.count('\x0c'), 0);
    EXPECT_TRUE(arquivo.startsWith(" \r\n"));
}

// 31 with elqinf 10: 18 items and the observation's blank line (19 lines) → 3 pages, 17 items (18
// lines) → 2. The continued footer carries " Continua" on 58 after 16 blanks and 110 asterisks,
// 120 asterisks on 60 to 69; the page, trade name and references on every page; the stub on 89 and
// one blank on 91 (one past the page).
TEST_F(LayoutFormulario34Test, Layout31PaginasEContinuacao)
{
    Garante({NotaFormulario(3101, ItensSimples(18), OperacaoLayout(31), 0),
             NotaFormulario(3102, ItensSimples(17), OperacaoLayout(31), 0)});
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 31"));
    const QByteArray bytes = ImprimeLayout(31, {3101}, true);
    const TLeitorSaidaTexto tres(bytes);
    ASSERT_EQ(tres.Paginas(), 3) << DumpSaidaTexto(bytes).toStdString();
    const QString brancos(16, u' ');
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(
            tres.Texto(p, 77, 1, 48),
            brancos +
                QStringLiteral("FOLHA:%1/03  Fantasia:BOA COMPRA").arg(p, 2, 10, QLatin1Char('0')))
            << p;
        EXPECT_TRUE(tres.Linha(p, 78).contains(QStringLiteral("  Pedido: 008601"))) << p;
        EXPECT_TRUE(tres.Linha(p, 89).endsWith(QStringLiteral("003101"))) << p;
        EXPECT_EQ(tres.Linha(p, 91), QStringLiteral(" ")) << p;
        EXPECT_EQ(tres.Linhas(p).size(), 91) << p;
    }
    for (int p : {1, 2}) {
        EXPECT_EQ(tres.Linha(p, 58), brancos + QString(110, u'*') + QStringLiteral(" Continua"))
            << p;
        for (int linha : {60, 64, 67, 69})
            EXPECT_EQ(tres.Linha(p, linha), brancos + QString(120, u'*')) << p << linha;
    }
    EXPECT_EQ(tres.Procura(QStringLiteral("1.234,50")).Pagina, 3);
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(31, {3102}, true)).Paginas(), 2);
}

// 31: "XX" in 93–94 for an outgoing invoice, 111–112 for an incoming one; "Diversos" cut to
// "Divers"; the product code "#000000" and the stored item total; 5 instalments → 4 on line 26
// from column 40, none → no row.
TEST_F(LayoutFormulario34Test, Layout31MarcaItensEParcelas)
{
    Garante({NotaFormulario(3103, {{9101, 2, 30, 12, 5102}, {9102, 1, 10, 0, 5405}},
                            OperacaoLayout(31), 5),
             NotaFormulario(3104, {{9101, 1, 10}}, EntradaLayout(31), 0)});
    const TLeitorSaidaTexto saida(ImprimeLayout(31, {3103}, true));
    EXPECT_EQ(saida.Texto(1, 7, 93, 2), QStringLiteral("XX"));
    EXPECT_TRUE(saida.Texto(1, 7, 95, 18).trimmed().isEmpty());
    EXPECT_EQ(saida.Texto(1, 17, 49, 6), QStringLiteral("Divers"));
    const QString item = saida.Linha(1, saida.Procura(QStringLiteral("009101")).Linha);
    EXPECT_EQ(item.mid(16, 9), QStringLiteral("009101   "));
    EXPECT_EQ(item.mid(115, 20).trimmed(), QStringLiteral("30,00"));
    EXPECT_EQ(saida.Texto(1, 26, 1, 39), QString(39, u' '));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            saida.Texto(1, 26, 40 + 30 * i, 30).contains(QStringLiteral("-%1 BO ").arg(i + 1)))
            << i;
    EXPECT_EQ(saida.Procura(QStringLiteral("1.253,75")).Pagina, 0);

    const TLeitorSaidaTexto entrada(ImprimeEntrada(31, 3104));
    EXPECT_EQ(entrada.Texto(1, 7, 111, 2), QStringLiteral("XX"));
    EXPECT_TRUE(entrada.Texto(1, 7, 1, 110).trimmed().isEmpty());
    EXPECT_TRUE(entrada.Linha(1, 26).trimmed().isEmpty());
}

// 40: "S" → the X in 96 beside the number on line 7, nothing on 9; another nature → the number on
// 7 and the X alone on 9. The plate state and the carrier's state one letter per 5-column box; 5
// instalments → 4 on 25 from column 5; the references on 79–81, the returned invoice on 81; the
// number in plain format on 85 from column 1.
TEST_F(LayoutFormulario34Test, Layout40MarcaEstadosEReferencias)
{
    Garante({NotaFormulario(4001, {{9101, 1, 10}}, OperacaoLayout(40), 5),
             NotaFormulario(4002, {{9101, 1, 10}}, EntradaLayout(40), 0)});
    Transporte(4001, 9960, Variant::Null());
    ExecutaSQL(QStringLiteral("update nf set nfveicod = 9960, nfdevnum = 77, nfdevserie = '1' "
                              "where nfcod = :0"),
               CodigoNota(4001));

    const TLeitorSaidaTexto saida(ImprimeLayout(40, {4001}, true));
    EXPECT_EQ(saida.Texto(1, 7, 94, 3), QStringLiteral("  X"));
    EXPECT_EQ(saida.Linha(1, 7).trimmed(),
              QStringLiteral("X") + QString(47, u' ') + QStringLiteral("004001"));
    EXPECT_TRUE(saida.Linha(1, 9).trimmed().isEmpty());
    EXPECT_EQ(saida.Texto(1, 72, 105, 10), QStringLiteral("  S    P  "));
    EXPECT_EQ(saida.Texto(1, 74, 105, 10), QStringLiteral("  S    P  "));
    EXPECT_EQ(saida.Texto(1, 72, 77, 21).trimmed(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(saida.Texto(1, 25, 1, 4), QStringLiteral("    "));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            saida.Texto(1, 25, 5 + 30 * i, 30).contains(QStringLiteral("-%1 BO ").arg(i + 1)))
            << i;
    EXPECT_EQ(saida.Procura(QStringLiteral("1.253,75")).Pagina, 0);
    EXPECT_TRUE(saida.Linha(1, 79).startsWith(QStringLiteral("FOLHA:01/01 Fant:BOA COMPRA")));
    EXPECT_TRUE(
        saida.Linha(1, 80).startsWith(QStringLiteral("Car:9961 RCA:0022 MOT:0000 Ped.:8601")));
    EXPECT_EQ(saida.Linha(1, 81).trimmed(), QStringLiteral("Dev.NF:000077-1"));
    EXPECT_EQ(saida.Linha(1, 85), QStringLiteral("4001"));

    const TLeitorSaidaTexto entrada(ImprimeEntrada(40, 4002));
    EXPECT_EQ(entrada.Texto(1, 7, 1, 96), QString(96, u' '));
    EXPECT_TRUE(entrada.Linha(1, 7).endsWith(QStringLiteral("004002")));
    EXPECT_EQ(entrada.Linha(1, 9), QString(95, u' ') + QStringLiteral("X"));
    EXPECT_TRUE(entrada.Linha(1, 81).startsWith(QStringLiteral("Ped.Cli.:PC-1234 Contato: ")));
    EXPECT_TRUE(entrada.Texto(1, 72, 105, 10).trimmed().isEmpty());
}

// The family's print state: a reachable printer marks the invoice printed under each form; an
// unreachable one raises to the caller and leaves it unmarked ("FT", no 'IM' row) — the marks are
// kept only once the output is delivered.
TEST_F(LayoutFormulario34Test, EstadoSoComSaidaEntregue)
{
    for (int codigo : {34, 35, 37, 31, 40}) {
        SCOPED_TRACE(codigo);
        const int numero = 3900 + codigo;
        Garante({NotaFormulario(numero, {{9101, 1, 10}}, OperacaoLayout(codigo), 0)});
        Desmarca({numero});
        EXPECT_THROW(
            LayoutDoCodigo(codigo).Imprime(SelecaoDe({numero}, QStringLiteral("S"), codigo),
                                           QString(), QStringLiteral("LPT9"), false),
            EInOutError);
        EXPECT_EQ(Marcas(numero), 0);
        EXPECT_EQ(Status(numero), QStringLiteral("FT"));
        ImprimeLayout(codigo, {numero}, true);
        EXPECT_EQ(Marcas(numero), 1);
        EXPECT_EQ(Status(numero), QStringLiteral("IM"));
    }
}

} // namespace
