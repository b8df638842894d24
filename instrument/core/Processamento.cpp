#include "Processamento.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "Estatistica.h"
#include "ModeloFisico.h"
#include "Numeros.h"
#include "Reflexo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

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
// innermost ring's power. A cone's power bends along r^2 as well (the
// 0.05 mm cone 0.8 mm wide 1.5 mm off the centre: its centre 0.48 D off
// along r^2 alone), so where the rings differ enough to be carried at all,
// the third ring adds an r^4 term (0.28 D). Too few meridians leave the
// innermost ring's fit, or its mean.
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
        double terceiro[3], r2 = 0;
        const bool tres = peso > 0 && AjusteDirecional(r, 3, terceiro, r2) && r2 > r1;
        // x = r^2: the parabola in x through the three rings, at x = 0.
        const double x0 = r0 * r0, x1 = r1 * r1, x2 = r2 * r2;
        const double l0 = x1 * x2 / ((x0 - x1) * (x0 - x2)), l1 = x0 * x2 / ((x1 - x0) * (x1 - x2)),
                     l2 = x0 * x1 / ((x2 - x0) * (x2 - x1));
        for (int c = 0; c < 3; ++c) {
            const double dois = coef[c] + b * (coef[c] - externo[c]);
            coef[c] = tres ? dois + peso * (l0 * coef[c] + l1 * externo[c] + l2 * terceiro[c] - dois) : dois;
        }
    }
    for (int k = 0; k < kMeridianos; ++k) {
        if (r.matAng[k] < 1) continue;
        const double t = 2 * (k + 1) * std::numbers::pi / 180.0;
        r.matAnel2[k][0] = 0;
        r.matAnel1[k][0] = coef[0] + coef[1] * std::cos(t) + coef[2] * std::sin(t);
    }
}

// A ring's reflection tells the whole tilt of the surface normal from the
// keratometric axis: the target is round, so a normal leaning across the
// meridian lands the reflection on the same ring as one leaning along it
// by as much. The axial power is the tilt within the meridian's own plane
// (the slope the maps integrate along the meridian), and off the cone's
// own meridians a cone tilts the surface across them too: read as a
// sphere's, that part adds up to a few tenths of a dioptre on its flanks.
// The slope across the meridians comes from the surface itself, its height
// integrated along each meridian from the vertex; the slope along is then
// what is left of the whole, a few times over until it settles.
// The slope across is the heights' difference over +-7 meridians. Over
// fewer, what the integrated heights get wrong from meridian to meridian
// dominates it (+-5 read the flank of a 0.05 mm cone 0.6 mm wide 1.5 mm
// off the centre 2 D off, and a 0.8 mm one's rings 1-3 0.25 D); over more,
// the difference spans more of a narrow cone's change round its innermost
// ring (+-11 put that ring of the 0.8 mm cone 0.5 D off, +-7 0.41 D).
constexpr int kVizinhosInclinacao = 7;  // meridians either side for the slope across
constexpr int kVoltasInclinacao = 3;
// An eye off the camera axis sees each ring from aside: about the reflex,
// the slope that reflects into ring j is no longer a circle about zero
// but one about c = k e (e the reflex's offset from the axis, mm; k from
// the directions to the camera and to that ring of the target). The table
// takes a sphere's reading back to the centred one, slope along the
// meridian against k e_p and across it against k e_q; a surface leaning
// across the meridian by b meets the ring at (a + k e_p)^2 + (b + k e_q)^2,
// which leaves 2 b k e_q beside the table's b^2. For a sphere the table's
// eccentricity G is -R k (its rings' centre moves by G per px of offset).
// Without the term a 6 D toric with the eye 1.5 mm off the axis read its
// innermost ring 0.16 D off (0.05 D with it), and cones with the eye 0.5
// to 0.8 mm off their flanks up to 0.31 D (0.24 D).

// Height of meridian `m` at distance `rho` (mm) from the vertex, by the
// cubic through its ring points with their slopes; false beyond half a
// ring gap past the last.
bool AlturaEm(const std::array<double, kPontosAnel> &rho, const std::array<double, kPontosAnel> &z,
              const std::array<double, kPontosAnel> &inclinacao, int ultimo, double alvo, double &altura)
{
    if (ultimo < 1 || alvo < 0) return false;
    if (alvo > rho[ultimo]) {
        // Within half a ring gap beyond the last ring, along its slope and
        // the slope's change: the neighbours' last rings then keep the
        // slope across.
        const double alem = alvo - rho[ultimo], intervalo = rho[ultimo] - rho[ultimo - 1];
        if (intervalo <= 0 || alem > intervalo / 2) return false;
        const double curvatura = (inclinacao[ultimo] - inclinacao[ultimo - 1]) / intervalo;
        altura = z[ultimo] + inclinacao[ultimo] * alem + curvatura * alem * alem / 2;
        return true;
    }
    int j = 1;
    while (j < ultimo && rho[j] < alvo) ++j;
    const double h = rho[j] - rho[j - 1];
    if (h <= 0) return false;
    const double t = (alvo - rho[j - 1]) / h, t2 = t * t, t3 = t2 * t;
    altura = (2 * t3 - 3 * t2 + 1) * z[j - 1] + (t3 - 2 * t2 + t) * h * inclinacao[j - 1] + (-2 * t3 + 3 * t2) * z[j] +
             (t3 - t2) * h * inclinacao[j];
    return true;
}

// `ex`, `ey`: the reflex's offset from the camera axis (mm, picture axes).
void InclinacaoNoMeridiano(Resultado &r, double mmPorPixel, double ex, double ey)
{
    using Linha = std::array<double, kPontosAnel>;
    std::vector<Linha> rho(kMeridianos), total2(kMeridianos), ao(kMeridianos), z(kMeridianos), ladoAtraves(kMeridianos);
    const ModeloFisico &modelo = ModeloFisico::instancia();
    for (int m = 0; m < kMeridianos; ++m) {
        rho[m].fill(0), total2[m].fill(0), ao[m].fill(0), z[m].fill(0), ladoAtraves[m].fill(0);
        // The offset across the meridian, toward the next one.
        const double t = AnguloMeridiano(m), atraves = ey * std::cos(t) - ex * std::sin(t);
        for (int j = 1; j <= r.matAng[m]; ++j) {
            rho[m][j] = r.matAnel2[m][j] * mmPorPixel;
            const double s = std::clamp(r.matAnel1[m][j] * rho[m][j] / kConstanteCeratometrica, 0.0, 0.95);
            total2[m][j] = s * s / (1 - s * s);
            ao[m][j] = std::sqrt(total2[m][j]);
            if (r.matAnel1[m][j] > 0) {
                const double raio = kConstanteCeratometrica / r.matAnel1[m][j];
                ladoAtraves[m][j] = -modelo.excentricidade(j - 1, raio) / raio * atraves;
            }
        }
    }
    const double passo = std::numbers::pi / 180.0;
    for (int volta = 0; volta < kVoltasInclinacao; ++volta) {
        for (int m = 0; m < kMeridianos; ++m)
            for (int j = 1; j <= r.matAng[m]; ++j)
                z[m][j] = z[m][j - 1] + (ao[m][j - 1] + ao[m][j]) / 2 * (rho[m][j] - rho[m][j - 1]);
        std::vector<Linha> novo = ao;
        for (int m = 0; m < kMeridianos; ++m)
            for (int j = 1; j <= r.matAng[m]; ++j) {
                // Where a neighbour's rings end short of this point (the
                // outermost ring of a strong astigmatism, whose course
                // swings in and out from meridian to meridian; a meridian
                // beside an eyelid), nearer neighbours give the slope.
                for (int k = kVizinhosInclinacao; k >= 1; --k) {
                    const int antes = (m - k + kMeridianos) % kMeridianos, depois = (m + k) % kMeridianos;
                    double za = 0, zd = 0;
                    if (!AlturaEm(rho[antes], z[antes], ao[antes], r.matAng[antes], rho[m][j], za) ||
                        !AlturaEm(rho[depois], z[depois], ao[depois], r.matAng[depois], rho[m][j], zd))
                        continue;
                    const double atraves = (zd - za) / (rho[m][j] * 2 * k * passo);
                    novo[m][j] =
                        std::sqrt(std::max(0.0, total2[m][j] - atraves * atraves - 2 * atraves * ladoAtraves[m][j]));
                    break;
                }
            }
        ao.swap(novo);
    }
    for (int m = 0; m < kMeridianos; ++m)
        for (int j = 1; j <= r.matAng[m]; ++j)
            if (rho[m][j] > 0)
                r.matAnel1[m][j] = kConstanteCeratometrica * ao[m][j] / std::sqrt(1 + ao[m][j] * ao[m][j]) / rho[m][j];
}

// A ring point is the midpoint of the ring's two edges, and each edge
// shows one tilt of the target. On a sphere the tilt's sine grows in
// proportion to the distance, so the midpoint shows the mean of the two,
// as the table assumes; where the power changes along the meridian (near a
// cone's apex, 12 D over the innermost 0.5 mm) the sine bends, and the
// midpoint's own tilt differs from the mean by f'' w^2 / 8, f = P rho /
// 337.5 and w the ring's width, half the spacing of the rings there.
// P' and P'' come from the parabola through the ring and its neighbours.
// What the calibration leaves from ring to ring on a sphere (a few
// hundredths of a dioptre) reads as a bend of a few thousandths: the
// correction starts beyond that.
constexpr double kMeioDoAnelMinimo = 0.01;  // D

void PotenciaNoMeioDoAnel(Resultado &r, double mmPorPixel)
{
    for (int m = 0; m < kMeridianos; ++m) {
        const int n = r.matAng[m];
        if (n < 3) continue;
        double rho[kPontosAnel], p[kPontosAnel];
        for (int j = 1; j <= n; ++j) rho[j] = r.matAnel2[m][j] * mmPorPixel, p[j] = r.matAnel1[m][j];
        for (int j = 1; j <= n; ++j) {
            const int a = std::clamp(j - 1, 1, n - 2), b = a + 1, c = a + 2;
            const double x = rho[j];
            const double ab = rho[a] - rho[b], ac = rho[a] - rho[c], bc = rho[b] - rho[c];
            if (ab >= 0 || bc >= 0 || x <= 0) continue;
            // Derivatives of the Lagrange parabola at x.
            const double d1 = p[a] * ((x - rho[b]) + (x - rho[c])) / (ab * ac) +
                              p[b] * ((x - rho[a]) + (x - rho[c])) / (-ab * bc) +
                              p[c] * ((x - rho[a]) + (x - rho[b])) / (ac * bc);
            const double d2 = 2 * (p[a] / (ab * ac) - p[b] / (ab * bc) + p[c] / (ac * bc));
            const double largura =
                j > 1 && j < n ? (rho[j + 1] - rho[j - 1]) / 4 : (j == 1 ? rho[2] - rho[1] : rho[n] - rho[n - 1]) / 2;
            const double correcao = (d2 * x + 2 * d1) * largura * largura / (8 * x);
            r.matAnel1[m][j] = p[j] - std::copysign(std::max(0.0, std::abs(correcao) - kMeioDoAnelMinimo), correcao);
        }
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
// A faint picture may leave dozens of short runs; the operator reads the
// widest by name and how many more there are.
constexpr size_t kSetoresNomeados = 3;

// The rings' centres stray this far (px) from the growth the reflex fit
// assumes only on a steep cone under 1 mm wide near the centre (0.04 px on
// a 0.02 mm cone 0.6 mm wide 0.7 mm off, whose reflex is then 0.15 px off
// and its innermost rings up to 0.6 D; 0.11 px on a 0.05 mm one, 1.2 px
// and 2.4 D); other cones stay under 0.015 px.
constexpr double kDesajusteReflexoMaximo = 0.025;  // px

// Near a steep, narrow cone the power changes faster along the meridian than
// the rings can follow: the innermost ring is read too close on the cone's
// side, the slope across the meridians on its flanks comes from heights
// integrated over few rings, and the centre is carried from two rings. Over
// rings 0-3 such cones change the power's step from ring to ring by more
// than 1 D (1.02 to 8 D among those read beyond the bounds; the cones read
// within them 0.97 D at most, except some 0.6 mm wide that reach 1.8 D and
// are warned all the same); a regular cornea changes it by hundredths,
// camera noise of 25 grey levels by up to 0.47 D.
constexpr double kSegundaDiferencaMaxima = 1.0;  // D

// Camera noise that a regular cornea reads through (up to 0.036 px of
// scatter on the third ring, its points within 0.22 D) puts a cone's
// central points 0.7 to 2 D off: the reflex fit, over four rings' first
// harmonics, carries the rings' noise to the vertex several times over.
// Clean pictures of cones scatter up to 0.012 px (0.014 the steepest, 0.6 mm
// wide), noise of 15 grey levels from 0.018 px.
constexpr double kRuidoConeMaximo = 0.016;  // px

// A steep cone off the centre changes the power's step from ring to ring
// by more than this over rings 0-3 (0.65 to 0.95 D among the cones below
// the 1 D of the warning above; milder cones 0.15 to 0.42 D). Such a cone
// reads close to the bounds on a clean picture, and blur or noise push it
// over them.
constexpr double kSegundaDiferencaAcentuado = 0.5;  // D

// The camera's noise on single pixels, where the scatter of the rings
// cannot yet tell it from a cone's shape: a steep cone read its rings 1
// and beyond 0.25 to 0.36 D off (the 0.05 x 0.8 mm cone 1.5 mm below the
// centre its innermost ring 0.51 to 0.55 D) under noise of 4 to 8 grey
// levels, against 0.20 D under the camera's own 2; milder cones read
// within the bounds up to 12 (any cornea warns beyond 5.5, below).
constexpr double kRuidoCameraConeMaximo = 3.6;  // grey levels

// Camera noise that any cornea reads through within 0.25 D: a 6.5 mm
// sphere, the most sensitive, read its innermost ring up to 0.11 D off
// under 5 grey levels, 0.17 D under 8 and 0.33 D under 16 (six pictures
// each), a 6 D toric 0.09, 0.22 and 0.30 D (24 pictures, four axes; 0.21 D
// under 5 while noise kept its ellipse's cos 4t terms out). Beyond this
// limit the reading warns; beyond some 30 grey levels the rings' scatter
// refuses the picture.
constexpr double kRuidoCameraMaximo = 5.5;  // grey levels

// The rings of a strong astigmatism are ellipses whose course turns fast
// near the steep meridian, and whose outermost ring swings in and out from
// one meridian to the next. Up to 15 D of central cylinder every point
// reads within 0.25 D (13.5 D within 0.16 D; at any of five axes and on
// bases of 7.0 to 8.6 mm); 16 D puts the rings beyond the innermost up to
// 0.26 D off.
constexpr double kCilindroMaximo = 15;  // D

// A blurred picture: its blur against the spacing of the innermost rings
// (ring 0 to ring 1) sets how far their edges merge. Up to 0.240 of that
// spacing the regular corneas tried read within 0.25 D (spheres of 6.5
// to 10 mm, torics of 1 to 6 D, conicoids under 1 to 2.2 px of added
// defocus); a prolate 6.8 mm conicoid read 0.265 D off at 0.241, and from
// 0.249 a 6 D toric read its innermost ring 0.3 to 0.46 D off, a 7.0 mm
// sphere 0.37 D, a 6.5 mm one 0.30 D, without a word. A 6.5 mm sphere
// under 1.5 px of added defocus reaches 0.242 (0.11 D off).
constexpr double kDesfoqueRelativoMaximo = 0.240;

// Camera noise makes the blur itself uncertain. The innermost ring's
// edges move out by s^2 / 2r, and on a blurred picture of a steep cornea
// that ring is narrow against its blur: its width and its blur trade off,
// and noise moves the measured blur along that trade (a 6.5 mm sphere
// under 1.8 px of added defocus and noise of 5 grey levels measured
// 1.94 px where it has 2.2, its innermost ring 0.1 px short and 0.9 D
// off). Blurred pictures under noise of 3 to 5 grey levels, within both
// limits alone, read up to 0.6 D off without a word (20 of 600): each
// grey level of noise over the camera's own brings the blur's limit
// 0.015 nearer, and a picture out of focus (Deteccao::desfocada) beyond
// it warns; sharp ones are not concerned.
constexpr double kDesfoquePorRuido = 0.015;  // per grey level
constexpr double kRuidoCameraProprio = 2.2;  // grey levels: what a clean picture reads

double DesfoqueRelativo(const Deteccao &det)
{
    std::vector<double> periodos;
    for (int m = 0; m < kMeridianos; ++m)
        if (det.ultimo[m] >= 1) periodos.push_back(det.distancia[m][1] - det.distancia[m][0]);
    if (periodos.empty()) return 0;
    const double periodo = Mediana(std::move(periodos));
    return periodo > 0 ? det.desfoque[0] / periodo : 0;
}

// The central cylinder: the spread of the directional power at the vertex
// (point 0) over the meridians.
double CilindroCentral(const Resultado &r)
{
    double menor = std::numeric_limits<double>::infinity(), maior = -menor;
    for (int m = 0; m < kMeridianos; ++m)
        if (r.matAng[m] >= 1) menor = std::min(menor, r.matAnel1[m][0]), maior = std::max(maior, r.matAnel1[m][0]);
    return maior > menor ? maior - menor : 0.0;
}

// The largest change of the power's step between rings 0-1-2 or 1-2-3 on any
// meridian that has them.
double SegundaDiferencaCentral(const Resultado &r)
{
    double maior = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        if (r.matAng[m] < 4) continue;
        const double *p = r.matAnel1[m];
        maior = std::max({maior, std::abs(p[1] - 2 * p[2] + p[3]), std::abs(p[2] - 2 * p[3] + p[4])});
    }
    return maior;
}

// Why a reading may be off beyond the bounds, or none: a picture too
// blurred for any cornea, a cone the rings cannot follow, or a picture too
// noisy or blurred for it, an astigmatism too strong, a picture too noisy
// for any cornea, or too blurred for its noise. `desajuste` is the reflex
// fit's misfit (0: the rings were concentric).
const char *AvisoDePrecisao(const Resultado &r, const Deteccao &det, double desajuste)
{
    constexpr const char *kRuidoGeral =
        "a imagem tem ruído demais para uma leitura precisa: as potências podem estar erradas em mais de 0,25 D";
    constexpr const char *kDesfocada =
        "a imagem está desfocada demais para uma leitura precisa: as potências podem estar erradas em mais de 0,25 D";
    constexpr const char *kDesfocadaComRuido =
        "a imagem está desfocada e tem ruído demais para uma leitura precisa: as potências podem estar erradas em "
        "mais de 0,25 D";
    // Blur merges the innermost rings whatever the cornea, and merged rings
    // read as a cone's fast change: on a picture out of focus (blurred
    // beyond any sharp one), the first reason. A steep cone's innermost
    // rings are thin and close on a sharp picture too (the centred 0.05 x
    // 0.6 mm cone: a blur of 1.44 px, 0.27 of their spacing): there the cone
    // is the reason, and refocusing would not help.
    const double relativo = DesfoqueRelativo(det);
    const bool aneisFundidos = relativo > kDesfoqueRelativoMaximo;
    if (aneisFundidos && det.desfocada()) return kDesfocada;
    if (desajuste > kDesajusteReflexoMaximo)
        return "o vértice da córnea não foi localizado com precisão (cone acentuado perto do centro): as potências "
               "perto do centro podem estar erradas em mais de 0,5 D";
    const double segunda = SegundaDiferencaCentral(r);
    if (segunda > kSegundaDiferencaMaxima)
        return "a curvatura muda depressa demais perto do centro (cone acentuado): as potências perto do centro "
               "podem estar erradas em mais de 0,5 D";
    if (aneisFundidos) return kDesfocada;
    // Only a cornea whose rings are not concentric about one point (a cone
    // off the centre) has its reflex fitted, and leaves a misfit at all.
    if (desajuste > 0) {
        const bool acentuado = segunda > kSegundaDiferencaAcentuado;
        if (det.dispersaoRuido > kRuidoConeMaximo || (acentuado && det.ruidoEfetivo() > kRuidoCameraConeMaximo))
            return "a imagem tem ruído demais para ler um cone com precisão: as potências perto do centro podem "
                   "estar erradas em mais de 0,25 D";
        // Blur smears a steep cone's rings where their course bends fast:
        // such a cone read its rings 1 and beyond up to 0.37 D off under
        // 1.5 px of added defocus (a picture's blur of 1.96 to 2.04 px),
        // 0.254 D under 1.2 px (1.68 to 1.73 px) and within 0.24 D under
        // 1.1 px (1.60 to 1.64 px): a picture out of focus is too blurred
        // for it. Milder cones read within 0.24 D at 1.5 px.
        if (acentuado && det.desfocada())
            return "a imagem está desfocada demais para ler um cone acentuado com precisão: as potências podem "
                   "estar erradas em mais de 0,25 D";
    }
    // A cone's own bends read as a cylinder at the vertex too; the rules
    // above speak for it.
    if (desajuste == 0 && CilindroCentral(r) > kCilindroMaximo)
        return "o astigmatismo é forte demais para uma leitura precisa: as potências podem estar erradas em mais de "
               "0,25 D";
    if (det.ruidoEfetivo() > kRuidoCameraMaximo) return kRuidoGeral;
    const double ruidoAcima = std::max(0.0, det.ruidoEfetivo() - kRuidoCameraProprio);
    if (det.desfocada() && relativo + kDesfoquePorRuido * ruidoAcima > kDesfoqueRelativoMaximo)
        return kDesfocadaComRuido;
    return nullptr;
}

std::string Milimetros(double mm)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.1f", mm);
    std::string s = texto;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

}  // namespace

std::string SetoresNaoLidos(const Resultado &r, double mmPorPixel)
{
    std::array<double, kMeridianos> alcance{};
    std::vector<double> todos;
    for (int m = 0; m < kMeridianos; ++m) {
        alcance[m] = r.matAng[m] >= 1 ? r.matAnel2[m][r.matAng[m]] * mmPorPixel : 0;
        todos.push_back(alcance[m]);
    }
    const double mediana = Mediana(std::move(todos));
    std::array<bool, kMeridianos> curto{};
    int primeiroLido = -1;
    for (int m = 0; m < kMeridianos; ++m) {
        curto[m] = alcance[m] < kAlcanceCurto * mediana;
        if (!curto[m] && primeiroLido < 0) primeiroLido = m;
    }
    if (primeiroLido < 0) return {};
    struct Setor {
        int inicio, largura;
        double alcance;  // the farthest any of its meridians was read (mm)
    };
    std::vector<Setor> setores;
    // Runs of short meridians, starting after a read one so that a run
    // across row 0 stays whole.
    for (int k = 1; k <= kMeridianos; ++k) {
        const int m = (primeiroLido + k) % kMeridianos;
        if (!curto[m]) continue;
        int n = 0;
        double maior = 0;
        while (n < kMeridianos && curto[(m + n) % kMeridianos]) maior = std::max(maior, alcance[(m + n) % kMeridianos]), ++n;
        k += n - 1;
        if (n >= kSetorMinimo) setores.push_back({m, n, maior});
    }
    if (setores.empty()) return {};
    // The widest ones by name, in their order round the circle; the rest
    // counted.
    std::vector<Setor> nomeados = setores;
    if (nomeados.size() > kSetoresNomeados) {
        std::stable_sort(nomeados.begin(), nomeados.end(),
                         [](const Setor &a, const Setor &b) { return a.largura > b.largura; });
        nomeados.resize(kSetoresNomeados);
        std::sort(nomeados.begin(), nomeados.end(), [](const Setor &a, const Setor &b) { return a.inicio < b.inicio; });
    }
    std::string texto;
    for (const Setor &s : nomeados) {
        if (!texto.empty()) texto += "; ";
        // Row m is meridian m + 1 degrees, clockwise on the picture from
        // its right: 90 points down (inferior), 270 up.
        const int meio = (s.inicio + s.largura / 2) % kMeridianos + 1;
        const char *lado = meio > 45 && meio < 135 ? ", inferior" : meio > 225 && meio < 315 ? ", superior" : "";
        texto += "meridianos " + std::to_string(s.inicio + 1) + "° a " +
                 std::to_string((s.inicio + s.largura - 1) % kMeridianos + 1) + "° (" + std::to_string(s.largura) +
                 "°" + lado + ") " +
                 (s.alcance > 0 ? "lidos só até " + Milimetros(s.alcance) + " mm do centro" : "sem leitura");
    }
    if (setores.size() > nomeados.size()) {
        int graus = 0;
        for (const Setor &s : setores) graus += s.largura;
        for (const Setor &s : nomeados) graus -= s.largura;
        const size_t outros = setores.size() - nomeados.size();
        texto += "; e mais " + std::to_string(outros) + (outros == 1 ? " setor, " : " setores, ") +
                 std::to_string(graus) + "° ao todo";
    }
    return "parte da córnea não foi lida: " + texto + " (os demais até " + Milimetros(mediana) + " mm)";
}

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
    double desajuste = 0;
    CentraNoReflexo(*det, escala, &desajuste);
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
        const double t = AnguloMeridiano(m);
        const double ao = ex * std::cos(t) + ey * std::sin(t), atraves = ex * std::sin(t) - ey * std::cos(t);
        for (int j = 0; j < kAneisEntregues && j <= det->ultimo[m]; ++j) {
            const double dist = det->distancia[m][j];
            const double p = modelo.potencia(j, dist * escala, ao, atraves);
            if (!(p > 0)) break;
            r->matAnel2[m][j + 1] = dist;
            r->matAnel1[m][j + 1] = p;
            aneis = j + 1;
        }
        r->matAng[m] = aneis > 0 ? aneis : -1;
    }
    // The tilt across the meridians comes out of the physical power, before
    // the calibration: spheres, on which the calibration is fitted, have
    // none, so a calibrated sphere reads exactly its calibration's line.
    InclinacaoNoMeridiano(*r, kMmPorPixel * escala, ex * kMmPorPixel, ey * kMmPorPixel);
    PotenciaNoMeioDoAnel(*r, kMmPorPixel * escala);
    for (int m = 0; m < kMeridianos; ++m) {
        int aneis = 0;
        for (int j = 0; j < r->matAng[m]; ++j) {
            double &p = r->matAnel1[m][j + 1];
            if (calibracao != nullptr && calibracao->valida[j]) p = calibracao->a[j] + calibracao->b[j] * p;
            if (!(p > 15 && p < kPotenciaMaxima)) break;
            aneis = j + 1;
        }
        for (int j = aneis + 1; j < kPontosAnel; ++j) r->matAnel1[m][j] = r->matAnel2[m][j] = 0;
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
    if (const char *precisao = AvisoDePrecisao(*r, *det, desajuste)) {
        if (!r->aviso.empty()) r->aviso += "; ";
        r->aviso += precisao;
    }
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
        std::snprintf(numero, sizeof numero, "%.4f", Mediana(std::move(v)));
        texto += Ponto(numero) + "\r\n";
    }
    return texto;
}

}  // namespace vk::instrumento
