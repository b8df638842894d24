// The map window opened on a synthetic 30-degree toric exam, shown, for the
// tests that drive it.
#pragma once

#include "ExamesSinteticos.h"
#include "JanelaMapa.h"
#include "Preparacao.h"

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace vk::teste {

// Builds a window on a 30-degree toric synthetic exam centred at (320, 240) at 0.02 mm/px, with
// the given eye, module and lateral photo. janela is declared last, so the language destroys it
// before the session, header and arrays it was built from.
struct Janela {
    Janela(const std::filesystem::path &pasta, const std::string &olho = "Olho Direito",
           mapa::Modulo modulo = mapa::Modulo::Axial, const QImage &lateral = QImage())
    {
        Torico({a1, a2, ang}, 30);
        mapa::ArgumentosSessao arg;
        arg.MatAnel1 = &a1;
        arg.MatAnel2 = &a2;
        arg.MatAng = &ang;
        arg.CentroX = 320;
        arg.CentroY = 240;
        arg.FatorCorrecao = 0.02;
        arg.ModuloMapa = modulo;
        // Seven CR-LF lines. The fourth is the eye, which decides the tabular titles and appears
        // in the PDF name.
        cabecalho = "Maria da Silva\r\nID-7\r\nRG 123\r\n" + olho + "\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
        arg.DadosPac = cabecalho;
        mapa::PreparaSessao(sessao, arg);
        mapa::EntradaJanela entrada;
        entrada.pastaPrograma = pasta;
        entrada.fotoLateral = lateral;
        janela = std::make_unique<mapa::TfrmMapa>(sessao, entrada, nullptr);
        janela->show();
        // Lets the shown window handle its pending events before a test inspects it.
        QApplication::processEvents();
    }
    template <typename T>
    T *filho(const char *nome) const
    {
        // Looks a child up by object name. It returns null when there is none or when the child
        // has another type.
        return janela->findChild<T *>(QString::fromUtf8(nome));
    }
    std::string cabecalho;
    TMatrizAngAnel a1{}, a2{};
    TMatrizAng ang{};
    mapa::Sessao sessao;
    std::unique_ptr<mapa::TfrmMapa> janela;
};

}  // namespace vk::teste
