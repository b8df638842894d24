/*
 * Carries out the exported entries. ExecutaInfoMapa writes the module's description lines.
 * ExecutaVisualizar builds a Sessao from the caller's matrices, computes it for the thumbnail only
 * and writes the picture into the caller's stream. LeFotoDaChamada decodes an optional bitmap. The
 * two entries turn any exception into 0.
 */
#include "Entradas.h"
#include "AplicacaoDaChamada.h"

#include "Calculo.h"
#include "Miniatura.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace vk::mapa {

std::int32_t ExecutaInfoMapa(Modulo modulo, VKFluxo *Saida)
{
    try {
        if (Saida == nullptr) return 0;
        const std::vector<std::string> linhas =
            modulo == Modulo::Tangencial ? std::vector<std::string>{"Mapa Tangencial", "1", "6", "1.1.0.0"}
                                         : std::vector<std::string>{"Mapa Axial", "1", "6", "1.4.0.0"};
        return vk::escreveLinhas(Saida, linhas) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::int32_t ExecutaVisualizar(Modulo modulo, const ArgumentosVisualizar &a)
{
    try {
        if (a.Saida == nullptr) return 0;
        // Declared before the session, so a temporary application outlives the session and the
        // drawing.
        AplicacaoDaChamada aplicacao;
        if (a.ImagemFrontal != nullptr) {
            // The thumbnail does not show the photograph, but a stream that
            // holds no bitmap ends the call as it ends a map session.
            const auto bytes = vk::leTudo(a.ImagemFrontal);
            QImage foto;
            if (!foto.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) return 0;
        }
        auto sessao = std::make_unique<Sessao>();
        ArgumentosSessao argumentos;
        argumentos.MatAnel2 = a.MatAnel2;
        argumentos.MatAng = a.MatAng;
        argumentos.MatAnel1 = a.MatAnel1;
        argumentos.Pupila = a.Pupila;
        argumentos.CentroX = a.CentroX;
        argumentos.CentroY = a.CentroY;
        // The tangential module ignores the caller's correction factor.
        argumentos.FatorCorrecao = modulo == Modulo::Tangencial ? 0.0 : a.FatorCorrecao;
        argumentos.ModuloMapa = modulo;
        PreparaSessao(*sessao, argumentos);
        OpcoesCalculo opcoes;
        opcoes.SoMiniatura = true;
        // An empty optional means success; any value means no map, and Resultado then stays
        // value-initialized.
        const bool temMapa = !CalculaSessao(*sessao, opcoes).has_value();
        const TResultadoVisualizar resultado = temMapa ? ResultadoVisualizar(*sessao) : TResultadoVisualizar{};

        // The thumbnail is written even without a map; a failed write returns 0 before Resultado
        // is touched.
        if (!EscreveBitmapWindows32(DesenhaMiniatura(*sessao), a.Saida)) return 0;
        // Rewound so the caller reads the bitmap from its start.
        a.Saida->Posiciona(a.Saida, 0, VK_ORIGEM_INICIO);
        if (a.Resultado != nullptr) *a.Resultado = resultado;
        return temMapa ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

bool LeFotoDaChamada(VKFluxo *fluxo, QImage &imagem)
{
    if (fluxo == nullptr) return true;
    const auto bytes = vk::leTudo(fluxo);
    // Fewer than two bytes counts as no photograph and leaves imagem unchanged.
    if (bytes.size() < 2) return true;
    return imagem.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
}

}  // namespace vk::mapa
