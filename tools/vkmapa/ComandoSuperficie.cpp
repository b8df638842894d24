// The surface maps from the command line: the same commands as the
// curvature maps, chosen by the map's name.
//   vkmapa inspect EXAM --modulo instantaneo|elevacao|refrativo|aberracoes [--fator F]
//   vkmapa render EXAM --mapa instantaneo|... [--pagina cor|numerico] [--fator F] --out FILE.png
//   vkmapa relatorio EXAM --modulo instantaneo|... --pagina cor|numerico|coeficientes [--fator F]
//                    [--clinica PASTA] --out FILE.pdf|FILE.png
#include "Comandos.h"
#include "Exame.h"
#include "RelatorioSuperficie.h"
#include "vkfluxo.hpp"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using namespace vk::superficie;

// Translates the map name given to --modulo (or --mapa for render) into the surface type. A name
// missing from this table makes ComandoSuperficie return nullopt instead of an exit code.
const std::map<std::string, TipoSuperficie> kTipos = {{"instantaneo", TipoSuperficie::Instantaneo},
                                                      {"elevacao", TipoSuperficie::Elevacao},
                                                      {"refrativo", TipoSuperficie::Refrativo},
                                                      {"aberracoes", TipoSuperficie::Aberracoes}};

// Every message goes to stderr with the "vkmapa: " prefix and a newline, so stdout carries only
// the inspect output.
void Mensagem(const std::string &texto) { std::fprintf(stderr, "vkmapa: %s\n", texto.c_str()); }

// Returns 2, the usage exit code, so callers can end with "return Uso();" right after their own
// message.
int Uso()
{
    std::fputs("uso: vkmapa inspect EXAME --modulo instantaneo|elevacao|refrativo|aberracoes [--fator F]\n"
               "     vkmapa render EXAME --mapa instantaneo|elevacao|refrativo|aberracoes [--pagina cor|numerico]\n"
               "                   [--fator F] --out ARQUIVO.png\n"
               "     vkmapa relatorio EXAME --modulo instantaneo|elevacao|refrativo|aberracoes\n"
               "                   --pagina cor|numerico|coeficientes [--fator F] [--clinica PASTA]\n"
               "                   --out ARQUIVO.pdf|ARQUIVO.png\n",
               stderr);
    return 2;
}

// Holds positional arguments in the order given and options keyed with their dashes, for example
// "--fator". A repeated option keeps its last value.
struct Linha {
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    bool valida = true;
};

// Every argument that starts with "--" takes the next one as its value, even if that one also
// starts with "--". Unknown options are stored without complaint. For example, ["EX", "--modulo",
// "elevacao"] gives posicionais {"EX"} and opcoes {"--modulo": "elevacao"}. A trailing option with
// no value only clears valida.
Linha Analisa(const std::vector<std::string> &argumentos)
{
    Linha l;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i].rfind("--", 0) != 0) {
            l.posicionais.push_back(argumentos[i]);
        } else if (i + 1 < argumentos.size()) {
            l.opcoes[argumentos[i]] = argumentos[i + 1];
            ++i;
        } else {
            Mensagem("falta o valor de " + argumentos[i]);
            l.valida = false;
        }
    }
    return l;
}

// The exam sits behind a unique_ptr, so moving this struct into std::optional moves the pointer
// and the exam stays at one address.
struct ExameDoArquivo {
    std::unique_ptr<vk::TExame> exame = std::make_unique<vk::TExame>();
    std::vector<std::string> cabecalho;
};

// On a reading error it prints the reader's message and returns nullopt. Otherwise the patient
// data is kept split into lines for the report header.
std::optional<ExameDoArquivo> LeExameDoArquivo(const std::string &arquivo)
{
    ExameDoArquivo e;
    vk::LinhasExame linhas;
    if (const auto erro = vk::LeExame(arquivo, *e.exame, &linhas)) {
        std::fprintf(stderr, "%s\n", erro->mensagem().c_str());
        return std::nullopt;
    }
    e.cabecalho = vk::divideLinhas(vk::MontaDadosPac(linhas));
    return e;
}

// Centres are rounded with nearbyint, which in the default rounding mode sends halves to even:
// 12.5 becomes 12 and 13.5 becomes 14. The pupil is copied only when Esquerda plus Topo is
// positive; otherwise x.Pupila keeps its default. The sum is widened to long long before adding.
Exame ExameDesenho(const vk::TExame &e)
{
    Exame x;
    x.CentroX = static_cast<int>(std::nearbyint(e.CentroX));
    x.CentroY = static_cast<int>(std::nearbyint(e.CentroY));
    if (static_cast<long long>(e.Pupila.Esquerda) + e.Pupila.Topo > 0) x.Pupila = e.Pupila;
    return x;
}

}  // namespace

// Returns nullopt when the command is not one of the three, or when the key option is absent or
// names no surface map. Any other outcome is an exit code. Analisa runs first, so a "falta o
// valor" message can appear even when nullopt follows.
std::optional<int> ComandoSuperficie(const std::string &comando, const std::vector<std::string> &argumentos)
{
    const Linha l = Analisa(argumentos);
    const char *chave = comando == "render" ? "--mapa" : "--modulo";
    if (comando != "inspect" && comando != "render" && comando != "relatorio") return std::nullopt;
    const auto escolhido = l.opcoes.find(chave);
    if (escolhido == l.opcoes.end() || !kTipos.count(escolhido->second)) return std::nullopt;
    const TipoSuperficie tipo = kTipos.at(escolhido->second);

    // A bad --fator, outside 0.001 to 1.0 or not a number, returns 2 after LeNumeroArgumento's own
    // message, without the usage text.
    double fator = VK_FATOR_PADRAO;
    if (const auto f = l.opcoes.find("--fator"); f != l.opcoes.end())
        if (!LeNumeroArgumento(f->first, f->second, fator, kFatorMinimo, kFatorMaximo)) return 2;
    const auto saida = l.opcoes.find("--out");
    // Exactly one exam file is required. --out is mandatory for render and relatorio but ignored
    // by inspect.
    if (!l.valida || l.posicionais.size() != 1 || (comando != "inspect" && saida == l.opcoes.end())) return Uso();
    std::string pagina = "cor";
    if (const auto p = l.opcoes.find("--pagina"); p != l.opcoes.end()) pagina = p->second;
    // The coefficients page exists only for the aberrations map in a report. For example, "render
    // --mapa aberracoes --pagina coeficientes" is refused with usage.
    const bool coeficientes = pagina == "coeficientes" && tipo == TipoSuperficie::Aberracoes && comando == "relatorio";
    if (pagina != "cor" && pagina != "numerico" && !coeficientes) {
        Mensagem("--pagina: \"" + pagina + "\" não é uma página deste mapa");
        return Uso();
    }

    // The exam is read only after every argument check passes, so usage errors return 2 without
    // opening the file. Reading or computing failures return 1.
    const auto exame = LeExameDoArquivo(l.posicionais[0]);
    if (!exame) return 1;
    auto mapa = std::make_unique<MapaSuperficie>();
    const vk::TExame &e = *exame->exame;
    // The map is computed from the exam's ring and angle matrices with the chosen factor. Any
    // error text is printed as is.
    if (const auto erro = CalculaMapaSuperficie(tipo, e.MatAnel1, e.MatAnel2, e.MatAng, fator, *mapa)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }

    if (comando == "inspect") {
        std::printf("mapa: %s\n", Descricao(tipo).titulo);
        for (const LinhaResumo &r : mapa->Resumo) std::printf("%s %s\n", r.rotulo.c_str(), r.valor.c_str());
        // The 6 mm and then the 4 mm pupil fits are each skipped when empty. The diameter is
        // printed with 0 decimals and each Zernike coefficient with 4.
        for (const auto *a : {&mapa->Pupila6, &mapa->Pupila4}) {
            if (!*a) continue;
            for (int j = 0; j < kTermosZernike; ++j)
                std::printf("Z%d (%s mm): %s µm\n", j, Fixo((*a)->Diametro, 0).c_str(),
                            Fixo((*a)->Coeficientes[j], 4).c_str());
        }
        return 0;
    }
    if (comando == "render") {
        // Here pagina is only "cor" or "numerico", because coeficientes is false for render.
        const QImage imagem = PaginaTela(*mapa, ExameDesenho(e),
                                         pagina == "cor" ? PaginaSuperficie::Cor : PaginaSuperficie::Numerico, true, true);
        const std::string arquivo = saida->second;
        // The extension check is exact and case-sensitive: "MAPA.PNG" is refused with exit 2.
        const std::string extensao = std::filesystem::path(arquivo).extension().string();
        if (extensao != ".png" && extensao != ".bmp" && extensao != ".jpg") {
            Mensagem(arquivo + ": formato de imagem desconhecido; use .png, .bmp ou .jpg");
            return 2;
        }
        // Written whole through a temporary, as every picture of the tool.
        const std::string temporario = arquivo + ".tmp";
        // The image format is the extension without its dot, for example "png". A failed save
        // removes the partial temporary file and returns 1.
        if (!imagem.save(QString::fromStdString(temporario), extensao.substr(1).c_str())) {
            Mensagem("Não foi possível gravar " + arquivo);
            std::filesystem::remove(temporario);
            return 1;
        }
        std::error_code falha;
        // The error_code overload reports failure instead of throwing. On failure the temporary
        // file is removed and the destination is left as it was.
        std::filesystem::rename(temporario, arquivo, falha);
        if (falha) {
            Mensagem("Não foi possível gravar " + arquivo + ": " + falha.message());
            std::filesystem::remove(temporario);
            return 1;
        }
        return 0;
    }
    DadosRelatorioSuperficie dados;
    // This pointer does not own the map; mapa outlives GravaRelatorioSuperficie because both live
    // until the function returns.
    dados.mapa = mapa.get();
    dados.exame = ExameDesenho(e);
    dados.cabecalho = exame->cabecalho;
    dados.pagina = coeficientes ? PaginaRelatorio::Coeficientes
                                : (pagina == "cor" ? PaginaRelatorio::Cor : PaginaRelatorio::Numerico);
    // Clinic data is read from the folder only when --clinica is given; otherwise dados.clinica
    // keeps its default.
    if (const auto c = l.opcoes.find("--clinica"); c != l.opcoes.end())
        dados.clinica = vk::mapa::LeDadosClinica(c->second);
    // A non-empty result is the error text, shown after the file name with exit 1.
    if (const auto falha = GravaRelatorioSuperficie(saida->second, dados)) {
        Mensagem("Não foi possível gravar " + saida->second + ": " + *falha);
        return 1;
    }
    return 0;
}
