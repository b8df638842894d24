// The sub-commands of vkmapa; each takes the arguments after its name and
// returns the process exit code (0 success, 1 bad input, 2 usage).
#pragma once

#include "Exame.h"
#include "Sessao.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

int ComandoInspect(const std::vector<std::string> &argumentos);
int ComandoRender(const std::vector<std::string> &argumentos);
int ComandoMiniatura(const std::vector<std::string> &argumentos);
int ComandoDiferenca(const std::vector<std::string> &argumentos);
int ComandoProgressao(const std::vector<std::string> &argumentos);
int ComandoRelatorio(const std::vector<std::string> &argumentos);
// inspect, render and relatorio of the surface maps (--modulo or --mapa
// instantaneo, elevacao, refrativo, aberracoes); nothing for other lines.
std::optional<int> ComandoSuperficie(const std::string &comando, const std::vector<std::string> &argumentos);

// Whether a relatorio command line asks for the 3D page, which is drawn
// with OpenGL on a real (or virtual) X display.
bool RelatorioPedeTela(const std::vector<std::string> &argumentos);

// The session of an exam file as the map modules prepare it; the exam's
// reading error is printed and nothing returned when it cannot be read.
std::unique_ptr<vk::mapa::Sessao> PreparaSessaoDoArquivo(const std::string &arquivo, double fator, double tipo = 0,
                                                         vk::mapa::Modulo modulo = vk::mapa::Modulo::Axial);

// A whole command-line argument as a number ("0.024" or "0,024") within
// [minimo, maximo]; otherwise false, after saying which option, the value
// and the range on stderr.
bool LeNumeroArgumento(const std::string &opcao, const std::string &texto, double &valor,
                       double minimo = -1e9, double maximo = 1e9);

// The correction factor's range (mm per frontal-image pixel).
inline constexpr double kFatorMinimo = 0.001;
inline constexpr double kFatorMaximo = 1.0;
