// The display and the desktop's taskbar, which the program takes over for
// its run and gives back when it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vk {

struct ModoTela {
    int largura = 0;
    int altura = 0;
    bool operator==(const ModoTela &) const = default;
};

class ServicoTela {
public:
    virtual ~ServicoTela() = default;
    virtual std::optional<ModoTela> modoAtual() = 0;
    // False (and nothing changed) when the display does not offer the mode.
    virtual bool mudaModo(ModoTela modo) = 0;
};

// X servers with the RandR extension, through the `xrandr` command; on any
// other platform, or without the command, the display is left alone.
class ServicoTelaXRandR : public ServicoTela {
public:
    std::optional<ModoTela> modoAtual() override;
    bool mudaModo(ModoTela modo) override;

private:
    struct Saida {
        std::string nome;
        std::optional<ModoTela> atual;
        std::vector<ModoTela> modos;
    };
    std::optional<Saida> consulta();
    std::optional<Saida> ultima_;  // what the last query saw; a mode change needs it again
};

// What `xrandr --current` prints, reduced to the first connected output.
struct ConsultaXRandR {
    std::string saida;
    std::optional<ModoTela> atual;
    std::vector<ModoTela> modos;
};
std::optional<ConsultaXRandR> interpretaXRandR(const std::string &texto);

class ServicoBarraTarefas {
public:
    virtual ~ServicoBarraTarefas() = default;
    virtual void esconde() = 0;
    virtual void mostra() = 0;
};

// Linux desktops keep their panels under a full-screen window, and there is
// no common way to hide another program's panel: nothing to do.
class ServicoBarraTarefasNula : public ServicoBarraTarefas {
public:
    void esconde() override {}
    void mostra() override {}
};

// For tests: a display with a list of modes and a record of every change.
class ServicoTelaMemoria : public ServicoTela {
public:
    ModoTela atual{1280, 1024};
    std::vector<ModoTela> oferecidos{{1280, 1024}, {800, 600}};
    std::vector<ModoTela> mudancas;

    std::optional<ModoTela> modoAtual() override { return atual; }
    bool mudaModo(ModoTela modo) override;
};

class ServicoBarraTarefasMemoria : public ServicoBarraTarefas {
public:
    bool escondida = false;
    int vezesEscondida = 0;
    void esconde() override { escondida = true; ++vezesEscondida; }
    void mostra() override { escondida = false; }
};

}  // namespace vk
