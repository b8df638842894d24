// Exams for the multi-exam tests: synthetic spheres with the ring sizes a
// sphere of that radius gives, and model corneas rendered and measured by
// the virtual instrument.
#pragma once

#include "Multimapa.h"
#include "Processamento.h"
#include "Superficie.h"
#include "Tracador.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace vk::multimapa::teste {

inline constexpr double kFator = 0.024;

struct ExameTeste {
    TMatrizAngAnel MatAnel1{};
    TMatrizAngAnel MatAnel2{};
    TMatrizAng MatAng{};
    TPupila Pupila{};
    std::string dadosPac;

    EntradaExame entrada(const std::string &rotulo = {}) const
    {
        EntradaExame e;
        e.MatAnel1 = &MatAnel1;
        e.MatAnel2 = &MatAnel2;
        e.MatAng = &MatAng;
        e.Pupila = &Pupila;
        e.DadosPac = dadosPac;
        e.Rotulo = rotulo;
        return e;
    }
};

inline std::string DadosPac(const std::string &olho = "Olho Direito", const std::string &data = "01/02/2020",
                            const std::string &hora = "10:00:00")
{
    return "Paciente Teste\r\n\r\n123\r\n" + olho + "\r\n" + data + "\r\n" + hora + "\r\nDr. Teste\r\n";
}

// A sphere of radius r mm: the same power everywhere, rings whose image
// grows with the radius (a convex mirror's image scales with r).
inline std::unique_ptr<ExameTeste> Esfera(double raio, const std::string &dadosPac = DadosPac())
{
    auto e = std::make_unique<ExameTeste>();
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            e->MatAnel1[m][j] = 337.5 / raio;
            e->MatAnel2[m][j] = 14.0 * j * raio / 7.8;  // point 0 is the centre
        }
        e->MatAng[m] = VK_PONTOS_ANEL - 1;
    }
    e->dadosPac = dadosPac;
    return e;
}

// A model cornea ("ceratocone:7.7,0.03,0.8,0,-1.0", ...) rendered and
// measured by the virtual instrument without calibration.
inline std::unique_ptr<ExameTeste> Medido(const std::string &modelo, const std::string &dadosPac = DadosPac())
{
    auto cena = vk::instrumento::InterpretaSuperficie(modelo);
    if (!cena) throw std::runtime_error("modelo inválido: " + modelo);
    const auto imagem = vk::instrumento::RenderizaFrontal(*cena);
    std::string motivo;
    auto r = vk::instrumento::ProcessaFrontal(imagem, kFator, nullptr, &motivo);
    if (!r) throw std::runtime_error(modelo + ": " + motivo);
    auto e = std::make_unique<ExameTeste>();
    std::memcpy(e->MatAnel1, r->matAnel1, sizeof e->MatAnel1);
    std::memcpy(e->MatAnel2, r->matAnel2, sizeof e->MatAnel2);
    std::memcpy(e->MatAng, r->matAng, sizeof e->MatAng);
    e->dadosPac = dadosPac;
    return e;
}

}  // namespace vk::multimapa::teste
