#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

// main() of every test program: the program's own application object (exceptions escaping an
// event handler reach the application handler), offscreen unless the caller chose a platform,
// the C library's numeric locale kept at "C" as the program does, and any dialog a test did
// not script reported as a test failure.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TApplicationHost app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    TScriptedDialogs::SetDefaultFailureHandler(
        [](const QString &failure) { ADD_FAILURE() << failure.toStdString(); });
    return RUN_ALL_TESTS();
}
