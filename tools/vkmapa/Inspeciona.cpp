// vkmapa inspect: one exam's whole map session as JSON, for support and
// for checking the computation against other tools.
#include "Arquivos.h"
#include "Comandos.h"

#include "../comum/Json.h"

#include "Calculo.h"
#include "Ceratometria.h"
#include "Exame.h"
#include "Limiar.h"
#include "Preparacao.h"
#include "Tabular.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifndef VK_FATOR_PADRAO
#define VK_FATOR_PADRAO 0.02
#endif

namespace {

using namespace vk::mapa;
using vk::json::numero;
using vk::json::texto;

const char *const kUsoInspect = "uso: vkmapa inspect EXAME [--fator F] [--tipo T] [--modulo axial|tangencial]\n";

// The defaults are used when an option is absent: the default factor, tipo 0 and the axial module.
struct OpcoesInspect {
    std::string exame;
    double fator = VK_FATOR_PADRAO;
    double tipo = 0;
    Modulo modulo = Modulo::Axial;
};

// Accepts exactly one positional exam. Every option needs a value: --fator must lie in
// [kFatorMinimo, kFatorMaximo], --tipo only needs to be a number, and --modulo must be axial or
// tangencial. recusa prints its reason and returns false, so each refusal is a single return.
bool Analisa(const std::vector<std::string> &argumentos, OpcoesInspect &opcoes)
{
    auto recusa = [](const std::string &motivo) {
        std::fprintf(stderr, "vkmapa: %s\n", vk::TextoParaMensagem(motivo).c_str());
        return false;
    };
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string &a = argumentos[i];
        if (a.rfind("--", 0) != 0) {
            if (!opcoes.exame.empty()) return recusa("um só exame: \"" + a + "\" sobra");
            opcoes.exame = a;
            continue;
        }
        if (i + 1 >= argumentos.size()) return recusa("falta o valor de " + a);
        const std::string &valor = argumentos[++i];
        if (a == "--fator") {
            if (!LeNumeroArgumento(a, valor, opcoes.fator, kFatorMinimo, kFatorMaximo)) return false;
        } else if (a == "--tipo") {
            if (!LeNumeroArgumento(a, valor, opcoes.tipo)) return false;
        } else if (a == "--modulo") {
            if (valor == "axial") opcoes.modulo = Modulo::Axial;
            else if (valor == "tangencial") opcoes.modulo = Modulo::Tangencial;
            else return recusa("--modulo: \"" + valor + "\" não é axial nem tangencial");
        } else {
            return recusa("opção desconhecida: " + a);
        }
    }
    // With an exam this is true; without one, recusa's message and its false become the result.
    return !opcoes.exame.empty() || recusa("falta o exame");
}

// A small writer that places the commas.
class Json {
public:
    // primeiro_ is true right after an opening bracket or a key, so the next item gets no comma
    // before it.
    std::string saida;

    // The bracket goes through valor, so it gets a comma when it follows a sibling. Then primeiro_
    // is set, so the first element inside gets none. Tracing abre('{'), numeroEm("a", 1),
    // numeroEm("b", 2), fecha('}') gives {"a": 1, "b": 2}.
    void abre(char c) { valor(std::string(1, c)), primeiro_ = true; }
    // A closing bracket never takes a comma, but whatever follows it at the same level does.
    void fecha(char c) { saida += c, primeiro_ = false; }
    // Setting primeiro_ after the colon keeps the key's value from being preceded by a comma.
    void chave(const char *nome)
    {
        separa();
        saida += texto(nome) + ": ";
        primeiro_ = true;
    }
    void valor(const std::string &json)
    {
        separa();
        saida += json;
        primeiro_ = false;
    }
    void numeroEm(const char *nome, double v) { chave(nome), valor(numero(v)); }
    void textoEm(const char *nome, const std::string &t) { chave(nome), valor(texto(t)); }

    // Reads linha[0] to linha[n - 1]; the caller passes an n within the row's size.
    template <typename Linha>
    void vetor(const Linha &linha, int n)
    {
        abre('[');
        for (int i = 0; i < n; ++i) valor(numero(linha[i]));
        fecha(']');
    }

private:
    void separa()
    {
        if (!primeiro_) saida += ", ";
    }
    bool primeiro_ = true;
};

void EscreveRotulos(Json &j, const RotulosZona &r)
{
    j.textoEm("lblMaisCurvo", r.MaisCurvo);
    j.textoEm("lblMaisPlano", r.MaisPlano);
    j.textoEm("lblDif", r.Dif);
}

// Writes the key, then linhas arrays of colunas numbers each.
template <typename Matriz>
void EscreveMatriz(Json &j, const char *nome, const Matriz &m, int linhas, int colunas)
{
    j.chave(nome);
    j.abre('[');
    for (int i = 0; i < linhas; ++i) j.vetor(m[i], colunas);
    j.fecha(']');
}

// Keys come out in a fixed order. fator is used only to recompute conventional keratometry, which
// is not stored in the session.
std::string SessaoEmJson(const Sessao &s, double fator)
{
    Json j;
    j.abre('{');

    j.chave("TabelaPolar");
    j.abre('{');
    EscreveMatriz(j, "Dioptria", s.Tabela.Dioptria, kMeridianos, kPassosRadiais);
    EscreveMatriz(j, "Raio", s.Tabela.Raio, kMeridianos, kPassosRadiais);
    j.fecha('}');
    EscreveMatriz(j, "GradeSuperficie", s.GradeSuperficie, kGrade, kGrade);
    j.numeroEm("MaiorDioptria", s.MaiorDioptria);

    j.chave("Escala");
    j.abre('{');
    j.numeroEm("EscMaximo", s.Escala.EscMaximo);
    j.numeroEm("EscMinimo", s.Escala.EscMinimo);
    j.numeroEm("EscCentral", s.Escala.EscCentral);
    j.numeroEm("EscIncremento", s.Escala.EscIncremento);
    j.chave("NiveisPadrao");
    j.vetor(s.Escala.NiveisPadrao, kClassesPadrao);
    j.chave("RaiosPadrao");
    j.vetor(s.Escala.RaiosPadrao, kClassesPadrao);
    j.fecha('}');

    j.chave("CeratometriaSimulada");
    j.abre('{');
    // Each zone's simulated keratometry is keyed by that zone's text, with the zone's own labels
    // added.
    for (int z = 0; z < kZonas; ++z) {
        const ResultadoCeratometria &r = s.Ceratometria[z];
        j.chave(kTextosZona[z]);
        j.abre('{');
        j.numeroEm("KCurvo", r.KCurvo);
        j.numeroEm("KPlano", r.KPlano);
        j.numeroEm("RaioCurvo", r.RaioCurvo);
        j.numeroEm("RaioPlano", r.RaioPlano);
        j.numeroEm("DeltaDioptria", r.DeltaDioptria);
        j.numeroEm("DeltaRaio", r.DeltaRaio);
        j.numeroEm("EixoCurvo", r.EixoCurvo);
        j.numeroEm("EixoPlano", r.EixoPlano);
        EscreveRotulos(j, s.Rotulos[z]);
        j.fecha('}');
    }
    j.fecha('}');

    // The tangential module has neither conventional keratometry nor indices.
    const bool axial = s.ModuloMapa == Modulo::Axial;
    j.chave("CeratometriaConvencional");
    if (axial) {
        j.abre('{');
        for (int z = 0; z < kZonas; ++z) {
            // The session is const, so the conventional computation works on a local copy of the
            // zone's simulated result. Only its labels are written.
            ResultadoCeratometria zona = s.Ceratometria[z];
            j.chave(kTextosZona[z]);
            j.abre('{');
            EscreveRotulos(j, CeratometriaConvencional(s.Tabela, kRaiosZona[z], fator, zona));
            j.fecha('}');
        }
        j.fecha('}');
    } else {
        // Writing null instead of leaving the key out keeps the same set of keys for both modules;
        // the same holds for Indices.
        j.valor("null");
    }

    j.chave("ValoresCentrais");
    j.abre('{');
    j.textoEm("lblDiopCentral", s.Centrais.DiopCentral);
    j.textoEm("lblRaioCentral", s.Centrais.RaioCentral);
    j.textoEm("lblMaiorDioptria", s.Centrais.MaiorDioptria);
    j.fecha('}');

    j.chave("Indices");
    if (axial) {
        j.abre('{');
        j.numeroEm("PrimeiroMeridiano", s.Indices.PrimeiroMeridiano);
        j.numeroEm("SegundoMeridiano", s.Indices.SegundoMeridiano);
        j.numeroEm("IS", s.Indices.IS);
        j.numeroEm("CONF", s.Indices.CONF);
        j.numeroEm("SRAX", s.Indices.SRAX);
        j.numeroEm("KISA", s.Indices.KISA);
        j.fecha('}');
    } else {
        j.valor("null");
    }

    // These values are what ComandoInspect set with IniciaSliderLimiar, and the three labels are
    // derived from them.
    const SliderLimiar &limiar = s.Limiar;
    j.chave("Limiar");
    j.abre('{');
    j.numeroEm("MinLimiar", limiar.MinLimiar);
    j.numeroEm("MaxLimiar", limiar.MaxLimiar);
    j.numeroEm("Min", limiar.Min);
    j.numeroEm("Max", limiar.Max);
    j.numeroEm("Position", limiar.Position);
    j.textoEm("lblLimiar", lblLimiarInicial(limiar));
    j.textoEm("lblMaiorThre", lblMaiorThre(limiar));
    j.textoEm("lblMenorThre", lblMenorThre(limiar));
    j.fecha('}');

    j.textoEm("Niveis", TextoNiveis(s.Escala));

    // The tabular page as the window opens it: slider at 90.
    const MeridianosTabela meridianos = MeridianosDaPosicao(90, s.ModuloMapa);
    j.chave("Tabela");
    j.abre('{');
    const std::pair<const char *, int> listas[] = {{"lsvNasal", meridianos.Nasal},
                                                   {"lsvTemporal", meridianos.Temporal}};
    for (const auto &[nome, meridiano] : listas) {
        j.chave(nome);
        j.abre('[');
        // Each row is four strings, disc, distance, radius and diopter, in that order.
        for (const LinhaTabela &linha : LinhasTabela(s, meridiano)) {
            j.abre('[');
            for (const std::string *t : {&linha.Disco, &linha.Dist, &linha.Raio, &linha.Dioptria}) j.valor(texto(*t));
            j.fecha(']');
        }
        j.fecha(']');
    }
    j.fecha('}');

    j.numeroEm("MeridianosInvalidos", s.MeridianosInvalidos);
    // Only the tangential module adds the converted ring matrix: kMeridianos rows of
    // VK_PONTOS_ANEL values.
    if (!axial) EscreveMatriz(j, "MatAnel1Convertida", s.MatAnel1, kMeridianos, VK_PONTOS_ANEL);
    j.fecha('}');
    return j.saida;
}

}  // namespace

// Reads the exam, printing the reader's message and returning nullptr on failure. It then fills
// ArgumentosSessao with pointers to the exam's matrices and pupil, its centre, the type, the
// factor, the patient data and the module. PreparaSessao fills the new session from those
// arguments.
std::unique_ptr<Sessao> PreparaSessaoDoArquivo(const std::string &arquivo, double fator, double tipo, Modulo modulo)
{
    auto exame = std::make_unique<vk::TExame>();
    vk::LinhasExame linhas;
    if (const auto erro = vk::LeExame(arquivo, *exame, &linhas)) {
        std::fprintf(stderr, "%s\n", erro->mensagem().c_str());
        return nullptr;
    }
    const std::string dadosPac = vk::MontaDadosPac(linhas);
    ArgumentosSessao a;
    a.MatAnel1 = &exame->MatAnel1;
    a.MatAnel2 = &exame->MatAnel2;
    a.MatAng = &exame->MatAng;
    a.Pupila = &exame->Pupila;
    a.CentroX = exame->CentroX;
    a.CentroY = exame->CentroY;
    a.Tipo = tipo;
    a.FatorCorrecao = fator;
    a.DadosPac = dadosPac;
    a.ModuloMapa = modulo;
    auto sessao = std::make_unique<Sessao>();
    PreparaSessao(*sessao, a);
    return sessao;
}

// Parse, prepare, calculate, then the threshold statistics and slider start. The threshold steps
// run after CalculaSessao succeeds. Exit 2 is for usage, 1 for reading, calculation or stdout
// errors.
int ComandoInspect(const std::vector<std::string> &argumentos)
{
    OpcoesInspect opcoes;
    if (!Analisa(argumentos, opcoes)) {
        std::fputs(kUsoInspect, stderr);
        return 2;
    }
    auto sessao = PreparaSessaoDoArquivo(opcoes.exame, opcoes.fator, opcoes.tipo, opcoes.modulo);
    if (!sessao) return 1;
    if (const auto erro = CalculaSessao(*sessao)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }
    // The threshold slider as the pages set it when they are first drawn.
    CalculaEstatisticaLimiar(*sessao);
    IniciaSliderLimiar(sessao->Limiar);
    const std::string json = SessaoEmJson(*sessao, opcoes.fator);
    std::fwrite(json.data(), 1, json.size(), stdout);
    // The JSON is followed by a newline; a failed write on stdout shows up in ferror as exit 1.
    std::fputc('\n', stdout);
    return std::ferror(stdout) ? 1 : 0;
}
