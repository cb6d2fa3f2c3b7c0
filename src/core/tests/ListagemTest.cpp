// The printed listing: pages, headings on every page, rows per page and the total, read back
// from the PDF.
#include "core/printing/Listagem.h"
#include "core/listings/FormListagem.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the pages of the saved file itself, so the tests check what reached the disk, not what
// the report object holds in memory.
int Paginas(const QString &pdf)
{
    return PdfProbe::PageCount(pdf);
}

// The page number starts at 1, unlike the index that PageImage takes further down.
QString TextoPagina(const QString &pdf, int pagina)
{
    return PdfProbe::PageText(pdf, pagina);
}

// Codes of the rows printed on a page ("Item 007" lines).
QList<int> Itens(const QString &texto)
{
    // Matches are kept in text order with repeats, so a row printed twice, missing or out of place
    // breaks the comparison with Faixa. toInt drops the padding: "Item 007" gives 7.
    QList<int> itens;
    const QRegularExpression re(QStringLiteral("Item (\\d{3})"));
    for (auto it = re.globalMatch(texto); it.hasNext();)
        itens << it.next().captured(1).toInt();
    return itens;
}

QList<int> Faixa(int de, int ate)
{
    // Both ends are included: Faixa(67, 120) holds 54 numbers. A start above the end gives an
    // empty list.
    QList<int> f;
    for (int i = de; i <= ate; ++i)
        f << i;
    return f;
}

QString Artefatos()
{
    // Empty when the variable is unset, and then the test below writes nothing outside its
    // temporary folder.
    return qEnvironmentVariable("ORV_EXPORT_ARTEFATOS");
}

TEST(ImprimeListagem, CentoEVinteLinhasDeUmaConsultaEmDuasPaginas)
{
    TDatabase db;
    db.SetConnectionString(TestDatabase::ConnectionString());
    db.Open();
    TQuery q(&db);
    // lpad keeps each number at three digits, which is what the pattern in Itens needs. The order
    // by makes the printed order predictable, so page contents can be compared as ranges.
    q.SQL().SetText(QStringLiteral(
        "select n as codigo, ('Item ' || lpad(n::text, 3, '0'))::varchar(30) as descricao, "
        "(n * 1.5)::numeric(12,2) as preco, date '2026-12-10' + n as validade "
        "from generate_series(1, 120) n order by n"));
    q.Open();
    q.FieldByName(QStringLiteral("descricao")).SetDisplayLabel(QStringLiteral("Descrição"));
    q.FieldByName(QStringLiteral("preco")).SetDisplayLabel(QStringLiteral("Preço"));

    // The date and time are passed in rather than read from the clock, so the heading text is the
    // same on each run.
    const TReportDocument doc =
        ImprimeListagem(q, QStringLiteral("Listagem de Produtos"), QStringLiteral("São Paulo"),
                        MakeDateTime(QDate(2026, 12, 10), QTime(16, 30, 5)));
    // Printing walks the caller's own query and leaves it after the last row.
    EXPECT_TRUE(q.Eof());

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
    doc.SaveToPdf(pdf);
    // Fatal on purpose, because the loop reads page 2. A page holds 66 rows, so 120 rows split as
    // 66 + 54.
    ASSERT_EQ(Paginas(pdf), 2);

    for (int pagina = 1; pagina <= 2; ++pagina) {
        const QString texto = TextoPagina(pdf, pagina);
        // A failure inside the loop prints the whole page text, which also tells which of the two
        // pages failed.
        SCOPED_TRACE(texto.toStdString());
        EXPECT_TRUE(texto.contains(QStringLiteral("Listagem de Produtos")));
        EXPECT_TRUE(texto.contains(QStringLiteral("São Paulo, 10 de dezembro de 2026")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Pagina: 000%1").arg(pagina)));
        // Headings come out in capitals without accents: the label "Descrição" prints as
        // DESCRICAO, and codigo, given no label here, prints as CODIGO. The pattern accepts any
        // run of spaces between them, as column spacing varies in extracted text.
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("CODIGO\\s+DESCRICAO"))));
        EXPECT_EQ(Itens(texto), pagina == 1 ? Faixa(1, 66) : Faixa(67, 120));
        // Comparing with a condition checks both sides at once: the total must be on page 2 and
        // must be absent from page 1.
        EXPECT_EQ(texto.contains(QStringLiteral("Total de registros: 120")), pagina == 2);
    }

    if (!Artefatos().isEmpty()) {
        doc.SaveToPdf(QDir(Artefatos()).filePath(QStringLiteral("listagem.pdf")));
        doc.PageImage(0, 100).save(
            QDir(Artefatos()).filePath(QStringLiteral("listagem-pagina1.png")));
    }
}

TEST(ImprimeListagem, SessentaESeteRegistrosPassamUmParaASegundaPagina)
{
    // The smallest overflow, 66 + 1 rows, from a table in memory, so this case needs no database
    // connection.
    TMemTable t;
    t.AddField(QStringLiteral("descricao"), ftString, 20);
    t.Open();
    for (int i = 1; i <= 67; ++i) {
        t.Append();
        t.Fields(0).SetAsString(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
        t.Post();
    }
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("l.pdf"));
    // With no city and no time, the heading must still carry the date; the day keeps its leading
    // zero, as in "05 de janeiro".
    ImprimeListagem(t, QStringLiteral("Listagem de Itens"), QString(),
                    MakeDateTime(QDate(2026, 1, 5)))
        .SaveToPdf(pdf);
    ASSERT_EQ(Paginas(pdf), 2);
    EXPECT_EQ(Itens(TextoPagina(pdf, 1)), Faixa(1, 66));
    const QString segunda = TextoPagina(pdf, 2);
    EXPECT_EQ(Itens(segunda), QList<int>{67});
    EXPECT_TRUE(segunda.contains(QStringLiteral("Total de registros: 67")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("05 de janeiro de 2026")));
}

TEST(Listagem, RotulosELargurasDasColunas)
{
    TMemTable t;
    t.AddField(QStringLiteral("parcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    t.AddField(QStringLiteral("pardes"), ftString, 60).SetDisplayWidth(40);
    TDataSource fonte;
    fonte.SetDataSet(&t);

    // A label set on the field wins. A name the source lacks, or no source at all, falls back to
    // the name itself with underscores turned to spaces and a capital first letter.
    EXPECT_EQ(RetornaRotuloCampo(&fonte, QStringLiteral("parcod")), QStringLiteral("Código"));
    EXPECT_EQ(RetornaRotuloCampo(&fonte, QStringLiteral("data_cadastro")),
              QStringLiteral("Data cadastro"));
    EXPECT_EQ(RetornaRotuloCampo(nullptr, QStringLiteral("valor_total_bruto")),
              QStringLiteral("Valor total bruto"));
    // A listing column no screen field labels: the alias as its statement writes it, else the
    // schema's column name in readable Portuguese, else the name itself.
    const QString sql = QStringLiteral(
        "select cliparcod as Cod, pardes as Descrição, parcnpjcpf as CNPJ_CPF, loccod, locdes, "
        "parcnpjcpf, clibloq, munufsigla, pardes as descricao, valor_total, \"% Desconto\" from "
        "par join cli on cliparcod = parcod where pardes like :0");
    // Keys are the field names as the database reports them, with unquoted aliases in lower case;
    // the capitals of Cod and CNPJ_CPF can only come from the statement text. The quoted "%
    // Desconto" passes through unchanged.
    const QList<std::pair<const char *, const char16_t *>> titulos = {
        {"cod", u"Cod"},
        {"descrição", u"Descrição"},
        {"cnpj_cpf", u"CNPJ CPF"},
        {"loccod", u"Código"},
        {"locdes", u"Descrição"},
        {"parcnpjcpf", u"CNPJ/CPF"},
        {"clibloq", u"Bloqueado"},
        {"munufsigla", u"UF"},
        {"descricao", u"Descrição"},
        {"valor_total", u"Valor total"},
        {"% Desconto", u"% Desconto"}};
    for (const auto &[campo, titulo] : titulos)
        EXPECT_EQ(RotuloColunaListagem(QString::fromUtf8(campo), sql), QString::fromUtf16(titulo))
            << campo;
    // The display width of 40 is returned, not the field size of 60. Zero means that no width is
    // known, for a missing field as well as for a null source.
    EXPECT_EQ(RetornaLarguraCampo(&fonte, QStringLiteral("pardes")), 40);
    EXPECT_EQ(RetornaLarguraCampo(&fonte, QStringLiteral("nada")), 0);
    EXPECT_EQ(RetornaLarguraCampo(nullptr, QStringLiteral("parcod")), 0);

    // Fallback widths by field type alone. Types that look alike can differ: ftFloat takes 15 but
    // ftBCD 10, and ftDate 15 but ftDateTime 22.
    const QList<std::pair<TFieldType, int>> larguras = {
        {ftString, 35},   {ftMemo, 35},     {ftFixedChar, 35}, {ftInteger, 15},
        {ftLargeint, 15}, {ftFloat, 15},    {ftDate, 15},      {ftBoolean, 5},
        {ftTime, 8},      {ftDateTime, 22}, {ftBCD, 10}};
    for (const auto &[tipo, largura] : larguras)
        EXPECT_EQ(LarguraPadraoTipoCampo(tipo), largura) << FieldTypeName(tipo).toStdString();
}

} // namespace
