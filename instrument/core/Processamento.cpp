#include "Processamento.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "ModeloFisico.h"
#include "Numeros.h"
#include "Reflexo.h"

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

// What the calibration leaves between the two innermost rings' directional
// fits on a regular cornea (a 6 D toric shows about 0.1 D, camera noise of
// 35 grey levels up to 0.3 D).
constexpr double kDiferencaAneisCalibracao = 0.3;  // D

// a + b cos 2t + c sin 2t fitted to ring point `ponto` over all
// meridians, and the ring's mean distance; false with too few meridians.
bool AjusteDirecional(const Resultado &r, int ponto, double (&coef)[3], double &distancia)
{
    double m[3][4] = {};
    int n = 0;
    distancia = 0;
    for (int k = 0; k < kMeridianos; ++k) {
        if (r.matAng[k] < ponto) continue;
        const double t = 2 * (k + 1) * std::numbers::pi / 180.0;
        const double f[3] = {1.0, std::cos(t), std::sin(t)};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += f[i] * f[j];
            m[i][3] += f[i] * r.matAnel1[k][ponto];
        }
        distancia += r.matAnel2[k][ponto];
        ++n;
    }
    if (n < kMeridianos / 2) return false;
    distancia /= n;
    for (int c = 0; c < 3; ++c) {
        int piv = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::abs(m[i][c]) > std::abs(m[piv][c])) piv = i;
        if (std::abs(m[piv][c]) < 1e-9) return false;
        for (int j = 0; j < 4; ++j) std::swap(m[c][j], m[piv][j]);
        for (int i = 0; i < 3; ++i) {
            if (i == c) continue;
            const double f = m[i][c] / m[c][c];
            for (int j = c; j < 4; ++j) m[i][j] -= f * m[c][j];
        }
    }
    for (int c = 0; c < 3; ++c) coef[c] = m[c][3] / m[c][c];
    return true;
}

// The vertex has no ring of its own, but its power depends on the
// direction (the normal curvature there is a + b cos 2t + c sin 2t, and
// along a toric's principal meridians the axial power is the principal
// power right into the centre). Point 0 of each meridian is that
// directional limit, so that the maps and the simulated keratometry keep
// the whole astigmatism up to the centre. Away from the vertex these terms
// change with the square of the distance (the distance's odd powers carry
// only odd harmonics), so the fits to the two innermost rings are carried
// to distance 0 along r^2: a cone's steep apex is not read at the
// innermost ring's power. Too few meridians leave the innermost ring's fit,
// or its mean.
void PotenciaNoVertice(Resultado &r)
{
    double soma = 0;
    int n = 0;
    for (int k = 0; k < kMeridianos; ++k)
        if (r.matAng[k] >= 1) soma += r.matAnel1[k][1], ++n;
    if (n == 0) return;
    double coef[3] = {soma / n, 0, 0}, externo[3];
    double r0 = 0, r1 = 0;
    if (AjusteDirecional(r, 1, coef, r0) && AjusteDirecional(r, 2, externo, r1) && r1 > r0 && r0 > 0) {
        // Where the two rings agree to what the per-ring calibration leaves
        // between them, the innermost ring stands for the vertex as it is:
        // carried to the vertex, that residue would double.
        double diferenca = 0;
        for (int c = 0; c < 3; ++c) diferenca = std::max(diferenca, std::abs(coef[c] - externo[c]));
        const double peso = std::clamp((diferenca - kDiferencaAneisCalibracao) / kDiferencaAneisCalibracao, 0.0, 1.0);
        const double b = peso * r0 * r0 / (r1 * r1 - r0 * r0);
        for (int c = 0; c < 3; ++c) coef[c] += b * (coef[c] - externo[c]);
    }
    for (int k = 0; k < kMeridianos; ++k) {
        if (r.matAng[k] < 1) continue;
        const double t = 2 * (k + 1) * std::numbers::pi / 180.0;
        r.matAnel2[k][0] = 0;
        r.matAnel1[k][0] = coef[0] + coef[1] * std::cos(t) + coef[2] * std::sin(t);
    }
}

// The steepest power read: a cone of 0.05 mm and 0.6 mm at the centre
// reaches about 91 D (the table goes to 96 D).
constexpr double kPotenciaMaxima = 95;  // D

// The radii a calibration sphere may have.
constexpr double kRaioEsferaMinimo = 5.0;   // mm
constexpr double kRaioEsferaMaximo = 14.0;  // mm

// The power table is corrected for the reflex's offset from the camera
// axis (ModeloFisico); beyond this offset the correction leaves more than
// 0.25 D.
constexpr double kDescentracaoMaxima = 2.5;  // mm

// A sector whose meridians end far short of the others (a steep cone's
// side whose rings crowd or break, an eyelid) is not measured there: the
// operator is told where, how wide, and how far out it was read.
constexpr double kAlcanceCurto = 0.5;  // of the median reach
constexpr int kSetorMinimo = 3;        // degrees

std::string Milimetros(double mm)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.1f", mm);
    std::string s = texto;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string SetoresNaoLidos(const Resultado &r, double mmPorPixel)
{
    std::array<double, kMeridianos> alcance{};
    std::vector<double> todos;
    for (int m = 0; m < kMeridianos; ++m) {
        alcance[m] = r.matAng[m] >= 1 ? r.matAnel2[m][r.matAng[m]] * mmPorPixel : 0;
        todos.push_back(alcance[m]);
    }
    const auto meio = todos.begin() + todos.size() / 2;
    std::nth_element(todos.begin(), meio, todos.end());
    const double mediana = *meio;
    std::array<bool, kMeridianos> curto{};
    int primeiroLido = -1;
    for (int m = 0; m < kMeridianos; ++m) {
        curto[m] = alcance[m] < kAlcanceCurto * mediana;
        if (!curto[m] && primeiroLido < 0) primeiroLido = m;
    }
    if (primeiroLido < 0) return {};
    std::string texto;
    // Runs of short meridians, starting after a read one so that a run
    // across row 0 stays whole.
    for (int k = 1; k <= kMeridianos; ++k) {
        const int m = (primeiroLido + k) % kMeridianos;
        if (!curto[m]) continue;
        int n = 0;
        double maior = 0;
        while (n < kMeridianos && curto[(m + n) % kMeridianos]) maior = std::max(maior, alcance[(m + n) % kMeridianos]), ++n;
        k += n - 1;
        if (n < kSetorMinimo) continue;
        if (!texto.empty()) texto += "; ";
        // Row m is meridian m + 1 degrees, clockwise on the picture from
        // its right: 90 points down (inferior), 270 up.
        const int meio = (m + n / 2) % kMeridianos + 1;
        const char *lado = meio > 45 && meio < 135 ? ", inferior" : meio > 225 && meio < 315 ? ", superior" : "";
        texto += "meridianos " + std::to_string(m + 1) + "° a " + std::to_string((m + n - 1) % kMeridianos + 1) + "° (" +
                 std::to_string(n) + "°" + lado + ") " +
                 (maior > 0 ? "lidos só até " + Milimetros(maior) + " mm do centro" : "sem leitura");
    }
    if (texto.empty()) return {};
    return "parte da córnea não foi lida: " + texto + " (os demais até " + Milimetros(mediana) + " mm)";
}

}  // namespace

std::optional<double> InterpretaRaio(const std::string &texto)
{
    const auto v = Numero(texto);
    if (!v || *v < kRaioEsferaMinimo || *v > kRaioEsferaMaximo) return std::nullopt;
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
    auto det = DetectaAneis(imagem, motivo);
    if (!det) return nullptr;
    const ModeloFisico &modelo = ModeloFisico::instancia();
    const double escala = (fator > 0 && std::isfinite(fator)) ? fator / kMmPorPixel : 1.0;
    CentraNoReflexo(*det, escala);
    const double ex = (det->centroX - kEixoX) * escala, ey = (det->centroY - kEixoY) * escala;
    if (std::hypot(ex, ey) * kMmPorPixel > kDescentracaoMaxima) {
        if (motivo) *motivo = "o olho não está centrado";
        return nullptr;
    }
    auto r = std::make_unique<Resultado>();
    r->centroX = det->centroX;
    r->centroY = det->centroY;
    int bons = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        int aneis = 0;
        // The reflex's offset along the meridian and across it.
        const double t = (m + 1) * std::numbers::pi / 180.0;
        const double ao = ex * std::cos(t) + ey * std::sin(t), atraves = ex * std::sin(t) - ey * std::cos(t);
        for (int j = 0; j < kAneisEntregues && j <= det->ultimo[m]; ++j) {
            const double dist = det->distancia[m][j];
            double p = modelo.potencia(j, dist * escala, ao, atraves);
            if (p > 0 && calibracao != nullptr && calibracao->valida[j]) p = calibracao->a[j] + calibracao->b[j] * p;
            if (!(p > 15 && p < kPotenciaMaxima)) break;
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
    for (int k = 0; k < 4; ++k) r->pupila[k] = det->pupila[k];
    r->aviso = SetoresNaoLidos(*r, kMmPorPixel * escala);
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
