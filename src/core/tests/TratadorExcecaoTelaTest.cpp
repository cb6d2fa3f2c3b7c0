/*
 * Exercises a stack of exception handlers that share the single Application().OnException slot.
 * Each TTratadorExcecaoTela wraps a callback that gets the sender, the error and a continuation
 * leading to the handler below it. Errors are sent by calling the slot directly, and the handlers
 * write to one shared list, so its order shows who was called and where the chain stopped.
 */
#include "FormsTestSupport.h"

#include "core/forms/TratadorExcecaoTela.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"

#include <QStringList>
#include <memory>

namespace {

class TratadorExcecaoTelaTest : public FormsTest
{
};

// Two screens' handlers: the newest sees the error first and passes on what it leaves; closing
// them in either order keeps the one still open in force, and the application's handler from
// before comes back with the last.
TEST_F(TratadorExcecaoTelaTest, EmpilhadosLiberadosEmQualquerOrdem)
{
    for (bool primeiroFechaPrimeiro : {true, false}) {
        SCOPED_TRACE(primeiroFechaPrimeiro);
        QStringList vistos;
        Application().OnException = [&vistos](QObject *, const Exception &e) {
            vistos << QStringLiteral("app:") + e.Message();
        };
        // A handler keeps the error whose message equals its own name and passes on the rest, so
        // the message sets the depth: "b" stops at b, while "x" goes through b, a and app.
        auto tratador = [&vistos](const QString &nome) {
            return [&vistos, nome](QObject *s, const Exception &e,
                                   const TTratadorExcecaoTela::Seguinte &seguinte) {
                vistos << nome + QStringLiteral(":") + e.Message();
                if (e.Message() != nome)
                    seguinte(s, e);
            };
        };
        auto a = std::make_unique<TTratadorExcecaoTela>(tratador(QStringLiteral("a")));
        auto b = std::make_unique<TTratadorExcecaoTela>(tratador(QStringLiteral("b")));
        Application().OnException(nullptr, Exception(QStringLiteral("b")));
        Application().OnException(nullptr, Exception(QStringLiteral("x")));
        EXPECT_EQ(vistos, (QStringList{QStringLiteral("b:b"), QStringLiteral("b:x"),
                                       QStringLiteral("a:x"), QStringLiteral("app:x")}));
        // Closing a takes a handler out from under b, which must then continue straight to app;
        // closing b takes off the top and must put a back in the slot.
        vistos.clear();
        (primeiroFechaPrimeiro ? a : b).reset();
        Application().OnException(nullptr, Exception(QStringLiteral("y")));
        const QString aberto = primeiroFechaPrimeiro ? QStringLiteral("b") : QStringLiteral("a");
        EXPECT_EQ(vistos, (QStringList{aberto + QStringLiteral(":y"), QStringLiteral("app:y")}));
        vistos.clear();
        // One of the two is already empty, and reset does nothing on an empty unique_ptr, so the
        // same lines end both orders.
        a.reset();
        b.reset();
        Application().OnException(nullptr, Exception(QStringLiteral("z")));
        EXPECT_EQ(vistos, QStringList{QStringLiteral("app:z")});
        // The application's handler refers to vistos, which dies with this pass of the loop.
        Application().OnException = nullptr;
    }
}

} // namespace
