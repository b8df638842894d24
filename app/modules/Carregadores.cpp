#include "Carregadores.h"

#include <dlfcn.h>

#include <initializer_list>

namespace vk {

namespace {

struct Entrada {
    const char *nome;
    void **endereco;
    bool obrigatoria;
};

// Opens the library and resolves the entries; on any failure nothing stays
// loaded and every address is null.
void *carrega(const std::filesystem::path &caminho, std::initializer_list<Entrada> entradas)
{
    for (const auto &e : entradas) *e.endereco = nullptr;
    if (caminho.empty()) return nullptr;
    // A name without a folder would send dlopen through the system's
    // library folders; the configured path always names a file.
    const std::filesystem::path arquivo = caminho.has_parent_path() ? caminho : std::filesystem::path(".") / caminho;
    void *biblioteca = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) return nullptr;

    bool completa = true;
    for (const auto &e : entradas) {
        *e.endereco = ::dlsym(biblioteca, e.nome);
        if (*e.endereco == nullptr && e.obrigatoria) completa = false;
    }
    // A module may say which contract it speaks; one we do not know is refused.
    if (auto versao = reinterpret_cast<TVKVersaoContrato>(::dlsym(biblioteca, "VKVersaoContrato"))) {
        int32_t v = 0;
        try {
            v = versao();
        } catch (...) {
            v = -1;
        }
        if (v != VK_VERSAO_CONTRATO) completa = false;
    }
    if (!completa) {
        for (const auto &e : entradas) *e.endereco = nullptr;
        ::dlclose(biblioteca);
        return nullptr;
    }
    return biblioteca;
}

template <typename Slot>
void libera(Slot &slot)
{
    if (slot.Biblioteca != nullptr) ::dlclose(slot.Biblioteca);
    slot = Slot{};
}

template <typename F>
void **endereco(F &f)
{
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
    libera(gCaptura);
    gCaptura.Biblioteca = carrega(caminho, {{"Digitalizar", endereco(gCaptura.Digitalizar), true}});
    return gCaptura.Biblioteca != nullptr;
}

bool CarregaProcessamento(const std::filesystem::path &caminho)
{
    libera(gProcessamento);
    gProcessamento.Biblioteca = carrega(caminho, {{"ProcessaImagem", endereco(gProcessamento.ProcessaImagem), true},
                                                  {"ProcessaEsfera", endereco(gProcessamento.ProcessaEsfera), true}});
    return gProcessamento.Biblioteca != nullptr;
}

bool CarregaMapa(const std::filesystem::path &caminho)
{
    libera(gMapa);
    gMapa.Biblioteca = carrega(caminho, {{"ProcessaMapa", endereco(gMapa.ProcessaMapa), true},
                                         {"InfoMapa", endereco(gMapa.InfoMapa), true},
                                         {"Visualizar", endereco(gMapa.Visualizar), false}});
    return gMapa.Biblioteca != nullptr;
}

bool CarregaMapas(const std::filesystem::path &caminho)
{
    libera(gMapas);
    gMapas.Biblioteca = carrega(caminho, {{"ProcessaMapas", endereco(gMapas.ProcessaMapas), true},
                                          {"Wizard", endereco(gMapas.Wizard), true},
                                          {"InfoMapa", endereco(gMapas.InfoMapa), true}});
    return gMapas.Biblioteca != nullptr;
}

bool CarregaInfo(const std::filesystem::path &caminho, int tipo)
{
    libera(gInfo);
    if (tipo == 1)
        gInfo.Biblioteca = carrega(caminho, {{"InfoMapa", endereco(gInfo.InfoMapa), true}});
    else if (tipo == 2)
        gInfo.Biblioteca = carrega(caminho, {{"Info", endereco(gInfo.Info), true}});
    return gInfo.Biblioteca != nullptr;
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
