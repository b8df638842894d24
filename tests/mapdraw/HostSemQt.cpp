// A host with no Qt application at all (a tool in another language, a
// script) calls Axial.so's Visualizar: the module must make its own
// application for the call and leave none behind. Plain main: the shared
// test main would create a QApplication.
#include "ExamesSinteticos.h"
#include "Modulo.h"
#include "vkfluxo.hpp"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

int main()
{
    const std::string caminho = std::string(VK_MODULOS) + "/Axial.so";
    struct Exame {
        TMatrizAngAnel MatAnel1{}, MatAnel2{};
        TMatrizAng MatAng{};
    };
    auto exame = std::make_unique<Exame>();
    vk::teste::Torico({exame->MatAnel1, exame->MatAnel2, exame->MatAng}, 45);
    for (int chamada = 0; chamada < 2; ++chamada) {
        std::string motivo;
        vk::Modulo modulo = vk::Modulo::Abre(caminho, &motivo);
        auto visualizar = modulo.Entrada<TVisualizar>("Visualizar");
        if (visualizar == nullptr) {
            std::fprintf(stderr, "%s: %s\n", caminho.c_str(), motivo.empty() ? "sem Visualizar" : motivo.c_str());
            return 1;
        }
        vk::FluxoMemoria saida;
        TResultadoVisualizar r{};
        const int retorno = visualizar(nullptr, saida.fluxo(), nullptr, 320, 240, &exame->MatAnel2, &exame->MatAng,
                                       &exame->MatAnel1, nullptr, &r, 0.02);
        modulo.Fecha();
        const auto &b = saida.dados();
        if (retorno != 1 || b.size() != 54 + 640 * 480 * 4 || b[0] != 'B' || r.MaiorDioptria != 44.5) {
            std::fprintf(stderr, "chamada %d: retorno %d, %zu bytes, MaiorDioptria %g\n", chamada, retorno, b.size(),
                         r.MaiorDioptria);
            return 1;
        }
        if (QCoreApplication::instance() != nullptr) {
            std::fprintf(stderr, "o módulo deixou uma aplicação Qt para trás\n");
            return 1;
        }
    }
    std::puts("ok");
    return 0;
}
