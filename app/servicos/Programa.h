// The program's run between launch and close: the regional guard, the
// taskbar and the display taken over at start and given back at the end,
// the settings, TParamMapa, the doctors list and the module information
// list that the main window owns for the whole run.
#pragma once

#include "ArquivoIni.h"
#include "Configuracao.h"
#include "TBRegConfig.h"
#include "Tela.h"

#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>

class QWidget;

namespace vk {

struct ServicosPrograma {
    ArmazemRegional &regional;
    ServicoTela &tela;
    ServicoBarraTarefas &barraTarefas;
};

class Programa {
public:
    Programa(std::filesystem::path pasta, ServicosPrograma servicos);
    ~Programa();
    Programa(const Programa &) = delete;
    Programa &operator=(const Programa &) = delete;

    // The start-up steps, in their order. False when the program must end
    // (no configuration file); everything taken over is then already given
    // back.
    bool Inicia(QWidget *paiMensagens);
    // The main window's close: regional values and taskbar back, lists and
    // settings file released. Safe to call more than once.
    void Encerra();
    // The main window's destruction: the display mode back.
    void RestauraTela();

    const std::filesystem::path &pasta() const { return pasta_; }
    std::filesystem::path arquivo(const char *nome) const { return pasta_ / nome; }
    const Configuracao &configuracao() const { return configuracao_; }
    Configuracao &configuracao() { return configuracao_; }
    const TParamMapa &paramMapa() const { return configuracao_.ParamMapa; }
    // The open settings file, through which other windows write (DICAS,
    // EXAMES, ULTIMACALIB); null before start-up and after the close.
    ArquivoIni *ini() const { return ini_.get(); }
    QStringList &medicos() { return medicos_; }
    QStringList &infoModulos() { return infoModulos_; }
    bool iniciado() const { return iniciado_; }

private:
    std::filesystem::path pasta_;
    ServicosPrograma servicos_;
    TBRegConfig regConfig_;
    std::optional<ModoTela> modoAnterior_;
    bool telaMudou_ = false;
    bool barraEscondida_ = false;
    bool iniciado_ = false;
    Configuracao configuracao_;
    std::unique_ptr<ArquivoIni> ini_;
    QStringList medicos_;
    QStringList infoModulos_;
};

inline constexpr ModoTela kModoPrograma{800, 600};

// The program's own number and date conventions, set first thing at start.
void DefineFormatosPrograma();

}  // namespace vk
