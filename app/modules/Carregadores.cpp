/*
 * Loads plugin libraries into five file-local slots, each holding a library handle and function
 * pointers looked up by exported name. Each Carrega function first resets its slot, then passes
 * carrega a list of names, pointer fields and whether each is required. Success is reported as
 * whether the slot's library handle ended up set. Optional entries may stay null after a
 * successful load, so callers must check them before use. The Libera functions reset a slot, and
 * the accessors give read-only views whose contents change at the next load or release of that
 * slot.
 */
#include "Carregadores.h"

#include <initializer_list>

namespace vk {

namespace {

// One entry to resolve: the exported name, where to store its address, and whether its absence
// fails the whole load.
struct Entrada {
    const char *nome;
    void **endereco;
    bool obrigatoria;
};

// Opens the library and resolves the entries; on any failure nothing stays
// loaded and every address is null.
Modulo carrega(const std::filesystem::path &caminho, std::initializer_list<Entrada> entradas)
{
    // Nulled before opening, so a library that cannot be opened also leaves every pointer null.
    for (const auto &e : entradas) *e.endereco = nullptr;
    Modulo modulo = Modulo::Abre(caminho);
    if (!modulo) return modulo;
    bool completa = true;
    for (const auto &e : entradas) {
        *e.endereco = modulo.Entrada(e.nome);
        if (*e.endereco == nullptr && e.obrigatoria) completa = false;
    }
    // A missing required entry discards the module and nulls even the entries that did resolve, so
    // a slot never keeps pointers from a failed load.
    if (!completa) {
        for (const auto &e : entradas) *e.endereco = nullptr;
        return Modulo();
    }
    return modulo;
}

template <typename Slot>
void libera(Slot &slot)
{
    // Assigning a default-constructed slot replaces the handle and every pointer in one step.
    slot = Slot{};
}

template <typename F>
void **endereco(F &f)
{
    // Lets carrega write a resolved address straight into a typed function pointer field.
    return reinterpret_cast<void **>(&f);
}

CapturaDLL gCaptura;
ProcDLL gProcessamento;
MapaDLL gMapa;
MapasDLL gMapas;
InfoDLL gInfo;

}  // namespace

bool CarregaCaptura(const std::filesystem::path &caminho)
{
    // Releasing first means a failed load leaves the slot empty rather than still holding the
    // previous library.
    libera(gCaptura);
    gCaptura.Biblioteca = carrega(caminho, {{"Digitalizar", endereco(gCaptura.Digitalizar), true}});
    return static_cast<bool>(gCaptura.Biblioteca);
}

bool CarregaProcessamento(const std::filesystem::path &caminho)
{
    libera(gProcessamento);
    // MotivoProcessamento is optional: the load succeeds without it, and its pointer is then null.
    gProcessamento.Biblioteca = carrega(caminho, {{"ProcessaImagem", endereco(gProcessamento.ProcessaImagem), true},
                                                  {"ProcessaEsfera", endereco(gProcessamento.ProcessaEsfera), true},
                                                  {"MotivoProcessamento", endereco(gProcessamento.MotivoProcessamento),
                                                   false}});
    return static_cast<bool>(gProcessamento.Biblioteca);
}

bool CarregaMapa(const std::filesystem::path &caminho)
{
    libera(gMapa);
    gMapa.Biblioteca = carrega(caminho, {{"ProcessaMapa", endereco(gMapa.ProcessaMapa), true},
                                         {"InfoMapa", endereco(gMapa.InfoMapa), true},
                                         {"Visualizar", endereco(gMapa.Visualizar), false},
                                         {"DefineAcaoExame", endereco(gMapa.DefineAcaoExame), false}});
    return static_cast<bool>(gMapa.Biblioteca);
}

bool CarregaMapas(const std::filesystem::path &caminho)
{
    libera(gMapas);
    gMapas.Biblioteca = carrega(caminho, {{"ProcessaMapas", endereco(gMapas.ProcessaMapas), true},
                                          {"Wizard", endereco(gMapas.Wizard), true},
                                          {"InfoMapa", endereco(gMapas.InfoMapa), true}});
    return static_cast<bool>(gMapas.Biblioteca);
}

bool CarregaInfo(const std::filesystem::path &caminho, int tipo)
{
    libera(gInfo);
    // Any tipo other than 1 or 2 loads nothing and returns false, leaving the slot empty.
    if (tipo == 1)
        gInfo.Biblioteca = carrega(caminho, {{"InfoMapa", endereco(gInfo.InfoMapa), true}});
    else if (tipo == 2)
        gInfo.Biblioteca = carrega(caminho, {{"Info", endereco(gInfo.Info), true}});
    return static_cast<bool>(gInfo.Biblioteca);
}

void LiberaCaptura() { libera(gCaptura); }
void LiberaProcessamento() { libera(gProcessamento); }
void LiberaMapa() { libera(gMapa); }
void LiberaMapas() { libera(gMapas); }
void LiberaInfo() { libera(gInfo); }

const CapturaDLL &Captura() { return gCaptura; }
const ProcDLL &Processamento() { return gProcessamento; }
const MapaDLL &Mapa() { return gMapa; }
const MapasDLL &Mapas() { return gMapas; }
const InfoDLL &Info() { return gInfo; }

}  // namespace vk
