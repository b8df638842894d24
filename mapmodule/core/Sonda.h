// What the mouse reads on the colour and absolute maps of the map window,
// and the rules of pinning a reading. Plain C++: the window only binds.
#pragma once

#include "Sessao.h"

#include <optional>
#include <string>
#include <vector>

namespace vk::mapa {

// Beyond this radius index the pointer is ignored: the last reading stays.
inline constexpr int kLimiteSonda = 250;

// Radius index k and data meridian m under the pointer (X, Y) of a map
// drawn at scale s around the session's centre.
struct PosicaoSonda {
    int k = 0;
    int meridiano = 360;
};
PosicaoSonda PosicaoDoPonteiro(const Sessao &sessao, int X, int Y, double escala);

// The four readouts ("Ângulo:", "Dist.:", "Dioptria:", "Raio:") and the
// legend class to frame; all empty and class 0 where nothing is measured.
struct LeituraSonda {
    bool valida = false;
    std::string Angulo, Dist, Dioptria, Raio;
    int destaque = 0;
};

// The reading under the pointer; none when k reaches kLimiteSonda (the
// window then keeps what it shows). `absoluto` picks the absolute classes.
std::optional<LeituraSonda> LeSonda(Sessao &sessao, int X, int Y, double escala, bool absoluto);

// "#,##0.00;(#,##0.00)": thousands separated by ",", negatives in brackets.
std::string FormataLeitura(double valor);

// The pinned readings and the marks of one window session.
class Marcacoes {
public:
    // A left click: pins `leitura` when it is valid and adds the mark "X%Y%T"
    // with T the first five characters of its power. False when nothing was
    // pinned (an invalid probe).
    bool Fixa(int X, int Y, const LeituraSonda &leitura);
    // A right click: no marks, no pinned reading.
    void Limpa();

    const std::vector<std::string> &ListaMarcas() const { return lista_; }
    const LeituraSonda &Fixada() const { return fixada_; }
    int PontoCliqueX() const { return x_; }
    int PontoCliqueY() const { return y_; }
    // The text written at a mark.
    static std::string TextoMarca(const LeituraSonda &leitura);

private:
    std::vector<std::string> lista_;
    LeituraSonda fixada_;
    int x_ = 1000, y_ = 1000;  // (1000, 1000): nothing pinned
};

}  // namespace vk::mapa
