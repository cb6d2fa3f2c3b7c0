// The readers of the accounting office's report, on small Windows-1252 files laid out at the
// report's positions, against the fixture month: the conversions, each reader's fields and
// partners, bad lines and bad files; then the "Confronto Fiscal" screen run from a file to the
// critique for every variant, its settings and a failed run.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "fiscal/confrontation/BancoConfronto.h"
#include "fiscal/confrontation/CriticaConfronto.h"
#include "fiscal/confrontation/FormConfrontoFiscal.h"
#include "fiscal/confrontation/LeitoresConfronto.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace {

using F = TFixtureFiscal;

// A report line: each text at its 1-based position (blanks between), then blanks up to
// `tamanho`.
QString Linha(std::initializer_list<std::pair<int, QString>> campos, int tamanho = 0)
{
    QString l;
    for (const auto &[posicao, texto] : campos) {
        // Positions are 1-based and Qt indexes from 0, so a field at 20 starts at index 19. The
        // line is first padded up to the field's end, because the replace needs those characters
        // to be there. A field laid over an earlier one overwrites it and moves nothing after it.
        if (l.size() < posicao - 1 + texto.size())
            l = l.leftJustified(posicao - 1 + texto.size(), u' ');
        l.replace(posicao - 1, texto.size(), texto);
    }
    // The final padding never cuts: a line already longer than `tamanho` stays as it is. A caller
    // that needs an exact length must trim, as NotaSaidaPRN does.
    return l.leftJustified(tamanho, u' ');
}

// `texto` right-aligned so that it ends at position `ate` of a cell starting at `de`.
std::pair<int, QString> Dir(int de, int ate, const QString &texto)
{
    // Both ends are inclusive, so 24 to 29 is a cell of six and "501" gets three blanks before it.
    // An empty text still fills the cell with blanks and so lengthens the line. A text wider than
    // the cell is not cut and runs past `ate`.
    return {de, texto.rightJustified(ate - de + 1, u' ')};
}

std::pair<int, QString> Em(int posicao, const QString &texto)
{
    return {posicao, texto};
}

// "number/series/partner/CFOP/document/accounting/base/rate/ICMS/exempt/other[/day/state/status]".
QString Resumo(const TNotaConfronto &n, bool rtf)
{
    QString r = QStringLiteral("%1/%2/%3/%4/%5/")
                    .arg(n.Numero)
                    .arg(n.Serie)
                    .arg(n.Parceiro)
                    .arg(n.Cfop)
                    .arg(n.Cnpj);
    // The amounts are written in their short form: 180,00 in a file shows as 180 and 10,80 as
    // 10.8. The expected texts in the tests must be written that way.
    r += QStringLiteral("%1/%2/%3/%4/%5/%6")
             .arg(n.ValorContabil)
             .arg(n.BaseIcms)
             .arg(n.Aliquota)
             .arg(n.ValorIcms)
             .arg(n.ValorIsento)
             .arg(n.ValorOutros);
    // The day, state and status are added for the RTF variants alone, so the expected lines of the
    // column layouts end at the other amounts.
    if (rtf)
        r += QStringLiteral("/%1/%2/%3").arg(n.Dia).arg(n.Uf, n.Situacao);
    return r;
}

// The summaries of the list, sorted, one a line.
std::string Resumos(const TListaNotasConfronto &lista)
{
    // Sorting makes the result independent of the order in which the list hands out its notes. The
    // order is that of text, not of numbers: "100/" comes before "1001/", and "1005/" before
    // "101/". Expected lists must be written in the same order.
    QStringList r;
    lista.ParaCada([&](const TNotaConfronto &n) { r << Resumo(n, VarianteRTF(lista.Variante())); });
    r.sort();
    return r.join(u'\n').toStdString();
}

std::string Linhas(const QStringList &linhas)
{
    return linhas.join(u'\n').toStdString();
}

QString P(int parceiro)
{
    return QString::number(parceiro);
}

// ---- The files of the tests.

QString FolhaEntradas(const QString &mes = QStringLiteral("03"))
{
    // The month takes columns 56 and 57 and "/24" follows at 58; the tests expect this to be read
    // as 2024. The month is a parameter so that a test can put something unreadable in its place.
    return Linha({Em(1, QStringLiteral("FOLHA: 0001")),
                  Em(20, QStringLiteral("REGISTRO DE "
                                        "ENTRADAS")),
                  Em(56, mes), Em(58, QStringLiteral("/24"))});
}

// An entries note line: series, number, document, accounting value, CFOP and value type.
QString NotaEntrada(const char *serie, int numero, const char *documento, const char *contabil,
                    int cfop, const QString &tipo, int tamanho)
{
    // `tamanho` decides where the values are looked for. With 94 the caller appends them to the
    // same line; with 93 the line ends at the value type and they come on the next one. An empty
    // `tipo` leaves column 93 blank, for a note without values.
    return Linha({Em(1, QStringLiteral("12/03")), Em(20, QString::fromUtf8(serie)),
                  Dir(24, 29, QString::number(numero)), Em(40, QString::fromUtf8(documento)),
                  Dir(63, 72, QString::fromUtf8(contabil)), Em(78, QString::number(cfop)),
                  Em(93, tipo)},
                 tamanho);
}

// A value line (unshifted): base or the single amount at 97-111, rate at 112-117, ICMS to 131.
QString Valores(const char *base, const char *aliquota = "", const char *icms = "")
{
    // Appended to a note line of 94 characters, these cells move by 94, so the base that starts at
    // 97 starts at 191. Unused cells are left as blanks, and the line is 131 characters long in
    // either case.
    return Linha({Dir(97, 111, QString::fromUtf8(base)), Dir(112, 117, QString::fromUtf8(aliquota)),
                  Dir(119, 131, QString::fromUtf8(icms))});
}

// An entries report with the cases the reader must tell apart. Type 1 lines carry base, rate and
// ICMS, type 2 the exempt amount and type 3 the other amounts. Rates appear both as "12,00" and as
// "12.00", and both have to give 12, although a dot in an amount such as 1.000,00 separates
// thousands.
QStringList ArquivoEntradas()
{
    QStringList l;
    // The blank line and the carry-forward line stand between the page header and the first note,
    // and must yield no note.
    l << FolhaEntradas() << QString() << QStringLiteral("A transportar");
    // Over 94 characters: the values on the same line, 94 further on (base from 191).
    l << NotaEntrada("1", 501, "11222333000181", "1.000,00", 1202, QStringLiteral("1"), 94) +
             Valores("1.000,00", " 18.00", "180,00");
    l << QStringLiteral("----------");
    // 93 characters: each type's values on the next line; type 1 then type 3.
    l << NotaEntrada("1", 4321, "55666777000105", "600,00", 2403, QStringLiteral("1"), 93)
      << Valores("500,00", "12,00", "60,00") << Linha({Em(93, QStringLiteral("3"))})
      << Valores("25,00") << QStringLiteral("Observacao: conferida");
    // Two type 1 lines: the second's values; the partner's CPF stored with punctuation.
    l << NotaEntrada("1", 601, "123.456.789-09", "100,00", 1202, QStringLiteral("1"), 93)
      << Valores("100,00", "7,00", "7,00") << Linha({Em(93, QStringLiteral("1"))})
      << Valores("90,00", "12.00", "10,80") << QStringLiteral("----------");
    // A freight bill; the exempt amount.
    l << NotaEntrada("U", 123, "44555666000124", "80,00", 2353, QStringLiteral("2"), 93)
      << Valores("80,00") << QStringLiteral("----------");
    // A document that only ends with the stored one's digits: no partner.
    l << NotaEntrada("1", 501, "22333000181", "5,00", 1203, QString(), 93)
      << QStringLiteral("----------");
    // The total line ends the reading. Note 88 after it is well formed, so it would show up in the
    // expected list if the reader went on.
    l << Linha({Em(25, QStringLiteral("TOTAL DO PERIODO"))})
      << NotaEntrada("1", 88, "1", "1,00", 3102, QString(), 93);
    return l;
}

QString FolhaSaidas(const QString &mes = QStringLiteral("03"))
{
    return Linha({Em(1, QStringLiteral("FOLHA 1")), Em(60, mes), Em(62, QStringLiteral("/24"))});
}

QString NotaSaidaPRN(int numero, const char *contabil, const char *base, const char *aliquota,
                     const char *isento, int tamanho, const char *outros = "")
{
    // The ICMS is fixed at 144,00, which is 18% of 800,00. The note with a base of 50,00 has it
    // too, which shows that the value is read from its column and not worked out.
    return Linha({Em(1, QStringLiteral("NF   1")), Dir(10, 15, QString::number(numero)),
                  Em(20, QStringLiteral("CLIENTE QUE NAO SE LE")),
                  Dir(57, 72, QString::fromUtf8(contabil)), Em(74, QStringLiteral("5102")),
                  Dir(93, 108, QString::fromUtf8(base)), Dir(109, 115, QString::fromUtf8(aliquota)),
                  Dir(116, 130, QStringLiteral("144,00")), Dir(131, 145, QString::fromUtf8(isento)),
                  Dir(146, 161, QString::fromUtf8(outros))},
                 tamanho)
        .left(tamanho);
}

// Besides the notes, the column titles and the "NFX" line begin much like a note line and must be
// passed over. Note 1004 stands after the total and must not be read.
QStringList ArquivoSaidasPRN()
{
    return {FolhaSaidas(), QStringLiteral("NOTA SERIE NUMERO"),
            NotaSaidaPRN(1001, "1.000,00", "800,00", "18,00", "0,00", 150),
            NotaSaidaPRN(1002, "1.000,00", "800,00", "18,00", "200,00", 150),
            // The other company's note of that number: no partner.
            NotaSaidaPRN(1, "50,00", "50,00", "18,00", "0,00", 161, "7,50"),
            QStringLiteral("NFX  1  1003"), Linha({Em(25, QStringLiteral("TOTAL DO PERIODO"))}),
            NotaSaidaPRN(1004, "9,00", "9,00", "18,00", "0,00", 150)};
}

// The export: a header of 35 lines, the month on line 36, then the blocks.
QStringList ArquivoSaidasRTF(const QString &periodo = QStringLiteral("03/2024"))
{
    // In the export every field is a line of its own, so a block is a run of lines and not a row
    // of columns. Its fields are told by their order, and a line added or removed inside a block
    // shifts the ones after it.
    QStringList l;
    for (int i = 1; i <= 35; ++i)
        l << (i == 2 ? QStringLiteral("REGISTRO DE SAÍDAS")
                     : QStringLiteral("cabeçalho %1").arg(i));
    // The reader takes the month from this place in the file, so the header loop must go on giving
    // exactly 35 lines.
    l << periodo;
    // Kind A: notes 100 to 103, each with the block's values.
    l << QStringList{"NF",   "1",        "000100-000103", "5",      "SP",        "1.000,00",
                     "5102", "1.000,00", "18,00",         "180,00", "----------"};
    // Kind C: cancelled, no series.
    l << QStringList{"CF", "001005-001005", "14", "SP", "5102", "***CANCELADA***", "0001"};
    // Kind E, eleven fields, followed at once by the next block (kind B).
    l << QStringList{"NF",     "1",     "001001-001001", "5",    "SP",   "5102",
                     "200,00", "18,00", "36,00",         "0,00", "15,00"};
    // This block is closed by the carry-forward line instead of dashes. It has no base, rate or
    // ICMS; the second 20,01 is read as the other amounts, next to an equal accounting value.
    l << QStringList{"NF",    "1",    "001004-001004", "13",           "SP",
                     "20,01", "5102", "20,01",         "A transportar"};
    // No kind.
    l << QStringList{"NF", "1", "----------"};
    // Note 200 is complete but follows the grand total, so it must not reach the list.
    l << QStringLiteral("TOTAL GERAL")
      << QStringList{"NF",   "1",    "000200-000200", "5",    "SP",  "1,00",
                     "5102", "1,00", "18,00",         "0,18", "0001"};
    return l;
}

// The fixture month is built once for the whole suite, while the session's company, the temporary
// folder and the registry file are set anew for each test. Tests must therefore leave the shared
// records as they found them.
class LeitoresConfrontoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the base class's one, so the base has to be called by name, and
        // first. The extra note comes last, as it refers to a partner, an operation and a product
        // of the fixture.
        ValidacaoTest::SetUpTestSuite();
        F::Monta();
        F::MontaSintegra();
        // An entry from the person, whose CPF is stored punctuated.
        F::Nota({.Parceiro = F::ClienteCPF,
                 .Operacao = F::OperacaoDevolucao,
                 .Numero = 601,
                 .Cadastro = QDateTime(QDate(2024, 3, 12), QTime(10, 0)),
                 .Itens = {{.Produto = F::ProdutoArroz, .Cfop = 1202, .Valor = 100}}});
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The readers stamp the session's company on the notes they load, so it has to be set
        // before any file is read.
        DefineEmpresaSessao(F::Empresa);
        ASSERT_TRUE(pasta_.isValid());
        // The screen keeps its last file and layout in the registry. A store inside the test's own
        // folder makes every test start from a first opening.
        TRegistry::SetStoreFileName(pasta_.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        // Done here because the folder is deleted with the test object, after TearDown, and the
        // store must no longer point into it by then.
        TRegistry::SetStoreFileName(QString());
        ValidacaoTest::TearDown();
    }

    // The lines written as the office's system writes them: Windows-1252, CR LF.
    QString Arquivo(const QString &nome, const QStringList &linhas)
    {
        const QString caminho = pasta_.filePath(nome);
        // Opening for writing empties an existing file, so a test may reuse one name for several
        // contents. The file is closed when `f` goes out of scope, before the caller gets the path
        // to read.
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return caminho;
    }

    QTemporaryDir pasta_;
};

// The steps of a run as the screen takes them, without the screen.
TConfrontoFiscal Executa(TVarianteConfronto variante, const QString &arquivo, bool impresso)
{
    // Reading the file also sets the period in `c`, so it precedes the system's notes, and the
    // comparison comes last because it needs both lists. The default branch serves both RTF
    // variants, which differ here just by what `c` was built with.
    TConfrontoFiscal c(variante, impresso);
    switch (variante) {
    case TVarianteConfronto::Entradas:
        LeArquivoEntradas(c, arquivo);
        LeBancoEntradas(c);
        ComparaNotas(c);
        break;
    case TVarianteConfronto::SaidasPRN:
        LeArquivoSaidasPRN(c, arquivo);
        LeBancoSaidasPRN(c);
        ComparaNotas(c);
        break;
    default:
        LeArquivoSaidasRTF(c, arquivo);
        LeBancoSaidasRTF(c);
        ComparaNotasRTF(c);
    }
    return c;
}

} // namespace

TEST_F(LeitoresConfrontoTest, ConversoesDasCelulas)
{
    // Blanks are accepted before the number but not after it: "   12" gives 12 and "12 " gives 0.
    // Anything that is not a plain decimal integer gives 0 without an error, the hexadecimal form
    // "$1F" included.
    const std::pair<const char *, int> inteiros[] = {{"12", 12}, {"   12", 12}, {"-3", -3},
                                                     {"12 ", 0}, {"1a", 0},     {"", 0},
                                                     {"  ", 0},  {"$1F", 0}};
    for (const auto &[texto, valor] : inteiros)
        EXPECT_EQ(InteiroArquivoConfronto(QString::fromUtf8(texto)), valor) << texto;
    // Dots are dropped and the comma is the decimal mark, so "1.234,56" gives 1234.56 and "1.000"
    // gives a thousand. Blanks on both sides are ignored here, unlike in the integers, and a
    // second comma makes the whole text 0.
    const std::pair<const char *, double> valores[] = {{"1.234,56", 1234.56},
                                                       {"  18,00 ", 18},
                                                       {"1.000", 1000},
                                                       {"0,5", 0.5},
                                                       {"abc", 0},
                                                       {"", 0},
                                                       {"1,2,3", 0},
                                                       {"12.345.678,90", 12345678.9}};
    for (const auto &[texto, valor] : valores)
        EXPECT_DOUBLE_EQ(ValorArquivoConfronto(QString::fromUtf8(texto)), valor) << texto;
    EXPECT_EQ(DigitosPeriodoConfronto(QStringLiteral(" 3"), QStringLiteral("mês")), 3);
    // The period's digits are strict where the other conversions fall back to 0. The exception is
    // caught by hand because its message is compared as well as its type, and ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        DigitosPeriodoConfronto(QStringLiteral("ab"), QStringLiteral("mês"));
        ADD_FAILURE() << "sem erro";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("O mês do período no arquivo ('ab') não é um número."));
    }
    // A stretch that reaches past the end of the text is cut to what exists: from position 5 of
    // six characters, two are left.
    EXPECT_EQ(TrechoConfronto(QStringLiteral("abcdef"), 5, 9), QStringLiteral("ef"));
}

TEST_F(LeitoresConfrontoTest, EntradasPorColunasComSeusParceiros)
{
    TConfrontoFiscal c(TVarianteConfronto::Entradas);
    LeArquivoEntradas(c, Arquivo(QStringLiteral("entradas.prn"), ArquivoEntradas()));
    // "03/24" in the page header becomes the whole month, from the first instant of 1 March to the
    // last millisecond of the 31st.
    EXPECT_EQ(c.InicioPeriodo, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(c.FimPeriodo, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
    // Number 501 appears twice on purpose. 22333000181 is the tail of 11222333000181, so comparing
    // just the ends of the documents would give both notes the same partner. The exact one gets
    // ClienteSP and the other stays at 0. Note 601 shows 90, 12 and 10.8, from the second of its
    // type 1 lines.
    EXPECT_EQ(
        Resumos(c.ListaArquivo),
        Linhas({"123/U/" + P(F::FornecedorIsento) + "/2353/44555666000124/80/0/0/0/80/0",
                "4321/1/" + P(F::FornecedorForaTabela) + "/2403/55666777000105/600/500/12/60/0/25",
                // Only the end of the document agrees: no partner.
                "501/1/0/1203/22333000181/5/0/0/0/0/0",
                "501/1/" + P(F::ClienteSP) + "/1202/11222333000181/1000/1000/18/180/0/0",
                "601/1/" + P(F::ClienteCPF) + "/1202/12345678909/100/90/12/10.8/0/0"}));
    c.ListaArquivo.ParaCada([&](const TNotaConfronto &n) { EXPECT_EQ(n.Empresa, F::Empresa); });
}

TEST_F(LeitoresConfrontoTest, SaidasPRNPorColunasComOsOutrosCalculados)
{
    TConfrontoFiscal c(TVarianteConfronto::SaidasPRN);
    LeArquivoSaidasPRN(c, Arquivo(QStringLiteral("saidas.prn"), ArquivoSaidasPRN()));
    EXPECT_EQ(c.InicioPeriodo.date(), QDate(2024, 3, 1));
    // The printed lines hold no document, so the ones expected here come with the partner found in
    // the system by the note. Where no partner is found, the document stays empty too.
    EXPECT_EQ(Resumos(c.ListaArquivo),
              Linhas({// 161 characters: the other amounts read; the other company's note.
                      "1/1/0/5102//50/50/18/144/0/7.5",
                      // 150 characters, exempt 0: 1000 - 800; exempt 200: none.
                      "1001/1/" + P(F::ClienteSP) + "/5102/11222333000181/1000/800/18/144/0/200",
                      "1002/1/" + P(F::ClienteRJ) + "/5102/22333444000162/1000/800/18/144/200/0"}));
}

TEST_F(LeitoresConfrontoTest, SaidasRTFPorBlocos)
{
    for (const TVarianteConfronto v :
         {TVarianteConfronto::SaidasRTFCabecalho, TVarianteConfronto::SaidasRTFItens}) {
        TConfrontoFiscal c(v);
        QStringList paineis;
        // Just the texts for panel 1 are collected. The single entry expected below shows that the
        // reader announces itself once, not for every line or block.
        c.Progresso.Mostra = [&](int painel, const QString &texto) {
            if (painel == 1)
                paineis << texto;
        };
        // The block without a kind makes the reader show this message and go on. It is announced
        // inside the loop because the file is read once for each variant.
        EsperaMensagem(QStringLiteral("Caso não tratado!"));
        LeArquivoSaidasRTF(c, Arquivo(QStringLiteral("saidas.txt"), ArquivoSaidasRTF()));
        EXPECT_EQ(paineis, QStringList{QStringLiteral("Lendo Arquivo...")});
        EXPECT_EQ(c.FimPeriodo.date(), QDate(2024, 3, 31));
        // The common part of notes 100 to 103. One block with the range 000100-000103 gives four
        // notes, each with the full 1000, 1000 and 180 rather than a quarter of them. Both
        // variants must read the same list.
        const QString a = QStringLiteral("/1/0/5102//1000/1000/18/180/0/0/5/SP/");
        EXPECT_EQ(
            Resumos(c.ListaArquivo),
            Linhas(
                {"100" + a,
                 "1001/1/" + P(F::ClienteSP) + "/5102/11222333000181/0/200/18/36/0/15/5/SP/",
                 "1004/1/" + P(F::ClienteCPF) + "/5102/123.456.789-09/20.01/0/0/0/0/20.01/13/SP/",
                 "1005//0/5102//0/0/0/0/0/0/14/SP/EX", "101" + a, "102" + a, "103" + a}));
    }
}

TEST_F(LeitoresConfrontoTest, BlocoRTFTerminaNoDecimoPrimeiroCampoSemPerderALinhaSeguinte)
{
    // Thirteen lines, with a second "NF" right after the eleventh field, so the block has to end
    // by its count of fields and not by a closing line.
    const QStringList linhas = {
        "NF", "1", "001.001-001.001", "Sé", "SP", "5102", "7", "8", "9", "10", "11", "NF", "1"};
    const auto vistas = [](const QStringList &l) { return TLinhasConfronto(l.begin(), l.end()); };
    TBlocoRTF b;
    // Starts as true so that the first call is seen to clear it.
    bool fim = true;
    // The result is the index of the next line to read. Eleven fields fill indexes 0 to 10, so 11
    // points at the second "NF", and a reader that skipped one line more would lose the next
    // block's start.
    EXPECT_EQ(LeBlocoRTF(vistas(linhas), 0, b, fim), 11);
    EXPECT_FALSE(fim);
    EXPECT_EQ(b.Campos.size(), 11);
    // Fields are numbered from 1 and normalised on the way in: the dots of the number range are
    // gone and "Sé" has lost its accent. Asking for a field past the last one gives the mark ".#."
    // instead of failing.
    EXPECT_EQ(b.Campo(3), QStringLiteral("001001-001001"));
    EXPECT_EQ(b.Campo(4), QStringLiteral("Se"));
    EXPECT_EQ(b.Campo(12), QStringLiteral(".#."));
    const QStringList fimGeral = {"NF", " 1 ", "TOTAL GERAL", "NF"};
    // The total line is consumed but not stored: it stands at index 2, the result is 3, and `fim`
    // tells the caller to stop although lines remain. The eleven fields of the previous call must
    // be gone from `b`.
    EXPECT_EQ(LeBlocoRTF(vistas(fimGeral), 0, b, fim), 3);
    EXPECT_TRUE(fim);
    EXPECT_EQ(b.Campos, QStringList({"NF", " 1 "})); // F2 kept as read
}

TEST_F(LeitoresConfrontoTest, ArquivosRuinsParamComMensagemClara)
{
    // One bad file: the reader to run, the lines to write and the message expected. An empty
    // message marks the case that must be read without an error.
    struct Caso
    {
        const char *nome;
        std::function<void(TConfrontoFiscal &, const QString &)> le;
        QStringList linhas;
        QString mensagem;
    };
    const auto entradas = [](TConfrontoFiscal &c, const QString &a) { LeArquivoEntradas(c, a); };
    const auto prn = [](TConfrontoFiscal &c, const QString &a) { LeArquivoSaidasPRN(c, a); };
    const auto rtf = [](TConfrontoFiscal &c, const QString &a) { LeArquivoSaidasRTF(c, a); };
    const QString semPeriodo = QStringLiteral("Periodo Não Encontrado.");
    const Caso casos[] = {
        {"mês que não é número",
         entradas,
         {FolhaEntradas(QStringLiteral("0a"))},
         QStringLiteral("O mês do período no arquivo ('0a') não é um número.")},
        {"mês 13",
         prn,
         {FolhaSaidas(QStringLiteral("13"))},
         QStringLiteral("O período do relatório (13/2024) não é um mês válido.")},
        {"entradas sem FOLHA", entradas, ArquivoEntradas().mid(1), semPeriodo},
        {"saídas sem FOLHA", prn, ArquivoSaidasPRN().mid(1), semPeriodo},
        {"RTF sem o mês na linha 36", rtf, ArquivoSaidasRTF(QStringLiteral("2024-03")), semPeriodo},
        {"RTF curto", rtf, {QStringLiteral("cabeçalho"), QStringLiteral("03/2024")}, QString()},
        {"ano RTF que não é número", rtf, ArquivoSaidasRTF(QStringLiteral("03/20x4")),
         QStringLiteral("O ano do período no arquivo ('20x4') não é um número.")},
        {"nota sem dígito no documento",
         entradas,
         {FolhaEntradas(), NotaEntrada("1", 501, "ISENTO", "1,00", 1202, QString(), 93)},
         QStringLiteral("A nota da linha 2 do arquivo não tem CNPJ nem CPF ('ISENTO').")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TConfrontoFiscal c(TVarianteConfronto::SaidasRTFItens);
        const QString arquivo = Arquivo(QStringLiteral("ruim.txt"), caso.linhas);
        if (caso.mensagem.isEmpty()) {
            // A file shorter than 36 lines takes its last line as the month's: read, no notes.
            caso.le(c, arquivo);
            EXPECT_TRUE(c.ListaArquivo.Vazia());
            continue;
        }
        try {
            caso.le(c, arquivo);
            ADD_FAILURE() << "sem erro";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
        }
        // A failed reading must leave no notes behind, so that a caller that catches the error
        // does not go on with half a file.
        EXPECT_TRUE(c.ListaArquivo.Vazia());
    }
    TConfrontoFiscal c(TVarianteConfronto::Entradas);
    EXPECT_THROW(LeArquivoEntradas(c, pasta_.filePath(QStringLiteral("nao-existe.prn"))),
                 EInOutError);
}

// ---- The screen.

namespace {

TFrmConfrontoFiscal *AbreTela()
{
    MostrarForm(FrmConfrontoFiscal);
    return FrmConfrontoFiscal;
}

void FechaTela(TFrmConfrontoFiscal *f)
{
    // The click only schedules the form's deletion, and no event loop is running to carry it out,
    // so the deferred deletes are sent here. The QPointer then shows that the form is really gone.
    // The caller's `f` dangles after this and must be assigned again before use.
    QPointer<TFrmConfrontoFiscal> tela(f);
    f->tbSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}

QByteArray LeTudo(const QString &caminho)
{
    QFile f(caminho);
    // A file that cannot be opened gives an empty array, which makes the comparison with the
    // expected critique fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(LeitoresConfrontoTest, TelaConfrontaCadaVarianteDoArquivoACritica)
{
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    TFrmConfrontoFiscal *f = AbreTela();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Confronto Fiscal")));
    // First opening: no file, RTF by items.
    EXPECT_EQ(f->EditArq->Text(), QString());
    EXPECT_EQ(f->ComboLay->ItemIndex(), 2);

    // The file dialog: PRN files for the printed layout, TXT files for the export.
    const QString prn = Arquivo(QStringLiteral("saidas.prn"), ArquivoSaidasPRN());
    const QString rtf = Arquivo(QStringLiteral("saidas.txt"), ArquivoSaidasRTF());
    const QString entradas = Arquivo(QStringLiteral("entradas.prn"), ArquivoEntradas());
    f->ComboLay->SetItemIndex(0);
    dialogs.AnswerOpenFile({prn});
    f->SbArq->click();
    f->ComboLay->SetItemIndex(1);
    // An empty answer stands for a cancelled dialog. The filter must still follow the layout, and
    // the file chosen before must stay in the box.
    dialogs.AnswerOpenFile({});
    f->SbArq->click();
    // An assertion and not an expectation, because the records are indexed right below.
    ASSERT_EQ(dialogs.Records().size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dialogs.Records()[i].Caption, QStringLiteral("Escolha o Arquivo"));
    EXPECT_EQ(dialogs.Records()[0].Text, QStringLiteral("Arquivos de movimento|*.PRN"));
    EXPECT_EQ(dialogs.Records()[1].Text, QStringLiteral("Arquivos de movimento|*.TXT"));
    EXPECT_EQ(f->EditArq->Text(), prn);

    struct Caso
    {
        const char *nome;
        int layout;
        bool saidas;
        QString arquivo;
        TVarianteConfronto variante;
    };
    // The layout chooses the reader for the exits alone. Entries are read by columns even with an
    // RTF layout selected, and the second case holds that down.
    const Caso casos[] = {
        {"entradas ZORVI PRN", 0, false, entradas, TVarianteConfronto::Entradas},
        {"entradas com layout RTF", 2, false, entradas, TVarianteConfronto::Entradas},
        {"saídas PRN", 0, true, prn, TVarianteConfronto::SaidasPRN},
        {"saídas RTF por cabeçalho", 1, true, rtf, TVarianteConfronto::SaidasRTFCabecalho},
        {"saídas RTF por itens", 2, true, rtf, TVarianteConfronto::SaidasRTFItens},
    };
    f->show();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Cleared so that the comparison below sees just the file opened by this run.
        abridor.Abertos.clear();
        f->ComboLay->SetItemIndex(caso.layout);
        f->EditArq->SetText(caso.arquivo);
        const bool rtfSaidas = caso.saidas && caso.layout > 0;
        if (rtfSaidas)
            EsperaMensagem(QStringLiteral("Caso não tratado!"));
        (caso.saidas ? f->tbSaidas : f->tbEntradas)->click();
        // Cases of the same kind write to the same file name, so the content has to be checked
        // before the next run replaces it.
        const QString critica =
            area.Arquivo(caso.saidas ? QStringLiteral("Critica - Notas de Saida.txt")
                                     : QStringLiteral("Critica - Notas de Entrada.txt"));
        EXPECT_EQ(abridor.Abertos, QStringList{critica});
        // The same bytes as the steps taken by hand (the label by layout for entries).
        if (rtfSaidas)
            EsperaMensagem(QStringLiteral("Caso não tratado!"));
        // The file is read a second time here, which is why the message was announced twice for
        // the RTF exits. The last argument is true for layout 0 only.
        const TConfrontoFiscal esperado = Executa(caso.variante, caso.arquivo, caso.layout == 0);
        EXPECT_EQ(LeTudo(critica), TextoCritica(esperado));
        // Makes sure that the critique compared above had something to report.
        EXPECT_FALSE(esperado.CriticasSemSistema.isEmpty());
        EXPECT_TRUE(f->tbSair->Enabled());
        for (int painel = 0; painel < 3; ++painel)
            EXPECT_EQ(f->StatusBar1->Panels()[painel].Text(), QString());
    }
    // Pending events are handled first so that the picture, saved beside the test program, shows
    // the form in its final state.
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FrmConfrontoFiscal.png"))));
    FechaTela(f);

    // The last file and layout come back.
    f = AbreTela();
    // The last case ran with this file, so it is the one stored.
    EXPECT_EQ(f->EditArq->Text(), rtf);
    EXPECT_EQ(f->ComboLay->ItemIndex(), 2);
    FechaTela(f);
}

TEST_F(LeitoresConfrontoTest, TelaDepoisDeUmErroFicaUtilizavelESemGravarNada)
{
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    TFrmConfrontoFiscal *f = AbreTela();
    f->show();
    // No file: nothing runs.
    EsperaMensagem(QStringLiteral("Informe o arquivo a ser confrontado."));
    f->tbEntradas->click();

    // A report without a period: the message once the toolbar is back; no critique, no
    // settings. Closing during the run is refused.
    f->ComboLay->SetItemIndex(0);
    f->EditArq->SetText(Arquivo(QStringLiteral("sem-folha.prn"), ArquivoSaidasPRN().mid(1)));
    QPointer<TFrmConfrontoFiscal> tela(f);
    bool fechouDurante = false;
    // The timer is queued before the click and fires when the run itself handles events, which
    // puts these checks in the middle of it. If Close were accepted there, the deferred delete
    // would destroy the form and `tela` would become null.
    QTimer::singleShot(0, f, [&] {
        EXPECT_FALSE(f->tbSaidas->Enabled());
        EXPECT_EQ(f->StatusBar1->Panels()[0].Text(), QStringLiteral("Aguarde..."));
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fechouDurante = tela.isNull();
    });
    // The answer is registered before the click because the click does not return until the
    // message is closed. The callback runs while the message is on screen, which is how it can see
    // that the toolbar is already enabled.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("Periodo Não Encontrado.")));
        EXPECT_TRUE(f->tbSaidas->Enabled() && f->tbEntradas->Enabled() && f->tbSair->Enabled());
        return mrOk;
    });
    f->tbSaidas->click();
    // An assertion, since the rest of the test uses `f` and must not go on if the form was
    // destroyed.
    ASSERT_FALSE(fechouDurante);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(abridor.Abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(area.Arquivo(QStringLiteral("Critica - Notas de Saida.txt"))));
    FechaTela(f);
    f = AbreTela();
    // The failed run had layout 0 and a file in the box, yet the screen opens as for the first
    // time: the settings are kept after a run that succeeds, not when the form closes.
    EXPECT_EQ(f->EditArq->Text(), QString());
    EXPECT_EQ(f->ComboLay->ItemIndex(), 2);
    FechaTela(f);
}
