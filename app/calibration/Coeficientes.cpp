/*
 * Reads the four sphere files of a calibration folder, fits one straight line per row by least
 * squares, and writes the pairs to "Coef.txt". LeValores turns each file into a list of numbers,
 * and CalculaCoeficientes checks the lists against each other, solves each row, and only then
 * replaces the output file. Every failure comes back as an ErroCalibracao naming the file and the
 * reason.
 */
#include "Coeficientes.h"

#include "Arquivos.h"
#include "Numeros.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace vk {

std::string ErroCalibracao::mensagem() const
{
    return "Erro no cálculo da calibração (" + arquivo.filename().string() + "): " + motivo;
}

namespace {

// The numbers of a sphere file, in order.
std::optional<ErroCalibracao> LeValores(const std::filesystem::path &arquivo, std::vector<double> &valores)
{
    // The whole file is read under the text-file size limit. Any token that is not a number stops
    // the read, so a partly read list is never used.
    std::string bytes;
    if (auto falha = LeArquivo(arquivo, kLimiteArquivoTexto, bytes)) return ErroCalibracao{arquivo, falha->motivo};
    std::istringstream f(bytes);
    std::string item;
    while (f >> item) {
        const auto v = LeReal(item, Separador::PontoOuVirgula);
        if (!v) return ErroCalibracao{arquivo, "\"" + TextoParaMensagem(item) + "\" não é um número"};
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
    // The first value of file 1 is the reference, so a file of 10 values gives 9 rows, and a file
    // of a single value gives 0. Rows from linhas to 15 keep the zero pairs of `pares{}`.
    const int linhas = std::min<int>(kLinhasCoeficientes, static_cast<int>(valores[0].size()) - 1);
    // Files 2 to 4 need at least as many values as file 1, and any extra values are ignored.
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
        // These are the normal equations for y = a + b x over n = 4 points. For x = 1,2,3,4 and y
        // = 3,5,7,9: d = 4·30 − 10² = 20, a = (24·30 − 10·70)/20 = 1, and b = (4·70 − 24·10)/20 =
        // 2.
        const double d = kEsferasCalibracao * sxx - sx * sx;
        const double a = d != 0 ? (sy * sxx - sx * sxy) / d : 0;
        const double b = d != 0 ? (kEsferasCalibracao * sxy - sy * sx) / d : 0;
        // d is zero when the row's four x values are equal. The error names 1.txt because the row
        // number is counted in that file.
        if (d == 0 || !std::isfinite(a) || !std::isfinite(b))
            return ErroCalibracao{pasta / "1.txt", "os quatro valores da linha " + std::to_string(r) +
                                                       " são iguais: a reta não é definida"};
        pares[r - 1] = {a, b};
    }

    std::string texto;
    char numero[64];
    // Pairs are written a then b for all 16 rows, so the file always has 32 lines.
    for (const auto &p : pares)
        for (double v : {p.a, p.b}) {
            std::snprintf(numero, sizeof numero, "%.15g\r\n", v);
            for (char *c = numero; *c; ++c)
                if (*c == ',') *c = '.';  // whatever the process locale says
            texto += numero;
        }
    const auto destino = pasta / "Coef.txt";
    // `resultado` is filled only after the file was replaced, so a failed write leaves the
    // caller's table as it was.
    if (auto falha = SubstituiArquivo(destino, texto)) return ErroCalibracao{destino, falha->motivo};
    if (resultado) *resultado = pares;
    return std::nullopt;
}

}  // namespace vk
