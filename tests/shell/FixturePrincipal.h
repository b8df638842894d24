// The main window over a test installation, with the regional values, the
// display and the taskbar in memory, scripted dialogs and a start-up
// discovery that shows no box.
#pragma once

#include "DescobertaInicial.h"
#include "DialogosRoteiro.h"
#include "Fixture.h"
#include "Programa.h"
#include "Regional.h"
#include "Tela.h"
#include "TfrmPrincipal.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace teste {

struct PassosMudos : vk::PassosIniciando {
    void mostra() override {}
    void marcaPasso(int) override {}
    void progresso(int) override {}
    void espera(std::chrono::milliseconds) override {}
    void fecha() override {}
};

struct JanelaPrincipal {
    Instalacao inst;
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::DialogosRoteiro dialogos;
    PassosMudos passos;
    std::unique_ptr<vk::Programa> programa;
    std::unique_ptr<vk::TfrmPrincipal> janela;

    explicit JanelaPrincipal(vk::FormulariosPrincipal formularios = {})
    {
        inst.configura();
        inst.medicos("Dra. Ana\n");
        programa = std::make_unique<vk::Programa>(inst.pasta, vk::ServicosPrograma{regional, tela, barra});
        formularios.criaIniciando = [this](QWidget *) { return &passos; };
        janela = std::make_unique<vk::TfrmPrincipal>(*programa, std::move(formularios),
                                                     [](const auto &, int) { return std::nullopt; });
    }

    // Shown as the program shows it, active, with the discovery done.
    bool mostra()
    {
        janela->mostra();
        if (!QTest::qWaitForWindowExposed(janela.get())) return false;
        // No window manager activates it under Xvfb, and keyboard focus
        // needs an active window: make it so, as a desktop would.
        QApplication::setActiveWindow(janela.get());
        return QTest::qWaitForWindowActive(janela.get()) &&
               QTest::qWaitFor([this] { return janela->modulosDescobertos(); });
    }
};

}  // namespace teste
