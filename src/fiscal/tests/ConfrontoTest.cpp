// The fiscal confrontation: the engine on hand-made lists (accumulation, lookups from the head,
// the cascade of keys, the comparisons as a table of cases, the rows), the loaders against the
// fixture month, and the critique file byte for byte for the four variants.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "fiscal/confrontation/BancoConfronto.h"
#include "fiscal/confrontation/CriticaConfronto.h"
#include "fiscal/confrontation/NotaConfronto.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <vector>

namespace {

constexpr int EmpresaConfronto = TFixtureFiscal::Empresa;

// Builds a note that is not cancelled (Situacao stays empty) with CNPJ, day and state fixed, so
// two notes from the same arguments agree in every compared field. Another CNPJ, day or state has
// to be set through ComConfronto. Isento and outros default to 0, which in a file note means those
// amounts are left out of the comparison.
TNotaConfronto NC(int numero, const char *serie, int parceiro, int cfop, double aliquota,
                  double contabil, double base, double icms, double isento = 0, double outros = 0)
{
    TNotaConfronto n;
    n.Numero = numero;
    n.Serie = QString::fromLatin1(serie);
    n.Parceiro = parceiro;
    n.Empresa = EmpresaConfronto;
    n.Cfop = cfop;
    n.Aliquota = aliquota;
    n.ValorContabil = contabil;
    n.BaseIcms = base;
    n.ValorIcms = icms;
    n.ValorIsento = isento;
    n.ValorOutros = outros;
    n.Cnpj = QStringLiteral("11222333000181");
    n.Dia = 5;
    n.Uf = QStringLiteral("SP");
    return n;
}

// "EX" is the same mark the loader for the RTF variants puts on a cancelled note. The note comes
// by value, so the caller's copy stays uncancelled and can be used for the other side of a case.
TNotaConfronto CanceladaConfronto(TNotaConfronto n)
{
    n.Situacao = QStringLiteral("EX");
    return n;
}

// Works on its own copy, so one const base note can yield many variations, each differing from it
// just in what muda changes.
template <class F> TNotaConfronto ComConfronto(TNotaConfronto n, F &&muda)
{
    muda(n);
    return n;
}

// The RTF variants need their own comparison because their lookup falls back through a cascade of
// looser keys. The other two match by the exact key. Calling the wrong one would turn divergences
// into absences or the reverse.
void ComparaConfronto(TConfrontoFiscal &c)
{
    if (VarianteRTF(c.Variante))
        ComparaNotasRTF(c);
    else
        ComparaNotas(c);
}

// A run of `variante` over the lists given in order of creation.
TConfrontoFiscal ConfrontaListas(TVarianteConfronto variante,
                                 const std::vector<TNotaConfronto> &arquivo,
                                 const std::vector<TNotaConfronto> &banco, bool impresso = true)
{
    TConfrontoFiscal c(variante, impresso);
    // Any day of the month will do, since DefinePeriodo widens it to the whole month. The critique
    // tests rely on it for the heading 01/03/2024 to 31/03/2024.
    c.DefinePeriodo(QDate(2024, 3, 15));
    // The order of the vector matters: a summary created later stands nearer the head of the list,
    // and both the lookups and the order of the critique rows start from the head.
    for (const TNotaConfronto &n : arquivo)
        AcumulaNota(c.ListaArquivo, n);
    for (const TNotaConfronto &n : banco)
        AcumulaNota(c.ListaBanco, n);
    ComparaConfronto(c);
    return c;
}

// Text for SCOPED_TRACE, so a failure inside a loop over variants tells which one was running. The
// default branch answers for SaidasRTFItens.
const char *NomeVarianteConfronto(TVarianteConfronto v)
{
    switch (v) {
    case TVarianteConfronto::Entradas:
        return "entradas";
    case TVarianteConfronto::SaidasPRN:
        return "saidas VPRN";
    case TVarianteConfronto::SaidasRTFCabecalho:
        return "RTF por cabeçalho";
    default:
        return "RTF por itens";
    }
}

// Short aliases that keep the case tables below readable.
constexpr TVarianteConfronto VEntradas = TVarianteConfronto::Entradas;
constexpr TVarianteConfronto VPRN = TVarianteConfronto::SaidasPRN;
constexpr TVarianteConfronto VCabecalho = TVarianteConfronto::SaidasRTFCabecalho;
constexpr TVarianteConfronto VItens = TVarianteConfronto::SaidasRTFItens;

} // namespace

// ---- The engine on hand-made lists.

TEST(ConfrontoMotor, AcumulaPelaChaveExataDaVariante)
{
    // One note, one CFOP, items of rates 18, 12 and 18 in that order of reading.
    const std::vector<TNotaConfronto> itens = {NC(10, "1", 7101, 5102, 18, 100, 100, 18),
                                               NC(10, "1", 7101, 5102, 12, 50, 50, 6),
                                               NC(10, "1", 7101, 5102, 18, 30, 30, 5.4, 1, 2)};
    // Entries and the header variant leave the rate out of the key, so the three items fall into
    // one summary of 100 + 50 + 30 = 180. The other two have the rate in it: 18 gathers 100 + 30 =
    // 130 and 12 stays apart with 50.
    struct TCaso
    {
        TVarianteConfronto variante;
        int resumos;
        double aliquotaPrimeiro; // of the first summary created
        double contabilPrimeiro;
    } casos[] = {{VEntradas, 1, 18, 180},
                 {VCabecalho, 1, 18, 180},
                 {VPRN, 2, 18, 130},
                 {VItens, 2, 18, 130}};
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(NomeVarianteConfronto(caso.variante));
        TListaNotasConfronto lista(caso.variante);
        for (const TNotaConfronto &n : itens)
            AcumulaNota(lista, n);
        // Must stop the test on failure, because the next line indexes the list by the expected
        // count.
        ASSERT_EQ(lista.Quantidade(), caso.resumos);
        // DaCabeca counts from the head, where the newest summary is 0, so the first one created
        // sits at resumos - 1. With two summaries, index 1 is that of rate 18 and index 0 that of
        // rate 12.
        const TNotaConfronto &primeiro = lista.DaCabeca(caso.resumos - 1);
        EXPECT_EQ(primeiro.Aliquota, caso.aliquotaPrimeiro);
        EXPECT_DOUBLE_EQ(primeiro.ValorContabil, caso.contabilPrimeiro);
    }
    // Values summed, the rest kept from the first occurrence.
    TListaNotasConfronto lista(VEntradas);
    for (const TNotaConfronto &n : itens)
        AcumulaNota(lista, ComConfronto(n, [](TNotaConfronto &x) {
                        // Adds the rate to the CNPJ so that the items carry different texts: the
                        // first ends in 18, the second in 12. The summary must still end in 18
                        // after the second was added, which shows that accumulation does not
                        // overwrite this field.
                        x.Cnpj += QString::number(x.Aliquota);
                    }));
    const TNotaConfronto &r = lista.DaCabeca(0);
    EXPECT_DOUBLE_EQ(r.BaseIcms, 180);
    // 18 + 6 + 5.4, the ICMS of the three items. Isento and outros below come from the third item
    // alone, so they show that a summary opened with zeros still takes in later amounts.
    EXPECT_DOUBLE_EQ(r.ValorIcms, 29.4);
    EXPECT_DOUBLE_EQ(r.ValorIsento, 1);
    EXPECT_DOUBLE_EQ(r.ValorOutros, 2);
    EXPECT_EQ(r.Cnpj, QStringLiteral("1122233300018118"));
}

TEST(ConfrontoMotor, ListasAndamDaCabecaELocalizamOPrimeiroDaCabeca)
{
    // Database: note 7 of CFOP 5102, then note 7 of CFOP 6102 (nearer the head). The file's note 7
    // of CFOP 5405 is matched by the cascade with the first from the head, 6102.
    TConfrontoFiscal c = ConfrontaListas(
        VCabecalho, {NC(7, "1", 7101, 5405, 18, 10, 10, 1.8)},
        {NC(7, "1", 7101, 5102, 18, 10, 10, 1.8), NC(7, "1", 7101, 6102, 18, 10, 10, 1.8)});
    // One divergence takes three rows: the file's note, the system's note and a separator. The
    // assertion guards the access to row 1 below.
    ASSERT_EQ(c.CriticasDivergencia.size(), 3);
    // Row 1 is the system's note. The row begins with a bar, so section 0 is empty, section 1 is
    // the label and section 9 is the CFOP. 5102 here would mean that the search started from the
    // oldest note.
    EXPECT_EQ(c.CriticasDivergencia[1].section(u'|', 9, 9).trimmed(), QStringLiteral("6102"));
    // The search in the other direction cascades too: the file's single note 7 answers for both
    // database notes, though neither has its CFOP.
    EXPECT_TRUE(c.CriticasSemArquivo.isEmpty());

    // Notes missing from the file come in reverse order of creation.
    TConfrontoFiscal s =
        ConfrontaListas(VPRN, {},
                        {NC(1, "1", 7101, 5102, 18, 1, 1, 0), NC(2, "1", 7101, 5102, 18, 1, 1, 0),
                         NC(3, "1", 7101, 5102, 18, 1, 1, 0)});
    // Three missing notes of two rows each, the note and its separator. An absence has no second
    // note to show, hence one row fewer than a divergence.
    ASSERT_EQ(s.CriticasSemArquivo.size(), 6);
    for (int i = 0; i < 3; ++i) {
        // Short rows have no label, so section 1 is already the note number. For i = 0 the row is
        // that of note 3, the last one created.
        EXPECT_EQ(s.CriticasSemArquivo[2 * i].section(u'|', 1, 1).trimmed().toInt(), 3 - i);
        EXPECT_EQ(s.CriticasSemArquivo[2 * i + 1], SeparadorConfronto(133));
    }
}

TEST(ConfrontoMotor, ComparacaoComoTabelaDeCasos)
{
    // Common starting point of the table: the cases change one or a few fields of it on one or
    // both sides, so the expected counts can be traced to those fields.
    const TNotaConfronto base = NC(10, "1", 7101, 5102, 18, 1000, 1000, 180);
    struct TCaso
    {
        const char *nome;
        // Variants expected to give the same counts for this pair of notes. A case whose outcome
        // depends on the variant appears more than once, with different sets.
        std::vector<TVarianteConfronto> variantes;
        TNotaConfronto arquivo;
        TNotaConfronto banco;
        int divergencias; // pairs of rows
        // Notes of the file not found in the system, counted in notes and not in rows; semArquivo
        // is the reverse.
        int semSistema;
        int semArquivo;
    };
    const auto parceiroZero = ComConfronto(base, [](TNotaConfronto &n) { n.Parceiro = 0; });
    const auto cfop6102 = ComConfronto(base, [](TNotaConfronto &n) { n.Cfop = 6102; });
    // Changes just the accounting value, for the cases about cents.
    const auto valores = [&](double contabil) {
        return ComConfronto(base, [contabil](TNotaConfronto &n) { n.ValorContabil = contabil; });
    };
    // Three rules run through the table. With an exact key, a changed key field gives one absence
    // on each side (0, 1, 1), while the cascade finds the note and reports a divergence (1, 0, 0).
    // Isento and outros are compared only when the file's amount is above zero, so the two sides
    // are not symmetric. Amounts are equal when they agree to the cent: 10.004 and 10.001 do,
    // 10.006 and 10.00 do not. Two cancelled notes are not compared by value.
    const TCaso casos[] = {
        {"iguais", {VEntradas, VPRN, VCabecalho, VItens}, base, base, 0, 0, 0},
        {"parceiro 0: ausente do sistema e do arquivo",
         {VEntradas, VPRN},
         parceiroZero,
         base,
         0,
         1,
         1},
        {"parceiro diferente: a cascata acha, diverge",
         {VCabecalho, VItens},
         parceiroZero,
         base,
         1,
         0,
         0},
        {"CFOP diferente: chave exata não acha", {VEntradas, VPRN}, cfop6102, base, 0, 1, 1},
        {"CFOP diferente: a cascata acha, diverge", {VCabecalho, VItens}, cfop6102, base, 1, 0, 0},
        {"canceladas dos dois lados, valores diferentes",
         {VCabecalho, VItens},
         CanceladaConfronto(NC(10, "1", 7101, 5102, 18, 0, 0, 0)),
         CanceladaConfronto(base),
         0,
         0,
         0},
        {"cancelada só no arquivo", {VCabecalho, VItens}, CanceladaConfronto(base), base, 1, 0, 0},
        {"cancelada só no banco", {VCabecalho, VItens}, base, CanceladaConfronto(base), 1, 0, 0},
        {"cancelada com parceiro diferente, por cabeçalho",
         {VCabecalho},
         CanceladaConfronto(parceiroZero),
         CanceladaConfronto(base),
         0,
         0,
         0},
        {"cancelada com parceiro diferente, por itens",
         {VItens},
         CanceladaConfronto(parceiroZero),
         CanceladaConfronto(base),
         1,
         0,
         0},
        {"cancelada com série diferente",
         {VCabecalho, VItens},
         CanceladaConfronto(
             ComConfronto(base, [](TNotaConfronto &n) { n.Serie = QStringLiteral("2"); })),
         CanceladaConfronto(base),
         1,
         0,
         0},
        {"isento 0 no arquivo não se compara",
         {VEntradas, VPRN, VCabecalho, VItens},
         base,
         ComConfronto(base, [](TNotaConfronto &n) { n.ValorIsento = 50; }),
         0,
         0,
         0},
        {"outros 0 no arquivo não se compara",
         {VEntradas, VPRN, VCabecalho, VItens},
         base,
         ComConfronto(base, [](TNotaConfronto &n) { n.ValorOutros = 50; }),
         0,
         0,
         0},
        {"isento do arquivo acima de zero se compara",
         {VEntradas, VPRN, VCabecalho, VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.ValorIsento = 50; }),
         base,
         1,
         0,
         0},
        {"10,004 e 10,001 são iguais",
         {VEntradas, VPRN, VCabecalho, VItens},
         valores(10.004),
         valores(10.001),
         0,
         0,
         0},
        {"10,006 e 10,00 diferem",
         {VEntradas, VPRN, VCabecalho, VItens},
         valores(10.006),
         valores(10.00),
         1,
         0,
         0},
        {"alíquota diferente: chave exata de VPRN não acha",
         {VPRN},
         ComConfronto(base, [](TNotaConfronto &n) { n.Aliquota = 12; }),
         base,
         0,
         1,
         1},
        {"alíquota diferente: as entradas comparam a alíquota",
         {VEntradas},
         ComConfronto(base, [](TNotaConfronto &n) { n.Aliquota = 12; }),
         base,
         1,
         0,
         0},
        {"alíquota diferente: por cabeçalho não compara",
         {VCabecalho},
         ComConfronto(base, [](TNotaConfronto &n) { n.Aliquota = 12; }),
         base,
         0,
         0,
         0},
        {"alíquota diferente: por itens a cascata acha, diverge",
         {VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.Aliquota = 12; }),
         base,
         1,
         0,
         0},
        {"dia diferente",
         {VCabecalho, VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.Dia = 6; }),
         base,
         1,
         0,
         0},
        {"UF diferente",
         {VCabecalho, VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.Uf = QStringLiteral("RJ"); }),
         base,
         1,
         0,
         0},
        {"série diferente: no RTF a cascata acha pelo número",
         {VCabecalho, VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.Serie = QStringLiteral("2"); }),
         base,
         1,
         0,
         0},
        {"número diferente: ausente dos dois lados",
         {VEntradas, VPRN, VCabecalho, VItens},
         ComConfronto(base, [](TNotaConfronto &n) { n.Numero = 11; }),
         base,
         0,
         1,
         1},
    };
    for (const TCaso &caso : casos)
        for (const TVarianteConfronto v : caso.variantes) {
            // Names both the case and the variant, since one case runs under up to four variants.
            SCOPED_TRACE(std::string(caso.nome) + " / " + NomeVarianteConfronto(v));
            const TConfrontoFiscal c = ConfrontaListas(v, {caso.arquivo}, {caso.banco});
            // The lists hold rows, not notes: three per divergence and two per absence, the
            // separator included. The equal case therefore expects three empty lists.
            EXPECT_EQ(c.CriticasDivergencia.size(), 3 * caso.divergencias);
            EXPECT_EQ(c.CriticasSemSistema.size(), 2 * caso.semSistema);
            EXPECT_EQ(c.CriticasSemArquivo.size(), 2 * caso.semArquivo);
        }
}

TEST(ConfrontoMotor, LinhasComAsLargurasDoLayout)
{
    // Values chosen to show the number format: 1234.5 needs a thousands point and a second
    // decimal, giving 1.234,50, and the isento of 0 is written as 0,00 and not left blank.
    const TNotaConfronto n = NC(1234, "1", 7101, 5102, 18, 1234.5, 1000, 180, 0, 234.5);
    const QString curta = LinhaCurtaConfronto(n);
    EXPECT_EQ(curta,
              QStringLiteral("|  1234   |  1  |   7101    |  11222333000181  |5102|       1.234,50|"
                             "     1.000,00|18,00|       180,00|           0,00|         234,50|"));
    // The same width as SeparadorConfronto(133), which is 133 dashes between two bars, so rows and
    // rules line up.
    EXPECT_EQ(curta.size(), 135);
    // 135 of the short row plus 7 for the label: a bar and a cell of six.
    EXPECT_EQ(LinhaLongaConfronto(QStringLiteral("Arq"), n).size(), 142);
    EXPECT_TRUE(
        LinhaLongaConfronto(QStringLiteral("Arq"), n).startsWith(QStringLiteral("| Arq  |")));
    // The RTF row adds cells for day, state and situation, each of four characters and a bar: 142
    // + 15 = 157. "Feldor" fills its cell of six exactly, so it does not lengthen the row.
    EXPECT_EQ(LinhaLongaRTFConfronto(QStringLiteral("Feldor"), n).size(), 157);
    // After series, day and state comes the situation cell, blank because the note is not
    // cancelled, and then the partner.
    EXPECT_TRUE(LinhaLongaRTFConfronto(QStringLiteral("Arq"), n)
                    .contains(QStringLiteral("|  1  | 5  | SP |    |   7101    |")));
    // "Orvalek" does not fit its cell of six and lengthens the row by one.
    EXPECT_EQ(LinhaLongaConfronto(QStringLiteral("Orvalek"), n).size(), 143);
    EXPECT_EQ(LinhaLongaRTFConfronto(QStringLiteral("Orvalek"), n).size(), 158);
    // A longer text is never cut: it shifts the rest of the row.
    EXPECT_EQ(LinhaCurtaConfronto(ComConfronto(n,
                                               [](TNotaConfronto &x) {
                                                   // Twenty characters in a cell of eighteen (fourteen
                                                   // digits and two blanks on each side), which gives
                                                   // 135 + 2 = 137.
                                                   x.Cnpj = QStringLiteral("12.345.678/0001-95 X");
                                               }))
                  .size(),
              137);
    EXPECT_EQ(SeparadorConfronto(133).size(), 135);
}

TEST(ConfrontoMotor, RotuloDoSistemaPorVariante)
{
    // For the entries the label follows the second constructor argument. The exits are built
    // without it here, and their label comes from the variant.
    EXPECT_EQ(TConfrontoFiscal(VEntradas, true).RotuloSistema, QStringLiteral("Orvalek"));
    EXPECT_EQ(TConfrontoFiscal(VEntradas, false).RotuloSistema, QStringLiteral("Feldor"));
    EXPECT_EQ(TConfrontoFiscal(VPRN).RotuloSistema, QStringLiteral("Feldor"));
    EXPECT_EQ(TConfrontoFiscal(VCabecalho).RotuloSistema, QStringLiteral("Orvalek"));
    EXPECT_EQ(TConfrontoFiscal(VItens).RotuloSistema, QStringLiteral("Orvalek"));
    TConfrontoFiscal c(VEntradas, false);
    // February of a leap year checks that the last day is computed: the period must end on the
    // 29th. It runs from the first midnight to the last millisecond, so a note of the last
    // afternoon is still inside.
    c.DefinePeriodo(QDate(2024, 2, 10));
    EXPECT_EQ(c.InicioPeriodo, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(c.FimPeriodo, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
}

TEST(ConfrontoMotor, ProgressoNaoRepintaACadaNota)
{
    // A run moved elsewhere reports to its new place.
    TConfrontoFiscal inicial(VItens);
    // The move comes before the callbacks are set and the lists filled. Progress from the moved
    // run must reach the callbacks assigned to c, so nothing in it may still refer to inicial.
    TConfrontoFiscal c(std::move(inicial));
    QStringList mostrados;
    int processados = 0;
    // Records each message as "panel:text", so both its target and its order can be checked.
    c.Progresso.Mostra = [&](int painel, const QString &texto) {
        mostrados << QString::number(painel) + u':' + texto;
    };
    c.Progresso.ProcessaMensagens = [&] { ++processados; };
    // The same 5000 notes on both sides: enough for an update per note to show up clearly in the
    // count of messages, and with no divergence to expect.
    for (int i = 1; i <= 5000; ++i) {
        AcumulaNota(c.ListaArquivo, NC(i, "1", 7101, 5102, 18, 1, 1, 0));
        AcumulaNota(c.ListaBanco, NC(i, "1", 7101, 5102, 18, 1, 1, 0));
    }
    ComparaNotasRTF(c);
    EXPECT_TRUE(mostrados.contains(QStringLiteral("1:Confrontando Arquivos...")));
    // Panel 2 shows the number 1 before anything else, the panel 1 text included, so the user sees
    // movement from the first note.
    EXPECT_EQ(mostrados.first(), QStringLiteral("2:1"));
    // Ten thousand notes accumulated and then compared must yield fewer than a hundred messages;
    // one repaint per note would go far beyond that.
    EXPECT_LT(mostrados.size(), 100);
    // Messages are processed once for each text shown, no more and no less.
    EXPECT_EQ(processados, mostrados.size());
    EXPECT_TRUE(c.CriticasDivergencia.isEmpty());
    // Empties both lists of the run, not just the one that was compared last.
    LiberaNotas(c);
    EXPECT_TRUE(c.ListaArquivo.Vazia());
    EXPECT_TRUE(c.ListaBanco.Vazia());
}

// ---- The critique file.

namespace {

// A month with every section filled for `variante`.
TConfrontoFiscal MesComCriticas(TVarianteConfronto variante, bool impresso = true)
{
    // The RTF variants need extra notes and another CFOP for note 102, because the cascade and the
    // cancelled notes exist just for them.
    const bool rtf = VarianteRTF(variante);
    // Note 100 agrees with the database. Note 101 differs by five cents in the accounting value
    // and in outros. Note 102 has partner 0: the exact key misses it and it is absent on both
    // sides, while the cascade finds it and it diverges. Note 900 exists only in the file and
    // keeps the section of notes missing from the system filled in all variants.
    std::vector<TNotaConfronto> arquivo = {
        NC(100, "1", 7101, 5102, 18, 1000, 1000, 180),
        NC(101, "1", 7101, 5102, 18, 2500.75, 2000, 360, 0, 500.75),
        NC(102, "U", 0, rtf ? 6102 : 5102, 12, 80, 80, 9.6),
        NC(900, "1", 0, 5405, 0, 45.9, 0, 0, 45.9),
    };
    // Note 555 exists only here, so the section of notes missing from the file is filled even
    // where the cascade finds 102. Its amounts run to eight integer digits and test the width of
    // the value cells.
    std::vector<TNotaConfronto> banco = {
        NC(100, "1", 7101, 5102, 18, 1000, 1000, 180),
        NC(101, "1", 7101, 5102, 18, 2500.7, 2000, 360, 0, 500.7),
        NC(102, "U", 7102, 5102, 12, 80, 80, 9.6),
        NC(555, "1", 7103, 5102, 18, 12345678.9, 12345678.9, 2222222.2),
    };
    // Note 103 is cancelled on both sides with different amounts. Note 104 is cancelled in the
    // file alone, which is a divergence.
    if (rtf) {
        arquivo.push_back(CanceladaConfronto(NC(103, "1", 7101, 5102, 0, 0, 0, 0)));
        banco.push_back(CanceladaConfronto(NC(103, "1", 7101, 5102, 18, 99, 99, 17.82)));
        arquivo.push_back(CanceladaConfronto(NC(104, "1", 7101, 5102, 0, 0, 0, 0)));
        banco.push_back(NC(104, "1", 7101, 5102, 18, 10, 10, 1.8));
    }
    TConfrontoFiscal c = ConfrontaListas(variante, arquivo, banco, impresso);
    return c;
}

} // namespace

TEST(ConfrontoCritica, MesSemCriticasTemSeteLinhas)
{
    for (const TVarianteConfronto v : {VEntradas, VPRN, VCabecalho, VItens}) {
        SCOPED_TRACE(NomeVarianteConfronto(v));
        // One identical note on each side, so the lists are not empty but nothing is reported.
        const TConfrontoFiscal c = ConfrontaListas(v, {NC(1, "1", 7101, 5102, 18, 10, 10, 1.8)},
                                                   {NC(1, "1", 7101, 5102, 18, 10, 10, 1.8)});
        const QByteArray bytes = TextoCritica(c);
        // Entries and exits have different golden files. The comparison with the golden file
        // returns an empty text when the bytes match, which is what the check below expects.
        const QString caso =
            v == VEntradas ? QStringLiteral("vazia-entradas") : QStringLiteral("vazia-saidas");
        // The exits variants write the same file.
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("critica"), caso)),
            QString());
        // Splitting at LF leaves the CR at the end of each piece, so the expected lines below end
        // in \r and the line ending is checked along with the text.
        const QList<QByteArray> linhas = bytes.split('\n');
        EXPECT_EQ(linhas.size(), 8); // seven lines and the empty text after the last CR LF
        // The accented letter is the single byte ED, so the file is written in a one-byte encoding
        // and not in UTF-8.
        EXPECT_EQ(linhas[2], QByteArray("Per\xEDodo avaliado: 01/03/2024 ate 31/03/2024\r"));
        EXPECT_EQ(linhas[3], QByteArray("Cr\xEDticas:\r"));
        // The empty line is written as one blank, not as nothing.
        EXPECT_EQ(linhas[5], QByteArray(" \r"));
    }
}

TEST(ConfrontoCritica, SecoesDeCadaVarianteByteAByte)
{
    // The entries run twice because the flag changes the system's label and with it the rows of
    // the divergence section. The widths are those of the long rows without their two outer bars:
    // 142 - 2 = 140 and 157 - 2 = 155.
    struct TCaso
    {
        TVarianteConfronto variante;
        bool impresso;
        const char *caso;
        int largura; // of the divergence section
    } casos[] = {{VEntradas, true, "entradas", 140},
                 {VEntradas, false, "entradas-rtf", 140},
                 {VPRN, true, "saidas-prn", 140},
                 {VCabecalho, true, "saidas-rtf-cabecalho", 155},
                 {VItens, true, "saidas-rtf-itens", 155}};
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const TConfrontoFiscal c = MesComCriticas(caso.variante, caso.impresso);
        // All three lists must have rows, otherwise the count of three headers further down would
        // not hold.
        ASSERT_FALSE(c.CriticasDivergencia.isEmpty());
        ASSERT_FALSE(c.CriticasSemSistema.isEmpty());
        ASSERT_FALSE(c.CriticasSemArquivo.isEmpty());
        const QByteArray bytes = TextoCritica(c);
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("critica"),
                                                            QString::fromLatin1(caso.caso))),
            QString());
        // Every section line begins " |"; the headers' cell "Nota" has two blanks before and
        // three after; the dashes of each section have its width.
        const TLeitorSaidaTexto leitor(bytes);
        const QStringList linhas = leitor.Linhas(1);
        EXPECT_TRUE(linhas.contains(QStringLiteral(" |") + QString(caso.largura, u'-') + u'|'));
        // The two sections of absences use the short row, so their rule has 133 dashes in all
        // variants, the RTF ones included.
        EXPECT_TRUE(linhas.contains(QStringLiteral(" |") + QString(133, u'-') + u'|'));
        // The long and the short headers share this stretch of text, so one search counts the
        // headers of all three sections.
        int cabecalhos = 0;
        for (const QString &l : linhas)
            if (l.contains(QStringLiteral("|  Nota   |Serie|")))
                ++cabecalhos;
        EXPECT_EQ(cabecalhos, 3);
        // VPRN words the title of the notes missing from the system differently from the other
        // variants. The title of the notes missing from the file is the same for all.
        const QString ausentes = caso.variante == VPRN
                                     ? QStringLiteral("NOTA NAO ENCONTRADA NO ORVALEK")
                                     : QStringLiteral("NOTA NAO ENCONTRADA NO SISTEMA");
        EXPECT_NE(leitor.Procura(ausentes).Linha, 0);
        EXPECT_NE(leitor.Procura(QStringLiteral("NOTA NAO ENCONTRADA NO ARQUIVO")).Linha, 0);
        // Looks for the label as its cell is written, centred in six places. "Orvalek" has seven
        // letters and comes out whole.
        EXPECT_NE(
            leitor.Procura(QStringLiteral("|") + CentraConfronto(c.RotuloSistema, 6) + u'|').Linha,
            0);
        EXPECT_EQ(linhas.last(),
                  CentraConfronto(QStringLiteral("================= FIM ================="), 143));
    }
}

TEST(ConfrontoCritica, GravaNaAreaDeTrabalhoEAbre)
{
    // The desktop folder and the recorder of opened files must both exist before the first
    // critique is written, since the test checks the path and the opening through them.
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    TConfrontoFiscal entradas = MesComCriticas(VEntradas);
    const QString arquivoEntradas = GravaCritica(entradas);
    EXPECT_EQ(arquivoEntradas, area.Arquivo(QStringLiteral("Critica - Notas de Entrada.txt")));

    TConfrontoFiscal saidas = MesComCriticas(VItens);
    QStringList mostrados;
    // Set after the comparison has run, so the list holds just the messages of the writing and can
    // be compared as a whole.
    saidas.Progresso.Mostra = [&](int painel, const QString &texto) {
        mostrados << QString::number(painel) + u':' + texto;
    };
    const QString arquivoSaidas = GravaCriticaRTF(saidas);
    EXPECT_EQ(arquivoSaidas, area.Arquivo(QStringLiteral("Critica - Notas de Saida.txt")));
    // Panel 1 announces the printing, and the empty text then clears whatever panel 2 was showing.
    EXPECT_EQ(mostrados,
              QStringList({QStringLiteral("1:Imprimindo Críticas"), QStringLiteral("2:")}));
    // Each file is opened once, in the order of writing, under the path the function returned.
    EXPECT_EQ(abridor.Abertos, QStringList({arquivoEntradas, arquivoSaidas}));

    // Both files stay; running a direction again replaces its file.
    for (const auto &[arquivo, c] :
         {std::pair{arquivoEntradas, &entradas}, std::pair{arquivoSaidas, &saidas}}) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The text is built again from the same run and must match the file, so writing the
        // critique may not consume or change the lists.
        EXPECT_EQ(f.readAll(), TextoCritica(*c));
    }
    // Empty lists give the seven-line critique, shorter than the file already there. Anything left
    // over from the longer text would raise the count of lines.
    TConfrontoFiscal vazia = ConfrontaListas(VEntradas, {}, {});
    GravaCritica(vazia);
    QFile f(arquivoEntradas);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 7);
}

TEST(ConfrontoCritica, AreaDeTrabalhoSemEscritaNaoAbreNada)
{
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    // The desktop is a file, so nothing can be written into it.
    const QString desktop = area.Pasta();
    // rmdir removes just an empty folder, so this has to happen before anything is written to the
    // desktop.
    ASSERT_TRUE(QDir().rmdir(desktop));
    // Takes the folder's own path. With a plain file there, creating a file beneath it fails
    // whatever rights the user has.
    QFile bloqueio(desktop);
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TConfrontoFiscal c = MesComCriticas(VPRN);
    EXPECT_THROW(GravaCritica(c), EInOutError);
    // The file is opened only after it was written: when the writing throws, the user is not shown
    // an old or missing critique.
    EXPECT_TRUE(abridor.Abertos.isEmpty());
}

// ---- The loaders against the fixture month.

namespace {

// Runs the loaders against database rows written once for the suite. The tests read and compare
// but do not write, so they may share the data and run in any order. The added notes cover what
// the common month lacks: several rates under one CFOP, a quote in the series, apportioned
// discounts and a second company.
class ConfrontoBancoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base class goes first, and the month is set up before the notes below, which refer
        // to its partners, operations and products.
        ValidacaoTest::SetUpTestSuite();
        TFixtureFiscal::Monta();
        TFixtureFiscal::MontaSintegra();
        // Ten in the morning of a day in March 2024, inside the period that Le reads.
        const auto dia = [](int d) { return QDateTime(QDate(2024, 3, d), QTime(10, 0)); };
        // An exit of rates 18, 12 and 0 under one CFOP.
        TFixtureFiscal::Nota(
            {.Parceiro = TFixtureFiscal::ClienteSP,
             .Operacao = TFixtureFiscal::OperacaoVenda,
             .Numero = 2001,
             .Cadastro = dia(20),
             .Itens = {{.Produto = TFixtureFiscal::ProdutoDetergente, .Cfop = 5102, .Valor = 30},
                       {.Produto = TFixtureFiscal::ProdutoAcucar,
                        .Cfop = 5102,
                        .Valor = 50,
                        .Aliquota = 12,
                        .Base = 50},
                       {.Produto = TFixtureFiscal::ProdutoArroz,
                        .Cfop = 5102,
                        .Valor = 100,
                        .Aliquota = 18,
                        .Base = 100,
                        .Isento = 4,
                        .Outros = 3}}});
        // A series holding a quote.
        TFixtureFiscal::Nota({.Parceiro = TFixtureFiscal::ClienteSP,
                              .Operacao = TFixtureFiscal::OperacaoVenda,
                              .Numero = 2002,
                              .Serie = QStringLiteral("A'1"),
                              .Cadastro = dia(21),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 5102,
                                         .Valor = 10,
                                         .Aliquota = 18,
                                         .Base = 10}}});
        // An entry of rates 18 and 0 under one CFOP, the rate-0 item with the smaller other
        // amounts written second; the first carries an apportioned discount.
        const int entrada =
            TFixtureFiscal::Nota({.Parceiro = TFixtureFiscal::FornecedorIsento,
                                  .Operacao = TFixtureFiscal::OperacaoCompra,
                                  .Numero = 3001,
                                  .Cadastro = dia(22),
                                  .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                             .Cfop = 2102,
                                             .Valor = 100,
                                             .Aliquota = 18,
                                             .Base = 100,
                                             .Outros = 5},
                                            {.Produto = TFixtureFiscal::ProdutoAcucar,
                                             .Cfop = 2102,
                                             .Valor = 40,
                                             .Base = 40,
                                             .Outros = 1}}});
        // Takes 2.5 off the first item of entry 3001, as discounts of 2 and 0.5 in two separate
        // columns, so the test can tell that both are subtracted. It needs the key returned by
        // Nota and so has to follow it.
        ExecutaSQL(QStringLiteral("update nfi set nfivdescrat = 2, nfivdescnrat = 0.5 where "
                                  "nfinfcod = :0 and nfiseq = 1"),
                   Variant(entrada));
        // The other company's entry.
        TFixtureFiscal::Nota({.Empresa = TFixtureFiscal::EmpresaDF,
                              .Parceiro = TFixtureFiscal::FornecedorIsento,
                              .Operacao = TFixtureFiscal::OperacaoCompra,
                              .Numero = 3002,
                              .Cadastro = dia(22),
                              .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz,
                                         .Cfop = 2102,
                                         .Valor = 1,
                                         .Aliquota = 18,
                                         .Base = 1}}});
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The loaders get no company as an argument and take it from the session. It is set before
        // each test so that none depends on what another left behind.
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
    }

    // Fills just the database side through the loader of the variant and does not compare. Both
    // RTF variants share one loader, which groups by the key of the list it fills.
    static TConfrontoFiscal Le(TVarianteConfronto variante)
    {
        TConfrontoFiscal c(variante);
        c.DefinePeriodo(QDate(2024, 3, 1));
        switch (variante) {
        case TVarianteConfronto::Entradas:
            LeBancoEntradas(c);
            break;
        case TVarianteConfronto::SaidasPRN:
            LeBancoSaidasPRN(c);
            break;
        default:
            LeBancoSaidasRTF(c);
        }
        return c;
    }

    // "number/series/CFOP/rate" of every summary, from the head.
    static QStringList Chaves(const TListaNotasConfronto &lista)
    {
        // The order of the result is part of what the exits test checks: the newest summary comes
        // first, so the order in which the loader created them can be read backwards.
        QStringList chaves;
        lista.ParaCada([&](const TNotaConfronto &n) {
            chaves << QStringLiteral("%1/%2/%3/%4")
                          .arg(n.Numero)
                          .arg(n.Serie)
                          .arg(n.Cfop)
                          .arg(n.Aliquota);
        });
        return chaves;
    }

    static std::optional<TNotaConfronto> Resumo(const TListaNotasConfronto &lista, int numero,
                                                double aliquota = -1)
    {
        std::optional<TNotaConfronto> achado;
        // ParaCada does not stop at a match, so the test on achado keeps the first one from the
        // head. A negative rate means any rate, because 0 is a real rate in these lists.
        lista.ParaCada([&](const TNotaConfronto &n) {
            if (!achado && n.Numero == numero && (aliquota < 0 || n.Aliquota == aliquota))
                achado = n;
        });
        return achado;
    }
};

} // namespace

TEST_F(ConfrontoBancoTest, EntradasPorItemEConhecimentosDaEmpresa)
{
    const TConfrontoFiscal c = Le(VEntradas);
    const QStringList chaves = Chaves(c.ListaBanco);
    // The company's entries of the month and its freight bills; not the other company's entry
    // 3002 nor its bill 5, not entry 1301 nor bill 300 of April.
    EXPECT_EQ(QStringList(chaves).filter(QStringLiteral("3002/")), QStringList());
    EXPECT_EQ(QStringList(chaves).filter(QStringLiteral("1301/")), QStringList());
    // These ten keys and the size check after the loop fix the exact set without depending on the
    // order. Freight bills come with rate 0.
    for (const char *chave :
         {"1234567/1/2102/12", "88/1/3102/18", "501/1/1202/18", "9001/1/1202/18", "4321/1/2403/12",
          "1300/1/2102/12", "3001/1/2102/0", "123/U/2353/0", "77/1/1353/0", "9/1/5353/0"})
        EXPECT_TRUE(chaves.contains(QString::fromLatin1(chave))) << chave;
    EXPECT_EQ(chaves.size(), 10);
    // Searched by number alone, so the bills would be noticed under any series or CFOP.
    EXPECT_FALSE(Resumo(c.ListaBanco, 5).has_value());
    EXPECT_FALSE(Resumo(c.ListaBanco, 300).has_value());

    // Rates 18 and 0 under one CFOP: one summary with the rate of the item of smaller other
    // amounts (the second item, rate 0), ICMS computed item by item.
    const auto e = Resumo(c.ListaBanco, 3001);
    ASSERT_TRUE(e);
    // The summary shows rate 0 although most of its value was taxed at 18, so its rate cannot be
    // used to work the ICMS out again.
    EXPECT_EQ(e->Aliquota, 0);
    EXPECT_DOUBLE_EQ(e->ValorContabil, 140 - 2 - 0.5);
    EXPECT_DOUBLE_EQ(e->BaseIcms, 140);
    // 18% of 100 plus 0% of 40. Applying the summary's rate to its base of 140 would give 0.
    EXPECT_DOUBLE_EQ(e->ValorIcms, 18);
    EXPECT_DOUBLE_EQ(e->ValorOutros, 6);
    EXPECT_EQ(e->Parceiro, TFixtureFiscal::FornecedorIsento);
    EXPECT_EQ(e->Empresa, TFixtureFiscal::Empresa);
    // The import: freight and insurance in the accounting value and the other amounts.
    const auto i = Resumo(c.ListaBanco, 88);
    ASSERT_TRUE(i);
    EXPECT_DOUBLE_EQ(i->ValorContabil, 3150);
    EXPECT_DOUBLE_EQ(i->ValorOutros, 150);
    // The ICMS is 567, taken on the whole 3150, freight and insurance included, and not on the
    // goods alone.
    EXPECT_DOUBLE_EQ(i->ValorIcms, 0.18 * 3150);
    // A freight bill: the current company, the carrier, the stored values.
    const auto f = Resumo(c.ListaBanco, 77);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Empresa, TFixtureFiscal::Empresa);
    EXPECT_EQ(f->Parceiro, TFixtureFiscal::ClienteSP);
    // The accounting value is the sum of the two amounts checked below, 80 exempt and 0.5 other.
    EXPECT_DOUBLE_EQ(f->ValorContabil, 80.5);
    EXPECT_DOUBLE_EQ(f->ValorIsento, 80);
    EXPECT_DOUBLE_EQ(f->ValorOutros, 0.5);
}

TEST_F(ConfrontoBancoTest, SaidasPRNERTFPorNotaEAliquota)
{
    // Three loads of the same month, so the differences between the lists come from the variants
    // alone. In the first two, note 2001 has rate 12 nearer the head than 18: the summary of 18
    // was created first, though the items were written as 0, 12 and 18.
    const TConfrontoFiscal prn = Le(VPRN);
    const TConfrontoFiscal itens = Le(VItens);
    const TConfrontoFiscal cabecalho = Le(VCabecalho);
    // VPRN: no cancelled note, no other company's note, no work copy; the note of a client without
    // a delivery municipality is there.
    EXPECT_EQ(Chaves(prn.ListaBanco),
              QStringList({"2002/A'1/5102/18", "2001/1/5102/12", "2001/1/5102/18", "1004/1/5102/18",
                           "1003/1/6102/12", "1002/1/6403/12", "1001/1/5102/18"}));
    // RTF: the cancelled note as "EX"; a partner without a state row left out.
    EXPECT_EQ(Chaves(itens.ListaBanco),
              QStringList({"2002/A'1/5102/18", "2001/1/5102/12", "2001/1/5102/18", "1005/1/5102/18",
                           "1004/1/5102/18", "1002/1/6403/12", "1001/1/5102/18"}));
    // By header there is one summary for note 2001, under rate 18, where the items variant has
    // two.
    EXPECT_EQ(Chaves(cabecalho.ListaBanco),
              QStringList({"2002/A'1/5102/18", "2001/1/5102/18", "1005/1/5102/18", "1004/1/5102/18",
                           "1002/1/6403/12", "1001/1/5102/18"}));

    // Rates 18, 12 and 0: the rate-0 item joins 18, its ICMS its own (0).
    for (const TConfrontoFiscal *c : {&prn, &itens}) {
        const auto r18 = Resumo(c->ListaBanco, 2001, 18);
        const auto r12 = Resumo(c->ListaBanco, 2001, 12);
        // Both summaries must exist before they are read; an empty optional may not be
        // dereferenced.
        ASSERT_TRUE(r18 && r12);
        // 100 of the rate-18 item plus 30 of the rate-0 item. The base below stays at 100 because
        // the rate-0 item has none.
        EXPECT_DOUBLE_EQ(r18->ValorContabil, 130);
        EXPECT_DOUBLE_EQ(r18->BaseIcms, 100);
        EXPECT_DOUBLE_EQ(r18->ValorIcms, 18);
        EXPECT_DOUBLE_EQ(r18->ValorIsento, 4);
        EXPECT_DOUBLE_EQ(r18->ValorOutros, 3);
        EXPECT_DOUBLE_EQ(r12->ValorContabil, 50);
        EXPECT_DOUBLE_EQ(r12->ValorIcms, 6);
    }
    const auto h = Resumo(cabecalho.ListaBanco, 2001);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Aliquota, 18);
    EXPECT_DOUBLE_EQ(h->ValorContabil, 180);
    // 18 + 6 + 0, the ICMS of the items added up. 18% of the 180 would give 32.4.
    EXPECT_DOUBLE_EQ(h->ValorIcms, 24);
    EXPECT_EQ(h->Dia, 20);
    EXPECT_EQ(h->Uf, QStringLiteral("SP"));
    EXPECT_EQ(h->Situacao, QString());

    // Note 1001: freight, apportioned expenses and a discount in the accounting value.
    const auto n1001 = Resumo(prn.ListaBanco, 1001);
    ASSERT_TRUE(n1001);
    EXPECT_DOUBLE_EQ(n1001->ValorContabil, 200 + 5 + 10 + 80 - 2);
    // The two parts, 215 and 78, make up the accounting value of 293, so the ICMS is 52.74. A
    // tolerance is used because the sum of two products may differ from the loader's result in the
    // last bits.
    EXPECT_NEAR(n1001->ValorIcms, 0.18 * 215 + 0.18 * 78, 1e-9);
    EXPECT_EQ(n1001->Cnpj, QStringLiteral("11222333000181"));

    const auto ex = Resumo(itens.ListaBanco, 1005);
    ASSERT_TRUE(ex);
    // Only the RTF lists hold note 1005; VPRN leaves it out. The mark lets the comparison skip the
    // amounts when the file has the note cancelled too.
    EXPECT_EQ(ex->Situacao, QStringLiteral("EX"));
    EXPECT_EQ(ex->Dia, 14);
    EXPECT_EQ(Resumo(itens.ListaBanco, 1002)->Uf, QStringLiteral("RJ"));
}

TEST_F(ConfrontoBancoTest, MesConfrontadoComOsProprioResumosConcorda)
{
    // The database side against itself: everything agrees, the critique has its seven lines.
    for (const TVarianteConfronto v : {VEntradas, VPRN, VCabecalho, VItens}) {
        SCOPED_TRACE(NomeVarianteConfronto(v));
        TConfrontoFiscal c = Le(v);
        // Inserted as they are, not through AcumulaNota, because they are already summaries. The
        // walk is over ListaBanco while the other list grows, so the list being walked does not
        // change.
        c.ListaBanco.ParaCada([&](const TNotaConfronto &n) { c.ListaArquivo.Insere(n); });
        ComparaConfronto(c);
        // Seven line ends are a critique without sections, so this one count covers divergences
        // and absences on both sides.
        EXPECT_EQ(TextoCritica(c).count('\n'), 7);
    }
}
