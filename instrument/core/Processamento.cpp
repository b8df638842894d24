#include "Processamento.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "ModeloFisico.h"
#include "Numeros.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace vk::instrumento {

namespace {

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

std::optional<double> Numero(const std::string &texto) { return LeReal(Apara(texto), Separador::PontoOuVirgula); }

// A calibration text, read only from a regular file of reasonable size (the
// path comes from the environment or the settings).
std::optional<std::istringstream> Texto(const std::filesystem::path &arquivo)
{
    std::string bytes;
    if (LeArquivo(arquivo, kLimiteArquivoTexto, bytes)) return std::nullopt;
    return std::istringstream(bytes);
}

// The instrument data folder as the program's settings name it, read with
// the program's own settings reader.
std::optional<std::filesystem::path> DircDoIni(const std::filesystem::path &ini)
{
    const auto valor = ArquivoIni(ini).le("DIRETORIOS", "DIRCT");
    if (!valor || valor->empty()) return std::nullopt;
    return std::filesystem::path(*valor);
}

// The vertex has no ring of its own, but its power depends on the
// direction (the normal curvature there is a + b cos 2t + c sin 2t, and
// along a toric's principal meridians the axial power is the principal
// power right into the centre). Point 0 of each meridian is that
// directional limit, fitted to the innermost ring over all meridians, so
// that the maps and the simulated keratometry keep the whole astigmatism
// up to the centre; too few meridians for a fit leave their mean.
void PotenciaNoVertice(Resultado &r)
{
    double m[3][4] = {};
    int n = 0;
    double soma = 0;
    for (int k = 0; k < kMeridianos; ++k) {
        if (r.matAng[k] < 1) continue;
        const double t = 2 * (k + 1) * std::numbers::pi / 180.0;
        const double f[3] = {1.0, std::cos(t), std::sin(t)};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += f[i] * f[j];
            m[i][3] += f[i] * r.matAnel1[k][1];
        }
        soma += r.matAnel1[k][1];
        ++n;
    }
    if (n == 0) return;
    double central = soma / n;
    bool ajustado = n >= kMeridianos / 2;
    for (int c = 0; ajustado && c < 3; ++c) {
        int piv = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::abs(m[i][c]) > std::abs(m[piv][c])) piv = i;
        if (std::abs(m[piv][c]) < 1e-9) {
            ajustado = false;
            break;
        }
        for (int j = 0; j < 4; ++j) std::swap(m[c][j], m[piv][j]);
        for (int i = 0; i < 3; ++i) {
            if (i == c) continue;
            const double f = m[i][c] / m[c][c];
            for (int j = c; j < 4; ++j) m[i][j] -= f * m[c][j];
        }
    }
    double coef[3] = {central, 0, 0};
    if (ajustado)
        for (int c = 0; c < 3; ++c) coef[c] = m[c][3] / m[c][c];
    for (int k = 0; k < kMeridianos; ++k) {
        if (r.matAng[k] < 1) continue;
        const double t = 2 * (k + 1) * std::numbers::pi / 180.0;
        r.matAnel2[k][0] = 0;
        r.matAnel1[k][0] = coef[0] + coef[1] * std::cos(t) + coef[2] * std::sin(t);
    }
}

// The ring-to-power table is that of a cornea centred on the camera axis:
// beyond this offset of the pattern from the axis it reads more than
// 0.25 D off.
constexpr double kDescentracaoMaxima = 0.7;  // mm

// Along a meridian a cornea's power changes slowly from ring to ring (a
// cone changes it fast only in its own sector, and lateral meridians stay
// calm); plain concentric stripes, read through our table, step by whole
// dioptres on every meridian. The calmest tenth of the meridians tells.
constexpr double kPassoPotenciaMaximo = 3.0;  // D per ring (stripes of 14 px: 7 D; a 0.03 mm cone: 0.8 D)

double PassoDePotenciaNosMeridianosCalmos(const Resultado &r)
{
    std::vector<double> passos;
    for (int m = 0; m < kMeridianos; ++m) {
        if (r.matAng[m] < 5) continue;
        double soma = 0;
        for (int j = 1; j < 5; ++j) soma += std::abs(r.matAnel1[m][j + 1] - r.matAnel1[m][j]);
        passos.push_back(soma / 4);
    }
    if (passos.empty()) return 0;
    const auto decimo = passos.begin() + passos.size() / 10;
    std::nth_element(passos.begin(), decimo, passos.end());
    return *decimo;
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
    auto texto = Texto(arquivo);
    if (!texto) return std::nullopt;
    auto &f = *texto;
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
    const auto pasta = DircDoIni(programa.parent_path() / "VK7315.INI");
    if (pasta && pasta->is_relative()) return programa.parent_path() / *pasta;
    return pasta;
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
    if (std::hypot(det->centroX - kEixoX, det->centroY - kEixoY) * kMmPorPixel * escala > kDescentracaoMaxima) {
        if (motivo) *motivo = "o olho não está centrado";
        return nullptr;
    }
    auto r = std::make_unique<Resultado>();
    r->centroX = det->centroX;
    r->centroY = det->centroY;
    int bons = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        int aneis = 0;
        for (int j = 0; j < kAneisEntregues && j <= det->ultimo[m]; ++j) {
            const double dist = det->distancia[m][j];
            double p = modelo.potencia(j, dist * escala);
            if (p > 0 && calibracao != nullptr && calibracao->valida[j]) p = calibracao->a[j] + calibracao->b[j] * p;
            if (!(p > 15 && p < 90)) break;
            r->matAnel2[m][j + 1] = dist;
            r->matAnel1[m][j + 1] = p;
            aneis = j + 1;
        }
        r->matAng[m] = aneis > 0 ? aneis : -1;
        if (aneis >= 4) ++bons;
    }
    PotenciaNoVertice(*r);
    if (bons < 270) {
        if (motivo) *motivo = "curvaturas fora da faixa do instrumento";
        return nullptr;
    }
    if (PassoDePotenciaNosMeridianosCalmos(*r) > kPassoPotenciaMaximo) {
        if (motivo) *motivo = "o espaçamento dos anéis não é o de uma córnea";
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
            if (r->matAng[m] >= linha + 1) v.push_back(r->matAnel1[m][linha + 1]);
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
