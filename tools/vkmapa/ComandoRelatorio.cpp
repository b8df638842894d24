// vkmapa relatorio: the one-page report of a map page, as the map window
// prints it right after opening, written as a PDF (with real text) or a
// PNG without a window. The 3D page draws the surface with OpenGL and so
// needs an X display (Xvfb serves).
#include "Arquivos.h"
#include "Calculo.h"
#include "Comandos.h"
#include "Grafico3D.h"
#include "Relatorio.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#ifndef VK_FATOR_PADRAO
#define VK_FATOR_PADRAO 0.02
#endif

namespace {

const char *const kUsoRelatorio =
    "uso: vkmapa relatorio EXAME --pagina cor|3d|limiar|tabular|numerico|absoluto\n"
    "                      [--modulo axial|tangencial] [--fator F] [--clinica PASTA] --out ARQUIVO.pdf|ARQUIVO.png\n"
    "A página 3d precisa de uma tela X com OpenGL (por exemplo: xvfb-run -a vkmapa relatorio ...).\n"
    "Os dados da clínica vêm de DadosClinica.ini e LogoClinica.bmp em PASTA (padrão: a pasta do vkmapa).\n";

void Mensagem(const std::string &texto)
{
    std::fprintf(stderr, "vkmapa relatorio: %s\n", vk::TextoParaMensagem(texto).c_str());
}

// The report kind of each page name: the window's page index + 1.
const std::map<std::string, int> &Paginas()
{
    static const std::map<std::string, int> paginas = {{"cor", 1},     {"3d", 2},       {"limiar", 3},
                                                       {"tabular", 4}, {"numerico", 5}, {"absoluto", 6}};
    return paginas;
}

bool FormatoAceito(const std::string &arquivo)
{
    return vk::TemExtensao(arquivo, ".pdf") || vk::TemExtensao(arquivo, ".png");
}

struct LinhaRelatorio {
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    bool ok = true;
};

LinhaRelatorio Analisa(const std::vector<std::string> &argumentos)
{
    static const char *const conhecidas[] = {"--pagina", "--modulo", "--fator", "--clinica", "--out"};
    LinhaRelatorio l;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string &a = argumentos[i];
        if (a.rfind("--", 0) != 0) {
            l.posicionais.push_back(a);
            continue;
        }
        if (std::find(std::begin(conhecidas), std::end(conhecidas), a) == std::end(conhecidas)) {
            Mensagem("opção desconhecida: " + a);
            l.ok = false;
        } else if (i + 1 >= argumentos.size()) {
            Mensagem("falta o valor de " + a);
            l.ok = false;
        } else {
            l.opcoes[a] = argumentos[++i];
        }
    }
    return l;
}

int Uso()
{
    std::fputs(kUsoRelatorio, stderr);
    return 2;
}

// Mesa unloads its OpenGL driver with the display, at exit; what the driver
// keeps for the whole process would then be reported by LeakSanitizer from
// unmapped code, which no suppression can name. Kept loaded, it is
// attributed to the driver's library and suppressed by that name, as the
// tests do.
void MantemDriverOpenGL()
{
    std::vector<std::string> nomes;
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *dados) {
            const std::string_view nome = info->dlpi_name ? info->dlpi_name : "";
            for (const std::string_view driver : {"_dri.so", "libGLX_mesa.so", "libgallium"})
                if (nome.find(driver) != std::string_view::npos) {
                    static_cast<std::vector<std::string> *>(dados)->emplace_back(nome);
                    break;
                }
            return 0;
        },
        &nomes);
    for (const auto &nome : nomes) ::dlopen(nome.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Why the 3D surface cannot be drawn here; nothing when it can.
std::optional<std::string> SemTela3D()
{
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma != QStringLiteral("xcb") && plataforma != QStringLiteral("wayland"))
        return "a página 3d precisa de uma tela X com OpenGL e não há nenhuma disponível (DISPLAY=\"" +
               qEnvironmentVariable("DISPLAY").toStdString() + "\"); rode sob Xvfb: xvfb-run -a vkmapa relatorio ...";
    QOpenGLContext contexto;
    if (!contexto.create())
        return "a página 3d precisa de OpenGL e a tela \"" + qEnvironmentVariable("DISPLAY").toStdString() +
               "\" não oferece nenhum; rode sob Xvfb: xvfb-run -a vkmapa relatorio ...";
    MantemDriverOpenGL();
    return std::nullopt;
}

}  // namespace

bool RelatorioPedeTela(const std::vector<std::string> &argumentos)
{
    for (size_t i = 0; i + 1 < argumentos.size(); ++i)
        if (argumentos[i] == "--pagina" && argumentos[i + 1] == "3d") return true;
    return false;
}

int ComandoRelatorio(const std::vector<std::string> &argumentos)
{
    const LinhaRelatorio l = Analisa(argumentos);
    const auto pagina = l.opcoes.find("--pagina");
    const auto saida = l.opcoes.find("--out");
    bool ok = l.ok;
    if (pagina != l.opcoes.end() && !Paginas().count(pagina->second)) {
        Mensagem("--pagina: \"" + pagina->second + "\" não é cor, 3d, limiar, tabular, numerico nem absoluto");
        ok = false;
    }
    vk::mapa::Modulo modulo = vk::mapa::Modulo::Axial;
    if (const auto m = l.opcoes.find("--modulo"); m != l.opcoes.end()) {
        if (m->second == "tangencial") modulo = vk::mapa::Modulo::Tangencial;
        else if (m->second != "axial") {
            Mensagem("--modulo: \"" + m->second + "\" não é axial nem tangencial");
            ok = false;
        }
    }
    double fator = VK_FATOR_PADRAO;
    if (const auto f = l.opcoes.find("--fator"); f != l.opcoes.end())
        ok = LeNumeroArgumento(f->first, f->second, fator, kFatorMinimo, kFatorMaximo) && ok;
    if (saida != l.opcoes.end() && !FormatoAceito(saida->second)) {
        Mensagem(saida->second + ": formato desconhecido; use .pdf ou .png");
        ok = false;
    }
    if (l.posicionais.size() != 1) Mensagem("informe um exame");
    else if (pagina == l.opcoes.end()) Mensagem("falta --pagina");
    else if (saida == l.opcoes.end()) Mensagem("falta --out");
    if (!ok || l.posicionais.size() != 1 || pagina == l.opcoes.end() || saida == l.opcoes.end()) return Uso();

    const int tipo = Paginas().at(pagina->second);
    // Before reading the exam: a batch run without a display learns it at once.
    if (tipo == 2) {
        if (const auto motivo = SemTela3D()) {
            Mensagem(*motivo);
            return 1;
        }
    }
    auto sessao = PreparaSessaoDoArquivo(l.posicionais[0], fator, 0, modulo);
    if (!sessao) return 1;
    if (const auto erro = vk::mapa::CalculaSessao(*sessao)) {
        Mensagem(l.posicionais[0] + ": " + *erro);
        return 1;
    }
    const auto clinica = l.opcoes.count("--clinica")
                             ? std::filesystem::path(l.opcoes.at("--clinica"))
                             : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    vk::mapa::DadosRelatorio dados = vk::mapa::RelatorioDaSessao(*sessao, tipo, clinica);
    if (tipo == 2) {
        vk::mapa::Grafico3D grafico;
        grafico.Carrega(*sessao);
        dados.imagem3D = grafico.Imagem();
    }
    if (const auto falha = vk::mapa::GravaRelatorio(saida->second, dados)) {
        Mensagem("Não foi possível gravar " + saida->second + ": " + *falha);
        return 1;
    }
    return 0;
}
