// Sessions for the picture tests: a power table filled directly (so the
// pictures are tested apart from the interpolation), or a synthetic exam
// run through the whole session computation.
#pragma once

#include "Calculo.h"
#include "Escalas.h"
#include "ExamesSinteticos.h"
#include "Preparacao.h"
#include "Sessao.h"

#include <QImage>

#include <functional>
#include <memory>
#include <set>

namespace vk::teste {

// Every meridian reaches `alcance` pixels; entry k of row m holds potencia(m, k).
inline std::unique_ptr<mapa::Sessao> SessaoComTabela(const std::function<double(int, int)> &potencia,
                                                     double alcance = 400)
{
    auto s = std::make_unique<mapa::Sessao>();
    for (int m = 0; m < mapa::kMeridianos; ++m) {
        s->MatAng[m] = VK_PONTOS_ANEL - 1;
        s->MatAnel2[m][VK_PONTOS_ANEL - 1] = alcance;
        for (int k = 0; k < mapa::kPassosRadiais; ++k) s->Tabela.Dioptria[m][k] = potencia(m, k);
    }
    mapa::MontaPaletas(*s);
    for (int i = 0; i < mapa::kClassesPadrao; ++i) s->Escala.NiveisPadrao[i] = 43 + (i - 7) * 0.5;
    return s;
}

// A synthetic exam (centre 320, 240) computed as a map session is.
inline std::unique_ptr<mapa::Sessao> SessaoDoExame(const std::function<void(ArraysExame)> &exame,
                                                   double fator = 0.02,
                                                   mapa::Modulo modulo = mapa::Modulo::Axial)
{
    auto e = std::make_unique<mapa::Sessao>();  // holds the arrays only
    exame(ArraysExame{e->MatAnel1, e->MatAnel2, e->MatAng});
    auto s = std::make_unique<mapa::Sessao>();
    mapa::ArgumentosSessao a;
    a.MatAnel1 = &e->MatAnel1;
    a.MatAnel2 = &e->MatAnel2;
    a.MatAng = &e->MatAng;
    a.CentroX = 320;
    a.CentroY = 240;
    a.FatorCorrecao = fator;
    a.ModuloMapa = modulo;
    mapa::PreparaSessao(*s, a);
    mapa::CalculaSessao(*s);
    return s;
}

inline std::set<QRgb> Cores(const QImage &imagem)
{
    std::set<QRgb> cores;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) cores.insert(imagem.pixel(x, y) | 0xFF000000u);
    return cores;
}

}  // namespace vk::teste
