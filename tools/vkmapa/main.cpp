// vkmapa: the map module's computation and pictures from the command line.
//   vkmapa inspect EXAM [--fator F] [--tipo T] [--modulo axial|tangencial]
//   vkmapa render EXAM --mapa cor|limiar|numerico|absoluto [--nu] [--fator F] --out FILE.png
//   vkmapa miniatura MODULE.so EXAM [--fator F] --out FILE.png
//   vkmapa relatorio EXAM --pagina cor|3d|... [--modulo M] [--fator F] --out FILE.pdf|FILE.png
// A picture is written in the format its name asks for (.png, .bmp, .jpg),
// whole or not at all; the exit code is 0 only when it was written.
#include "Arquivos.h"
#include "Calculo.h"
#include "Comandos.h"
#include "../comum/Json.h"
#include "Exame.h"
#include "Paginas.h"
#include "Modulo.h"
#include "Numeros.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Usage text. Uso prints it on stderr when a command line is not understood; main prints it on
// stdout for a lone --help or -h.
const char *const kUso =
    "uso: vkmapa inspect EXAME [--fator F] [--tipo T] [--modulo axial|tangencial]\n"
    "     vkmapa render EXAME --mapa cor|limiar|numerico|absoluto [--nu] [--fator F] --out ARQUIVO.png\n"
    "     vkmapa miniatura MODULO.so EXAME [--fator F] --out ARQUIVO.png\n"
    "     vkmapa diferenca EXAME_A EXAME_B [--json] [--fator F] [--out ARQUIVO.png|ARQUIVO.pdf]\n"
    "     vkmapa progressao EXAME... [--json] [--fator F] [--out ARQUIVO.pdf]\n"
    "     vkmapa relatorio EXAME --pagina cor|3d|limiar|tabular|numerico|absoluto [--modulo axial|tangencial]\n"
    "                      [--fator F] [--clinica PASTA] --out ARQUIVO.pdf|ARQUIVO.png\n"
    "     (mapas da superfície: --modulo/--mapa instantaneo|elevacao|refrativo|aberracoes)\n"
    "A imagem é gravada no formato que o nome pede: .png, .bmp ou .jpg.\n";

// Every message goes to stderr with the "vkmapa: " prefix, after its text is passed through
// TextoParaMensagem.
void Mensagem(const std::string &texto) { std::fprintf(stderr, "vkmapa: %s\n", vk::TextoParaMensagem(texto).c_str()); }

// Positional arguments and "--name value" options ("--nu" takes no value).
struct Linha {
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    // Non-empty when an option had no value after it; every command treats that as a command line
    // not understood.
    std::string erro;
};

// Any argument starting with "--", other than --nu, takes the next argument as its value, even if
// that one also starts with "--". A repeated option keeps its last value. For example, [exame,
// --fator, 1.2, --nu] gives posicionais {exame} and opcoes {--fator: 1.2, --nu: 1}. A trailing
// option without a value stops the scan and sets erro.
Linha Analisa(const std::vector<std::string> &argumentos)
{
    Linha l;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string &a = argumentos[i];
        if (a == "--nu") {
            // The value is a placeholder; callers only test whether --nu is present, with count.
            l.opcoes[a] = "1";
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argumentos.size()) {
                l.erro = "falta o valor de " + a;
                Mensagem(l.erro);
                break;
            }
            l.opcoes[a] = argumentos[++i];
        } else {
            l.posicionais.push_back(a);
        }
    }
    return l;
}

// An absent --fator gives VK_FATOR_PADRAO. A present one that is unreadable or outside
// kFatorMinimo..kFatorMaximo gives nothing, and LeNumeroArgumento has already printed the reason.
std::optional<double> LeFator(const Linha &l)
{
    const auto it = l.opcoes.find("--fator");
    if (it == l.opcoes.end()) return VK_FATOR_PADRAO;
    double v = 0;
    if (!LeNumeroArgumento(it->first, it->second, v, kFatorMinimo, kFatorMaximo)) return std::nullopt;
    return v;
}

// The picture format a file name asks for; nothing for a name we cannot honour.
std::optional<QByteArray> FormatoDoNome(const std::string &arquivo)
{
    // The extension is lowercased, so "MAPA.PNG" and "mapa.png" both resolve to png; .jpeg and
    // .jpg both map to jpg.
    const QByteArray sufixo = QString::fromStdString(std::filesystem::path(arquivo).extension().string())
                                  .toLower()
                                  .toUtf8();
    static const std::map<QByteArray, QByteArray> formatos = {
        {".png", "png"}, {".bmp", "bmp"}, {".jpg", "jpg"}, {".jpeg", "jpg"}};
    const auto it = formatos.find(sufixo);
    // The name must be in the table and the Qt build must also have a writer for that format;
    // otherwise nothing is returned.
    if (it == formatos.end() || !QImageWriter::supportedImageFormats().contains(it->second)) return std::nullopt;
    return it->second;
}

// Writes the picture whole or not at all: encode into memory, then hand the bytes to
// SubstituiArquivo. Each failure prints its own message and returns false.
bool Salva(const QImage &imagem, const std::string &arquivo)
{
    const auto formato = FormatoDoNome(arquivo);
    if (!formato) {
        Mensagem(arquivo + ": formato de imagem desconhecido; use .png, .bmp ou .jpg");
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, formato->constData())) {
        Mensagem(arquivo + ": a imagem não pôde ser codificada");
        return false;
    }
    if (auto falha = vk::SubstituiArquivo(arquivo, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        Mensagem("Não foi possível gravar " + arquivo + ": " + falha->motivo);
        return false;
    }
    return true;
}

// The usage on stderr for a command line that is not understood.
int Uso()
{
    std::fputs(kUso, stderr);
    // Exit code 2 marks a command line that was not understood; 1 is used for failures while
    // working.
    return 2;
}

}  // namespace

int ComandoRender(const std::vector<std::string> &argumentos)
{
    using vk::mapa::TipoMapa;
    const Linha l = Analisa(argumentos);
    static const std::map<std::string, TipoMapa> tipos = {
        {"cor", TipoMapa::Cor}, {"limiar", TipoMapa::Limiar},
        {"numerico", TipoMapa::Numerico}, {"absoluto", TipoMapa::Absoluto}};
    const auto mapa = l.opcoes.find("--mapa");
    const auto saida = l.opcoes.find("--out");
    const auto fator = LeFator(l);
    // A bad --mapa is reported here without returning, so a bad --out is reported too. The usage
    // check below then ends the command.
    if (mapa != l.opcoes.end() && !tipos.count(mapa->second))
        Mensagem("--mapa: \"" + mapa->second + "\" não é cor, limiar, numerico nem absoluto");
    // An unusable output name ends with code 2 and a specific message rather than the full usage
    // text.
    if (saida != l.opcoes.end() && !FormatoDoNome(saida->second)) {
        Mensagem(saida->second + ": formato de imagem desconhecido; use .png, .bmp ou .jpg");
        return 2;
    }
    // The bare map needs exactly one exam, a known --mapa, an --out and a valid factor.
    if (!l.erro.empty() || l.posicionais.size() != 1 || mapa == l.opcoes.end() || !tipos.count(mapa->second) ||
        saida == l.opcoes.end() || !fator)
        return Uso();
    auto sessao = PreparaSessaoDoArquivo(l.posicionais[0], *fator);
    if (!sessao) return 1;
    // CalculaSessao returns an error text when the computation fails; it is printed unprefixed and
    // the exit code is 1.
    if (const auto erro = vk::mapa::CalculaSessao(*sessao)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }
    vk::mapa::IniciaLimiar(*sessao);
    const TipoMapa tipo = tipos.at(mapa->second);
    const QImage nu = vk::mapa::MapaNu(*sessao, tipo);
    // With --nu only the bare map is saved. Otherwise ComporPagina builds the full page around it,
    // using the session's own options.
    if (l.opcoes.count("--nu")) return Salva(nu, saida->second) ? 0 : 1;
    const QImage pagina =
        vk::mapa::ComporPagina(*sessao, tipo, nu, nullptr, vk::mapa::OpcoesDaSessao(*sessao));
    return Salva(pagina, saida->second) ? 0 : 1;
}

int ComandoMiniatura(const std::vector<std::string> &argumentos)
{
    const Linha l = Analisa(argumentos);
    const auto saida = l.opcoes.find("--out");
    const auto fator = LeFator(l);
    if (saida != l.opcoes.end() && !FormatoDoNome(saida->second)) {
        Mensagem(saida->second + ": formato de imagem desconhecido; use .png, .bmp ou .jpg");
        return 2;
    }
    // Needs exactly two positionals: the module first, then the exam.
    if (!l.erro.empty() || l.posicionais.size() != 2 || saida == l.opcoes.end() || !fator) return Uso();
    auto exame = std::make_unique<vk::TExame>();
    // The exam is read before the module is loaded, so a bad exam fails without opening the
    // library.
    if (const auto erro = vk::LeExame(l.posicionais[1], *exame)) {
        std::fprintf(stderr, "%s\n", erro->mensagem().c_str());
        return 1;
    }

    std::string motivo;
    vk::Modulo modulo = vk::Modulo::Abre(l.posicionais[0], &motivo);
    if (!modulo) {
        Mensagem("Não foi possível carregar " + l.posicionais[0] + ": " + motivo);
        return 1;
    }
    // The module must export both InfoMapa and Visualizar; a library missing either is rejected.
    auto info = modulo.Entrada<TInfoMapa>("InfoMapa");
    auto entrada = modulo.Entrada("Visualizar");
    if (info == nullptr || entrada == nullptr) {
        Mensagem(l.posicionais[0] + " não é um módulo de mapa com Visualizar");
        return 1;
    }
    // The tangential module's preview has no correction factor argument.
    vk::FluxoMemoria descricao;
    info(descricao.fluxo());
    const auto linhas = vk::leLinhas(descricao.fluxo());
    // InfoMapa writes a line-based description into a memory stream. A first line of "Mapa
    // Tangencial" selects the Visualizar signature without the factor. An empty description falls
    // to the axial signature.
    const bool tangencial = !linhas.empty() && linhas[0] == "Mapa Tangencial";

    vk::FluxoMemoria imagem;
    // Zero-initialised, so any field the module leaves unset is printed as 0.
    TResultadoVisualizar resultado{};
    // The module's return value is only reported in the JSON; it does not change the exit code.
    std::int32_t retorno;
    if (tangencial)
        retorno = reinterpret_cast<TVisualizarTangencial>(entrada)(
            nullptr, imagem.fluxo(), nullptr, exame->CentroX, exame->CentroY, &exame->MatAnel2, &exame->MatAng,
            &exame->MatAnel1, &exame->Pupila, &resultado);
    else
        retorno = reinterpret_cast<TVisualizar>(entrada)(nullptr, imagem.fluxo(), nullptr, exame->CentroX,
                                                         exame->CentroY, &exame->MatAnel2, &exame->MatAng,
                                                         &exame->MatAnel1, &exame->Pupila, &resultado, *fator);
    // After closing, only the memory streams and resultado are read, never the module's entry
    // points.
    modulo.Fecha();

    const auto bytes = vk::leTudo(imagem.fluxo());
    QImage miniatura;
    // The module must have written a BMP into the stream; anything Qt cannot decode as BMP ends
    // with code 1.
    if (!miniatura.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
        std::fprintf(stderr, "O módulo não devolveu uma imagem\n");
        return 1;
    }
    // The JSON is printed only after the picture was written, so a failed save prints no result.
    if (!Salva(miniatura, saida->second)) return 1;
    const std::pair<const char *, double> campos[] = {
        {"KCurvo", resultado.KCurvo},       {"KPlano", resultado.KPlano},
        {"RaioCurvo", resultado.RaioCurvo}, {"RaioPlano", resultado.RaioPlano},
        {"DeltaDioptria", resultado.DeltaDioptria}, {"DeltaRaio", resultado.DeltaRaio},
        {"EixoCurvo", resultado.EixoCurvo}, {"EixoPlano", resultado.EixoPlano},
        {"MaiorDioptria", resultado.MaiorDioptria}};
    // Builds one line such as {"Retorno": 0, "Resultado": {"KCurvo": 43.2, "KPlano": 42.8, ...}},
    // with numbers formatted by vk::json::numero.
    std::string json = "{\"Retorno\": " + std::to_string(retorno) + ", \"Resultado\": {";
    for (size_t i = 0; i < std::size(campos); ++i)
        json += (i ? ", \"" : "\"") + std::string(campos[i].first) + "\": " + vk::json::numero(campos[i].second);
    std::printf("%s}}\n", json.c_str());
    return 0;
}

int main(int argc, char **argv)
{
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (argumentos.empty()) return Uso();
    // Only a sole --help or -h goes to stdout with code 0; any other use of them is parsed as a
    // command.
    if (argumentos.size() == 1 && (argumentos[0] == "--help" || argumentos[0] == "-h")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    // Pictures with text need a QGuiApplication; the tool needs no display,
    // except for the report's 3D page (OpenGL), which tries X first.
    std::vector<char *> argvQt = {argv[0]};
    // Qt keeps pointers into argv for the application's lifetime and expects writable strings, so
    // these are static mutable arrays.
    static char opcao[] = "-platform", plataforma[] = "offscreen", comTela[] = "xcb;offscreen";
    // A display is attempted only for relatorio when RelatorioPedeTela asks for it and DISPLAY is
    // set and non-empty. "xcb;offscreen" then tries X first and falls back to offscreen.
    const bool pedeTela = argumentos[0] == "relatorio" && RelatorioPedeTela(argumentos) &&
                          std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
    // A platform chosen through QT_QPA_PLATFORM is left as it is; no -platform argument is added.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        argvQt.push_back(opcao);
        argvQt.push_back(pedeTela ? comTela : plataforma);
    }
    // The count is taken before the terminating null is appended, so Qt sees only the real
    // arguments.
    int argcQt = static_cast<int>(argvQt.size());
    argvQt.push_back(nullptr);
    QGuiApplication app(argcQt, argvQt.data());
    // QGuiApplication adopts the environment's locale on Unix. Resetting to "C" afterwards keeps
    // printf-style formatting, such as %g and JSON numbers, using a decimal point.
    std::setlocale(LC_ALL, "C");

    const std::string comando = argumentos.front();
    argumentos.erase(argumentos.begin());
    // A failure the readers report by exception (a folder given as the exam,
    // a read error) ends the tool with a message, not an abort.
    try {
        // The surface commands get the first chance: ComandoSuperficie returns an exit code when
        // it handles the command and nothing otherwise.
        if (const auto superficie = ComandoSuperficie(comando, argumentos)) return *superficie;
        if (comando == "inspect") return ComandoInspect(argumentos);
        if (comando == "render") return ComandoRender(argumentos);
        if (comando == "miniatura") return ComandoMiniatura(argumentos);
        if (comando == "diferenca") return ComandoDiferenca(argumentos);
        if (comando == "progressao") return ComandoProgressao(argumentos);
        if (comando == "relatorio") return ComandoRelatorio(argumentos);
    } catch (const std::exception &e) {
        Mensagem(e.what());
        return 1;
    }
    // An unknown command gets its own message, then the usage text and code 2.
    Mensagem("comando desconhecido: " + comando);
    return Uso();
}

// Accepts a point or a comma as the decimal separator. The range is inclusive at both ends. With
// minimo 0.5 and maximo 2, "1,5" is stored as 1.5, while "3" prints "not a number between 0.5 and
// 2" and leaves valor unchanged.
bool LeNumeroArgumento(const std::string &opcao, const std::string &texto, double &valor, double minimo, double maximo)
{
    const auto lido = vk::LeReal(texto, vk::Separador::PontoOuVirgula);
    if (!lido || *lido < minimo || *lido > maximo) {
        // 96 bytes hold two %g values with room to spare, since each is at most about a dozen
        // characters.
        char faixa[96];
        std::snprintf(faixa, sizeof faixa, "%g e %g", minimo, maximo);
        Mensagem(opcao + ": \"" + texto + "\" não é um número entre " + faixa);
        return false;
    }
    valor = *lido;
    return true;
}
