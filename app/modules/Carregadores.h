// The five module loaders. Each family has one slot: the library and the
// entry addresses of the module loaded last. Loading replaces the slot;
// a load succeeds only when the library opened and every required entry
// was found (and the module speaks a contract version we know).
#pragma once

#include "Modulo.h"
#include "vkmodulo.h"

#include <filesystem>

namespace vk {

struct CapturaDLL {
    Modulo Biblioteca;
    TDigitalizar Digitalizar = nullptr;
};

struct ProcDLL {
    Modulo Biblioteca;
    TProcessaImagem ProcessaImagem = nullptr;
    TProcessaEsfera ProcessaEsfera = nullptr;
    TMotivoProcessamento MotivoProcessamento = nullptr;  // optional
};

struct MapaDLL {
    Modulo Biblioteca;
    TProcessaMapa ProcessaMapa = nullptr;
    TInfoMapa InfoMapa = nullptr;
    TVisualizar Visualizar = nullptr;  // optional
    TDefineAcaoExame DefineAcaoExame = nullptr;  // optional
};

struct MapasDLL {
    Modulo Biblioteca;
    TProcessaMapas ProcessaMapas = nullptr;
    TWizard Wizard = nullptr;
    TInfoMapa InfoMapa = nullptr;
};

struct InfoDLL {
    Modulo Biblioteca;
    TInfoMapa InfoMapa = nullptr;  // kind 1
    TInfo Info = nullptr;          // kind 2
};

bool CarregaCaptura(const std::filesystem::path &caminho);
bool CarregaProcessamento(const std::filesystem::path &caminho);
bool CarregaMapa(const std::filesystem::path &caminho);
bool CarregaMapas(const std::filesystem::path &caminho);
bool CarregaInfo(const std::filesystem::path &caminho, int tipo);

void LiberaCaptura();
void LiberaProcessamento();
void LiberaMapa();
void LiberaMapas();
void LiberaInfo();

// The slots themselves (valid only between Carrega... and Libera...).
const CapturaDLL &Captura();
const ProcDLL &Processamento();
const MapaDLL &Mapa();
const MapasDLL &Mapas();
const InfoDLL &Info();

}  // namespace vk
