/*
 * Writes real workbooks to a temporary folder, opens them with TPlanilha::Abre and compares the
 * cells, or the text of the refusal, with what went in. EscrevePlanilha runs a Python script for
 * the writing, so these tests need Python with openpyxl and xlwt. The same rows serve both
 * formats, which holds the two readers to one result.
 */
#include "platform/files/Planilha.h"
#include "platform/files/tests/PlanilhaTestSupport.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the object form that EscrevePlanilha turns into a real date cell; the bare string would be
// written as text and read back as text.
QJsonObject Data(const char *iso)
{
    return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(iso)}};
}

} // namespace

// Both formats give the first sheet's cells by kind: texts (shared or not), numbers, dates;
// empty and out-of-sheet cells are empty.
TEST(Planilha, XlsxEXlsCelulaACelula)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The rows differ in length on purpose, and the null in the second one is skipped by the
    // writer, leaving a gap at column 4 between filled cells.
    const QJsonArray linhas{
        QJsonArray{QStringLiteral("Cab"), QStringLiteral("Número"), QStringLiteral("Data")},
        QJsonArray{QStringLiteral("x"), 4711, Data("2026-11-25"), QJsonValue(), 12.5,
                   QStringLiteral("CIF"), QStringLiteral("x")},
    };
    for (const char *extensao : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extensao);
        const QString arquivo = pasta.filePath(QStringLiteral("p") + QLatin1String(extensao));
        EscrevePlanilha(arquivo, linhas);
        const TPlanilha p = TPlanilha::Abre(arquivo);
        EXPECT_EQ(p.Linhas(), 2);
        // Rows and columns count from 1, so (1, 2) is the second heading.
        EXPECT_EQ(p.Celula(1, 2).AsString(), QStringLiteral("Número"));
        EXPECT_EQ(p.Celula(2, 1).AsString(), QStringLiteral("x"));
        EXPECT_EQ(p.Celula(2, 2).Tipo, TCelulaPlanilha::tcNumero);
        EXPECT_EQ(p.Celula(2, 2).AsString(), QStringLiteral("4711"));
        EXPECT_EQ(p.Celula(2, 3).Tipo, TCelulaPlanilha::tcData);
        EXPECT_EQ(p.Celula(2, 3).DataHora.date(), QDate(2026, 11, 25));
        EXPECT_TRUE(p.Celula(2, 4).IsEmpty());
        EXPECT_DOUBLE_EQ(p.Celula(2, 5).Numero, 12.5);
        EXPECT_EQ(p.Celula(2, 6).AsString(), QStringLiteral("CIF"));
        // Row 3 is past the last row and column 40 past the last column: both read as empty cells
        // instead of throwing.
        EXPECT_TRUE(p.Celula(3, 1).IsEmpty());
        EXPECT_TRUE(p.Celula(2, 40).IsEmpty());
    }
}

// Refused whole with a Portuguese text: not a workbook, a damaged package, a part over the cap.
TEST(Planilha, DanificadaOuGrandeDemaisRecusada)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString boa = pasta.filePath(QStringLiteral("boa.xlsx"));
    QJsonArray linhas{QJsonArray{QStringLiteral("Cab")}};
    // 2000 rows of at least 25 characters make some 50,000 characters of text, well over the 16
    // KiB limit used below, and the row number keeps the texts distinct.
    for (int i = 0; i < 2000; ++i)
        linhas.append(QJsonArray{QStringLiteral("linha de texto repetida %1").arg(i)});
    EscrevePlanilha(boa, linhas);
    // Returns the refusal's text, or "aberta" when the file opens, so an unwanted success fails
    // the prefix checks with a readable value. Another type of exception is not caught and fails
    // the test.
    const auto mensagem = [](const QString &arquivo, qsizetype limite) {
        try {
            TPlanilha::Abre(arquivo, limite);
        } catch (const EPlanilhaError &e) {
            return e.Message();
        }
        return QStringLiteral("aberta");
    };
    EXPECT_TRUE(mensagem(boa, 16 * 1024).startsWith(QStringLiteral("Planilha maior que o limite")))
        << mensagem(boa, 16 * 1024).toStdString();

    QFile f(boa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const QString cortada = pasta.filePath(QStringLiteral("cortada.xlsx"));
    QFile c(cortada);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // A zip package keeps its central directory at the end, so the first half still begins like a
    // workbook but has lost its index.
    c.write(bytes.left(bytes.size() / 2));
    c.close();
    EXPECT_TRUE(
        mensagem(cortada, LimitePlanilhaPadrao).startsWith(QStringLiteral("Planilha danificada")))
        << mensagem(cortada, LimitePlanilhaPadrao).toStdString();

    const QString texto = pasta.filePath(QStringLiteral("texto.xlsx"));
    QFile t(texto);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Plain text under an .xlsx name: the extension alone must not make it a workbook.
    t.write("Cab;Numero\n1;2\n");
    t.close();
    EXPECT_TRUE(mensagem(texto, LimitePlanilhaPadrao)
                    .startsWith(QStringLiteral("Formato de planilha não reconhecido")));
    EXPECT_TRUE(mensagem(pasta.filePath(QStringLiteral("nenhuma.xls")), LimitePlanilhaPadrao)
                    .startsWith(QStringLiteral("Não foi possível abrir a planilha")));
}
