// The ROI file of the fixture month: a golden file per case (the number selection in both
// senses, the cancellation finality, record 75 on and off), the layout's rules read back from
// the lines, our validator on every file and on hand-broken copies, and the failures (the
// message, no file).
#include "core/tests/ValidacaoTestSupport.h"

#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/exports/GeradorROI.h"
#include "fiscal/exports/ValidadorROI.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "fiscal/tests/ROITestSupport.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

class ROITest : public ROITestBase
{
protected:
    void SetUp() override
    {
        ROITestBase::SetUp();
        gerador_.Parametros = ParametrosROIMes(pasta_.path());
    }

    // The file of the month, written without window nor messages; our validator checked it.
    QByteArray Gera()
    {
        const QString caminho = gerador_.GeraArquivo();
        EXPECT_EQ(caminho, ArquivoROIMes(pasta_.path()));
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QList<QByteArray> Linhas(const char *tipo) { return LinhasROI(Gera(), tipo); }

    TGeradorROI gerador_;
};

} // namespace

// One golden file per case of the fixture month (reviewed against the record tables when first
// written); our validator accepts each and iconv decodes each as Windows-1252.
TEST_F(ROITest, GoldensDoMes)
{
    const struct
    {
        const char *Caso;
        std::function<void(TParametrosROI &)> Ajusta;
    } casos[] = {
        {"normal", [](TParametrosROI &) {}},
        {"iguais",
         [](TParametrosROI &p) {
             p.Faixas = {QStringLiteral("?-4"), QStringLiteral("6")};
         }},
        {"diferentes",
         [](TParametrosROI &p) {
             p.Faixas = {QStringLiteral("?-4"), QStringLiteral("6")};
             p.Diferentes = true;
         }},
        {"cancelamento", [](TParametrosROI &p) { p.Finalidade = 2; }},
        {"sem75", [](TParametrosROI &p) { p.Registro75 = false; }},
        {"retificacao-tare",
         [](TParametrosROI &p) {
             p.Finalidade = 1;
             p.ItemTARE = true;
         }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Caso);
        gerador_.Parametros = ParametrosROIMes(pasta_.path());
        caso.Ajusta(gerador_.Parametros);
        const QByteArray bytes = Gera();
        ASSERT_FALSE(bytes.isEmpty());
        TValidadorROI validador(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes());
        EXPECT_EQ(validador.Valida(bytes), QString());
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                            QStringLiteral("roi"),
                                                            QString::fromLatin1(caso.Caso))),
            QString());
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), ArquivoROIMes(pasta_.path())});
        ASSERT_TRUE(iconv.waitForFinished());
        EXPECT_EQ(iconv.exitCode(), 0);
    }
}

// Which invoices each case reports (the numbers of 50, 52, 53 and 54 read back).
TEST_F(ROITest, SelecaoDasNotas)
{
    const struct
    {
        const char *Caso;
        std::function<void(TParametrosROI &)> Ajusta;
        QList<int> Saidas;   // numbers of record 50
        QList<int> Retornos; // of 52
        QList<int> Itens;    // of 54 (distinct, in file order)
    } casos[] = {
        // 1003's client has no delivery municipality: out of 50, in 54.
        {"todas",
         [](TParametrosROI &) {},
         {2, 4, 6, 7, 1001, 1002, 1004, 1005},
         {501, 502},
         {2, 4, 6, 7, 1001, 1002, 1003, 1004, 1005, 501, 502}},
        {"iguais a ?-4; 6",
         [](TParametrosROI &p) {
             p.Faixas = {QStringLiteral("?-4"), QStringLiteral("6")};
         },
         {2, 6},
         {},
         {2, 6}},
        {"diferentes de ?-4; 6",
         [](TParametrosROI &p) {
             p.Faixas = {QStringLiteral("?-4"), QStringLiteral("6")};
             p.Diferentes = true;
         },
         {4, 7, 1001, 1002, 1004, 1005},
         {501, 502},
         {4, 7, 1001, 1002, 1003, 1004, 1005, 501, 502}},
        {"cancelamento", [](TParametrosROI &p) { p.Finalidade = 2; }, {1005}, {}, {1005}},
        {"série 2", [](TParametrosROI &p) { p.Serie = QStringLiteral("2"); }, {4}, {}, {4}},
        // The series is a bound value: a quote in it is only a series no invoice has.
        {"série com aspas",
         [](TParametrosROI &p) { p.Serie = QStringLiteral("1' or '1'='1"); },
         {},
         {},
         {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Caso);
        gerador_.Parametros = ParametrosROIMes(pasta_.path());
        caso.Ajusta(gerador_.Parametros);
        const QByteArray bytes = Gera();
        EXPECT_EQ(NumerosROI(LinhasROI(bytes, "50"), 45), caso.Saidas);
        EXPECT_EQ(NumerosROI(LinhasROI(bytes, "52"), 45), caso.Retornos);
        EXPECT_EQ(NumerosROI(LinhasROI(bytes, "54"), 21), caso.Itens);
    }
}

// The layout's rules read back from the lines of the whole month.
TEST_F(ROITest, RegrasDosRegistros)
{
    gerador_.Parametros.ModeloDevolucao = QStringLiteral("55");
    const QByteArray bytes = Gera();
    const QList<QByteArray> linhas = LinhasROI(bytes, "");

    // 10 and 90: the company's CNPJ and registration as stored (cut to 14); the finality.
    const QByteArray r10 = linhas.first();
    EXPECT_EQ(r10.mid(2, 14), "12.345.678/000");
    EXPECT_EQ(r10.mid(16, 14), "123.456.789.11");
    EXPECT_EQ(r10.mid(97, 10), "1932321000");
    EXPECT_EQ(r10.mid(107, 19), "20240301202403310"
                                "01");
    EXPECT_EQ(linhas.last().mid(2, 28), r10.mid(2, 28));
    EXPECT_EQ(linhas[1], "11" + QByteArray("AV. BRASIL 1500").leftJustified(34) + "00000" +
                             QByteArray(22, ' ') + "JARDIM GUANABAR13070000" +
                             "ESCRIT\xd3RIO CONT\xc1"
                             "BIL PAULISTA000000000000");

    // The "ISENTO" party: 14 blanks in 50, 52 and 53.
    for (const char *tipo : {"50", "52", "53"}) {
        SCOPED_TRACE(tipo);
        bool achou = false;
        for (const QByteArray &l : LinhasROI(bytes, tipo))
            if (l.mid(2, 14) == "44555666000124") {
                EXPECT_EQ(l.mid(16, 14), QByteArray(14, ' '));
                EXPECT_EQ(l.mid(38, 2), "PR");
                achou = true;
            }
        EXPECT_TRUE(achou);
    }

    // Invoice 7: two rates under CFOP 5102 and the same rate under 6102 give three lines, in
    // reverse order of their first item; ICMS recomputed from the rate; the person is an "F".
    const QList<QByteArray> nota7 = LinhasNumeroROI(LinhasROI(bytes, "50"), 45, 7);
    ASSERT_EQ(nota7.size(), 3);
    EXPECT_EQ(nota7[0].mid(51, 5), "6102F");
    EXPECT_EQ(nota7[0].right(5), "1200 ");
    EXPECT_EQ(nota7[1].mid(51, 4), "5102");
    EXPECT_EQ(nota7[1].right(5), "1200 ");
    EXPECT_EQ(nota7[2].mid(51, 4), "5102");
    EXPECT_EQ(nota7[2].right(5), "0700 ");
    EXPECT_EQ(nota7[2].mid(56, 39), "0000000010000"
                                    "0000000010000"
                                    "0000000000700");

    // 52: the returned invoice's first CFOP and rate; "0000"/"0000" when it has no items.
    const QList<QByteArray> r502 = LinhasNumeroROI(LinhasROI(bytes, "52"), 45, 502);
    ASSERT_EQ(r502.size(), 1);
    EXPECT_EQ(r502[0].mid(98, 19), "011  0000066403"
                                   "1200");
    const QList<QByteArray> r501 = LinhasNumeroROI(LinhasROI(bytes, "52"), 45, 501);
    ASSERT_EQ(r501.size(), 1);
    EXPECT_EQ(r501[0].mid(109, 8), "00000000");
    EXPECT_EQ(r501[0].mid(40, 2), "55"); // the return model

    // 53 only for the invoices with substitution tax.
    EXPECT_EQ(NumerosROI(LinhasROI(bytes, "53"), 45), (QList<int>{6, 1002}));

    // 54: numbered from 1 in each invoice and again in the return pass; a short CST padded.
    QList<QByteArray> itens = LinhasROI(bytes, "54");
    QStringList numeracao;
    for (const QByteArray &l : itens)
        numeracao << QString::fromLatin1(l.mid(21, 6) + ":" + l.mid(34, 3));
    EXPECT_EQ(numeracao.join(u' '),
              QStringLiteral("000002:001 000004:001 000006:001 000007:001 000007:002 000007:003 "
                             "001001:001 001001:002 001002:001 001003:001 001004:001 001005:001 "
                             "000501:001 000502:001 000502:002"));
    EXPECT_EQ(LinhasNumeroROI(itens, 21, 6).first().mid(31, 3), "60 ");

    // 75: one line per packaging of the products with a price; the price only under ST.
    const QList<QByteArray> produtos = LinhasROI(bytes, "75");
    ASSERT_EQ(produtos.size(), 4);
    EXPECT_EQ(produtos[0].mid(2, 16), "2024040220240402");
    EXPECT_EQ(produtos[0].mid(18, 12), "7801        ");
    EXPECT_EQ(produtos[0].right(12), "000000000000");
    EXPECT_EQ(produtos[3].mid(18, 4), "7803");
    EXPECT_EQ(produtos[3].right(29), "2 060"
                                     "0000"
                                     "1800"
                                     "0000"
                                     "000000000799");

    // 90: the pairs and the total.
    EXPECT_EQ(linhas.last().mid(30, 96), QByteArray("10000000011100000001") + "50" +
                                             QByteArray::number(10).rightJustified(8, '0') + "52" +
                                             "00000002" + "53" + "00000002" + "54" + "00000015" +
                                             "75" + "00000004" + "00000000000000000" + "00000036" +
                                             "1");
}

// Record 75 off: "75" with eight zeros and the total the other counts plus 3.
TEST_F(ROITest, SemRegistro75)
{
    gerador_.Parametros.Registro75 = false;
    const QList<QByteArray> linhas = LinhasROI(Gera(), "");
    EXPECT_TRUE(LinhasROI(linhas.join("\r\n") + "\r\n", "75").isEmpty());
    EXPECT_EQ(linhas.last().mid(90, 10), "7500000000");
    EXPECT_EQ(linhas.last().mid(117, 8).toInt(), linhas.size());
}

// With the TARE option the item code of 54 is the product's stock row's.
TEST_F(ROITest, ItemTARE)
{
    const auto codigo = [this](bool tare) {
        gerador_.Parametros.ItemTARE = tare;
        return LinhasNumeroROI(Linhas("54"), 21, 2).first().mid(37, 2);
    };
    EXPECT_EQ(codigo(false), "9 ");
    EXPECT_EQ(codigo(true), "3 ");
}

// Failures stop the run with the message and leave no file: a model that is not a number, no
// finality, a number wider than its field.
TEST_F(ROITest, FalhasNaoDeixamArquivo)
{
    const struct
    {
        const char *Caso;
        std::function<void(TParametrosROI &)> Ajusta;
        QString Erro;
    } casos[] = {
        {"modelo A1", [](TParametrosROI &p) { p.Modelo = QStringLiteral("A1"); },
         QStringLiteral("O código do modelo da nota fiscal \"A1\" não é um número.")},
        {"modelo de devolução", [](TParametrosROI &p) { p.ModeloDevolucao = QStringLiteral("x"); },
         QStringLiteral("O código do modelo da nota fiscal de devolução \"x\" não é um número.")},
        {"modelo largo", [](TParametrosROI &p) { p.Modelo = QStringLiteral("123"); },
         QStringLiteral("Registro 50, campo \"modelo\": o valor 123 não cabe em 2 posições.")},
        {"sem finalidade", [](TParametrosROI &p) { p.Finalidade = -1; },
         QStringLiteral("Informe a finalidade do arquivo.")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Caso);
        gerador_.Parametros = ParametrosROIMes(pasta_.path());
        caso.Ajusta(gerador_.Parametros);
        EsperaMensagem(QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") + caso.Erro);
        EXPECT_FALSE(gerador_.GeraArquivoROI());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
    }

    // An invoice number of seven digits does not fit 50's six: the run stops.
    const int codigo = TFixtureFiscal::Nota(
        {.Parceiro = TFixtureFiscal::ClienteSP,
         .Operacao = TFixtureFiscal::OperacaoVenda,
         .Numero = 1234568,
         .Cadastro = QDateTime(QDate(2024, 3, 20), QTime(9, 0)),
         .Itens = {{.Produto = TFixtureFiscal::ProdutoArroz, .Cfop = 5102, .Valor = 10}}});
    gerador_.Parametros = ParametrosROIMes(pasta_.path());
    EXPECT_THROW(gerador_.GeraArquivo(), EArquivoFiscal);
    EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0"), Variant(codigo));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), Variant(codigo));

    // The success message names the folder.
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(pasta_.path()),
                   MENS_INFORMACAO);
    EXPECT_TRUE(gerador_.GeraArquivoROI());
    EXPECT_TRUE(QFile::exists(ArquivoROIMes(pasta_.path())));
}

// Our validator refuses hand-broken copies of a good file.
TEST_F(ROITest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = Gera();
    const int inicio54 = bom.indexOf("\r\n54") + 2;
    const int inicio50 = bom.indexOf("\r\n50") + 2;
    const struct
    {
        const char *Caso;
        std::function<QByteArray(QByteArray)> Quebra;
        const char *Achado;
    } casos[] = {
        {"linha curta", [&](QByteArray b) { return b.remove(inicio54 + 40, 1); }, "126"},
        {"LF sozinho", [&](QByteArray b) { return b.remove(inicio54 - 2, 1); }, ""},
        {"letra no valor", [&](QByteArray b) { return b.replace(inicio54 + 65, 1, "X"); },
         "valor do produto"},
        {"data fora do período",
         [&](QByteArray b) { return b.replace(inicio50 + 30, 8, "20240401"); }, "data"},
        {"contagem do 54",
         [&](QByteArray b) {
             const int fim = b.indexOf("\r\n", inicio54) + 2;
             return b.remove(inicio54, fim - inicio54);
         },
         "total 54"},
        {"sem o 11",
         [&](QByteArray b) {
             const int i = b.indexOf("\r\n") + 2;
             return b.remove(i, 128);
         },
         "11"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Caso);
        TValidadorROI validador(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes());
        const QString achado = validador.Valida(caso.Quebra(bom));
        EXPECT_FALSE(achado.isEmpty());
        EXPECT_TRUE(achado.contains(QString::fromUtf8(caso.Achado))) << achado.toStdString();
    }
}
