// The company cheque on paper: the four bank form layouts against their golden byte files (the
// amount in words with its filling, the date line, the controls and the port's set-up), the
// "<Arquivo>" choice writing "cheque.txt" on the Desktop and opening it, a bank without a layout
// refused, and the copy projects read back from their PDF (payee, documents, the logo).
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/FormImpressoras.h"
#include "finance/documents/ImpressaoCheque.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/ValoresLidos.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using teste::Inteiro;

const QDate DataCheque(2026, 3, 5);

QByteArray Golden(const QString &nome)
{
    QFile f(QDir(CaminhoNoCheckout(QStringLiteral("src/finance/documents/tests/golden")))
                .filePath(nome));
    if (qEnvironmentVariableIntValue("ORV_UPDATE_GOLDEN") == 1)
        return QByteArray();
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

void AtualizaGolden(const QString &nome, const QByteArray &dados)
{
    if (qEnvironmentVariableIntValue("ORV_UPDATE_GOLDEN") != 1)
        return;
    QFile f(QDir(CaminhoNoCheckout(QStringLiteral("src/finance/documents/tests/golden")))
                .filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

} // namespace

// The amount in words cut into lines of the width, the rest of each line filled with "-" and
// "x" starting again with "-".
TEST(ExtensoCheque, LinhasPreenchidas)
{
    EXPECT_EQ(MontaExtensoCheque(2, 20, 2, 1),
              (QStringList{QStringLiteral("  UM REAL-x-x-x-x-x-"),
                           QStringLiteral("-x-x-x-x-x-x-x-x-x-x")}));
    const QStringList longo = MontaExtensoCheque(12, 100, 2, 1234.5);
    ASSERT_EQ(longo.size(), 2);
    EXPECT_EQ(longo[0].size(), 100);
    EXPECT_EQ(longo[1].size(), 100);
    EXPECT_EQ((longo[0] + longo[1]).left(76),
              QStringLiteral("            UM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA "
                             "CENTAVOS-x-x"))
        << (longo[0] + longo[1]).toStdString();
    EXPECT_TRUE(longo[1].startsWith(QStringLiteral("-x-x")));
}

// Each layout of a cheque of 1.234,50 to the port (with the set-up) and to a file (without it,
// but with ESC "1" on bank 341) against its golden bytes.
TEST(LayoutCheque, BytesPorBanco)
{
    const struct
    {
        int banco;
        const char *arquivo;
    } casos[] = {
        {1, "cheque_A.bin"}, {237, "cheque_B.bin"}, {70, "cheque_C.bin"}, {341, "cheque_D.bin"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.banco);
        const QByteArray porta =
            TextoCheque(c.banco, 1234.5, QStringLiteral("FORNECEDOR CHEQUE LTDA"),
                        QStringLiteral("CURITIBA"), DataCheque, true);
        AtualizaGolden(QString::fromLatin1(c.arquivo), porta);
        EXPECT_EQ(porta, Golden(QString::fromLatin1(c.arquivo)));
        const QByteArray arquivo =
            TextoCheque(c.banco, 1234.5, QStringLiteral("FORNECEDOR CHEQUE LTDA"),
                        QStringLiteral("CURITIBA"), DataCheque, false);
        // The file is the port's text without the set-up (ESC J, ESC x, ESC P, ESC SI, ESC 0).
        EXPECT_EQ(porta.mid(12), arquivo);
        EXPECT_EQ(arquivo.startsWith("\x1b"
                                     "1"),
                  c.banco == 341);
    }
    // Layout A's first and date lines as the form expects them.
    const QList<QByteArray> linhas =
        TextoCheque(1, 1234.5, QStringLiteral("X"), QStringLiteral("CURITIBA"), DataCheque, false)
            .split('\n');
    EXPECT_EQ(linhas[0], "\x0e" + QByteArray(45, ' ') + "1.234,50\r");
    EXPECT_EQ(linhas[8], QByteArray(59, ' ') + "CURITIBA   5" + QByteArray(11, ' ') + "MARCO" +
                             QByteArray(16, ' ') + "2026\r")
        << linhas[8].toStdString();
    EXPECT_EQ(linhas.size(), 19); // 18 lines and what follows the last CR LF
    EXPECT_EQ(linhas[17], "\x0c\r");
    EXPECT_TRUE(TextoCheque(33, 10, QString(), QString(), DataCheque, true).isEmpty());
}

namespace {

class ImpressaoChequeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        RegistrarProjetosCheque();
        for (const char *sql : {
                 "insert into ban (bancod, bandes) values (1, 'BANCO UM'), (33, 'BANCO 33'), (341, "
                 "'BANCO 341') on "
                 "conflict do nothing",
                 "insert into par (parcod, pardes) values (5472, 'FORNECEDOR COPIA') on "
                 "conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (8472, 'CHEQUE', 'CH') on "
                 "conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", casa_.path().toUtf8());
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
        ExecutaSQL(QStringLiteral("delete from doc"));
        ExecutaSQL(QStringLiteral("delete from cheque"));
    }

    void TearDown() override
    {
        SetUrlOpener(abridorAnterior_);
        qputenv("HOME", casaAnterior_);
        ValidacaoTest::TearDown();
    }

    // The cheque of that bank with two paid documents, open in `cheque`.
    void Cheque(TQuery &cheque, int banco)
    {
        const int id = Inteiro(QStringLiteral("select nextval('seq_cheque')"));
        ExecutaSQL(QStringLiteral("insert into cheque values (:0, now(), 0, '777', 1234.5, :1, "
                                  "'1234', '56789', 'EMPRESA TESTE', 'FORNECEDOR COPIA LTDA', "
                                  "4.5)"),
                   VarArrayOf({Variant(id), Variant(banco)}));
        for (const char *nf : {"NF-101", "NF-102"})
            ExecutaSQL(
                QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, "
                               "docv, doctccod, docdevparcod, docnum, docbancod, docag, "
                               "doccc, doc_notafiscal, docdvenc) values (nextval('seq_doc'), "
                               "5001, 'CPF', 'AC', 617.25, 8472, 5472, '777', :0, '1234', "
                               "'56789', :1, '2026-03-10')"),
                VarArrayOf({Variant(banco), Variant(QString::fromLatin1(nf))}));
        cheque.SQL().SetText(QStringLiteral("select * from cheque where cheq_id = :0"));
        cheque.Params()[0].SetAsInteger(id);
        cheque.Open();
    }

    void RespondeArquivo()
    {
        dialogs.AnswerForm("TFormImpressoras", [](TForm &form) -> TModalResult {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }

    QString ArquivoCheque() const
    {
        return QDir(DesktopFolder()).filePath(QStringLiteral("cheque.txt"));
    }

    QTemporaryDir casa_;
    QByteArray casaAnterior_;
    TUrlOpener abridorAnterior_;
    QStringList abertos_;
};

} // namespace

// "<Arquivo>": "cheque.txt" on the Desktop holds the layout without set-up and is opened; a bank
// without a layout is refused and writes nothing; no cheque, nothing to print.
TEST_F(ImpressaoChequeTest, ArquivoNaAreaDeTrabalho)
{
    EsperaMensagem(QStringLiteral("Nenhum cheque para ser impresso!"), MENS_INFORMACAO);
    ImprimeChequeTexto(nullptr);

    TQuery sem(&dbvux());
    Cheque(sem, 33);
    RespondeArquivo();
    EsperaMensagem(QStringLiteral("O Layout de cheque para este banco Não está configurado!"));
    ImprimeChequeTexto(&sem);
    EXPECT_FALSE(QFile::exists(ArquivoCheque()));

    TQuery cheque(&dbvux());
    Cheque(cheque, 341);
    RespondeArquivo();
    ImprimeChequeTexto(&cheque);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    QFile f(ArquivoCheque());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.startsWith("\x1b"
                                 "1\x0e"));
    EXPECT_TRUE(texto.contains("FORNECEDOR COPIA LTDA"));
    EXPECT_TRUE(texto.contains("1.234,50\r\n"));
    EXPECT_EQ(abertos_, QStringList{QFileInfo(ArquivoCheque()).absoluteFilePath()});
}

// The copy: a PDF holding the cheque, its payee and both documents; the logo version shows the
// company's configured logo at the top left.
TEST_F(ImpressaoChequeTest, CopiaComEsemLogo)
{
    const QString logo = casa_.filePath(QStringLiteral("logo.png"));
    QImage preto(120, 60, QImage::Format_RGB32);
    preto.fill(Qt::black);
    ASSERT_TRUE(preto.save(logo));
    ExecutaSQL(QStringLiteral("update conf set conf_arq_logo = :0 where confempparcod = 5001"),
               Variant(logo));
    TQuery cheque(&dbvux());
    Cheque(cheque, 1);
    QList<double> escuro;
    for (const bool comLogo : {false, true}) {
        SCOPED_TRACE(comLogo);
        financas_teste::TRelatoriosMostrados relatorios;
        ImprimeCopiaCheque(&cheque, comLogo, QStringLiteral("BANCO UM CONTA"));
        const QString texto = relatorios.TextoUnico(QStringLiteral("copia.pdf"));
        for (const char *esperado : {"CÓPIA DE CHEQUE", "BANCO UM CONTA", "FORNECEDOR COPIA LTDA",
                                     "NF-101", "NF-102", "617,25", "1.234,50"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("copia.pdf"));
        relatorios.Mostrados.first().SaveToPdf(pdf);
        const QImage pagina = PdfProbe::RenderPage(pdf, 1, 72);
        ASSERT_FALSE(pagina.isNull());
        // The logo's place: 1 to 4 cm across, 1.1 to 2.4 cm down.
        const double cm = 72 / 2.54;
        int pretos = 0, total = 0;
        for (int y = int(1.1 * cm); y < int(2.4 * cm); ++y)
            for (int x = int(1.1 * cm); x < int(3.9 * cm); ++x, ++total)
                pretos += qGray(pagina.pixel(x, y)) < 64;
        escuro << double(pretos) / total;
    }
    EXPECT_LT(escuro[0], 0.3);
    EXPECT_GT(escuro[1], 0.8);
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    ImprimeCopiaCheque(nullptr, false, QString());
}
