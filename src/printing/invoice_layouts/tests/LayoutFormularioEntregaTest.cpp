// Forms 18 to 21 over invoices built for each case: layout 18's receivable documents, delivery
// lines, classification letters with their legend, RENASEM numbers and pages; layout 19's line
// feed outside the count, margin, discount columns, accent-free observation and its file;
// layout 20's print state, operation 214, tax messages by recipient, instalments and the shorter
// continuation before an observation line; layout 21's basket blocks.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

constexpr int AcompanhamentoAC18 = 9981, DevolucaoDC18 = 9982, DevolucaoDF18 = 9983,
              DevolucaoDF20 = 9984, Operacao214 = 214;

class LayoutFormularioEntregaTest : public LayoutNota16Test
{
protected:
    void SetUp() override
    {
        LayoutNota16Test::SetUp();
        Restaura();
    }
    // What a case changes of the shared rows goes back, so that the other suites' goldens see
    // the fixture as it was.
    void TearDown() override
    {
        Restaura();
        LayoutNota16Test::TearDown();
    }
    static void Restaura()
    {
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod in (18, 19, 20, 21)"));
        ExecutaSQL(QStringLiteral("update est set estclfiscal = null, est_renasem = null where "
                                  "estempparcod = 1 and estprocod between 9101 and 9105"));
        ExecutaSQL(QStringLiteral("update cli set clicepent = null, clifoneent = null where "
                                  "cliparcod = 30"));
    }

    static TNotaTeste Nota(int numero, QList<TItemTeste> itens, int operacao, int parcelas = 0)
    {
        return NotaFormulario(numero, std::move(itens), operacao, parcelas);
    }
    // One receivable document per instalment of the invoice (the last in `tipoUltimo`), due 30
    // days apart, worth 100 × its number.
    static void Documentos(int numero, int quantos, int tipoUltimo = 2)
    {
        ExecutaSQL(QStringLiteral(
                       "with d as (insert into doc (docempparcod, docsta, docdvenc, docv, "
                       "doctccod) select 1, 'LA', date '2027-01-09' + 30 * g, 100 * g, case when "
                       "g = :0 then :1 else 2 end from generate_series(1, :0) g returning doccod, "
                       "docv) insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, "
                       "cdedoccod) select 1, :2, cast(docv / 100 as integer), doccod from d"),
                   VarArrayOf({quantos, tipoUltimo, CodigoNota(numero)}));
    }
    // Layout `codigo` printing invoice `numero` of nature `natureza` to the printer.
    QByteArray ImprimeNatureza(int codigo, int numero, const QString &natureza)
    {
        QFile::remove(Porta());
        LayoutDoCodigo(codigo).Imprime(SelecaoDe({numero}, natureza, codigo), QString(),
                                       QStringLiteral("LPT1"), false);
        QFile f(Porta());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QString Asteriscos(int n) { return RepeteCaractere(QLatin1Char('*'), n); }
};

// The letters of the classifications from "A" in the order they first come, one per
// classification; on past "Z" through the character set; the legend gives the entries in that
// order and then nothing.
TEST_F(LayoutFormularioEntregaTest, Layout18LetrasDasClassificacoes)
{
    TLayoutNota18 layout;
    QString letras;
    for (const char *c : {"C1", "C2", "C1", "C3", "C4", "C5", "C6", "C7", "c1"})
        letras += layout.LetraClassificacao(QString::fromLatin1(c));
    EXPECT_EQ(letras, QStringLiteral("ABACDEFGH")); // case-sensitive: "c1" is new
    QStringList legenda;
    for (int i = 0; i < 6; ++i)
        legenda << layout.ProximaLegenda();
    EXPECT_EQ(legenda.first(), QStringLiteral("A - C1          "));
    EXPECT_EQ(legenda.last().trimmed(), QStringLiteral("F - C6"));
    EXPECT_EQ(layout.ProximaLegenda().trimmed(), QStringLiteral("G - C7"));
    layout.ProximaLegenda();
    EXPECT_EQ(layout.ProximaLegenda(), QString());

    TLayoutNota18 outra;
    QChar ultima;
    for (int i = 0; i < 28; ++i)
        ultima = outra.LetraClassificacao(QStringLiteral("K%1").arg(i));
    EXPECT_EQ(ultima, QLatin1Char('\\')); // "A" + 27: after "Z" come "[" and "\"
}

// The receivable documents four by four on lines 20 to 22 (twelve at most), "Forma de Pagto" of
// the document where the block stopped; "Diversos" for two CFOPs; the X by nature; no carrier, no
// line 65; the return line; the number in double width at lines 2 and 83.
TEST_F(LayoutFormularioEntregaTest, Layout18CabecalhoDocumentosERodape)
{
    TNotaTeste treze = Nota(1811, {{9101, 1, 10}, {9102, 2, 20, 0, 5405}}, OperacaoLayout(18), 13);
    treze.Carregamento = SemTransportadora;
    TNotaTeste nenhum = Nota(1812, {{9101, 1, 10}}, DevolucaoDC18);
    Garante({treze, nenhum});
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from cde where cdecprpgcprcod = :0"),
                           CodigoNota(1811))) {
        Documentos(1811, 13, 9990);
        ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
                   CodigoNota(1811));
    }

    const QByteArray bytes = ImprimeLayout(18, {1811}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
    for (int linha = 0; linha < 3; ++linha)
        for (int celula = 0; celula < 4; ++celula) {
            const int n = linha * 4 + celula + 1;
            EXPECT_EQ(leitor.Texto(1, 20 + linha, 1 + 30 * celula, 30),
                      AlinhaTexto(QStringLiteral("  %1").arg(n), 5, QLatin1Char('e'), true) +
                          QDate(2027, 1, 9).addDays(30 * n).toString(QStringLiteral("dd/MM/yyyy")) +
                          QLatin1Char(' ') +
                          AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00 "), 100.0 * n), 14,
                                      QLatin1Char('e'), true))
                << n;
        }
    EXPECT_EQ(leitor.Procura(QStringLiteral("1.300,00")).Pagina, 0);
    EXPECT_EQ(leitor.Texto(1, 73, 21, 34).trimmed(), QStringLiteral("Forma de Pagto: CH/DH"));
    EXPECT_EQ(leitor.Texto(1, 10, 45, 18).trimmed(), QStringLiteral("Diversos"));
    EXPECT_EQ(leitor.Texto(1, 5, 100, 13), QStringLiteral("X            "));
    EXPECT_EQ(leitor.Linha(1, 65).trimmed(), QString());
    EXPECT_TRUE(leitor.Linha(1, 76).startsWith(QStringLiteral("Pedido: 8601")));
    EXPECT_EQ(leitor.Linha(1, 77), QStringLiteral("Dev. ref. Nota Fiscal: 000077-1"));
    const QByteArray numero = "\x0e" + QByteArray(63, ' ') + QByteArrayLiteral("001811\x14\r\n");
    EXPECT_EQ(bytes.count(numero), 2);
    EXPECT_EQ(leitor.Linha(1, 83).trimmed(), QStringLiteral("001811"));

    // an incoming "DC": the X in column 112, blank delivery lines, no documents
    const TLeitorSaidaTexto dc(ImprimeNatureza(18, 1812, QStringLiteral("E")));
    EXPECT_EQ(dc.Texto(1, 5, 100, 13), QStringLiteral("            X"));
    EXPECT_EQ(dc.Linha(1, 24).trimmed(), QString());
    for (int linha = 20; linha <= 22; ++linha)
        EXPECT_EQ(dc.Linha(1, linha).trimmed(), QString()) << linha;
    EXPECT_EQ(dc.Texto(1, 73, 21, 34).trimmed(), QStringLiteral("Forma de Pagto:"));
}

// "AC" takes the delivery address on lines 15 and 17 and leaves the company message out; another
// type takes the party's own; the delivery lines from column 73 at lines 24 and 25, blank for
// "DF".
TEST_F(LayoutFormularioEntregaTest, Layout18EnderecoPorTipo)
{
    ExecutaSQL(QStringLiteral("update conf set confmensnf = 'MENSAGEM DA EMPRESA' where "
                              "confempparcod = 1"));
    ExecutaSQL(QStringLiteral("update cli set clicepent = '09999000', clifoneent = '1133334444' "
                              "where cliparcod = 30"));
    Garante({Nota(1821, {{9101, 1, 10}}, OperacaoLayout(18)),
             Nota(1822, {{9101, 1, 10}}, AcompanhamentoAC18),
             Nota(1823, {{9101, 1, 10}}, DevolucaoDF18)});
    const TLeitorSaidaTexto ve(ImprimeLayout(18, {1821}, true));
    const TLeitorSaidaTexto ac(ImprimeLayout(18, {1822}, true));
    const TLeitorSaidaTexto df(ImprimeLayout(18, {1823}, true));
    const QString entrega =
        RetornaValorSQL(QStringLiteral("select cliruaent from cli where cliparcod = 30"))
            .AsString();
    const QString rua =
        RetornaValorSQL(QStringLiteral("select parrua from par where parcod = 30")).AsString();
    EXPECT_TRUE(ve.Linha(1, 15).startsWith(rua));
    EXPECT_TRUE(ac.Linha(1, 15).startsWith(entrega));
    // the party's postal code and phone, or the delivery address's
    EXPECT_EQ(ve.Texto(1, 15, 110, 15).trimmed(), QStringLiteral("02011000"));
    EXPECT_EQ(ve.Texto(1, 17, 56, 27).trimmed(), QStringLiteral("29590000"));
    EXPECT_EQ(ac.Texto(1, 15, 110, 15).trimmed(), QStringLiteral("09999000"));
    EXPECT_EQ(ac.Texto(1, 17, 56, 27).trimmed(), QStringLiteral("1133334444"));
    EXPECT_NE(ve.Procura(QStringLiteral("MENSAGEM DA EMPRESA")).Pagina, 0);
    EXPECT_EQ(ac.Procura(QStringLiteral("MENSAGEM DA EMPRESA")).Pagina, 0);
    EXPECT_EQ(ve.Texto(1, 24, 1, 72), QString(72, QLatin1Char(' ')));
    EXPECT_TRUE(ve.Texto(1, 24, 73).startsWith(entrega + QStringLiteral(", ")));
    EXPECT_EQ(df.Linha(1, 24).trimmed(), QString());
    EXPECT_EQ(df.Linha(1, 25).trimmed(), QString());
}

// Items by description with the letter of their classification, the legend beside the order
// lines of the last page only, the RENASEM numbers once each, the latest first; the line count
// equal to elqinf keeps one page, one line more breaks before the observation.
TEST_F(LayoutFormularioEntregaTest, Layout18ClassificacoesRenasemEPaginas)
{
    ExecutaSQL(QStringLiteral("update est set estclfiscal = 'CL' || estprocod, est_renasem = case "
                              "estprocod when 9101 then 'R-BBB' when 9102 then '' else 'R-AAA' end "
                              "where estempparcod = 1 and estprocod between 9101 and 9105"));
    // by description: ACUCAR (9104), ARROZ (9101), CAFE (9105)
    Garante({Nota(1831, {{9105, 1, 10}, {9101, 1, 10}, {9104, 1, 10}}, OperacaoLayout(18))});
    const QByteArray bytes = ImprimeLayout(18, {1831}, true);
    const TLeitorSaidaTexto leitor(bytes);
    const QStringList letras{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(leitor.Texto(1, 29 + i, 60, 4).trimmed(), letras.at(i))
            << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 71, 55, 16), QStringLiteral("A - CL9104      "));
    EXPECT_EQ(leitor.Texto(1, 73, 55, 16).trimmed(), QStringLiteral("C - CL9105"));
    EXPECT_EQ(leitor.Texto(1, 74, 55).trimmed(), QString());
    const TLeitorSaidaTexto::TPosicao b = leitor.Procura(QStringLiteral("RENASEM : R-BBB"));
    const TLeitorSaidaTexto::TPosicao a = leitor.Procura(QStringLiteral("RENASEM : R-AAA"));
    ASSERT_NE(b.Pagina, 0);
    EXPECT_EQ(a.Linha, b.Linha + 1);
    EXPECT_EQ(QString::fromLatin1(bytes).count(QStringLiteral("R-AAA")), 1);

    // elqinf 10: 8 items and the two observation lines are the ten lines of one page
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 18"));
    Garante({Nota(1832, ItensSimples(8), OperacaoLayout(18), 2),
             Nota(1833, ItensSimples(9), OperacaoLayout(18), 2)});
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from cde where cdecprpgcprcod = :0"),
                           CodigoNota(1833)))
        Documentos(1833, 2);
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(18, {1832}, true)).Paginas(), 1);
    const QByteArray duas = ImprimeLayout(18, {1833}, true);
    const TLeitorSaidaTexto nove(duas);
    ASSERT_EQ(nove.Paginas(), 2) << DumpSaidaTexto(duas).toStdString();
    EXPECT_EQ(nove.Linha(1, 55), Asteriscos(120) + QStringLiteral(" Continua ") + Asteriscos(11));
    EXPECT_EQ(nove.Linha(1, 58), Asteriscos(141));
    EXPECT_EQ(nove.Texto(1, 70, 1, 25).trimmed(), QStringLiteral("FOLHA 01/02"));
    for (int linha = 71; linha <= 77; ++linha)
        EXPECT_EQ(nove.Linha(1, linha), Asteriscos(70)) << linha;
    // every page repeats the header, the instalments and the delivery lines
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(nove.Linha(p, 2).trimmed(), QStringLiteral("001833")) << p;
        EXPECT_TRUE(nove.Linha(p, 20).startsWith(QStringLiteral("  1"))) << p;
        EXPECT_FALSE(nove.Texto(p, 24, 73).trimmed().isEmpty()) << p;
    }
    EXPECT_EQ(nove.Texto(2, 70, 1, 15).trimmed(), QStringLiteral("FOLHA 02/02"));
    EXPECT_EQ(nove.Texto(2, 70, 55).trimmed(), QStringLiteral("Legenda Cl.Fisc"));
}

// The file: no set-up, form feeds or print state; ESC J 11 at the head of every page.
TEST_F(LayoutFormularioEntregaTest, Layout18Arquivo)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 18"));
    Garante({Nota(1841, ItensSimples(9), OperacaoLayout(18))});
    Desmarca({1841});
    const QByteArray bytes = ImprimeLayout(18, {1841}, false);
    EXPECT_TRUE(bytes.startsWith("\x1b\x4a\x0b")) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(bytes.count("\x1b\x4a\x0b"), 2);
    EXPECT_FALSE(bytes.contains('\x0c'));
    EXPECT_FALSE(bytes.contains("\x1b\x78"));
    EXPECT_EQ(Marcas(1841), 0);
}

// The line feed after line 2 outside the count: every later line one physical line lower, the
// continuation on physical line 55 after elqinf − 2 items; the 22-column margin; "Divers"; six
// instalments of seven; the discount share and value (blank share for a total of 0); the
// observation as one accent-free paragraph; the return line; no loading, no loading number.
TEST_F(LayoutFormularioEntregaTest, Layout19Formulario)
{
    ExecutaSQL(QStringLiteral("update conf set confmensnf = 'Mensagem é da empresa' where "
                              "confempparcod = 1"));
    TNotaTeste n = Nota(1911, {{9101, 2, 18, 10}, {9102, 1, 5, 0, 5405}}, OperacaoLayout(19), 7);
    n.Observacao = QStringLiteral("Observação com acentuação\r\nsegunda linha");
    Garante({n});
    ExecutaSQL(QStringLiteral("update nfi set nfivdesc = 5, nfivldesc = 5 where nfinfcod = :0"),
               CodigoNota(1911));
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 77, nfdevserie = '1' where nfcod = :0"),
               CodigoNota(1911));
    const QByteArray bytes = ImprimeLayout(19, {1911}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
    const QString margem(22, QLatin1Char(' '));
    EXPECT_EQ(leitor.Linha(1, 3), QString());
    // line 6 on physical line 7, from column 23
    EXPECT_EQ(leitor.Texto(1, 7, 1, 41), margem + QStringLiteral("VENDA FORMULARIO 19"));
    EXPECT_EQ(leitor.Texto(1, 7, 52, 6), QStringLiteral("Divers"));
    EXPECT_EQ(leitor.Texto(1, 3, 90, 1), QString()); // the X is on line 2
    EXPECT_EQ(leitor.Texto(1, 2, 90, 1), QStringLiteral("X"));
    EXPECT_EQ(leitor.Texto(1, 17, 23, 9).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(leitor.Texto(1, 18, 99, 9).trimmed(), QStringLiteral("6"));
    EXPECT_EQ(leitor.Procura(QStringLiteral("1.755,25")).Pagina, 0);
    // items on lines 25 on (physical 26): sold total 20,00, 25,0 % of it, 5,00
    EXPECT_EQ(leitor.Texto(1, 26, 108, 26), QStringLiteral("      20,00 25,0      5,00"));
    EXPECT_EQ(leitor.Texto(1, 27, 108, 26), QStringLiteral("       0,00           5,00"));
    EXPECT_EQ(leitor.Linha(1, 28), margem + QLatin1Char(' '));
    EXPECT_EQ(leitor.Linha(1, 29), margem + QStringLiteral("Observacao com acentuacao segunda "
                                                           "linha   Mensagem e da empresa"));
    EXPECT_EQ(leitor.Texto(1, 76, 23), QStringLiteral("Dev.NF:000077-1          "));
    EXPECT_TRUE(leitor.Linha(1, 75).contains(QStringLiteral("Ped.Cli: PC-1234")));
    EXPECT_TRUE(leitor.Linha(1, 71).contains(QStringLiteral("09/12/2026")));

    // without loading: "No Carga: " alone, the carrier's name empty beside the freight code
    TNotaTeste semCarga = Nota(1914, {{9101, 1, 10}}, OperacaoLayout(19));
    semCarga.Carregamento = 0;
    Garante({semCarga});
    const TLeitorSaidaTexto semCarregamento(ImprimeLayout(19, {1914}, true));
    EXPECT_EQ(semCarregamento.Texto(1, 69, 48, 25),
              QStringLiteral("No Carga: ") + QString(15, u' '));
    EXPECT_EQ(semCarregamento.Texto(1, 63, 23, 58).trimmed(), QString());
    EXPECT_EQ(semCarregamento.Texto(1, 63, 81, 16).trimmed(), QStringLiteral("1"));

    // elqinf 10: ten item lines fit one page; eleven give eight, the continuation on physical
    // line 55 and three more
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 19"));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = '' where confempparcod = 1"));
    Garante({Nota(1912, ItensSimples(10), OperacaoLayout(19)),
             Nota(1913, ItensSimples(11), OperacaoLayout(19))});
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(19, {1912}, true)).Paginas(), 1);
    const QByteArray onze = ImprimeLayout(19, {1913}, false);
    const TLeitorSaidaTexto paginas(onze);
    ASSERT_EQ(paginas.Paginas(), 2) << DumpSaidaTexto(onze).toStdString();
    EXPECT_EQ(paginas.Texto(1, 33, 23, 3), QStringLiteral("910"));
    EXPECT_EQ(paginas.Linha(1, 34).trimmed(), QString());
    EXPECT_EQ(paginas.Linha(1, 55),
              margem + Asteriscos(100) + QStringLiteral(" Continua ") + Asteriscos(6));
    EXPECT_EQ(paginas.Texto(2, 28, 23, 4), QStringLiteral("9102"));
    EXPECT_EQ(paginas.Linha(2, 29), margem + QLatin1Char(' '));
    // "Notas.txt": ESC J 1 at each page head and the form feeds, no set-up, no print state
    EXPECT_TRUE(onze.startsWith("\x1b\x4a\x01"));
    EXPECT_EQ(onze.count("\x1b\x4a\x01"), 2);
    EXPECT_EQ(onze.count('\x0c'), 2);
    EXPECT_EQ(Marcas(1913), 0);
}

// The print state in both modes ("<Arquivo>" writes "Nota.txt"); an unreachable printer marks
// nothing; operation 214 leaves the exit date and time out; every invoice ends with a form feed.
TEST_F(LayoutFormularioEntregaTest, Layout20EstadoEOperacao214)
{
    TNotaTeste venda = Nota(4011, {{9101, 1, 10}}, OperacaoLayout(20));
    TNotaTeste remessa = Nota(4012, {{9101, 1, 10}}, Operacao214);
    Garante({venda, remessa});
    Desmarca({4011, 4012});
    const QByteArray arquivo = ImprimeLayout(20, {4011}, false);
    EXPECT_EQ(Marcas(4011), 1);
    EXPECT_TRUE(arquivo.endsWith("\x0c"));
    EXPECT_TRUE(arquivo.startsWith("\x1b\x4a\x01"));
    const TLeitorSaidaTexto comHora(arquivo);
    EXPECT_EQ(comHora.Texto(1, 20, 116).trimmed(), QStringLiteral("11/12/2026"));
    EXPECT_EQ(comHora.Texto(1, 23, 117).trimmed(), QStringLiteral("08:15:42"));

    EXPECT_THROW(LayoutDoCodigo(20).Imprime(SelecaoDe({4012}, QStringLiteral("S"), 20), QString(),
                                            QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(4012), 0);

    const QByteArray impressora = ImprimeLayout(20, {4011, 4012}, true);
    EXPECT_EQ(Marcas(4012), 1);
    const TLeitorSaidaTexto duas(impressora);
    ASSERT_EQ(duas.Paginas(), 2);
    EXPECT_EQ(duas.Texto(2, 20, 116).trimmed(), QString());
    EXPECT_EQ(duas.Texto(2, 23, 117).trimmed(), QString());
    EXPECT_EQ(impressora.count('\x0c'), 2);
    EXPECT_TRUE(impressora.endsWith("\x0c"));
}

// Tax messages only for ICMS payers, nfobs only for "DF"/"AR" (with the suppliers' messages).
TEST_F(LayoutFormularioEntregaTest, Layout20ObservacaoPorDestinatario)
{
    TNotaTeste contribuinte = Nota(4021, {{9101, 1, 10}}, OperacaoLayout(20));
    TNotaTeste naoContribuinte = Nota(4022, {{9101, 1, 10}}, OperacaoLayout(20));
    naoContribuinte.Cliente = 31;
    TNotaTeste df = Nota(4023, {{9101, 1, 10}}, DevolucaoDF20);
    df.Cliente = 9960;
    for (TNotaTeste *n : {&contribuinte, &naoContribuinte, &df}) {
        n->MensagemFiscal = true;
        n->Observacao = QStringLiteral("OBSERVACAO DA NOTA");
    }
    Garante({contribuinte, naoContribuinte, df});
    const QString mensagem = QStringLiteral("ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA");
    struct Caso
    {
        int numero;
        bool mensagem, observacao;
    };
    for (const Caso &c :
         {Caso{4021, true, false}, Caso{4022, false, false}, Caso{4023, true, true}}) {
        const QByteArray bytes = ImprimeLayout(20, {c.numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        EXPECT_EQ(leitor.Procura(mensagem).Pagina != 0, c.mensagem)
            << c.numero << DumpSaidaTexto(bytes).toStdString();
        EXPECT_EQ(leitor.Procura(QStringLiteral("OBSERVACAO DA NOTA")).Pagina != 0, c.observacao)
            << c.numero;
    }
    // "DF": nfobs first, then the messages, as one paragraph after the item
    const TLeitorSaidaTexto df20(ImprimeLayout(20, {4023}, true));
    EXPECT_EQ(df20.Linha(1, 34), QStringLiteral("   OBSERVACAO DA NOTA   ") + mensagem);
}

// Six instalments of seven with their collection type, fifteen blanks before each row; a page
// break before an observation line writes the shorter continuation, at line 73 among the
// continued footer's lines; the page number at line 56 on every page.
TEST_F(LayoutFormularioEntregaTest, Layout20ParcelasEContinuacao)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 10 where ellaycod = 20"));
    ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = 1"),
               QString(40, QLatin1Char('M')) + QStringLiteral(" ") +
                   QString(120, QLatin1Char('N')) + QStringLiteral(" ") +
                   QString(100, QLatin1Char('O')));
    Garante({Nota(4031, ItensSimples(8), OperacaoLayout(20), 7)});
    const QByteArray bytes = ImprimeLayout(20, {4031}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 26, 1, 18), QString(18, QLatin1Char(' ')));
    EXPECT_EQ(leitor.Texto(1, 26, 19, 23), QStringLiteral("1        08/02/2027-BO "));
    EXPECT_EQ(leitor.Texto(1, 27, 101, 9).trimmed(), QStringLiteral("6"));
    EXPECT_EQ(leitor.Procura(QStringLiteral("1.755,25")).Pagina, 0);
    // eight items, then the observation opens page 2
    EXPECT_EQ(leitor.Linha(1, 73), QStringLiteral("   ") + Asteriscos(105) +
                                       QStringLiteral(" Continua ") + Asteriscos(6));
    EXPECT_EQ(leitor.Texto(1, 56, 4).trimmed(), QStringLiteral("FOLHA 01/02"));
    EXPECT_EQ(leitor.Texto(1, 60, 4), Asteriscos(134));
    EXPECT_EQ(leitor.Texto(1, 72, 4), Asteriscos(61));
    EXPECT_EQ(leitor.Texto(2, 33, 4, 10), QStringLiteral("MMMMMMMMMM"));
    EXPECT_EQ(leitor.Texto(2, 56, 4).trimmed(), QStringLiteral("FOLHA 02/02"));
    EXPECT_EQ(bytes.count('\x0c'), 2);

    // before an item, the longer one
    ExecutaSQL(QStringLiteral("update conf set confmensnf = '' where confempparcod = 1"));
    Garante({Nota(4032, ItensSimples(11), OperacaoLayout(20))});
    const TLeitorSaidaTexto itens(ImprimeLayout(20, {4032}, true));
    EXPECT_EQ(itens.Linha(1, 73), QStringLiteral("   ") + Asteriscos(119) +
                                      QStringLiteral(" Continua ") + Asteriscos(6));
}

class LayoutCestaTest : public LayoutFormularioEntregaTest
{
protected:
    static void SetUpTestSuite()
    {
        LayoutFormularioEntregaTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from cesta where cesta_id = 9901")))
            return;
        ExecutaSQL(QStringLiteral(
            "insert into cesta (cesta_id, cesta_descricao, cesta_cst, cesta_aliq_icmse, "
            "cesta_cfope, cesta_aliq_icmsi, cesta_cfopi) values (9901, 'CESTA BASICA A', '040', 7, "
            "5102, 12, 6102), (9902, 'CESTA BASICA B', '041', 7, 5102, 12, 6102)"));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvparcod, pvrcaparcod) "
                                  "values (1, 8604, 30, 22)"));
        // basket A: 9101 and 9102; basket B: 9103; 9104 ordinary
        ExecutaSQL(QStringLiteral(
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
            "pvi_cesta_id) select 1, 8604, p - 9100, p, (select min(uvecod) from uve_base where "
            "uveprocod = p), case when p in (9101, 9102) then 9901 when p = 9103 then 9902 end "
            "from unnest(array[9101, 9102, 9103, 9104]) p"));
        // a recipient in another state (no client: its own address)
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf, parsit, parrua, parbai, parmuncod, "
            "parpaiscod) values (9971, 'MERCADO CARIOCA', '11444777000161', 'A', 'RUA DO "
            "OUVIDOR 5', 'CENTRO', 3304557, 1)"));
    }
    // An invoice of order 8604 whose items carry `cestas` (0 none) and `qtdeCestas` baskets.
    static TNotaTeste NotaCesta(int numero, QList<TItemTeste> itens, int cliente = 30)
    {
        TNotaTeste n = Nota(numero, std::move(itens), OperacaoLayout(21));
        n.Pedido = 8604;
        n.Cliente = cliente;
        return n;
    }
    static void Cestas(int numero, const QList<int> &cestas, double qtdeCestas)
    {
        for (int i = 0; i < cestas.size(); ++i)
            ExecutaSQL(QStringLiteral("update nfi set nfi_cesta_id = nullif(:0, 0) where "
                                      "nfinfcod = :1 and nfiseq = :2"),
                       VarArrayOf({cestas.at(i), CodigoNota(numero), i + 1}));
        ExecutaSQL(QStringLiteral("update nf set nf_qtde_cestas = :0 where nfcod = :1"),
                   VarArrayOf({qtdeCestas, CodigoNota(numero)}));
    }
    // The code and description of an item line from column 4 (69 columns).
    static QString Descricao(const TLeitorSaidaTexto &leitor, int linha)
    {
        return leitor.Texto(1, linha, 4, 69).trimmed();
    }
};

// Basket A of two components and an ordinary item: the basket line, its components (code and
// description only), the item; the total quantity counts the components and the item; the CFOP
// and the rate within the state.
TEST_F(LayoutCestaTest, Layout21CestaAntesDosItens)
{
    Garante({NotaCesta(4111, {{9101, 2, 20}, {9102, 3, 30}, {9104, 1, 5}})});
    Cestas(4111, {9901, 9901, 0}, 2);
    const QByteArray bytes = ImprimeLayout(21, {4111}, true);
    const TLeitorSaidaTexto leitor(bytes);
    ASSERT_EQ(leitor.Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
    struct Coluna
    {
        int coluna, largura;
        const char *texto;
    };
    for (const Coluna &c :
         {Coluna{4, 8, "9901"}, Coluna{12, 61, "CESTA BASICA A"}, Coluna{73, 7, "5102"},
          Coluna{80, 9, "040"}, Coluna{89, 4, "UN"}, Coluna{93, 10, "002"},
          Coluna{103, 14, "25,00"}, Coluna{117, 16, "50,00"}, Coluna{133, 5, "07"}})
        EXPECT_EQ(leitor.Texto(1, 33, c.coluna, c.largura).trimmed(), QString::fromLatin1(c.texto))
            << c.coluna << DumpSaidaTexto(bytes).toStdString();
    EXPECT_EQ(leitor.Texto(1, 34, 4),
              QStringLiteral("9101    ARROZ TIPO 1 5KG") + QString(45, QLatin1Char(' ')));
    EXPECT_TRUE(Descricao(leitor, 35).startsWith(QStringLiteral("9102")));
    EXPECT_EQ(leitor.Texto(1, 35, 73).trimmed(), QString());
    EXPECT_TRUE(Descricao(leitor, 36).startsWith(QStringLiteral("9104")));
    EXPECT_EQ(leitor.Texto(1, 36, 103, 14).trimmed(), QStringLiteral("5,00"));
    EXPECT_EQ(leitor.Texto(1, 72, 4, 23).trimmed(), QStringLiteral("6,00"));
}

// The basket line counts: with elqinf 4, the basket line and three items are the four lines of
// one page (without it, three lines would break after two).
TEST_F(LayoutCestaTest, Layout21LinhaDaCestaConta)
{
    ExecutaSQL(QStringLiteral("update el set elqinf = 4 where ellaycod = 21"));
    Garante({NotaCesta(4121, {{9101, 2, 20}, {9102, 3, 30}, {9104, 1, 5}})});
    Cestas(4121, {9901, 9901, 0}, 1);
    const QByteArray bytes = ImprimeLayout(21, {4121}, true);
    EXPECT_EQ(TLeitorSaidaTexto(bytes).Paginas(), 1) << DumpSaidaTexto(bytes).toStdString();
}

// Two baskets print two blocks, each with its own total; a basket order line on an invoice
// without basket prints as an ordinary item; another state takes the interstate CFOP and rate;
// no basket count, no unit value.
TEST_F(LayoutCestaTest, Layout21CasosDaCesta)
{
    Garante({NotaCesta(4131, {{9101, 2, 20}, {9103, 1, 8}, {9104, 1, 5}}),
             NotaCesta(4132, {{9101, 2, 20}, {9104, 1, 5}}),
             NotaCesta(4133, {{9101, 2, 20}}, 9971)});
    Cestas(4131, {9901, 9902, 0}, 2);
    Cestas(4133, {9901}, 0);

    const TLeitorSaidaTexto duas(ImprimeLayout(21, {4131}, true));
    EXPECT_TRUE(Descricao(duas, 33).startsWith(QStringLiteral("9901    CESTA BASICA A")));
    EXPECT_EQ(duas.Texto(1, 33, 117, 16).trimmed(), QStringLiteral("20,00"));
    EXPECT_TRUE(Descricao(duas, 34).startsWith(QStringLiteral("9101")));
    EXPECT_TRUE(Descricao(duas, 35).startsWith(QStringLiteral("9902    CESTA BASICA B")));
    EXPECT_EQ(duas.Texto(1, 35, 117, 16).trimmed(), QStringLiteral("8,00"));
    EXPECT_TRUE(Descricao(duas, 36).startsWith(QStringLiteral("9103")));
    EXPECT_TRUE(Descricao(duas, 37).startsWith(QStringLiteral("9104")));

    const QByteArray semCestaBytes = ImprimeLayout(21, {4132}, true);
    const TLeitorSaidaTexto semCesta(semCestaBytes);
    // by description: ACUCAR (9104), then ARROZ (9101), with its values
    EXPECT_TRUE(Descricao(semCesta, 33).startsWith(QStringLiteral("9104")))
        << DumpSaidaTexto(semCestaBytes).toStdString();
    EXPECT_TRUE(Descricao(semCesta, 34).startsWith(QStringLiteral("9101")));
    EXPECT_EQ(semCesta.Texto(1, 34, 93, 10).trimmed(), QStringLiteral("002"));
    EXPECT_EQ(semCesta.Texto(1, 34, 103, 14).trimmed(), QStringLiteral("10,00"));
    EXPECT_EQ(semCesta.Texto(1, 72, 4, 23).trimmed(), QStringLiteral("3,00"));

    const TLeitorSaidaTexto fora(ImprimeLayout(21, {4133}, true));
    EXPECT_EQ(fora.Texto(1, 33, 73, 7).trimmed(), QStringLiteral("6102"));
    EXPECT_EQ(fora.Texto(1, 33, 133, 5).trimmed(), QStringLiteral("12"));
    EXPECT_EQ(fora.Texto(1, 33, 93, 10).trimmed(), QStringLiteral("000"));
    EXPECT_EQ(fora.Texto(1, 33, 103, 14).trimmed(), QString());
    EXPECT_EQ(fora.Texto(1, 33, 117, 16).trimmed(), QStringLiteral("20,00"));
}

} // namespace
