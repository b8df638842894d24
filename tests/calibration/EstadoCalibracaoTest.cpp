// The calibration dialog's states as a table of operator steps: the
// current sphere, the movie, the buttons, the circles, the processed
// flags and the check marks forward and back.
#include "EstadoCalibracao.h"

#include <gtest/gtest.h>

namespace {

using Marcas = std::array<bool, 4>;  // top, right, bottom, left / spheres 1..4

// One operator step and the state expected after it: the current sphere, the movie loaded, whether
// Prev and Next are enabled, and the three sets of four flags.
struct Passo {
    enum Acao { Abre, Proxima, Anterior, Processada, Fim } acao;
    int atual;
    const char *filme;  // loaded by the step (nullptr: none)
    bool prev, next;
    Marcas marcas, feitas, circulos;
};

// Short names keep each step on one readable row of the tables.
const bool T = true, F = false;

// Replays the steps on one state object using ',' as the decimal separator, and checks every field
// after each step. The trace names the table and the step number.
void executa(const char *nome, const std::vector<Passo> &passos)
{
    vk::EstadoCalibracao e(',');
    int n = 0;
    for (const Passo &p : passos) {
        SCOPED_TRACE(std::string(nome) + ", passo " + std::to_string(++n));
        // Abre and FimAnimacao return nothing, so toca stays false for them.
        bool toca = false;
        switch (p.acao) {
        case Passo::Abre: e.Abre(); break;
        case Passo::Proxima: toca = e.Proxima(); break;
        case Passo::Anterior: toca = e.Anterior(); break;
        case Passo::Processada: toca = e.Processada(); break;
        case Passo::Fim: e.FimAnimacao(); break;
        }
        EXPECT_EQ(e.EsferaAtual, p.atual);
        // The movie is not checked after FimAnimacao. A step that returns a value must report true
        // exactly when it loaded a movie and the sphere is still below 5.
        if (p.acao != Passo::Fim) {
            EXPECT_EQ(e.filme.value_or(""), std::string(p.filme ? p.filme : ""));
            if (p.acao != Passo::Abre) {
                EXPECT_EQ(toca, p.filme != nullptr && p.atual < 5);
            }
        }
        EXPECT_EQ(e.btnPrev, p.prev);
        EXPECT_EQ(e.btnNext, p.next);
        EXPECT_EQ(e.marca, p.marcas);
        EXPECT_EQ(e.EsferaFeita, p.feitas);
        EXPECT_EQ(e.circulo, p.circulos);
        // The action caption becomes the save caption only in state 5.
        EXPECT_EQ(e.legendaAcao, p.atual == 5 ? "Salvar Calibração" : "Processar Esfera");
        // Overlays show after Abre, after a movie ends, and in state 5. Every other step expects
        // them hidden, including the step back from 5 to 4 that has no movie.
        EXPECT_EQ(e.sobreposicoes, p.acao == Passo::Fim || p.acao == Passo::Abre || p.atual == 5);
        // State 5 has no sphere of its own, so the radius text is checked only for 1 to 4.
        if (p.atual <= 4) {
            EXPECT_EQ(e.raio, vk::TextoRaio(p.atual, ','));
        }
    }
}

// Processing a sphere moves to the next with that turn's movie, and each Fim enables the buttons
// and sets the mark of the sphere just left. Stepping back clears EsferaFeita for the sphere
// returned to and plays an _ant movie, except from 5 to 4, which has none.
TEST(EstadoCalibracao, ProcessingTheFourSpheresInTurnMarksEachAsTheCalibratorTurns)
{
    executa("forward",
            {{Passo::Abre, 1, "cbr_mov1.dat", F, T, {F, F, F, F}, {F, F, F, F}, {T, F, F, F}},
             {Passo::Processada, 2, "cbr_mov1.dat", F, F, {F, F, F, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Fim, 2, nullptr, T, T, {F, T, F, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Processada, 3, "cbr_mov2.dat", F, F, {F, T, F, F}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Fim, 3, nullptr, T, T, {F, T, T, F}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Processada, 4, "cbr_mov3.dat", F, F, {F, T, T, F}, {T, T, T, F}, {T, T, T, T}},
             {Passo::Fim, 4, nullptr, T, F, {F, T, T, T}, {T, T, T, F}, {T, T, T, T}},
             // Sphere 4 done: no movie, the timer's work at once.
             {Passo::Processada, 5, nullptr, T, F, {T, T, T, T}, {T, T, T, T}, {T, T, T, T}},
             // Back from 5 to 4: no movie, sphere 4 no longer processed.
             {Passo::Anterior, 4, nullptr, F, F, {T, T, T, T}, {T, T, T, F}, {T, T, T, T}},
             {Passo::Fim, 4, nullptr, T, F, {F, T, T, T}, {T, T, T, F}, {T, T, T, T}},
             {Passo::Anterior, 3, "cbr_mov3_ant.dat", F, F, {F, T, T, T}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Fim, 3, nullptr, T, T, {F, T, T, F}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Anterior, 2, "cbr_mov2_ant.dat", F, F, {F, T, T, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Fim, 2, nullptr, T, T, {F, T, F, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Anterior, 1, "cbr_mov1_ant.dat", F, T, {F, T, F, F}, {F, F, F, F}, {T, F, F, F}},
             {Passo::Fim, 1, nullptr, F, T, {F, F, F, F}, {F, F, F, F}, {T, F, F, F}}});
}

// Next moves on without processing. Processing sphere 4 alone still reaches state 5, with only
// sphere 4 set in EsferaFeita.
TEST(EstadoCalibracao, SkippingSpheresReachesSaveWithThemMissing)
{
    executa("skip",
            {{Passo::Abre, 1, "cbr_mov1.dat", F, T, {F, F, F, F}, {F, F, F, F}, {T, F, F, F}},
             {Passo::Proxima, 2, "cbr_mov1.dat", F, F, {F, F, F, F}, {F, F, F, F}, {T, T, F, F}},
             {Passo::Fim, 2, nullptr, T, T, {F, F, F, F}, {F, F, F, F}, {T, T, F, F}},
             {Passo::Proxima, 3, "cbr_mov2.dat", F, F, {F, F, F, F}, {F, F, F, F}, {T, T, T, F}},
             {Passo::Fim, 3, nullptr, T, T, {F, F, F, F}, {F, F, F, F}, {T, T, T, F}},
             {Passo::Proxima, 4, "cbr_mov3.dat", F, F, {F, F, F, F}, {F, F, F, F}, {T, T, T, T}},
             {Passo::Fim, 4, nullptr, T, F, {F, F, F, F}, {F, F, F, F}, {T, T, T, T}},
             {Passo::Processada, 5, nullptr, T, F, {T, F, F, F}, {F, F, F, T}, {T, T, T, T}}});
    // The same path on a default-built state: saving is allowed with spheres missing, and
    // esferasFaltando lists them in ascending order.
    vk::EstadoCalibracao e;
    e.Abre();
    for (int i = 0; i < 3; ++i) {
        e.Proxima();
        e.FimAnimacao();
    }
    e.Processada();
    ASSERT_TRUE(e.podeSalvar());
    EXPECT_EQ(e.esferasFaltando(), (std::vector<int>{1, 2, 3}));
}

TEST(EstadoCalibracao, MovingBackMarksTheOverlaysOfTheTable)
{
    // Processed 1 and 2, now on 3; back to 2 then to 1: the marks of the
    // spheres that are now behind follow the calibrator.
    executa("back",
            {{Passo::Abre, 1, "cbr_mov1.dat", F, T, {F, F, F, F}, {F, F, F, F}, {T, F, F, F}},
             {Passo::Processada, 2, "cbr_mov1.dat", F, F, {F, F, F, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Fim, 2, nullptr, T, T, {F, T, F, F}, {T, F, F, F}, {T, T, F, F}},
             {Passo::Processada, 3, "cbr_mov2.dat", F, F, {F, T, F, F}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Fim, 3, nullptr, T, T, {F, T, T, F}, {T, T, F, F}, {T, T, T, F}},
             {Passo::Anterior, 2, "cbr_mov2_ant.dat", F, F, {F, T, T, F}, {T, F, F, F}, {T, T, F, F}},
             // Back on 2: bottom holds sphere 4 (not done), right sphere 1 (done).
             {Passo::Fim, 2, nullptr, T, T, {F, T, F, F}, {T, F, F, F}, {T, T, F, F}}});
}

// Each radius text keeps two decimals; only the decimal mark follows the argument.
TEST(EstadoCalibracao, TheRadiusTextUsesTheSeparatorInForce)
{
    EXPECT_EQ(vk::TextoRaio(1, ','), "7,73");
    EXPECT_EQ(vk::TextoRaio(1, '.'), "7.73");
    EXPECT_EQ(vk::TextoRaio(2, '.'), "8.05");
    EXPECT_EQ(vk::TextoRaio(3, ','), "8,34");
    EXPECT_EQ(vk::TextoRaio(4, ','), "8,91");
}

}  // namespace
