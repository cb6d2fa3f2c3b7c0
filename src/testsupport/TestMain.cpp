#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

// main() of every test program: an offscreen QApplication unless the caller chose a platform,
// and the C library's numeric locale kept at "C" as the program does.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
