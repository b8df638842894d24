// vkmapa: the map module's computation and pictures from the command line.
//   vkmapa inspect EXAM [--fator F] [--tipo T] [--modulo axial|tangencial]
//   vkmapa render EXAM --mapa cor|limiar|numerico|absoluto [--nu] [--fator F] --out FILE.png
//   vkmapa miniatura MODULE.so EXAM [--fator F] --out FILE.png
#include "Calculo.h"
#include "Comandos.h"
#include "../comum/Json.h"
#include "Exame.h"
#include "Paginas.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <QGuiApplication>
#include <QImage>

#include <dlfcn.h>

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

const char *const kUso =
    "uso: vkmapa inspect EXAME [--fator F] [--tipo T] [--modulo axial|tangencial]\n"
    "     vkmapa render EXAME --mapa cor|limiar|numerico|absoluto [--nu] [--fator F] --out ARQUIVO.png\n"
    "     vkmapa miniatura MODULO.so EXAME [--fator F] --out ARQUIVO.png\n";

// Positional arguments and "--name value" options ("--nu" takes no value).
struct Linha {
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    std::string erro;
};

Linha Analisa(const std::vector<std::string> &argumentos)
{
    Linha l;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string &a = argumentos[i];
        if (a == "--nu") {
            l.opcoes[a] = "1";
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argumentos.size()) {
                l.erro = "falta o valor de " + a;
                break;
            }
            l.opcoes[a] = argumentos[++i];
        } else {
            l.posicionais.push_back(a);
        }
    }
    return l;
}

std::optional<double> LeFator(const Linha &l)
{
    const auto it = l.opcoes.find("--fator");
    if (it == l.opcoes.end()) return VK_FATOR_PADRAO;
    double v = 0;
    if (!LeNumeroArgumento(it->second, v)) return std::nullopt;
    return v;
}

bool Salva(const QImage &imagem, const std::string &arquivo)
{
    if (!imagem.save(QString::fromStdString(arquivo), "PNG")) {
        std::fprintf(stderr, "Não foi possível gravar %s\n", arquivo.c_str());
        return false;
    }
    return true;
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
    if (!l.erro.empty() || l.posicionais.size() != 1 || mapa == l.opcoes.end() || !tipos.count(mapa->second) ||
        saida == l.opcoes.end() || !fator) {
        std::fputs(kUso, stderr);
        return 2;
    }
    auto sessao = PreparaSessaoDoArquivo(l.posicionais[0], *fator);
    if (!sessao) return 1;
    if (const auto erro = vk::mapa::CalculaSessao(*sessao)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }
    vk::mapa::IniciaLimiar(*sessao);
    const TipoMapa tipo = tipos.at(mapa->second);
    const QImage nu = vk::mapa::MapaNu(*sessao, tipo);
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
    if (!l.erro.empty() || l.posicionais.size() != 2 || saida == l.opcoes.end() || !fator) {
        std::fputs(kUso, stderr);
        return 2;
    }
    auto exame = std::make_unique<vk::TExame>();
    if (const auto erro = vk::LeExame(l.posicionais[1], *exame)) {
        std::fprintf(stderr, "%s\n", erro->mensagem().c_str());
        return 1;
    }

    void *modulo = dlopen(l.posicionais[0].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (modulo == nullptr) {
        std::fprintf(stderr, "Não foi possível carregar %s: %s\n", l.posicionais[0].c_str(), dlerror());
        return 1;
    }
    auto info = reinterpret_cast<TInfoMapa>(dlsym(modulo, "InfoMapa"));
    auto entrada = dlsym(modulo, "Visualizar");
    if (info == nullptr || entrada == nullptr) {
        std::fprintf(stderr, "%s não é um módulo de mapa com Visualizar\n", l.posicionais[0].c_str());
        dlclose(modulo);
        return 1;
    }
    // The tangential module's preview has no correction factor argument.
    vk::FluxoMemoria descricao;
    info(descricao.fluxo());
    const auto linhas = vk::leLinhas(descricao.fluxo());
    const bool tangencial = !linhas.empty() && linhas[0] == "Mapa Tangencial";

    vk::FluxoMemoria imagem;
    TResultadoVisualizar resultado{};
    std::int32_t retorno;
    if (tangencial)
        retorno = reinterpret_cast<TVisualizarTangencial>(entrada)(
            nullptr, imagem.fluxo(), nullptr, exame->CentroX, exame->CentroY, &exame->MatAnel2, &exame->MatAng,
            &exame->MatAnel1, &exame->Pupila, &resultado);
    else
        retorno = reinterpret_cast<TVisualizar>(entrada)(nullptr, imagem.fluxo(), nullptr, exame->CentroX,
                                                         exame->CentroY, &exame->MatAnel2, &exame->MatAng,
                                                         &exame->MatAnel1, &exame->Pupila, &resultado, *fator);
    dlclose(modulo);

    const auto bytes = vk::leTudo(imagem.fluxo());
    QImage miniatura;
    if (!miniatura.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
        std::fprintf(stderr, "O módulo não devolveu uma imagem\n");
        return 1;
    }
    if (!Salva(miniatura, saida->second)) return 1;
    const std::pair<const char *, double> campos[] = {
        {"KCurvo", resultado.KCurvo},       {"KPlano", resultado.KPlano},
        {"RaioCurvo", resultado.RaioCurvo}, {"RaioPlano", resultado.RaioPlano},
        {"DeltaDioptria", resultado.DeltaDioptria}, {"DeltaRaio", resultado.DeltaRaio},
        {"EixoCurvo", resultado.EixoCurvo}, {"EixoPlano", resultado.EixoPlano},
        {"MaiorDioptria", resultado.MaiorDioptria}};
    std::string json = "{\"Retorno\": " + std::to_string(retorno) + ", \"Resultado\": {";
    for (size_t i = 0; i < std::size(campos); ++i)
        json += (i ? ", \"" : "\"") + std::string(campos[i].first) + "\": " + vk::json::numero(campos[i].second);
    std::printf("%s}}\n", json.c_str());
    return 0;
}

int main(int argc, char **argv)
{
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (argumentos.empty()) {
        std::fputs(kUso, stderr);
        return 2;
    }
    // Pictures with text need a QGuiApplication; the tool needs no display.
    std::vector<char *> argvQt = {argv[0]};
    static char opcao[] = "-platform", plataforma[] = "offscreen";
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        argvQt.push_back(opcao);
        argvQt.push_back(plataforma);
    }
    int argcQt = static_cast<int>(argvQt.size());
    argvQt.push_back(nullptr);
    QGuiApplication app(argcQt, argvQt.data());
    std::setlocale(LC_ALL, "C");

    const std::string comando = argumentos.front();
    argumentos.erase(argumentos.begin());
    // A failure the readers report by exception (a folder given as the exam,
    // a read error) ends the tool with a message, not an abort.
    try {
        if (comando == "inspect") return ComandoInspect(argumentos);
        if (comando == "render") return ComandoRender(argumentos);
        if (comando == "miniatura") return ComandoMiniatura(argumentos);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vkmapa: %s\n", e.what());
        return 1;
    }
    std::fputs(kUso, stderr);
    return 2;
}

bool LeNumeroArgumento(const std::string &texto, double &valor)
{
    char *fim = nullptr;
    valor = std::strtod(texto.c_str(), &fim);
    return fim != texto.c_str() && *fim == '\0';
}
