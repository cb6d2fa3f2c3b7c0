// The fiscal-file kit: the field formatters as a table (widths in the file's bytes, rounding,
// overflow and negative values refused), and the file delivered whole or not at all.
#include "core/tests/ValidacaoTestSupport.h"

#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

QByteArray LeArquivoKit(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Refuses every file, telling why.
class TValidadorRecusaTudo : public TValidadorArquivoFiscal
{
public:
    QString Valida(const QByteArray &dados) override
    {
        return QStringLiteral("%1 bytes recusados.").arg(dados.size());
    }
};

class ArquivoFiscalTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ASSERT_TRUE(pasta_.isValid());
    }

    QString Caminho() const { return pasta_.filePath(QStringLiteral("Fiscal.txt")); }

    // An earlier file of the same name, which a failed run must leave as it was.
    void ArquivoAnterior() const
    {
        QFile f(Caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ANTERIOR\r\n");
    }

    // The folder holds the earlier file alone (no temporary left behind).
    void ConfereSoAnterior() const
    {
        EXPECT_EQ(LeArquivoKit(Caminho()), QByteArray("ANTERIOR\r\n"));
        EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Fiscal.txt")});
    }

    QTemporaryDir pasta_;
};

} // namespace

// Each formatter on its own: the bytes it adds to the line, or the error it raises.
TEST(LinhaFiscalTest, FormatadoresEmBytes)
{
    const struct
    {
        const char *caso;
        std::function<void(TLinhaFiscal &)> campo;
        QByteArray bytes; // expected bytes, or
        const char *erro; // the error's text
    } casos[] = {
        {"X acentos", [](TLinhaFiscal &l) { l.X("nome", 5, QStringLiteral("ÇÃO")); },
         QByteArray("\xC7\xC3O  "), nullptr},
        {"X fora da tabela", [](TLinhaFiscal &l) { l.X("nome", 4, QStringLiteral("ŁÓDŹ")); },
         QByteArray("?\xD3"
                    "D?"),
         nullptr},
        {"X composto", [](TLinhaFiscal &l) { l.X("nome", 2, QStringLiteral("C\u0327A")); },
         QByteArray("\xC7"
                    "A"),
         nullptr},
        {"X cortado", [](TLinhaFiscal &l) { l.X("nome", 3, QStringLiteral("AÇÚCAR")); },
         QByteArray("A\xC7\xDA"), nullptr},
        {"X quebra de linha", [](TLinhaFiscal &l) { l.X("nome", 5, QStringLiteral("A\r\nB")); },
         QByteArray("A  B "), nullptr},
        {"X ASCII cortado", [](TLinhaFiscal &l) { l.X("nome", 3, QStringLiteral("ABCD\x7F")); },
         QByteArray("ABC"), nullptr},
        {"X ASCII controle", [](TLinhaFiscal &l) { l.X("nome", 4, QStringLiteral("A\x7F\tB")); },
         QByteArray("A  B"), nullptr},
        // The accent after the last byte that fits composes with it.
        {"X composto na borda",
         [](TLinhaFiscal &l) { l.X("nome", 3, QStringLiteral("ABC\u0327D")); },
         QByteArray("AB\xC7"), nullptr},
        {"N", [](TLinhaFiscal &l) { l.N("numero", 6, 42); }, QByteArray("000042"), nullptr},
        {"N estouro", [](TLinhaFiscal &l) { l.N("numero", 2, 123); }, QByteArray(),
         "Registro 99, campo \"numero\": o valor 123 não cabe em 2 posições."},
        {"N negativo", [](TLinhaFiscal &l) { l.N("numero", 2, -1); }, QByteArray(),
         "Registro 99, campo \"numero\": valor negativo (-1) em campo numérico."},
        {"digitos pontuados",
         [](TLinhaFiscal &l) { l.NDigitos("CNPJ", 14, QStringLiteral("12.345.678/0001-95")); },
         QByteArray("12345678000195"), nullptr},
        {"digitos CPF",
         [](TLinhaFiscal &l) { l.NDigitos("CNPJ", 14, QStringLiteral("012.345.678-90")); },
         QByteArray("00001234567890"), nullptr},
        {"sem digitos", [](TLinhaFiscal &l) { l.NDigitos("IE", 14, QStringLiteral("ISENTO")); },
         QByteArray("00000000000000"), nullptr},
        {"digitos estouro",
         [](TLinhaFiscal &l) { l.NDigitos("fax", 10, QStringLiteral("(019) 99999-88887")); },
         QByteArray(), "Registro 99, campo \"fax\": o valor 199999988887 não cabe em 10 posições."},
        {"meio centavo", [](TLinhaFiscal &l) { l.Valor("valor", 3, 0.005); }, QByteArray("001"),
         nullptr},
        {"meio centavo decimal", [](TLinhaFiscal &l) { l.Valor("valor", 4, 1.005); },
         QByteArray("0101"), nullptr},
        {"abaixo do meio", [](TLinhaFiscal &l) { l.Valor("valor", 4, 1.0049); }, QByteArray("0100"),
         nullptr},
        {"soma binaria", [](TLinhaFiscal &l) { l.Valor("valor", 4, 0.1 + 0.2); },
         QByteArray("0030"), nullptr},
        {"meio centavo negativo", [](TLinhaFiscal &l) { l.Valor("valor", 3, -0.005); },
         QByteArray(), "Registro 99, campo \"valor\": valor negativo (-0,005) em campo numérico."},
        {"valor estouro", [](TLinhaFiscal &l) { l.Valor("valor", 13, 100000000000.0); },
         QByteArray(),
         "Registro 99, campo \"valor\": o valor 100000000000 não cabe em 13 posições."},
        {"quantidade", [](TLinhaFiscal &l) { l.Quantidade("qtde", 11, 1.5); },
         QByteArray("00000001500"), nullptr},
        {"quantidade meia", [](TLinhaFiscal &l) { l.Quantidade("qtde", 5, 2.0005); },
         QByteArray("02001"), nullptr},
        {"percentual", [](TLinhaFiscal &l) { l.Percentual("aliquota", 4, 18); }, QByteArray("1800"),
         nullptr},
        {"data", [](TLinhaFiscal &l) { l.Data("data", QDate(2024, 3, 5)); }, QByteArray("20240305"),
         nullptr},
        {"brancos", [](TLinhaFiscal &l) { l.Brancos("filler", 3); }, QByteArray("   "), nullptr},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        TLinhaFiscal linha(QStringLiteral("99"));
        if (caso.erro) {
            try {
                caso.campo(linha);
                ADD_FAILURE() << "no error";
            } catch (const EArquivoFiscal &e) {
                EXPECT_EQ(e.Message().toStdString(), caso.erro);
            }
        } else {
            caso.campo(linha);
            EXPECT_EQ(linha.Bytes(), caso.bytes);
        }
    }
}

// A record whose fields do not fill its width is a layout written wrong: refused, never written
// short or long.
TEST(LinhaFiscalTest, LarguraDoRegistroConferida)
{
    TLinhaFiscal curta(QStringLiteral("10"), 10);
    curta.N("a", 9, 1);
    EXPECT_THROW(curta.Bytes(), EArquivoFiscal);
    TLinhaFiscal certa(QStringLiteral("10"), 10);
    certa.N("a", 9, 1).X("b", 1, QStringLiteral("ÇÇ"));
    EXPECT_EQ(certa.Bytes(), QByteArray("000000001\xC7"));
}

// Lines end with CR LF; the file appears at Close, after its validator read the bytes.
TEST_F(ArquivoFiscalTest, EntregaInteiraNoClose)
{
    TArquivoFiscal arquivo(Caminho(), nullptr);
    TLinhaFiscal linha(QStringLiteral("10"), 4);
    linha.X("a", 4, QStringLiteral("ÇÃO"));
    arquivo.WriteLine(linha);
    arquivo.WriteLine(QStringLiteral("|0000|AÇÃO|"));
    arquivo.WriteBytesLine("FIM");
    EXPECT_FALSE(QFile::exists(Caminho()));
    EXPECT_EQ(arquivo.Linhas(), 3);
    arquivo.Close();
    EXPECT_EQ(LeArquivoKit(Caminho()), QByteArray("\xC7\xC3O \r\n|0000|A\xC7\xC3O|\r\nFIM\r\n"));
}

// Whatever stops a run, nothing is delivered and an earlier file stays as it was: a database
// error after 100 lines, and a validation finding at Close.
TEST_F(ArquivoFiscalTest, FalhaNaoDeixaArquivo)
{
    ArquivoAnterior();
    try {
        TArquivoFiscal arquivo(Caminho(), nullptr);
        for (int i = 0; i < 100; ++i)
            arquivo.WriteLine(QStringLiteral("LINHA %1").arg(i));
        ExecutaSQL(QStringLiteral("select 1 / 0"));
        ADD_FAILURE() << "no database error";
    } catch (const EDatabaseError &) {
    }
    ConfereSoAnterior();

    TArquivoFiscal recusado(Caminho(), std::make_unique<TValidadorRecusaTudo>());
    recusado.WriteLine(QStringLiteral("LINHA"));
    try {
        recusado.Close();
        ADD_FAILURE() << "no finding";
    } catch (const EArquivoFiscal &e) {
        EXPECT_EQ(e.Message().toStdString(), "Arquivo recusado na validação: 7 bytes recusados.");
    }
    ConfereSoAnterior();
}
