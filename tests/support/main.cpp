// The one test main: pins the platform, the fonts and the locale so that
// every test executable runs the same under Xvfb, on a developer's desktop
// or in CI.
#include "Fontes.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include <dlfcn.h>

// Mesa unloads its software driver when the last OpenGL context goes; the
// allocations it keeps for the whole process would then be reported from
// unmapped code, which no suppression can name. Kept loaded, they are
// attributed to the driver and suppressed by its name.
void mantemDriverOpenGL()
{
    for (const char *driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0"})
        ::dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    mantemDriverOpenGL();
    // Without a display the tests still run, on Qt's offscreen platform
    // (the 3D chart needs a real X server: ./test provides Xvfb).
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // What the program keeps in the user's data folder (the browser's index
    // cache, for one) goes to a folder of this run's, never to the home of
    // whoever runs the tests; a test that wants its own sets it itself.
    QTemporaryDir dadosUsuario;
    if (dadosUsuario.isValid())
        setenv("XDG_DATA_HOME", dadosUsuario.path().toLocal8Bit().constData(), 1);
    std::setlocale(LC_ALL, "C");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    vk::registraFontesWindows();
    return RUN_ALL_TESTS();
}
