// Discovery of the map modules installed in the module folder: each module
// file becomes a button of the browser's map toolbar and four entries of
// the module information list. The result is a model; the browser shows it.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// Module files keep their names with the platform's suffix (".so").
inline const std::string kSufixoModulo = VK_SUFIXO_MODULO;
inline std::string nomeArquivoModulo(const std::string &nome) { return nome + kSufixoModulo; }

// The lines a module's information entry wrote (kind 1: InfoMapa, kind 2:
// Info), or nothing when it could not be loaded or has no such entry.
using LeitorInfo = std::function<std::optional<std::vector<std::string>>(const std::filesystem::path &, int)>;

enum class AcaoMapa { UmExame, VariosExames };

struct BotaoMapa {
    QString legenda;  // file name without its suffix
    QString dica;     // the module's description
    int indiceImagem = 0;
    AcaoMapa acao = AcaoMapa::VariosExames;
};

// The browser's two image lists start with three icons of their own (the
// colour wheel, the export icon and the eye); module icons follow.
inline constexpr int kIconesProprios = 3;

struct IconeModulo {
    QImage quente;  // shown while the mouse is over the button
    QImage normal;
};

struct BarraMapas {
    std::vector<BotaoMapa> botoes;     // left to right
    std::vector<IconeModulo> icones;   // icone i has image index kIconesProprios + i
    QStringList informacoes;           // four entries per listed module
};

// "Simples" for kind 1, "Wizard" for 2, "Outro" for anything else (a line
// that is not a number counts as 0).
QString RotuloTipo(const std::string &linhaTipo);

// Left and right 24 x 24 halves of a 48 x 24 icon bitmap, fuchsia made
// transparent; nothing when the picture cannot be read.
std::optional<IconeModulo> CortaIcone(const QImage &bitmap);

// With both "Deltrix" and "Dlx" in the folder, the older "Dlx" goes.
void LimpaModulos(const std::filesystem::path &pasta);

// The module files the scan takes, in the order they are added (the last
// name in case-insensitive order first).
std::vector<std::string> ListaModulos(const std::filesystem::path &pasta);

BarraMapas ProcuraModulos(const std::filesystem::path &pasta, const LeitorInfo &leitor);
// One module: false when it was skipped (not loadable, no information).
bool AdicionaModulo(const std::filesystem::path &pasta, const std::string &nome, BarraMapas &barra,
                    const LeitorInfo &leitor);

// The real reader, over the module loader.
LeitorInfo leitorInfoPadrao();

}  // namespace vk
