// A small installation in a temporary folder for the wizard's tests: the
// settings file, the doctors list, an exams folder and a module folder.
#pragma once

#include "Programa.h"
#include "Regional.h"
#include "Tela.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace teste {

namespace fs = std::filesystem;

// Writes texto as raw bytes and first creates every missing parent folder, so a test can write
// into a folder that does not exist yet.
inline void escreve(const fs::path &arquivo, const std::string &texto)
{
    fs::create_directories(arquivo.parent_path());
    // Binary mode keeps "\n" as written on every platform; the temporary stream is flushed and
    // closed at the end of the statement.
    std::ofstream(arquivo, std::ios::binary) << texto;
}

inline std::string le(const fs::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    // Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(f), {}};
}

struct Instalacao {
    QTemporaryDir temporaria;
    // pasta is built from temporaria, so temporaria must stay declared first: members are
    // initialised in declaration order.
    fs::path pasta = fs::path(temporaria.path().toStdString());
    fs::path exames = pasta / "exames";
    fs::path modulos = pasta / "modulos";
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    // Stays null until inicia; it is declared after the three services, so it is destroyed before
    // them.
    std::unique_ptr<vk::Programa> programa;

    Instalacao() { fs::create_directories(exames), fs::create_directories(modulos); }

    void configura(const fs::path &captura, const fs::path &processamento, double fator = 0.02, int dicas = 1)
    {
        // std::to_string gives six decimals, so the default fator 0.02 is written as
        // FATORCORRECAO=0.020000.
        escreve(pasta / "VK7315.INI",
                "[VK7315]\nTIPO=2\nFATORCORRECAO=" + std::to_string(fator) + "\nz0=0\n[DIRETORIOS]\nDIRCT=" +
                    (pasta / "dados").string() + "\nEXAMES=" + exames.string() + "\nEXEMPLOS=" +
                    (pasta / "exemplos").string() + "\n[MODULOS]\nDIGITALIZACAO=" + captura.string() +
                    "\nPROCESSAMENTO=" + processamento.string() + "\nDIRMAPAS=" + modulos.string() +
                    "\n[OPCOES]\nDICAS=" + std::to_string(dicas) + "\nBLOCPAC=50\nCHAVEEXPORTACAO=27\n");
        // An existing Medicos.txt is kept, so a test may copy its own doctors list in before
        // calling configura.
        if (!fs::exists(pasta / "Medicos.txt")) escreve(pasta / "Medicos.txt", "Dra. Inês Prado\nDr. Álvaro Reis\n");
    }

    vk::Programa &inicia()
    {
        programa = std::make_unique<vk::Programa>(pasta, vk::ServicosPrograma{regional, tela, barra});
        programa->Inicia(nullptr);
        return *programa;
    }
};

}  // namespace teste
