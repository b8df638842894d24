// The one test main: pins the platform, the fonts and the locale so that
// every test executable runs the same under Xvfb, on a developer's desktop
// or in CI.
#include "Fontes.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display the tests still run, on Qt's offscreen platform
    // (the 3D chart needs a real X server: ./test provides Xvfb).
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setlocale(LC_ALL, "C");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    vk::registraFontesWindows();
    return RUN_ALL_TESTS();
}
