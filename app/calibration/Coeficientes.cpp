#include "Coeficientes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vk {

std::string ErroCalibracao::mensagem() const
{
    return "Erro no cálculo da calibração (" + arquivo.filename().string() + "): " + motivo;
}

namespace {

std::optional<double> Numero(std::string texto)
{
    for (char &c : texto)
        if (c == ',') c = '.';
    // from_chars ignores the process locale, unlike strtod.
    double v = 0;
    const char *inicio = texto.data() + (texto.starts_with('+') ? 1 : 0);
    const auto [fim, erro] = std::from_chars(inicio, texto.data() + texto.size(), v);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The numbers of a sphere file, in order.
std::optional<ErroCalibracao> LeValores(const std::filesystem::path &arquivo, std::vector<double> &valores)
{
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return ErroCalibracao{arquivo, "o arquivo não existe ou não pode ser lido"};
    std::string item;
    while (f >> item) {
        const auto v = Numero(item);
        if (!v) return ErroCalibracao{arquivo, "\"" + item + "\" não é um número"};
        valores.push_back(*v);
    }
    if (valores.empty()) return ErroCalibracao{arquivo, "o arquivo está vazio"};
    return std::nullopt;
}

}  // namespace

std::optional<ErroCalibracao> CalculaCoeficientes(const std::filesystem::path &pasta, TabelaCoeficientes *resultado)
{
    std::array<std::vector<double>, kEsferasCalibracao> valores;
    for (int e = 0; e < kEsferasCalibracao; ++e)
        if (auto erro = LeValores(pasta / (std::to_string(e + 1) + ".txt"), valores[e])) return erro;
    const int linhas = std::min<int>(kLinhasCoeficientes, static_cast<int>(valores[0].size()) - 1);
    for (int e = 1; e < kEsferasCalibracao; ++e)
        if (static_cast<int>(valores[e].size()) < linhas + 1)
            return ErroCalibracao{pasta / (std::to_string(e + 1) + ".txt"), "tem menos valores que o arquivo 1.txt"};

    TabelaCoeficientes pares{};
    for (int r = 1; r <= linhas; ++r) {
        double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (int e = 0; e < kEsferasCalibracao; ++e) {
            const double x = valores[e][r], y = valores[e][0];
            sx += x, sy += y, sxy += x * y, sxx += x * x;
        }
        const double d = kEsferasCalibracao * sxx - sx * sx;
        const double a = d != 0 ? (sy * sxx - sx * sxy) / d : 0;
        const double b = d != 0 ? (kEsferasCalibracao * sxy - sy * sx) / d : 0;
        if (d == 0 || !std::isfinite(a) || !std::isfinite(b))
            return ErroCalibracao{pasta / "1.txt", "os quatro valores da linha " + std::to_string(r) +
                                                       " são iguais: a reta não é definida"};
        pares[r - 1] = {a, b};
    }

    std::string texto;
    char numero[64];
    for (const auto &p : pares)
        for (double v : {p.a, p.b}) {
            std::snprintf(numero, sizeof numero, "%.15g\r\n", v);
            for (char *c = numero; *c; ++c)
                if (*c == ',') *c = '.';  // whatever the process locale says
            texto += numero;
        }
    const auto destino = pasta / "Coef.txt";
    auto temporario = destino;
    temporario += ".tmp";
    {
        std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
        f << texto;
        f.close();
        if (!f) {
            std::error_code ignorado;
            std::filesystem::remove(temporario, ignorado);
            return ErroCalibracao{destino, "não foi possível gravar o arquivo"};
        }
    }
    std::error_code erro;
    std::filesystem::rename(temporario, destino, erro);
    if (erro) {
        std::filesystem::remove(temporario, erro);
        return ErroCalibracao{destino, "não foi possível substituir o arquivo"};
    }
    if (resultado) *resultado = pares;
    return std::nullopt;
}

}  // namespace vk
