// The tools dialog without its window: the clinic data file, the clinic
// logo rules, the module list rows and the desktop's settings tools.
#pragma once

#include "ArquivoIni.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

inline constexpr const char *kArquivoDadosClinica = "DadosClinica.ini";
inline constexpr const char *kArquivoLogoClinica = "LogoClinica.bmp";
inline constexpr int kLadoLogo = 100;

struct DadosClinica {
    QString Nome;
    QString Endereco;
    QString CidadeEst;
    QString Fone;
    bool DadosCli = false;
    bool NomeMed = false;
    bool LogoCli = false;
};

// Missing texts read as empty, missing flags as false.
DadosClinica LeDadosClinica(const ArquivoIni &ini);
// Writes all seven keys; the first failure when any of them could not be
// written (the others are still attempted), nothing when all were.
std::optional<FalhaArquivo> GravaDadosClinica(ArquivoIni &ini, const DadosClinica &dados);

// The module list as rows of description, kind, number of maps and version
// (four texts per module; an incomplete last group is not a module).
std::vector<std::array<QString, 4>> LinhasModulos(const QStringList &informacoes);

// A logo larger than 100 x 100 in either direction needs the operator's
// consent to be stretched.
bool LogoPrecisaRedimensionar(const QSize &tamanho);
// The whole picture fitted, smoothly and in proportion, into a 100 x 100
// logo, centred, with the box's white as the border on the short sides.
QImage LogoRedimensionado(const QImage &imagem);
// A Windows metafile (".emf", ".wmf"), which the platform cannot draw.
bool MetarquivoWindows(const QString &arquivo);
// The picture as the logo bitmap: transparent parts on the box's white.
QImage LogoOpaco(const QImage &imagem);
// Saves the logo as a BMP file, whole or not at all; the reason when it could not.
std::optional<QString> GravaLogo(const std::filesystem::path &arquivo, const QImage &logo);

// A settings tool of the desktop: the first of its candidate programs that
// is installed here is the one started. Arguments are fixed here; nothing
// the operator types reaches a command line.
struct FerramentaSistema {
    QString legenda;
    std::vector<QStringList> candidatos;  // program, then its arguments
};
const std::vector<FerramentaSistema> &FerramentasSistema();

struct FerramentaDisponivel {
    QString legenda;
    QString programa;  // full path
    QStringList argumentos;
};
// Where a program is installed (empty when it is not).
using LocalizadorPrograma = std::function<QString(const QString &programa)>;
LocalizadorPrograma localizadorPadrao();
// The tools whose program is installed, in the list's order.
std::vector<FerramentaDisponivel> FerramentasDisponiveis(const LocalizadorPrograma &localiza);

// Starts a program detached from this one; false when it could not start.
using IniciadorPrograma = std::function<bool(const QString &programa, const QStringList &argumentos)>;
IniciadorPrograma iniciadorPadrao();

}  // namespace vk
