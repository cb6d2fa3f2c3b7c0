// The ROI screen as a user drives it: the checks before a run, the number field's keys, the
// options kept between uses, a run and its picture; the upload against a real FTP server
// (pyftpdlib, started by the test on a free port of 127.0.0.1, logging the commands it
// receives): three files in three cycles, MODE S refused and tolerated, a wrong password, and
// the server ended during a throttled store.
#include "core/tests/ValidacaoTestSupport.h"

#include "fiscal/exports/FormROI.h"
#include "fiscal/tests/ROITestSupport.h"
#include "platform/system/Registry.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QByteArray LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void GravaArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The FTP server of a test: user "receita", password "r0i", write rights on its own folder.
class TServidorFTPTeste
{
public:
    explicit TServidorFTPTeste(const QStringList &opcoes = {})
    {
        processo_.setProgram(QStringLiteral("/usr/bin/python3"));
        processo_.setArguments(
            QStringList{CaminhoNoCheckout(QStringLiteral("src/fiscal/tests/dados/servidor_ftp.py")),
                        raiz_.path(), QStringLiteral("receita"), QStringLiteral("r0i"), Log()} +
            opcoes);
        processo_.start();
        if (!processo_.waitForStarted(10000))
            return;
        while (processo_.state() == QProcess::Running && !processo_.canReadLine())
            processo_.waitForReadyRead(200);
        const QByteArray linha = processo_.readLine().trimmed();
        if (linha.startsWith("PORTA "))
            porta_ = linha.mid(6).toInt();
    }
    ~TServidorFTPTeste()
    {
        processo_.kill();
        processo_.waitForFinished(5000);
    }

    int Porta() const { return porta_; }
    QString Pasta() const { return raiz_.path(); }
    QString Log() const { return log_.filePath(QStringLiteral("comandos.log")); }
    QStringList Comandos() const
    {
        return QString::fromUtf8(LeArquivo(Log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Encerra() { processo_.kill(); }
    QString Erros() { return QString::fromUtf8(processo_.readAllStandardError()); }

private:
    QTemporaryDir raiz_;
    QTemporaryDir log_;
    QProcess processo_;
    int porta_ = 0;
};

class FormROITest : public ROITestBase
{
protected:
    void SetUp() override
    {
        ROITestBase::SetUp();
        ASSERT_TRUE(registro_.isValid());
        TRegistry::SetStoreFileName(registro_.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        TRegistry::SetStoreFileName(QString());
        ROITestBase::TearDown();
    }

    static TFormROI *Abre() { return CreateForm<TFormROI>(); }
    // Closed as the user closes it ("&Sair"): freed, its options written.
    static void Fecha(TFormROI *f)
    {
        QPointer<TFormROI> tela(f);
        f->tbSair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
    }

    // The screen set for the month of the fixture into the test's folder.
    TFormROI *AbreMes()
    {
        TFormROI *f = Abre();
        f->Dtinicio->SetDate(TFixtureFiscal::InicioMes());
        f->Dtfim->SetDate(TFixtureFiscal::FimMes());
        f->ComboFinalidade->SetItemIndex(0);
        f->EditLocal->SetText(pasta_.path());
        return f;
    }

    // The screen ready to send the files `nomes` (written into the folder, all selected) to
    // `servidor`.
    TFormROI *AbreEnvio(const TServidorFTPTeste &servidor, const QStringList &nomes,
                        const QString &senha = QStringLiteral("r0i"))
    {
        for (int i = 0; i < nomes.size(); ++i)
            GravaArquivo(pasta_.filePath(nomes[i]), QByteArray("arquivo ") + QByteArray::number(i) +
                                                        "\r\n\x00\xe7\xff" +
                                                        QByteArray(1000 * (i + 1), char('a' + i)));
        TFormROI *f = AbreMes();
        f->EditIP->SetText(QStringLiteral("127.0.0.1"));
        f->EditUsuario->SetText(QStringLiteral("receita"));
        f->EditSenha->SetText(senha);
        f->PortaFTP = servidor.Porta();
        f->FileListBox1->Update();
        for (int i = 0; i < f->FileListBox1->Count(); ++i)
            f->FileListBox1->SetSelected(i, true);
        return f;
    }

    QTemporaryDir registro_;
};

} // namespace

// The checks before a run: the dates by their day, the folder, the finality, the number
// selection (normalised into the field, then validated); nothing is written when one refuses.
TEST_F(FormROITest, ConferenciasAntesDeGerar)
{
    TFormROI *f = AbreMes();
    EXPECT_EQ(f->LabelEnvio->Caption(), QStringLiteral("A receita recebe arquivos com até 2 Mb."));
    f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
    f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 0)));
    EsperaMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."));
    EXPECT_FALSE(f->Gera());
    f->Dtinicio->SetDate(TFixtureFiscal::InicioMes());
    f->Dtfim->SetDate(TFixtureFiscal::FimMes());
    for (const QString &local : {QString(), pasta_.filePath(QStringLiteral("removida"))}) {
        f->EditLocal->SetText(local);
        EsperaMensagem(QStringLiteral("Local Inexistente."));
        EXPECT_FALSE(f->Gera());
    }
    f->EditLocal->SetText(pasta_.path());
    f->ComboFinalidade->SetItemIndex(-1);
    EsperaMensagem(QStringLiteral("Informe a finalidade do arquivo."));
    EXPECT_FALSE(f->Gera());
    f->ComboFinalidade->SetItemIndex(0);
    const struct
    {
        const char *Digitado, *Normalizado, *Mensagem;
    } formulas[] = {
        {"   ", "", "Informe a fórmula corretamente."},
        {"4-?-5", "4-?-5", "Sintaxe da fórmula incorreta."},
        {"1;;-", "1;-", "Sintaxe da fórmula incorreta."},
    };
    for (const auto &c : formulas) {
        SCOPED_TRACE(c.Digitado);
        f->EditNum->SetText(QString::fromUtf8(c.Digitado));
        EsperaMensagem(QString::fromUtf8(c.Mensagem));
        EXPECT_FALSE(f->Gera());
        EXPECT_EQ(f->EditNum->Text(), QString::fromUtf8(c.Normalizado));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());

    // The same day at a later hour than the end, a selection with blanks: written, listed.
    f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(18, 0)));
    f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(7, 0)));
    f->EditNum->SetText(QStringLiteral(" ?-4 ;  6"));
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(pasta_.path()),
                   MENS_INFORMACAO);
    EXPECT_TRUE(f->Gera());
    EXPECT_EQ(f->EditNum->Text(), QStringLiteral("?-4;6"));
    const QByteArray bytes = LeArquivo(ArquivoROIMes(pasta_.path()));
    EXPECT_EQ(NumerosROI(LinhasROI(bytes, "50"), 45), (QList<int>{2, 6}));
    ASSERT_EQ(f->FileListBox1->Count(), 1);
    EXPECT_EQ(f->FileListBox1->FileName(0), QFileInfo(ArquivoROIMes(pasta_.path())).fileName());
    Fecha(f);
}

// "Nota Fiscal:" takes digits, blanks, "-", ";" and "?" only: a letter typed is dropped.
TEST_F(FormROITest, TeclasDaNotaFiscal)
{
    TFormROI *f = AbreMes();
    f->show();
    f->EditNum->setFocus();
    QTest::keyClicks(f->EditNum, QStringLiteral("1a2-?;B 7x"));
    EXPECT_EQ(f->EditNum->Text(), QStringLiteral("12-?; 7"));
    Fecha(f);
}

// The options kept between uses, and those that start anew.
TEST_F(FormROITest, OpcoesGuardadas)
{
    {
        TFormROI *f = Abre();
        EXPECT_EQ(f->ComboFinalidade->ItemIndex(), -1);
        EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("01"));
        EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("01"));
        EXPECT_EQ(f->Dtinicio->Date(), MomentoROI().date());
        EXPECT_EQ(f->Dtfim->Date(), f->Dtinicio->Date());
        EXPECT_EQ(f->ComboCond->Text(), QStringLiteral("Iguais a"));
        f->Dtinicio->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        f->Dtfim->SetDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
        f->ComboFinalidade->SetItemIndex(2);
        f->EditCodModeloNF->SetText(QStringLiteral("55"));
        f->EditCodModeloNFDev->SetText(QStringLiteral("02"));
        f->Check75->SetChecked(true);
        f->CheckItemTARE->SetChecked(true);
        f->EditLocal->SetText(pasta_.path());
        f->EditIP->SetText(QStringLiteral("ftp.receita.exemplo"));
        f->EditUsuario->SetText(QStringLiteral("contador"));
        f->EditSenha->SetText(QStringLiteral("segredo"));
        f->EditNum->SetText(QStringLiteral("1-9"));
        f->EditSerie->SetText(QStringLiteral("2"));
        f->ComboCond->SetItemIndex(1);
        Fecha(f);
    }
    TFormROI *f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 3, 31));
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 2);
    EXPECT_EQ(f->EditCodModeloNF->Text(), QStringLiteral("55"));
    EXPECT_EQ(f->EditCodModeloNFDev->Text(), QStringLiteral("02"));
    EXPECT_TRUE(f->Check75->Checked());
    EXPECT_TRUE(f->CheckItemTARE->Checked());
    EXPECT_EQ(f->EditLocal->Text(), pasta_.path());
    EXPECT_EQ(f->EditIP->Text(), QStringLiteral("ftp.receita.exemplo"));
    EXPECT_EQ(f->EditUsuario->Text(), QStringLiteral("contador"));
    EXPECT_TRUE(f->EditSenha->Text().isEmpty());
    EXPECT_TRUE(f->EditNum->Text().isEmpty());
    EXPECT_TRUE(f->EditSerie->Text().isEmpty());
    EXPECT_EQ(f->ComboCond->ItemIndex(), 0);
    const QString registro =
        QString::fromUtf8(LeArquivo(registro_.filePath(QStringLiteral("registry.ini"))));
    EXPECT_FALSE(registro.contains(QStringLiteral("segredo")));
    Fecha(f);
}

// "&Gerar" from the toolbar writes the file and lists it; the picture of the screen.
TEST_F(FormROITest, GeraPeloBotaoEImagem)
{
    TFormROI *f = AbreMes();
    f->Check75->SetChecked(true);
    GravaArquivo(pasta_.filePath(QStringLiteral("ROI-anterior.TXT")), "x");
    GravaArquivo(pasta_.filePath(QStringLiteral("notas.csv")), "x");
    f->show();
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(pasta_.path()),
                   MENS_INFORMACAO);
    f->tbGerar->click();
    EXPECT_EQ(LinhasROI(LeArquivo(ArquivoROIMes(pasta_.path())), "75").size(), 4);
    QStringList lista;
    for (int i = 0; i < f->FileListBox1->Count(); ++i)
        lista << f->FileListBox1->FileName(i);
    EXPECT_EQ(lista, (QStringList{QStringLiteral("ROI-anterior.TXT"),
                                  QFileInfo(ArquivoROIMes(pasta_.path())).fileName()}));
    f->FileListBox1->SetSelected(1, true);
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormROI.png"))));
    Fecha(f);
}

// Three selected files: three connect-store-disconnect cycles in list order, each with MODE S
// and an active data connection, the stored bytes those of the files; the labels after each.
TEST_F(FormROITest, EnviaOsArquivosSelecionados)
{
    TServidorFTPTeste servidor;
    ASSERT_GT(servidor.Porta(), 0)
        << "servidor FTP de teste não iniciou: " << servidor.Erros().toStdString();
    const QStringList nomes = {QStringLiteral("ROI-a.txt"), QStringLiteral("ROI-b.txt"),
                               QStringLiteral("ROI-c.txt")};
    TFormROI *f = AbreEnvio(servidor, nomes);
    f->FileListBox1->SetSelected(1, false);
    f->FileListBox1->SetSelected(1, true);
    f->ToolButton1->click();
    for (const QString &nome : nomes)
        EXPECT_EQ(LeArquivo(QDir(servidor.Pasta()).filePath(nome)),
                  LeArquivo(pasta_.filePath(nome)))
            << nome.toStdString();
    const QStringList comandos = servidor.Comandos();
    EXPECT_EQ(comandos.filter(QStringLiteral("USER receita")).size(), 3);
    EXPECT_EQ(comandos.filter(QStringLiteral("QUIT")).size(), 3);
    EXPECT_EQ(comandos.filter(QStringLiteral("MODE S")).size(), 3);
    EXPECT_EQ(comandos.filter(QRegularExpression(QStringLiteral("^(EPSV|PASV)"))).size(), 0);
    EXPECT_EQ(comandos.filter(QRegularExpression(QStringLiteral("^(EPRT|PORT) "))).size(), 3);
    EXPECT_EQ(comandos.filter(QStringLiteral("STOR ")),
              (QStringList{QStringLiteral("STOR ROI-a.txt"), QStringLiteral("STOR ROI-b.txt"),
                           QStringLiteral("STOR ROI-c.txt")}));
    // Each cycle ends before the next begins: USER … STOR … QUIT, three times.
    QStringList ciclo;
    for (const QString &c : comandos)
        if (c.startsWith(QLatin1String("USER")) || c.startsWith(QLatin1String("STOR")) ||
            c == QLatin1String("QUIT"))
            ciclo << c.left(4);
    EXPECT_EQ(ciclo.join(u' '), QStringLiteral("USER STOR QUIT USER STOR QUIT USER STOR QUIT"));
    EXPECT_EQ(f->LabelEnvio->Caption(), QStringLiteral("Concluído."));
    EXPECT_EQ(f->LabelStatus->Caption(), QStringLiteral("Transmissão concluída."));

    // Nothing selected, nothing sent.
    for (int i = 0; i < f->FileListBox1->Count(); ++i)
        f->FileListBox1->SetSelected(i, false);
    EXPECT_EQ(f->Envia(), 0);
    EXPECT_EQ(servidor.Comandos().size(), comandos.size());
    Fecha(f);
}

// A server that does not know MODE answers 500: tolerated, the file is stored.
TEST_F(FormROITest, ModeRecusadoETolerado)
{
    TServidorFTPTeste servidor({QStringLiteral("--sem-mode")});
    ASSERT_GT(servidor.Porta(), 0) << servidor.Erros().toStdString();
    TFormROI *f = AbreEnvio(servidor, {QStringLiteral("ROI-a.txt")});
    EXPECT_EQ(f->Envia(), 1);
    EXPECT_TRUE(servidor.Comandos().contains(QStringLiteral("MODE S")));
    EXPECT_EQ(LeArquivo(QDir(servidor.Pasta()).filePath(QStringLiteral("ROI-a.txt"))),
              LeArquivo(pasta_.filePath(QStringLiteral("ROI-a.txt"))));
    EXPECT_EQ(f->LabelStatus->Caption(), QStringLiteral("Transmissão concluída."));
    Fecha(f);
}

// A wrong password: the warning names the first file; no file is stored nor the next tried.
TEST_F(FormROITest, SenhaErradaParaNoPrimeiro)
{
    TServidorFTPTeste servidor;
    ASSERT_GT(servidor.Porta(), 0) << servidor.Erros().toStdString();
    TFormROI *f = AbreEnvio(servidor, {QStringLiteral("ROI-a.txt"), QStringLiteral("ROI-b.txt")},
                            QStringLiteral("errada"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Não foi possível enviar o arquivo ROI-a.txt.")))
            << mens.DialogText().toStdString();
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return mrOk;
    });
    EXPECT_EQ(f->Envia(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(servidor.Comandos().filter(QStringLiteral("USER")).size(), 1);
    EXPECT_TRUE(QDir(servidor.Pasta()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(f->LabelEnvio->Caption(), QStringLiteral("Enviando arquivo ROI-a.txt"));
    EXPECT_EQ(f->LabelStatus->Caption(), QStringLiteral("..."));
    Fecha(f);
}

// The server ended during a throttled store of the second file: the warning names it, the third
// is not sent, "Transmissão concluída." stays the first file's; the screen kept processing its
// events meanwhile (the timer that ends the server runs while the upload waits).
TEST_F(FormROITest, ServidorEncerradoDuranteOEnvio)
{
    TServidorFTPTeste servidor({QStringLiteral("--limite"), QStringLiteral("20000")});
    ASSERT_GT(servidor.Porta(), 0) << servidor.Erros().toStdString();
    TFormROI *f = AbreEnvio(servidor, {QStringLiteral("ROI-a.txt"), QStringLiteral("ROI-b.txt"),
                                       QStringLiteral("ROI-c.txt")});
    GravaArquivo(pasta_.filePath(QStringLiteral("ROI-b.txt")), QByteArray(2000000, 'b'));
    QStringList vistos;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        vistos << f->LabelEnvio->Caption();
        if (servidor.Comandos().contains(QStringLiteral("STOR ROI-b.txt"))) {
            vigia.stop();
            QTimer::singleShot(300, [&] { servidor.Encerra(); });
        }
    });
    vigia.start();
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Não foi possível enviar o arquivo ROI-b.txt.")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(f->Envia(), 1);
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(vistos.contains(QStringLiteral("Enviando arquivo ROI-b.txt")));
    EXPECT_FALSE(servidor.Comandos().contains(QStringLiteral("STOR ROI-c.txt")));
    EXPECT_FALSE(QFile::exists(QDir(servidor.Pasta()).filePath(QStringLiteral("ROI-c.txt"))));
    EXPECT_EQ(f->LabelEnvio->Caption(), QStringLiteral("Enviando arquivo ROI-b.txt"));
    Fecha(f);
}
