/*
 * Drives the print manager dialog through AbreGerenciadorImpressao, the way a screen does, with a
 * scripted answer acting on the form while it is shown. The tests follow a print from the chosen
 * layout to its outcome: a text routine receiving SQL conditions, the external viewer receiving
 * arguments, or a report drawn in the program. Answers and messages go into a queue before the
 * action that shows them, and an empty queue at the end proves that each one appeared. The
 * session, the routine registry and the report registry are global, so what a test changes there
 * is put back. Two plain tests check the parameter parsing without a dialog.
 */
#include "printing/manager/FormGerImpr.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "printing/RegistroImpressao.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/VisualizadorTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Base of the dialog tests. Its layouts are rows in the test database and stay there between
// tests, while the session and the registrations are renewed around each test.
class FormGerImprTest : public ::testing::Test
{
protected:
    // The Jasper fixture inherits this function, so it runs once for each of the two suites. Party
    // 45 marks the rows as loaded and keeps the second run from inserting them again.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        if (ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 45")))
            return;
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (45, 'OPERADOR')"));
        // Test operations of their own (codes above the seeded ones).
        ExecutaSQL(QStringLiteral(
            "insert into operacaogerimpr values (901, 'Dois layouts', 'TESTE_DOIS'), "
            "(902, 'Sem escolha', 'TESTE_ZERO'), (903, 'Jasper', 'TESTE_JASPER')"));
        // Each row holds the layout code, its operation, the title, the file, "J" or "T" for
        // Jasper or text, and the mark of the preselected layout. Operation 901 has no marked
        // layout, 902 has only a layout of code 0, and 904 is added to operation 5, which is not
        // one of the operations inserted here.
        ExecutaSQL(QStringLiteral("insert into gerimpr values "
                                  "(901, 901, 'Relação em Jasper', 'ov_relacao', 'J', 'N'), "
                                  "(902, 901, 'Relação em texto', 'lay01', 'T', 'N'), "
                                  "(0, 902, 'Nenhum', 'nada', 'T', 'S'), "
                                  "(903, 903, 'Mapa do carregamento', 'ov_mapa_car', 'J', 'S'), "
                                  "(904, 5, 'Etiqueta texto', 'lay01', 'T', 'S')"));
    }

    void SetUp() override
    {
        // The whole session is copied and given back in TearDown. User 45 is the source of the
        // P_USU=45 that the tests expect among the parameters.
        sessao_ = Sessao;
        Sessao.CodigoUsuario = 45;
        Sessao.CodigoEmpresa = 1;
        RegistrarTelasImpressao();
    }

    void TearDown() override
    {
        RegistrarGerenciadorImpressao(nullptr);
        ReiniciaRotinasTextoGerImpr();
        Sessao = sessao_;
    }

    // Opens the print manager as a screen does; `acao` drives the shown dialog.
    bool Abre(const QString &operacao, const QString &parametros,
              std::function<void(TFormGerImpr &)> acao)
    {
        // The answer is queued before the manager opens, since the dialog is driven from inside
        // the call below. A test that leaves ModalResult at mrNone would otherwise hand back no
        // result, so it becomes mrCancel. The cast to a reference throws if another form comes up.
        dialogos_.AnswerForm(QStringLiteral("TFormGerImpr"), [acao](TForm &form) {
            auto &d = dynamic_cast<TFormGerImpr &>(form);
            acao(d);
            return d.ModalResult() == mrNone ? mrCancel : d.ModalResult();
        });
        return AbreGerenciadorImpressao(operacao, parametros);
    }

    static int Selecionado(TFormGerImpr &d)
    {
        return d.QueryLayouts->FieldByName(QStringLiteral("gerimprcodigo")).AsInteger();
    }

    TDialogosTeste dialogos_;
    TSessao sessao_;
};

// Layouts 901 (Jasper) and 902 (text) are both unmarked, so the dialog starts on 902 with the
// format group hidden. Moving to 901 shows the group and moving on to 902 hides it again, which
// proves that it follows the current row and is not set just once on opening.
TEST_F(FormGerImprTest, SemPadraoOUltimoLayoutESelecionadoEOFormatoSoParaJasper)
{
    const bool aceito = Abre(QStringLiteral("TESTE_DOIS"), QString(), [](TFormGerImpr &d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Gerenciador de Impressão - [v22.08.12.01]"));
        EXPECT_EQ(d.GBLayout->title(), QStringLiteral("Opções de Layout -> \"TESTE_DOIS\""));
        const TDBGridColumns &colunas = d.DBGrid1->Columns();
        ASSERT_EQ(colunas.Count(), 2);
        EXPECT_EQ(colunas.Items(0)->Title().Caption(), QStringLiteral("Relatório"));
        EXPECT_EQ(colunas.Items(0)->Width(), 230);
        EXPECT_EQ(colunas.Items(1)->Title().Caption(), QStringLiteral("Arquivo"));
        EXPECT_EQ(colunas.Items(1)->Width(), 181);
        EXPECT_EQ(d.RGFormato->Items().Count(), 8);
        EXPECT_EQ(d.RGFormato->ItemIndex(), 0);

        EXPECT_EQ(Selecionado(d), 902) << "no layout marked: the last one";
        EXPECT_FALSE(d.RGFormato->Visible());
        d.QueryLayouts->First();
        EXPECT_EQ(Selecionado(d), 901);
        EXPECT_TRUE(d.RGFormato->Visible());
        // The picture is written beside the test executable for viewing by eye; nothing compares
        // it.
        d.grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormGerImpr_jasper.png")));
        d.QueryLayouts->Next();
        EXPECT_FALSE(d.RGFormato->Visible());
    });
    // The handler presses no button, so the dialog ends as mrCancel and the manager still returns
    // true. The result tells that the operation had layouts to offer, not that something was
    // printed.
    EXPECT_TRUE(aceito);
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
}

TEST_F(FormGerImprTest, LayoutAbaixoDeUmPedeSelecaoEODialogoFica)
{
    Abre(QStringLiteral("TESTE_ZERO"), QString(), [this](TFormGerImpr &d) {
        EXPECT_EQ(Selecionado(d), 0);
        // Queued before the click, because the message is shown while the click is being handled.
        dialogos_.Mensagem(QStringLiteral("Selecione um layout de impressão"));
        d.BtnImprimir->Click();
        EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays open";
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
}

TEST_F(FormGerImprTest, OperacaoSemLayoutNaoEAceita)
{
    // Only a message is queued and no form answer: the operation is refused before a dialog is
    // shown, and this is the case where the manager returns false.
    dialogos_.Mensagem(
        QStringLiteral("Relatório ainda não disponível nesta versão: EXTRATO_PRODUTO"));
    EXPECT_FALSE(AbreGerenciadorImpressao(QStringLiteral("EXTRATO_PRODUTO"),
                                          QStringLiteral("P_EMP=1&P_PRO=7")));
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
}

// A stand-in for java that writes its arguments one per line.
class FormGerImprJasperTest : public FormGerImprTest
{
protected:
    // The base SetUp runs first, then the registry is pointed at a file in the temporary folder,
    // so the Java and viewer paths written below stay out of the real settings.
    void SetUp() override
    {
        FormGerImprTest::SetUp();
        ASSERT_TRUE(pasta_.isValid());
        TRegistry::SetStoreFileName(pasta_.filePath(QStringLiteral("registro.ini")));
        const QString java = pasta_.filePath(QStringLiteral("java"));
        QFile script(java);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // "$0" is the script's own path, so the output lands in "java.args" in the same folder.
        // The quotes around "$@" and "$a" keep a value with blanks, such as "P_TPFRETE=Sem Frete",
        // as one argument on one line.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        script.close();
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        const QString jar = pasta_.filePath(QStringLiteral("jasperviewer.jar"));
        // Opening for writing creates an empty file; the temporary QFile closes it at once.
        QFile(jar).open(QIODevice::WriteOnly);
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(QStringLiteral("Java"), java);
        r.WriteString(QStringLiteral("Visualizador"), jar);
    }

    void TearDown() override
    {
        TRegistry::SetStoreFileName(QString());
        FormGerImprTest::TearDown();
    }

    // The viewer's arguments once it has run.
    QStringList Argumentos()
    {
        QFile arquivo(pasta_.filePath(QStringLiteral("java.args")));
        QElapsedTimer relogio;
        relogio.start();
        // The viewer's closing message can arrive after the dialog is gone, so the wait lasts
        // until the queued answers are used up. qWait keeps the event loop running, which lets
        // that message be delivered, and the limit of 20 seconds stops a hung run.
        while (dialogos_.PendingAnswers() > 0 && relogio.elapsed() < 20000)
            QTest::qWait(20);
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
        // Each argument ends in a line break, so "a\nb\n" splits into "a", "b" and an empty last
        // piece, which is dropped here.
        linhas.removeLast();
        return linhas;
    }

    QTemporaryDir pasta_;
};

TEST_F(FormGerImprJasperTest, JasperRecebeFormatoEParametrosUmAUm)
{
    const TRelatoriosInstaladosTeste instalados({QStringLiteral("ov_mapa_car")});
    Abre(QStringLiteral("TESTE_JASPER"), QStringLiteral("P_CARCOD=152&P_TPFRETE=Sem Frete&P_EMP=1"),
         [this](TFormGerImpr &d) {
             EXPECT_EQ(Selecionado(d), 903);
             EXPECT_TRUE(d.RGFormato->Visible());
             d.RGFormato->SetItemIndex(2);
             d.CBExibeParametros->SetChecked(true);
             // Two messages are expected in this order: the parameter list asked for by the check
             // box, with the user's P_USU added at the end, and then the notice that the file was
             // generated.
             dialogos_.Mensagem(
                 QStringLiteral("P_CARCOD=152\r\nP_TPFRETE=Sem Frete\r\nP_EMP=1\r\nP_USU=45"));
             dialogos_.Mensagem(
                 QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
             d.BtnImprimir->Click();
             EXPECT_EQ(d.ModalResult(), mrCancel) << "the dialog closes";
         });
    const QStringList argumentos = Argumentos();
    ASSERT_GE(argumentos.size(), 6);
    // Compared from the end, so the arguments that start java itself do not matter. Format index 2
    // arrives as "PDF", and the four pieces follow in the order they were given, with P_USU last.
    EXPECT_EQ(
        argumentos.mid(argumentos.size() - 6),
        (QStringList{"PDF", "N", "P_CARCOD=152", "P_TPFRETE=Sem Frete", "P_EMP=1", "P_USU=45"}));
    EXPECT_TRUE(
        argumentos.at(argumentos.size() - 7).endsWith(QStringLiteral("relatorios/ov_mapa_car")))
        << argumentos.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
}

// A report the program draws itself, standing in for the drawn ones: it keeps the pieces it is
// given.
class TRelatorioPecas : public TRelatorioPrograma
{
public:
    // The list belongs to the test and must outlive the report. Being held by pointer, it can be
    // filled from Documento, which is const.
    explicit TRelatorioPecas(QStringList *pecas) : pecas_(pecas) {}
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        // The names are read in this fixed order, so the expected list does not depend on the
        // order of the parameters.
        for (const char *n : {"P_CLI", "P_OBS", "P_USU"})
            *pecas_ << QString::fromLatin1(n) + QLatin1Char('=') + p.Bruto(QString::fromLatin1(n));
        return TReportDocument();
    }
    void Planilha(const TParametrosRelatorio &, const QString &) const override {}

private:
    QStringList *pecas_;
};

// A "J" layout naming a registered report is drawn by the program, never by the viewer: the
// report gets the pieces decoded, the user's party code with them.
TEST_F(FormGerImprJasperTest, JasperRegistradoDesenhadoNoPrograma)
{
    QStringList pecas;
    // Registered with a folder, capitals and an extension, while the layout's file is plain
    // "ov_mapa_car". The report is found only if both spellings come down to the same key.
    RegistrarRelatorioJasper(QStringLiteral("relatorios/OV_MAPA_CAR.jasper"),
                             std::make_shared<TRelatorioPecas>(&pecas));
    // MostraRelatorio is a static hook shared by the whole program. It is replaced by a counter so
    // that no preview opens, and the saved function is put back after the dialog closes.
    const auto mostra = TDMImpressao::MostraRelatorio;
    int mostrados = 0;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &) { ++mostrados; };
    Abre(QStringLiteral("TESTE_JASPER"),
         MontaParametroURL(QStringLiteral("P_CLI"), QStringLiteral("Loja & Cia")) +
             MontaParametroURL(QStringLiteral("P_OBS"), QStringLiteral("100% a+b")),
         [](TFormGerImpr &d) {
             EXPECT_EQ(Selecionado(d), 903);
             d.RGFormato->SetItemIndex(0);
             d.BtnImprimir->Click();
         });
    TDMImpressao::MostraRelatorio = mostra;
    // Takes the report out of the registry before `pecas`, which it points to, goes out of scope;
    // later tests also expect this layout to go to the viewer.
    RegistrarRelatorioJasper(QStringLiteral("ov_mapa_car"), nullptr);
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(pecas, (QStringList{"P_CLI=Loja & Cia", "P_OBS=100% a+b", "P_USU=45"}));
    EXPECT_FALSE(QFile::exists(pasta_.filePath(QStringLiteral("java.args"))));
}

// One argument per parameter whatever its value holds: the pieces are cut at "&" and each value
// decoded once (MontaParametroURL encodes them), the user's party code last.
TEST(ArgumentosJasper, UmArgumentoPorParametro)
{
    struct Caso
    {
        QString parametros, usuario;
        QStringList argumentos;
    };
    // MontaParametroURL supplies its own separators, so its results are simply joined. In the last
    // case "a%2520b" becomes "a%20b", where a second decoding would give "a b"; the lone "%" of
    // "10%" stays as it is, and an empty user adds no P_USU.
    const Caso casos[] = {
        {QStringLiteral("P_CARCOD=152&P_EMP=1"),
         QStringLiteral("45"),
         {"P_CARCOD=152", "P_EMP=1", "P_USU=45"}},
        {QStringLiteral("P_TPFRETE=Sem Frete&P_EMP=1"),
         QStringLiteral("45"),
         {"P_TPFRETE=Sem Frete", "P_EMP=1", "P_USU=45"}},
        {MontaParametroURL(QStringLiteral("P_CLI"), QStringLiteral("Loja & Cia  Ltda")) +
             MontaParametroURL(QStringLiteral("P_DTDE"), QStringLiteral("05/03/2024")) +
             MontaParametroURL(QStringLiteral("P_OBS"), QStringLiteral("100% a+b=c")),
         QStringLiteral("45"),
         {"P_CLI=Loja & Cia  Ltda", "P_DTDE=05/03/2024", "P_OBS=100% a+b=c", "P_USU=45"}},
        // Decoded once only; empty pieces give nothing; no party, no user pair.
        {QStringLiteral("&P_X=a%2520b&&P_DESC=10%&"), QString(), {"P_X=a%20b", "P_DESC=10%"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TFormGerImpr::ArgumentosJasper(c.parametros, c.usuario), c.argumentos)
            << c.parametros.toStdString();
}

// One code gives " = n " with a blank after it, a list gives " in (...)" without one, and the code
// 0 means no filter. Blanks around a name or a value are trimmed, and a piece without "=" is
// skipped.
TEST(MontaCondicoesSQL, ParametrosViramCondicoesValidadas)
{
    const QStringList nomes{QStringLiteral("P_PVCOD"), QStringLiteral("P_CARCOD")};
    struct Caso
    {
        const char *parametros;
        const char *condicoes;
    };
    const Caso casos[] = {
        {"P_PVCOD=10,11,12", " and P_PVCOD in (10,11,12)"},
        {"P_PVCOD=10, 11", " and P_PVCOD in (10, 11)"},
        {"P_PVCOD=10", " and P_PVCOD = 10 "},
        {"P_PVCOD=0", ""},
        {"P_CARCOD=152&&P_PVCOD=0&", " and P_CARCOD = 152 "},
        {" P_CARCOD = 7 &P_PVCOD=3,4", " and P_CARCOD = 7  and P_PVCOD in (3,4)"},
        {"SEMIGUAL", ""},
        // Names the routine does not map are dropped (the routine filters on the company).
        {"P_PVCOD=9&P_USU=45&P_EMP=1", " and P_PVCOD = 9 "},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TFormGerImpr::MontaCondicoesSQL(QString::fromLatin1(c.parametros), nomes),
                  QString::fromLatin1(c.condicoes))
            << c.parametros;

    // Nothing that is not a code or a list of codes reaches SQL; a blank-joined text is one
    // piece, and so refused.
    for (const char *recusado : {"P_CARCOD=1;drop table nf", "P_CARCOD=abc", "P_CARCOD=",
                                 "P_CARCOD=1,", "P_PVCOD=10 P_CARCOD=1", "P_X Y=1", "nome=1"}) {
        // A valid piece goes in front of each refused one, so the whole call must fail and the
        // message must name only the bad piece. "P_X Y=1" and "nome=1" show that a malformed name
        // is refused, whereas a well-formed but unmapped one such as P_USU is merely dropped.
        try {
            TFormGerImpr::MontaCondicoesSQL(
                QStringLiteral("P_PVCOD=1&") + QString::fromLatin1(recusado), nomes);
            ADD_FAILURE() << recusado << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro de impressão inválido: ") +
                                       QString::fromLatin1(recusado));
        }
    }
}

TEST_F(FormGerImprTest, LayoutTextoRecebeCondicoesOuERecusado)
{
    QStringList chamadas;
    // The routine stands in for the real printing and records the file and the conditions it gets.
    // It refers to a local list, so it must be gone before the test ends; the reset further down
    // removes it.
    RegistrarRotinaTextoGerImpr(QStringLiteral("RASCUNHO_NF"),
                                [&chamadas](const QString &arquivo, const QString &condicoes) {
                                    chamadas << arquivo + QLatin1Char('|') + condicoes;
                                });
    // Shared by the three prints below: whether the routine runs, the parameter is refused or no
    // routine is found, the dialog closes with mrCancel.
    const auto imprime = [](TFormGerImpr &d) {
        EXPECT_EQ(d.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString(),
                  QStringLiteral("lay0001"));
        EXPECT_FALSE(d.RGFormato->Visible());
        d.BtnImprimir->Click();
        EXPECT_EQ(d.ModalResult(), mrCancel);
    };
    Abre(QStringLiteral("RASCUNHO_NF"),
         QStringLiteral("P_CARCOD=12&P_NFCOD=0&P_PVCOD=10,11&P_STA=1&P_USU=45"), imprime);
    // P_NFCOD=0 adds no filter and P_USU is not mapped, so three of the five parameters remain.
    // The double blank after 12 is the end of one condition meeting the start of the next.
    EXPECT_EQ(chamadas, QStringList{QStringLiteral(
                            "lay0001| and P_CARCOD = 12  and P_PVCOD in (10,11) and P_STA = 1 ")});

    // A parameter that is no code: refused, nothing printed.
    dialogos_.AnswerForm(QStringLiteral("TFormGerImpr"), [&](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        dialogos_.Mensagem(
            QStringLiteral("Parâmetro de impressão inválido: P_CARCOD=1;drop table nf"));
        imprime(d);
        return d.ModalResult();
    });
    AbreGerenciadorImpressao(QStringLiteral("RASCUNHO_NF"),
                             QStringLiteral("P_CARCOD=1;drop table nf"));
    // Still the single call of the first print, so the refusal came before the routine was
    // reached.
    EXPECT_EQ(chamadas.size(), 1);

    // A routine not built yet.
    ReiniciaRotinasTextoGerImpr();
    dialogos_.AnswerForm(QStringLiteral("TFormGerImpr"), [&](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        dialogos_.Mensagem(QStringLiteral("Função ainda não disponível: ImprimeRascunhoLayout"));
        imprime(d);
        return d.ModalResult();
    });
    // The manager returns true although nothing is printed, because the operation does have a
    // layout.
    EXPECT_TRUE(
        AbreGerenciadorImpressao(QStringLiteral("RASCUNHO_NF"), QStringLiteral("P_CARCOD=12")));
    EXPECT_EQ(chamadas.size(), 1);
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
}

TEST_F(FormGerImprTest, EnterNaGradeImprime)
{
    QStringList chamadas;
    RegistrarRotinaTextoGerImpr(QStringLiteral("PEDIDO_VENDA"),
                                [&chamadas](const QString &arquivo, const QString &condicoes) {
                                    chamadas << arquivo + QLatin1Char('|') + condicoes;
                                });
    Abre(QStringLiteral("PEDIDO_VENDA"), QStringLiteral("P_PVCOD=77&P_USU=45&P_EMP=1"),
         [](TFormGerImpr &d) {
             // Moves to the last layout, so the "lay0002" expected below also proves that Enter
             // prints the current row. keyClick delivers the key before it returns, which is why
             // ModalResult can be checked right after it.
             d.QueryLayouts->Last();
             QTest::keyClick(d.DBGrid1, Qt::Key_Return);
             EXPECT_EQ(d.ModalResult(), mrCancel);
         });
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("lay0002| and P_PVCOD = 77 ")});
}

// Layout 904 is a text layout with no routine registered by the test. Unlike RASCUNHO_NF without
// its routine, this operation closes the dialog without saying that the function is unavailable.
TEST_F(FormGerImprTest, EtiquetaDeVolumeEmTextoFechaSemImprimir)
{
    Abre(QStringLiteral("ETIQUETA_VOLUME"), QStringLiteral("P_PVCOD=5"), [](TFormGerImpr &d) {
        EXPECT_EQ(Selecionado(d), 904);
        d.BtnImprimir->Click();
        EXPECT_EQ(d.ModalResult(), mrCancel);
    });
    EXPECT_EQ(dialogos_.PendingAnswers(), 0);
    EXPECT_EQ(dialogos_.Records().size(), 1) << "no message: only the dialog itself";
}

} // namespace
