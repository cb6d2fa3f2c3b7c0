// Every registered screen opened as the screen walk opens it (PercursoTelasTestSupport.h), and a
// number beyond every column's range typed into every edit the user can type in, on every page
// of its page controls, each edit left as the user leaves it (Tab): whatever the screen answers,
// no message shows a statement or an English text, no exception escapes and no transaction is
// left open.
#include "app/tests/PercursoTelasTestSupport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

using namespace percurso_telas;

namespace {

const QString NumeroForaDaFaixa = QStringLiteral("99999999999");

class PercursoDigitacaoLote : public PercursoTelasLote
{
protected:
    QString AgeNasTelas(const QList<QPointer<TForm>> &telas, QStringList &falhas) override
    {
        int digitados = 0;
        for (const QPointer<TForm> &tela : telas)
            if (tela)
                digitados += DigitaNaTela(tela, falhas);
        return QStringLiteral("%1 edits").arg(digitados);
    }

private:
    // Types into every edit of the screen, page by page, as it opened and, on a screen with
    // "&Novo", again in a new record, which is then saved; the number of edits typed into.
    static int DigitaNaTela(const QPointer<TForm> &tela, QStringList &falhas)
    {
        QApplication::setActiveWindow(tela);
        ProcessaEventos();
        int digitados = DigitaNasPaginas(tela, falhas);
        if (Clica(tela, "tbNovo", falhas)) {
            digitados += DigitaNasPaginas(tela, falhas);
            Clica(tela, "tbGravar", falhas);
        }
        return digitados;
    }

    // Clicks the screen's button of that name when the user could; false when there is none.
    static bool Clica(const QPointer<TForm> &tela, const char *nome, QStringList &falhas)
    {
        QPointer<QAbstractButton> botao =
            tela ? tela->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr;
        if (!botao || !botao->isVisible() || !botao->isEnabled())
            return false;
        Acao(falhas, [&botao] { botao->click(); });
        return true;
    }

    static int DigitaNasPaginas(const QPointer<TForm> &tela, QStringList &falhas)
    {
        if (!tela || !tela->isVisible())
            return 0;
        QSet<TCustomEdit *> feitos;
        const auto digitaVisiveis = [&] {
            QList<QPointer<TCustomEdit>> edits;
            for (TCustomEdit *e : tela->findChildren<TCustomEdit *>())
                edits << e;
            for (const QPointer<TCustomEdit> &e : edits) {
                if (!tela || !tela->isVisible())
                    return;
                if (!e || feitos.contains(e) || !e->isVisible() || !e->isEnabled() ||
                    e->ReadOnly() || e->window() != tela)
                    continue;
                feitos.insert(e);
                Digita(e, falhas);
            }
        };
        digitaVisiveis();
        QList<QPointer<TPageControl>> paginas;
        for (TPageControl *p : tela->findChildren<TPageControl *>())
            paginas << p;
        for (const QPointer<TPageControl> &p : paginas) {
            for (int i = 1; tela && tela->isVisible() && p && p->isVisible() && i < p->PageCount();
                 ++i) {
                Acao(falhas, [&p] { p->SelectNextPage(); });
                digitaVisiveis();
            }
        }
        return int(feitos.size());
    }

    // The edit entered, its text replaced by the number and left with Tab, as the user does.
    static void Digita(const QPointer<TCustomEdit> &e, QStringList &falhas)
    {
        // A dialog shown meanwhile may have left another window active.
        if (QApplication::activeWindow() != e->window()) {
            QApplication::setActiveWindow(e->window());
            ProcessaEventos();
        }
        Acao(falhas, [&e] { e->SetFocus(); });
        if (!e || QApplication::focusWidget() != e)
            return;
        Acao(falhas, [&e] {
            e->selectAll();
            QTest::keyClicks(e, NumeroForaDaFaixa);
        });
        if (e && QApplication::focusWidget() == e)
            Acao(falhas, [&e] { QTest::keyClick(e, Qt::Key_Tab); });
    }

    // A user's action: what escapes it reaches the application's handler, as from the event
    // loop, and is noted.
    template <typename F> static void Acao(QStringList &falhas, F acao)
    {
        try {
            acao();
            ProcessaEventos();
        } catch (const Exception &e) {
            falhas << QStringLiteral("exceção ao digitar: ") + e.Message();
            Application().HandleException(nullptr);
        } catch (const std::exception &e) {
            falhas << QStringLiteral("exceção ao digitar: ") + QString::fromUtf8(e.what());
            Application().HandleException(nullptr);
        }
    }
};

// Run only by the parent, in a child process (disabled in a normal run).
TEST_F(PercursoDigitacaoLote, DISABLED_Lote)
{
    RodaLote();
}

TEST(PercursoDigitacao, NumeroForaDaFaixaEmCadaEdit)
{
    // Every form key (the menu's and the screen registry's); the classic menu's items open the
    // same screens.
    QStringList ids = ChavesRegistradas().filter(QRegularExpression(QStringLiteral("^chave:")));
    ASSERT_GT(ids.size(), 300);
    OpcoesPercurso opcoes;
    opcoes.paralelos = Paralelos();
    opcoes.lote = QStringLiteral("PercursoDigitacaoLote.DISABLED_Lote");
    QElapsedTimer tempo;
    tempo.start();
    const QList<Resultado> resultados = PercorreEmFilhos(ids, opcoes);

    int telas = 0;
    int edits = 0;
    static const QRegularExpression quantos(QStringLiteral("\\((\\d+) edits\\)$"));
    for (const Resultado &r : resultados) {
        if (r.Estado == QLatin1String("falha")) {
            ADD_FAILURE() << r.Id.toStdString() << ": " << r.Detalhe.toStdString();
            continue;
        }
        const QRegularExpressionMatch m = quantos.match(r.Detalhe);
        if (m.hasMatch()) {
            ++telas;
            edits += m.captured(1).toInt();
        }
    }
    std::printf("percurso de digitação: %d chaves em %.1f s: %d edits em %d telas\n",
                int(resultados.size()), double(tempo.elapsed()) / 1000, edits, telas);
    // The screens built so far, and their edits, were typed into.
    EXPECT_GT(telas, 150);
    EXPECT_GT(edits, 1000);
}

} // namespace
