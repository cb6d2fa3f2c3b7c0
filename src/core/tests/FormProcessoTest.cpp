/*
 * Runs TProcessamento with small callbacks and checks what its log window shows during the run and
 * afterwards. The callback receives the window and writes to it, and the test then reads text and
 * colours back from the memo's document. Three cases are covered: no callback, a run that finishes
 * and a run that throws. Answers to message boxes have to be queued before the key press that
 * opens the box.
 */
#include "FormsTestSupport.h"

#include "core/forms/FormProcesso.h"
#include "core/system/Ajuda.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>

namespace {

class FormProcessoTest : public FormsTest
{
};

// The colour of the text after the time stamp of line `n`.
QColor CorDaLinha(QTextEdit *memo, int n)
{
    const QTextBlock bloco = memo->document()->findBlockByNumber(n);
    // Skips the bracket and the space after it: in " [12:34:56] Erro" the bracket is at 10, so pos
    // is 12, the "E".
    const int pos = bloco.text().indexOf(QLatin1Char(']')) + 2;
    QTextCursor c(bloco);
    // A cursor without a selection reports the format of the character before it, so it must stand
    // one past the character to be examined.
    c.setPosition(bloco.position() + pos + 1);
    return c.charFormat().foreground().color();
}

TEST_F(FormProcessoTest, SemMetodoERecusado)
{
    try {
        TProcessamento p(nullptr, nullptr);
        FAIL() << "aceitou sem método";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O evento de processamento não foi informado"));
    }
}

// A run logs its lines with the time in black and the text in the kind's colour; the window
// stays open with "&Fechar" enabled; F1 opens help context 0; Esc asks and closes only on yes.
TEST_F(FormProcessoTest, RegistraLinhasColoridasEFicaAbertaAoTerminar)
{
    // Starts as true so that a callback that never ran also fails the check below.
    bool fecharDuranteExecucao = true;
    TProcessamento p(
        [&](TFormProcesso *janela) {
            fecharDuranteExecucao = janela->bbFechar->Enabled();
            janela->AdicionarMensagem(QStringLiteral("Validando Folha de Pagamento"));
            janela->AdicionarMensagem(QStringLiteral("Erro"), 1);
            janela->AdicionarMensagem(QStringLiteral("Aviso"), 2);
            janela->AdicionarMensagem(QStringLiteral("Concluído"), 3);
        },
        nullptr);
    p.Executar();
    TFormProcesso *janela = p.Janela();
    ASSERT_NE(janela, nullptr);
    EXPECT_FALSE(fecharDuranteExecucao);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->bbFechar->Enabled());
    EXPECT_EQ(janela->Caption(), QStringLiteral("Processamento"));
    EXPECT_TRUE(janela->MemoLog->isReadOnly());
    const QStringList linhas = janela->MemoLog->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\[\\d\\d:\\d\\d:\\d\\d\\] Validando Folha "
                                                  "de Pagamento$"))
                    .match(linhas[0])
                    .hasMatch())
        << linhas[0].toStdString();
    const std::vector<QColor> cores{QColor(0, 0, 0), QColor(255, 0, 0), QColor(128, 0, 0),
                                    QColor(0, 128, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CorDaLinha(janela->MemoLog, i), cores[i]) << i;
    QTextCursor inicio(janela->MemoLog->document()->findBlockByNumber(1));
    inicio.setPosition(inicio.position() + 2);
    EXPECT_EQ(inicio.charFormat().foreground().color(), QColor(0, 0, 0)); // the time in black
    SalvaImagem(*janela, QStringLiteral("FormProcesso.png"));

    QList<int> contextos;
    DefineAbridorAjuda([&](int contexto) { contextos << contexto; });
    int f1 = VK_F1;
    janela->OnKeyDown(janela, f1, {});
    // The opener holds a reference to the local list, so it is replaced before the list goes out
    // of scope.
    DefineAbridorAjuda({});
    EXPECT_EQ(contextos, QList<int>{0});

    int esc = VK_ESCAPE;
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    janela->OnKeyDown(janela, esc, {});
    EXPECT_TRUE(janela->isVisible());
    // Set again so that the second press carries Escape whatever the first call left in the
    // variable.
    esc = VK_ESCAPE;
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    janela->OnKeyDown(janela, esc, {});
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(FormProcessoTest, FalhaFechaAJanelaESegueParaQuemChamou)
{
    TProcessamento p(
        [](TFormProcesso *janela) {
            janela->AdicionarMensagem(QStringLiteral("Gerando"));
            throw Exception(QStringLiteral("Informe a conta"));
        },
        nullptr);
    try {
        p.Executar();
        FAIL() << "a falha não chegou a quem chamou";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe a conta"));
    }
    // Either outcome is accepted after a failure: no window at all, or one that is hidden.
    EXPECT_TRUE(p.Janela() == nullptr || !p.Janela()->isVisible());
}

} // namespace
