#include "Processamento.h"

#include "ModeloFisico.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cctype>
#include <charconv>

namespace vk::instrumento {

namespace {

std::optional<double> Numero(std::string texto)
{
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) texto.pop_back();
    size_t i = 0;
    while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    texto.erase(0, i);
    if (texto.empty()) return std::nullopt;
    std::replace(texto.begin(), texto.end(), ',', '.');
    double v = 0;
    const char *inicio = texto.data() + (texto.front() == '+' ? 1 : 0);
    const auto [fim, erro] = std::from_chars(inicio, texto.data() + texto.size(), v);
    if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The files speak "." whatever the process locale says.
std::string Ponto(std::string s)
{
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::string Apara(const std::string &s)
{
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::optional<std::filesystem::path> DircDoIni(const std::filesystem::path &ini)
{
    std::ifstream f(ini);
    if (!f) return std::nullopt;
    std::string linha, secao;
    while (std::getline(f, linha)) {
        linha = Apara(linha);
        if (linha.size() >= 2 && linha.front() == '[' && linha.back() == ']') {
            secao = linha.substr(1, linha.size() - 2);
            continue;
        }
        const auto igual = linha.find('=');
        if (igual == std::string::npos || secao != "DIRETORIOS") continue;
        if (Apara(linha.substr(0, igual)) == "DIRCT") {
            const std::string valor = Apara(linha.substr(igual + 1));
            if (!valor.empty()) return std::filesystem::path(valor);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> InterpretaRaio(const std::string &texto)
{
    const auto v = Numero(texto);
    if (!v || *v < ModeloFisico::kRaioMinimo || *v > ModeloFisico::kRaioMaximo) return std::nullopt;
    return v;
}

std::optional<Coeficientes> LeCoeficientes(const std::filesystem::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<double> v;
    std::string linha;
    while (std::getline(f, linha) && v.size() < 2 * kLinhasCalibracao) {
        if (Apara(linha).empty()) continue;
        const auto n = Numero(linha);
        if (!n) return std::nullopt;
        v.push_back(*n);
    }
    if (v.size() != 2 * kLinhasCalibracao) return std::nullopt;
    Coeficientes c;
    for (int r = 0; r < kLinhasCalibracao; ++r) {
        c.a[r] = v[2 * r];
        c.b[r] = v[2 * r + 1];
        c.valida[r] = c.b[r] > 0;
    }
    return c;
}

std::optional<std::filesystem::path> PastaDadosInstrumento()
{
    if (const char *env = std::getenv("VK_DADOS_INSTRUMENTO"); env != nullptr && *env != '\0')
        return std::filesystem::path(env);
    std::error_code erro;
    const auto programa = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (erro) return std::nullopt;
    return DircDoIni(programa.parent_path() / "VK7315.INI");
}

std::optional<Coeficientes> CalibracaoInstalada()
{
    const auto pasta = PastaDadosInstrumento();
    if (!pasta) return std::nullopt;
    return LeCoeficientes(*pasta / "Calibração" / "Coef.txt");
}

std::optional<Imagem> ImagemDeBmp(const std::vector<std::uint8_t> &bmp, std::string *motivo)
{
    auto img = DecodificaBmp(bmp.data(), bmp.size(), motivo);
    if (img && (img->largura != kLargura || img->altura != kAltura)) {
        if (motivo) *motivo = "a imagem não tem 640 x 480 pixels";
        return std::nullopt;
    }
    return img;
}

std::unique_ptr<Resultado> ProcessaFrontal(const Imagem &imagem, double fator, const Coeficientes *calibracao,
                                           std::string *motivo)
{
    const auto det = DetectaAneis(imagem, motivo);
    if (!det) return nullptr;
    const ModeloFisico &modelo = ModeloFisico::instancia();
    const double escala = (fator > 0 && std::isfinite(fator)) ? fator / kMmPorPixel : 1.0;
    auto r = std::make_unique<Resultado>();
    r->centroX = det->centroX;
    r->centroY = det->centroY;
    int bons = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        int ultimo = -1;
        for (int j = 0; j <= det->ultimo[m]; ++j) {
            const double dist = det->distancia[m][j];
            double p = modelo.potencia(j, dist * escala);
            const int linha = std::min(j, kLinhasCalibracao - 1);
            if (p > 0 && calibracao != nullptr && calibracao->valida[linha])
                p = calibracao->a[linha] + calibracao->b[linha] * p;
            if (!(p > 15 && p < 90)) break;
            r->matAnel2[m][j] = dist;
            r->matAnel1[m][j] = p;
            ultimo = j;
        }
        r->matAng[m] = ultimo;
        if (ultimo >= 4) ++bons;
    }
    if (bons < 270) {
        if (motivo) *motivo = "curvaturas fora da faixa do instrumento";
        return nullptr;
    }
    for (int k = 0; k < 4; ++k) r->pupila[k] = det->pupila[k];
    return r;
}

std::optional<std::string> TextoEsfera(const Imagem &imagem, double raioMm, double fator, std::string *motivo)
{
    const auto r = ProcessaFrontal(imagem, fator, nullptr, motivo);
    if (!r) return std::nullopt;
    char numero[64];
    std::snprintf(numero, sizeof numero, "%.4f", kConstanteCeratometrica / raioMm);
    std::string texto = Ponto(numero) + "\r\n";
    for (int linha = 0; linha < kLinhasCalibracao; ++linha) {
        std::vector<double> v;
        for (int m = 0; m < kMeridianos; ++m)
            if (r->matAng[m] >= linha) v.push_back(r->matAnel1[m][linha]);
        if (v.size() < kMeridianos / 2) {
            if (motivo) *motivo = "a esfera não mostra todos os anéis de calibração";
            return std::nullopt;
        }
        const auto meio = v.begin() + v.size() / 2;
        std::nth_element(v.begin(), meio, v.end());
        std::snprintf(numero, sizeof numero, "%.4f", *meio);
        texto += Ponto(numero) + "\r\n";
    }
    return texto;
}

}  // namespace vk::instrumento
