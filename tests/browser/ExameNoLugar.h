// An exam file rewritten in place, as a tool outside the program might do
// it: another date in its header, the same size, and its old last-write time
// put back, so that only the file's change time tells.
#pragma once

#include "Exame.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace teste {

inline void ReescreveDataNoLugar(const std::filesystem::path &arquivo, const std::string &data)
{
    const auto hora = std::filesystem::last_write_time(arquivo);
    vk::LinhasExame linhas;
    ASSERT_FALSE(vk::LeCabecalhoExame(arquivo, linhas));
    linhas[vk::kData] = data;
    std::vector<std::string> brutas;
    for (const auto &l : linhas) brutas.push_back(*vk::ParaWindows1252(l));
    vk::EmbaralhaLinhas(brutas);
    std::ofstream saida(arquivo, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto &b : brutas) saida << b << "\r\n";
    saida.close();
    std::filesystem::last_write_time(arquivo, hora);
}

}  // namespace teste
