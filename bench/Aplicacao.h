// The one Qt application of the benchmark program: a widgets application,
// so that map pictures and windows can share it whichever runs first; on
// the offscreen platform when there is no display.
#pragma once

#include <QApplication>

#include <cstdlib>

inline QApplication &AplicacaoBench()
{
    static int argc = 1;
    static char nome[] = "vkbench";
    static char *argv[] = {nome, nullptr};
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
