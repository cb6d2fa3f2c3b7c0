/*
 * Checks the message dialog that MostraMensagem shows, from the buttons, icon and focus of each
 * flag to its keys, text layout and release. Each test first queues a callback with AnswerForm and
 * then calls MostraMensagem, which runs the callback while the dialog is open. A callback that
 * returns mrNone leaves the result to the button or key it has just used; the others give the
 * answer themselves or throw. The global FormMens points to the dialog only while it is shown and
 * must be null afterwards.
 */
#include "FormsTestSupport.h"

#include "core/forms/FormMens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Memo.h"

#include <QFileInfo>
#include <QScrollBar>

namespace {

class FormMensTest : public FormsTest
{
};

// One expected button. The result is written as a plain number, so the table also fails if the
// value of a modal result changes.
struct Botao
{
    const char *nome;
    const char *caption;
    int esquerda;
    int resultado;
};

// What one flag must show. The buttons have to be listed in the order of kBotoes, because the
// visible ones are collected in that order before the two lists are compared.
struct CasoFlag
{
    int flag;
    std::vector<Botao> botoes; // visible, from the left
    const char *icone;         // visible image (none: nullptr)
    const char *caption;
    const char *foco; // button with the focus (none: nullptr)
};

const std::vector<CasoFlag> &Casos()
{
    // Buttons fill the slots 133, 216 and 300 from the right: one stands at 300, two at 216 and
    // 300, three use all. So bbSim moves between 133 and 216 with the flag. Flags 32 and 64 change
    // captions but not results: "&Alterar" still gives 6 and "&Excluir" 7. Flag 0 has no button,
    // icon or focus.
    static const std::vector<CasoFlag> casos = {
        {1,
         {{"bbSim", "&Sim", 216, 6}, {"bbNao", "&Não", 300, 7}},
         "ImgExc",
         "Mensagem Confirma Exclusão",
         "bbNao"},
        {2,
         {{"bbSim", "&Sim", 133, 6}, {"bbNao", "&Não", 216, 7}, {"bbCancel", "&Cancelar", 300, 2}},
         "ImgGrav",
         "Mensagem Confirma Gravação",
         "bbCancel"},
        {4, {{"bbOk", "&OK", 300, 1}}, "ImgAdv", "Mensagem de Advertência", "bbOk"},
        {8, {{"bbOk", "&OK", 300, 1}}, "ImgInfo", "Mensagem de Informação", "bbOk"},
        {16,
         {{"bbSim", "&Sim", 216, 6}, {"bbNao", "&Não", 300, 7}},
         "ImgConf",
         "Mensagem de Confirmação",
         "bbNao"},
        {32,
         {{"bbSim", "&Alterar", 216, 6}, {"bbCancel", "&Cancelar", 300, 2}},
         "ImgResAEC",
         "Atenção",
         "bbCancel"},
        {64,
         {{"bbSim", "&Alterar", 133, 6},
          {"bbNao", "&Excluir", 216, 7},
          {"bbCancel", "&Cancelar", 300, 2}},
         "ImgResAEC",
         "Atenção",
         "bbSim"},
        {0, {}, nullptr, "Confirmar Exclusão de Arquivos", nullptr},
    };
    return casos;
}

const QStringList kBotoes = {"bbSim", "bbNao", "bbCancel", "bbOk"};
const QStringList kIcones = {"ImgExc", "ImgGrav", "ImgAdv", "ImgInfo", "ImgConf", "ImgResAEC"};

// Each flag shows its buttons in their slots, its icon, caption and focus button, and each
// button pressed gives its result.
TEST_F(FormMensTest, CadaFlagMostraSeusBotoesERetornaSeuResultado)
{
    for (const CasoFlag &caso : Casos()) {
        SCOPED_TRACE(caso.flag);
        // A copy, because a flag without buttons gets an extra entry with a null name, meaning
        // that Esc is pressed and 2 is expected.
        std::vector<Botao> pressionar = caso.botoes;
        if (pressionar.empty())
            pressionar.push_back({nullptr, nullptr, 0, 2}); // only Esc ends it
        // Pressing a button ends the dialog, so it is opened once per button: three times for flag
        // 2.
        for (const Botao &alvo : pressionar) {
            // Capturing by reference works because the callback runs inside the MostraMensagem
            // call of the same turn of the loop.
            dialogs.AnswerForm("TFormMens", [&](TForm &form) {
                auto &mens = static_cast<TFormMens &>(form);
                EXPECT_EQ(FormMens.data(), &mens);
                EXPECT_EQ(mens.Caption(), QString::fromUtf8(caso.caption));
                QStringList visiveis;
                for (const QString &nome : kBotoes)
                    if (mens.Component<TBitBtn>(nome)->Visible())
                        visiveis << nome;
                QStringList esperados;
                for (const Botao &b : caso.botoes) {
                    esperados << b.nome;
                    auto *botao = mens.Component<TBitBtn>(b.nome);
                    EXPECT_EQ(botao->Caption(), QString::fromUtf8(b.caption)) << b.nome;
                    EXPECT_EQ(botao->Left(), b.esquerda) << b.nome;
                }
                // Comparing whole lists also catches a button that is visible but should not be.
                EXPECT_EQ(visiveis, esperados);
                // The pointer is tested before the name is compared, so for flag 0 each icon is
                // expected to be hidden.
                for (const QString &icone : kIcones)
                    EXPECT_EQ(mens.Component<TImage>(icone)->Visible(),
                              caso.icone && icone == QLatin1String(caso.icone))
                        << icone.toStdString();
                EXPECT_EQ(mens.BotaoFoco() ? mens.BotaoFoco()->Name() : QString(),
                          caso.foco ? QString::fromUtf8(caso.foco) : QString());
                if (alvo.nome) {
                    mens.Component<TBitBtn>(alvo.nome)->Click();
                } else {
                    // A key goes to the focused control of the active window, so the dialog is
                    // activated first; Click needs no focus.
                    MostraAtivo(mens);
                    Tecla(Qt::Key_Escape);
                }
                return mrNone; // the result is the one the dialog set itself
            });
            EXPECT_EQ(MostraMensagem(QStringLiteral("Texto"), caso.flag), alvo.resultado)
                << (alvo.nome ? alvo.nome : "Esc");
            EXPECT_TRUE(FormMens.isNull());
        }
    }
}

// The keys of the dialog: Enter goes to the focus button (the safe answer), Enter on the memo
// clicks Sim or else OK, Esc and the close box give 2.
TEST_F(FormMensTest, TeclasEFechamento)
{
    struct Caso
    {
        int flag;
        std::function<void(TFormMens &)> acao;
        int resultado;
        const char *descricao;
    };
    // Enter at once shows where the focus starts: flag 1 gives 7 from bbNao, flag 64 gives 6 from
    // bbSim.
    const std::vector<Caso> casos = {
        {1, [](TFormMens &) { Tecla(Qt::Key_Return); }, 7, "Enter at once on a delete question"},
        {2, [](TFormMens &) { Tecla(Qt::Key_Return); }, 2, "Enter at once on a save question"},
        {16, [](TFormMens &) { Tecla(Qt::Key_Return); }, 7, "Enter at once on a yes/no question"},
        {64, [](TFormMens &) { Tecla(Qt::Key_Return); }, 6, "Enter at once on alter/delete"},
        {2, [](TFormMens &) { Tecla(Qt::Key_Escape); }, 2, "Esc on a save question"},
        {16,
         [](TFormMens &m) {
             // With the focus on the memo no button takes the key. Flag 16 has bbSim and gives 6;
             // flag 8 has only bbOk and gives 1.
             m.Memo1->SetFocus();
             Tecla(Qt::Key_Return);
         },
         6, "Enter on the memo clicks Sim"},
        {8,
         [](TFormMens &m) {
             m.Memo1->SetFocus();
             Tecla(Qt::Key_Return);
         },
         1, "Enter on the memo clicks OK"},
        {2, [](TFormMens &m) { m.close(); }, 2, "the close box"},
        {1,
         [](TFormMens &m) {
             // Moving the focus changes what Enter does: flag 1 now gives 6, against 7 in the
             // first case.
             m.bbSim->SetFocus();
             Tecla(Qt::Key_Return);
         },
         6, "Enter on a focused button presses it"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        dialogs.AnswerForm("TFormMens", [&](TForm &form) {
            auto &mens = static_cast<TFormMens &>(form);
            // Must come before the action, since its keys need an active window.
            MostraAtivo(mens);
            caso.acao(mens);
            return mrNone;
        });
        EXPECT_EQ(MostraMensagem(QStringLiteral("Confirma?"), caso.flag), caso.resultado);
    }
}

// The login in upper case is the first line; the memo scrolls from the eighth line on.
TEST_F(FormMensTest, LoginNaPrimeiraLinhaEBarraDeRolagem)
{
    Sessao.Login = QStringLiteral("maria");
    struct Caso
    {
        QString texto;
        QStringList linhas;
        TScrollStyle barras;
    };
    const QStringList seis = {"1", "2", "3", "4", "5", "6"};
    const QStringList nove = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // The login counts as a line: six lines of text make 7 and need no bar, nine make 10 and get
    // the vertical one.
    const std::vector<Caso> casos = {
        {"Gravado", {"MARIA", "Gravado"}, ssNone},
        {seis.join("\r\n"), QStringList{"MARIA"} + seis, ssNone},
        {nove.join("\r\n"), QStringList{"MARIA"} + nove, ssVertical},
    };
    for (const Caso &caso : casos) {
        dialogs.AnswerForm("TFormMens", [&](TForm &form) {
            auto &mens = static_cast<TFormMens &>(form);
            EXPECT_EQ(mens.Memo1->Lines().ToStringList(), caso.linhas);
            EXPECT_EQ(mens.Memo1->ScrollBars(), caso.barras) << caso.linhas.size();
            EXPECT_TRUE(mens.Memo1->ReadOnly());
            return mrOk;
        });
        MostraMensagem(caso.texto, MENS_INFORMACAO);
    }
    // The record keeps the text after the dialog is gone, with its lines joined by "\r\n"; the
    // first record is the first case.
    EXPECT_EQ(dialogs.Records().front().Text, QStringLiteral("MARIA\r\nGravado"));
}

// A text longer than the memo (a long name wraps) grows the dialog until it shows whole, the
// buttons below it; a short one keeps the dialog's size; past the largest height it scrolls.
TEST_F(FormMensTest, TextoLongoMostradoInteiro)
{
    Sessao.Login = QStringLiteral("maria");
    const QString nome = QStringLiteral("DISTRIBUIDORA DE ALIMENTOS E BEBIDAS ") +
                         QStringLiteral("SAO JOAO DA BOA VISTA LTDA ").repeated(3);
    const QString pergunta = QStringLiteral("Pedido 1234\r\nEmpresa ") + nome +
                             QStringLiteral("(Cód: 1)\r\nCliente ") + nome +
                             QStringLiteral("(Cód: 20)\r\nR$150,50\r\nesta em digitação, "
                                            "deseja recuperar?");
    struct Caso
    {
        QString texto;
        bool cresce;
        TScrollStyle barras;
    };
    // The first text fits as it is, the second wraps and makes the dialog taller, and the third,
    // five lines of eight names each, is too long even for the largest height.
    const std::vector<Caso> casos = {
        {QStringLiteral("Gravado"), false, ssNone},
        {pergunta, true, ssNone},
        {(nome.repeated(8) + QStringLiteral("\r\n")).repeated(5), true, ssVertical},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.left(40).toStdString());
        dialogs.AnswerForm("TFormMens", [&](TForm &form) {
            auto &mens = static_cast<TFormMens &>(form);
            MostraAtivo(mens);
            // 158 is the height without growth, so a short text must stay at or under it and a
            // long one must pass it.
            EXPECT_EQ(mens.height() > 158, caso.cresce) << mens.height();
            EXPECT_LE(mens.height(), 600);
            EXPECT_EQ(mens.Memo1->ScrollBars(), caso.barras);
            if (caso.barras == ssNone) {
                // A scroll range of 0 means that the whole text is visible; a missing bar alone
                // could hide a cut text.
                EXPECT_EQ(mens.Memo1->verticalScrollBar()->maximum(), 0);
            }
            // The button must start at or below the bottom of the memo and end inside the dialog,
            // or growing would cover it or push it out.
            EXPECT_GE(mens.bbSim->y(), mens.Memo1->y() + mens.Memo1->height());
            EXPECT_LE(mens.bbSim->y() + mens.bbSim->height(), mens.height());
            return mrNo;
        });
        MostraMensagem(caso.texto, MENS_CONFIRMACAO);
    }
}

// A failure while the dialog is shown releases it and clears FormMens before going on.
TEST_F(FormMensTest, FalhaAoMostrarLiberaODialogo)
{
    // Watches the dialog without owning it, so its release can be seen from outside.
    QPointer<TForm> mostrado;
    dialogs.AnswerForm("TFormMens", [&](TForm &form) -> TModalResult {
        mostrado = &form;
        // Leaves through the call that shows the dialog, so MostraMensagem has to clean up and
        // still let the exception reach its caller.
        throw Exception(QStringLiteral("falhou"));
    });
    EXPECT_THROW(MostraMensagem(QStringLiteral("x"), MENS_ADVERTENCIA), Exception);
    // FormMens is cleared at once, while the dialog itself may be freed only when pending releases
    // run; hence the order of these checks.
    EXPECT_TRUE(FormMens.isNull());
    ProcessaLiberacoes();
    EXPECT_TRUE(mostrado.isNull());
}

// A picture of the save question for a look at its layout.
TEST_F(FormMensTest, ImagemDoDialogo)
{
    Sessao.Login = QStringLiteral("maria");
    // Declared outside the callback because the path is checked after the dialog has closed.
    QString arquivo;
    dialogs.AnswerForm("TFormMens", [&](TForm &form) {
        arquivo = SalvaImagem(form, QStringLiteral("FormMens.png"));
        return mrCancel;
    });
    MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO);
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0) << arquivo.toStdString();
}

} // namespace
