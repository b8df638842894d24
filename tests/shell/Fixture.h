// An installation folder of the program built in a temporary folder: the
// settings file, the doctors list and a module folder with test modules.
#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace teste {

namespace fs = std::filesystem;

inline const fs::path kModulos = VK_MODULOS_TESTE;

inline void escreve(const fs::path &arquivo, const std::string &texto)
{
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << texto;
}

struct Instalacao {
    QTemporaryDir temporaria;
    fs::path pasta = fs::path(temporaria.path().toStdString());
    fs::path modulos = pasta / "modulos";

    Instalacao() { fs::create_directories(modulos); }

    // A settings file whose module folder is ours, plus extra lines.
    void configura(const std::string &extraVK7315 = "TIPO=2\nFATORCORRECAO=0.02\nz0=0\n",
                   const std::string &extraModulos = "") const
    {
        escreve(pasta / "VK7315.INI", "[VK7315]\n" + extraVK7315 + "[DIRETORIOS]\nEXAMES=" + (pasta / "exames").string() +
                                          "\n[MODULOS]\nDIRMAPAS=" + modulos.string() + "\n" + extraModulos);
    }
    void medicos(const std::string &texto) const { escreve(pasta / "Medicos.txt", texto); }

    // A built test module copied under the given file name.
    fs::path instala(const std::string &modulo, const std::string &nome) const
    {
        const fs::path destino = modulos / nome;
        fs::copy_file(kModulos / (modulo + VK_SUFIXO_MODULO), destino, fs::copy_options::overwrite_existing);
        return destino;
    }
};

}  // namespace teste
