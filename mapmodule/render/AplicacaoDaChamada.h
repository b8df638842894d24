// A QGuiApplication for a host that has no Qt application at all (a
// command-line tool calling a map module's entry): made for the call and
// gone with it; a host's own application is left alone.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace vk::mapa {

class AplicacaoDaChamada {
public:
    AplicacaoDaChamada()
    {
        if (QCoreApplication::instance() != nullptr) return;
        static int argc = 3;
        static char nome[] = "vkmapa", opcao[] = "-platform", plataforma[] = "offscreen";
        static char *argv[] = {nome, opcao, plataforma, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }

private:
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace vk::mapa
