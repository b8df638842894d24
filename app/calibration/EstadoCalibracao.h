// The calibration dialog without its window: which sphere is current, which
// were processed in this opening, the circles, overlays and check marks,
// the buttons and the movie each move plays.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vk {

inline constexpr int kContextoCalibracao = 8;
inline constexpr int kEsferaSalvar = 5;  // sphere 4 processed: the calibration can be saved
inline constexpr int kAnimacaoMs = 1200;

inline constexpr const char *kProcessarEsfera = "Processar Esfera";
inline constexpr const char *kSalvarCalibracao = "Salvar Calibração";

// The four overlay positions on the calibrator picture; overlay i + 1
// (imgEsf1 ... imgEsf4) holds circle and check mark i + 1.
enum Posicao { Topo = 0, Direita = 1, Baixo = 2, Esquerda = 3 };

// "7" + separator + "73" and so on, with the decimal separator in force.
std::string TextoRaio(int esfera, char separadorDecimal);

class EstadoCalibracao {
public:
    int EsferaAtual = 1;
    int EsferaAnterior = 0;
    std::array<bool, 4> EsferaFeita{};  // sphere 1 to 4, this opening only

    std::array<bool, 4> circulo{};      // pen of CircEsf1..4 solid
    std::array<bool, 4> marca{};        // chkEsf1..4 (by position) shown
    bool sobreposicoes = true;          // the four overlays shown
    bool btnPrev = false;
    bool btnNext = false;
    bool animando = false;              // the one-shot timer runs
    std::string legendaAcao = kProcessarEsfera;
    std::string raio;                   // lblRaio
    // The movie the last selection loaded (a file name under "imgs"), if any.
    std::optional<std::string> filme;

    explicit EstadoCalibracao(char separadorDecimal = '.') : separador_(separadorDecimal) {}

    void SelecionaEsfera(int n);
    // Opening: sphere 1, its movie loaded but not played, no check marks.
    void Abre();
    // "Próxima Esfera" and "Esfera Anterior": true when the loaded movie plays.
    bool Proxima();
    bool Anterior();
    // The sphere was processed (its result file written): next sphere.
    // True when the movie plays and the timer starts; false when the
    // timer's work was done at once (sphere 4 done).
    bool Processada();
    // The timer fired (or sphere 4 is done): overlays, buttons, check marks.
    void FimAnimacao();

    bool podeSalvar() const { return EsferaAtual == kEsferaSalvar; }
    // The spheres not processed in this opening of the dialog.
    std::vector<int> esferasFaltando() const;

private:
    // The sphere `k` places before the current one, cyclically 1..4.
    static int antes(int atual, int k);
    char separador_;
};

}  // namespace vk
