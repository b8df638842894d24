// The step machine of one eye in the new-exam wizard: capture, ring
// detection, map, save, done. It decides what the eye's row shows (arrow,
// check marks, which step labels are blue and clickable, the step button);
// the form only draws what it says.
#pragma once

#include <array>

namespace vk {

// Right eye OD = 1, left eye OS = 0, as the capture module numbers them.
enum class Olho { Esquerdo = 0, Direito = 1 };

enum Passo {
    kDigitalizar = 1,
    kDetectar = 2,
    kVisualizar = 3,
    kGravar = 4,
    kConcluido = 5,
};
inline constexpr int kEtapas = 4;  // steps with a label; 5 is only "done"

// What one eye's row shows. Index 0 of each array is step 1.
struct AparenciaPassos {
    int seta = kDigitalizar;              // step the arrow marks; 0 when hidden
    std::array<bool, kEtapas> marcas{};   // check marks shown
    std::array<bool, kEtapas> azuis{};    // blue (clickable) labels; the others are red
    bool botaoHabilitado = true;
    bool operator==(const AparenciaPassos &) const = default;
};

class PassosOlho {
public:
    int passo() const { return passo_; }
    AparenciaPassos aparencia() const;

    // A step label may be clicked when the eye has got to that step.
    bool clicavel(int etiqueta) const;
    // A click on a blue label makes its step current again (the later
    // steps are pending once more); a red label changes nothing.
    bool volta(int etiqueta);
    // The current step's operation succeeded: on to the next (4 goes to 5).
    void avanca();
    void reinicia() { passo_ = kDigitalizar; }

private:
    int passo_ = kDigitalizar;
};

}  // namespace vk
