#include "Deteccao.h"

#include "ConsolidacaoAneis.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vk::instrumento {

namespace {

constexpr double kPasso = 0.5;           // profile sampling, px
constexpr int kJanela = 12;              // ring height envelope, +-6 px in samples
constexpr int kJanelaFundo = 10;         // background opening, +-5 px: wider than a ring
constexpr double kContrasteMinimo = 40;  // grey levels between ring and gap
// The first centre search looks for fine structure: pixels this far from
// their neighbourhood's mean. Rings of kContrasteMinimo, smoothed, stray
// about a third of it; a stricter search would refuse rings the edge
// detection reads.
constexpr double kDesvioEstrutura = 12;
constexpr double kRaioMaximo = 300;
constexpr double kSigmaSuavizacao = 1.0;  // px
constexpr int kVizinhosPoda = 4;         // meridians on each side

// Centre: circles through the first ring edges on this many rays, refined
// this many times; an edge circle scattering more is not a ring.
constexpr int kRaiosCentro = 120;
constexpr int kVoltasCentro = 4;
constexpr double kRmsCirculoMaximo = 2.5;  // px
constexpr double kPrimeiroRaioMinimo = 4;  // px
constexpr double kPrimeiroRaioMaximo = 80;
constexpr double kToleranciaPrimeiroAnel = 0.3;  // of the first ring's radius

// Along a meridian.
constexpr double kLarguraAnelMinima = 1.0;  // px between a ring's edges
constexpr double kRazaoPassoMaxima = 2.0;   // between one ring gap and the next

// A picture is a measurement when this many meridians carry at least five
// rings.
constexpr int kAneisMeridianoBom = 5;
constexpr int kMeridianosBonsMinimo = 270;

struct Plano {
    int l, a;
    std::vector<float> v;
    float at(int x, int y) const { return v[static_cast<size_t>(y) * l + x]; }
    double amostra(double x, double y) const
    {
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const double fx = x - x0, fy = y - y0;
        const float *p = v.data() + static_cast<size_t>(y0) * l + x0;
        return (p[0] * (1 - fx) + p[1] * fx) * (1 - fy) + (p[l] * (1 - fx) + p[l + 1] * fx) * fy;
    }
};

struct Borda {
    double r;
    bool subida;
};

struct Perfil {
    std::vector<float> valores;
    std::vector<Borda> bordas;
};

// Samples the picture from (cx, cy) along (dx, dy) until the border.
void Amostra(const Plano &p, double cx, double cy, double dx, double dy, std::vector<float> &saida)
{
    saida.clear();
    for (double r = 0; r <= kRaioMaximo; r += kPasso) {
        const double x = cx + r * dx, y = cy + r * dy;
        if (x < 0 || y < 0 || x >= p.l - 1 || y >= p.a - 1) break;
        saida.push_back(static_cast<float>(p.amostra(x, y)));
    }
}

// Running minimum or maximum over +-raio samples.
void Filtro(const std::vector<float> &v, int raio, bool maximo, std::vector<float> &saida)
{
    // The window [i - raio, i + raio], cut at the ends, slides over a queue
    // of candidate indices whose values only fall (maximum) or only rise
    // (minimum): each index enters and leaves once, so the filter costs the
    // same whatever the window's width.
    const int n = static_cast<int>(v.size());
    saida.resize(n);
    std::vector<int> fila(static_cast<size_t>(n));
    int inicio = 0, fim = 0, proximo = 0;
    auto domina = [&](float a, float b) { return maximo ? a >= b : a <= b; };
    for (int i = 0; i < n; ++i) {
        for (const int ultimo = std::min(n - 1, i + raio); proximo <= ultimo; ++proximo) {
            while (fim > inicio && domina(v[proximo], v[fila[fim - 1]])) --fim;
            fila[fim++] = proximo;
        }
        while (fila[inicio] < i - raio) ++inicio;
        saida[i] = v[fila[inicio]];
    }
}

// Edges of the bright rings along a profile. The rings add light on top of
// the pupil, the iris and the step between them; a grey opening wider than
// a ring (erosion, then dilation) keeps that background, steps included,
// and drops the rings. Edges are where the remaining ring signal crosses
// half its local height. The list starts at the first edge and ends where
// the ring contrast ends.
void Bordas(Perfil &perfil)
{
    const auto &v = perfil.valores;
    const int n = static_cast<int>(v.size());
    perfil.bordas.clear();
    std::vector<float> erodido, fundo, sinal(n), altura;
    Filtro(v, kJanelaFundo, false, erodido);
    Filtro(erodido, kJanelaFundo, true, fundo);
    for (int i = 0; i < n; ++i) sinal[i] = v[i] - fundo[i];
    Filtro(sinal, kJanela, true, altura);
    for (int i = 0; i + 1 < n; ++i) {
        const bool valido = altura[i] >= kContrasteMinimo && altura[i + 1] >= kContrasteMinimo;
        if (!valido) {
            if (!perfil.bordas.empty()) return;
            continue;
        }
        const double d0 = sinal[i] - altura[i] / 2, d1 = sinal[i + 1] - altura[i + 1] / 2;
        if ((d0 < 0) == (d1 < 0)) continue;
        const double f = d0 / (d0 - d1);
        perfil.bordas.push_back({(i + f) * kPasso, d1 > d0});
    }
}

struct Circulo {
    double cx = 0, cy = 0, r = 0, rms = 1e9;
};

Circulo AjustaCirculo(const std::vector<std::array<double, 2>> &pts)
{
    Circulo c;
    if (pts.size() < 8) return c;
    // Kasa fit: x^2 + y^2 + D x + E y + F = 0, centred for conditioning.
    double mx = 0, my = 0;
    for (const auto &p : pts) mx += p[0], my += p[1];
    mx /= pts.size();
    my /= pts.size();
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (const auto &p : pts) {
        const double x = p[0] - mx, y = p[1] - my, z = x * x + y * y;
        sxx += x * x, sxy += x * y, syy += y * y, sx += x, sy += y, sxz += x * z, syz += y * z, sz += z;
    }
    const double n = static_cast<double>(pts.size());
    // Solve [sxx sxy sx; sxy syy sy; sx sy n] [D E F] = -[sxz syz sz].
    const double m[3][4] = {{sxx, sxy, sx, -sxz}, {sxy, syy, sy, -syz}, {sx, sy, n, -sz}};
    double a[3][4];
    std::copy(&m[0][0], &m[0][0] + 12, &a[0][0]);
    for (int col = 0; col < 3; ++col) {
        int piv = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(a[r][col]) > std::abs(a[piv][col])) piv = r;
        if (std::abs(a[piv][col]) < 1e-12) return c;
        for (int k = 0; k < 4; ++k) std::swap(a[col][k], a[piv][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 4; ++k) a[r][k] -= f * a[col][k];
        }
    }
    const double D = a[0][3] / a[0][0], E = a[1][3] / a[1][1], F = a[2][3] / a[2][2];
    c.cx = -D / 2 + mx;
    c.cy = -E / 2 + my;
    const double r2 = D * D / 4 + E * E / 4 - F;
    if (r2 <= 0) return c;
    c.r = std::sqrt(r2);
    double soma = 0;
    for (const auto &p : pts) {
        const double d = std::hypot(p[0] - c.cx, p[1] - c.cy) - c.r;
        soma += d * d;
    }
    c.rms = std::sqrt(soma / n);
    return c;
}

double Mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    const auto meio = v.begin() + v.size() / 2;
    std::nth_element(v.begin(), meio, v.end());
    return *meio;
}

// A first guess of the centre: the middle of the fine structure (the rings),
// then the darkest spot near it (the opening of the target).
bool CentroInicial(const Plano &p, double &cx, double &cy)
{
    const int l = p.l, a = p.a;
    std::vector<double> integral(static_cast<size_t>(l + 1) * (a + 1), 0.0);
    for (int y = 0; y < a; ++y) {
        double linha = 0;
        for (int x = 0; x < l; ++x) {
            linha += p.at(x, y);
            integral[(y + 1) * (l + 1) + x + 1] = integral[y * (l + 1) + x + 1] + linha;
        }
    }
    const auto media = [&](int x, int y, int raio) {
        const int x0 = std::max(0, x - raio), y0 = std::max(0, y - raio);
        const int x1 = std::min(l, x + raio + 1), y1 = std::min(a, y + raio + 1);
        const double s = integral[y1 * (l + 1) + x1] - integral[y0 * (l + 1) + x1] - integral[y1 * (l + 1) + x0] +
                         integral[y0 * (l + 1) + x0];
        return s / ((x1 - x0) * (y1 - y0));
    };
    double sx = 0, sy = 0, n = 0;
    for (int y = 4; y < a - 4; y += 2)
        for (int x = 4; x < l - 4; x += 2)
            if (std::abs(p.at(x, y) - media(x, y, 4)) > kDesvioEstrutura) sx += x, sy += y, n += 1;
    if (n < 500) return false;
    cx = sx / n;
    cy = sy / n;
    double melhor = 1e9;
    const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
    for (int y = std::max(6, y0 - 50); y <= std::min(a - 7, y0 + 50); ++y)
        for (int x = std::max(6, x0 - 50); x <= std::min(l - 7, x0 + 50); ++x) {
            const double m = media(x, y, 5);
            if (m < melhor) melhor = m, cx = x, cy = y;
        }
    return true;
}

// Camera noise of a few grey levels per pixel moves the half-height
// crossings of the narrow inner rings by tenths of a pixel; a Gaussian of
// about one pixel takes most of it out while the rings, several pixels
// wide, keep their edges where they were.
Plano Suavizado(const Imagem &imagem)
{
    cv::Mat entrada(imagem.altura, imagem.largura, CV_8UC1, const_cast<std::uint8_t *>(imagem.pixels.data()));
    cv::Mat flutuante, suave;
    entrada.convertTo(flutuante, CV_32F);
    cv::GaussianBlur(flutuante, suave, cv::Size(0, 0), kSigmaSuavizacao, kSigmaSuavizacao, cv::BORDER_REPLICATE);
    Plano p{imagem.largura, imagem.altura, {}};
    p.v.assign(suave.ptr<float>(0), suave.ptr<float>(0) + suave.total());
    return p;
}

std::array<double, 2> Direcao(int linha)
{
    const double a = (linha + 1) * std::numbers::pi / 180.0;
    return {std::cos(a), std::sin(a)};
}

// Pupil box: the background in the gaps between rings is dark over the
// pupil and brighter over the iris; the box holds the places where it
// rises (2nd to 98th percentile, against stray meridians).
void EstimaPupila(const std::vector<std::vector<float>> &perfis, const std::vector<std::vector<Borda>> &bordas,
                  Deteccao &d)
{
    std::vector<double> centrais, externos;
    for (int m = 0; m < kMeridianos; ++m) {
        const auto &v = perfis[m];
        const auto &b = bordas[m];
        if (d.ultimo[m] < 0 || b.empty()) continue;
        const int fimDisco = static_cast<int>((b[0].r - 2) / kPasso);
        for (int i = 4; i < fimDisco; ++i) centrais.push_back(v[i]);
        for (int g = std::max(0, d.ultimo[m] - 4); g < d.ultimo[m]; ++g) {
            const int i0 = static_cast<int>(b[2 * g + 1].r / kPasso) + 2, i1 = static_cast<int>(b[2 * g + 2].r / kPasso) - 2;
            if (i1 > i0) externos.push_back(*std::min_element(v.begin() + i0, v.begin() + i1));
        }
    }
    const double nivelPupila = Mediana(centrais), nivelIris = Mediana(externos);
    if (nivelIris - nivelPupila >= 20) {
        const double limiar = (nivelPupila + nivelIris) / 2;
        std::vector<double> xs, ys;
        for (int m = 0; m < kMeridianos; ++m) {
            const auto &v = perfis[m];
            const auto &b = bordas[m];
            double rAntes = 0, vAntes = nivelPupila;
            for (int g = 0; g < d.ultimo[m]; ++g) {
                const int i0 = static_cast<int>(b[2 * g + 1].r / kPasso) + 2, i1 = static_cast<int>(b[2 * g + 2].r / kPasso) - 2;
                if (i1 <= i0) break;
                const double valor = *std::min_element(v.begin() + i0, v.begin() + i1);
                const double r = (b[2 * g + 1].r + b[2 * g + 2].r) / 2;
                if (valor > limiar) {
                    const double rb = rAntes + (r - rAntes) * (limiar - vAntes) / (valor - vAntes);
                    const auto dir = Direcao(m);
                    xs.push_back(d.centroX + rb * dir[0]);
                    ys.push_back(d.centroY + rb * dir[1]);
                    break;
                }
                rAntes = r;
                vAntes = valor;
            }
        }
        if (xs.size() >= 180) {
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            const size_t baixo = xs.size() / 50, alto = xs.size() - 1 - xs.size() / 50;
            d.pupila = {static_cast<int>(std::lround(xs[baixo])), static_cast<int>(std::lround(ys[baixo])),
                        static_cast<int>(std::lround(xs[alto])), static_cast<int>(std::lround(ys[alto]))};
            if (d.pupila[0] + d.pupila[1] <= 0) d.pupila = {0, 0, 0, 0};
        }
    }
}

// A ring point far from the same ring on the neighbouring meridians is not
// that ring (an eyelash, a reflection, a skipped edge): the meridian ends
// before it.
void PodaPorVizinhos(Deteccao &d)
{
    for (int j = 0; j < kPontosAnel; ++j) {
        std::array<int, kMeridianos> novo = d.ultimo;
        std::vector<double> vizinhos;
        for (int m = 0; m < kMeridianos; ++m) {
            if (d.ultimo[m] < j) continue;
            vizinhos.clear();
            for (int k = -kVizinhosPoda; k <= kVizinhosPoda; ++k) {
                const int mm = (m + k + kMeridianos) % kMeridianos;
                if (k != 0 && d.ultimo[mm] >= j) vizinhos.push_back(d.distancia[mm][j]);
            }
            if (vizinhos.size() < 3) {
                novo[m] = j - 1;
                continue;
            }
            const double med = Mediana(vizinhos);
            const double periodo = j > 0 ? d.distancia[m][j] - d.distancia[m][j - 1] : d.distancia[m][0];
            if (std::abs(d.distancia[m][j] - med) > std::max(1.5, 0.25 * periodo)) novo[m] = j - 1;
        }
        d.ultimo = novo;
    }
}

// Around the centre guess the profiles swing by less than the ring
// contrast the edges need, yet by more than noise of a flat picture: rings
// too faint to be measured.
bool ContrasteBaixo(const Plano &p, double cx, double cy)
{
    std::vector<double> amplitudes;
    std::vector<float> v, minimo, maximo;
    for (int k = 0; k < 36; ++k) {
        const double a = k * 2 * std::numbers::pi / 36;
        Amostra(p, cx, cy, std::cos(a), std::sin(a), v);
        if (v.size() < 200) continue;
        v.resize(200);
        Filtro(v, kJanela, false, minimo);
        Filtro(v, kJanela, true, maximo);
        std::vector<double> local;
        for (size_t i = 20; i < v.size(); ++i) local.push_back(maximo[i] - minimo[i]);
        amplitudes.push_back(Mediana(local));
    }
    const double amplitude = Mediana(amplitudes);
    return amplitude > kContrasteMinimo / 4 && amplitude < kContrasteMinimo;
}

// Circles through the first two rings' edges on kRaiosCentro rays, refined
// from the guess: the centre is where they are centred. The radius of the
// first edge circle comes back in `primeiroRaio`.
const char *RefinaCentro(const Plano &p, double &cx, double &cy, double &primeiroRaio)
{
    Circulo primeiro;
    Perfil perfil;
    for (int volta = 0; volta < kVoltasCentro; ++volta) {
        std::array<std::vector<std::array<double, 2>>, 4> pontos;
        for (int k = 0; k < kRaiosCentro; ++k) {
            const double a = k * 2 * std::numbers::pi / kRaiosCentro;
            Amostra(p, cx, cy, std::cos(a), std::sin(a), perfil.valores);
            Bordas(perfil);
            const auto &b = perfil.bordas;
            if (b.size() < 4 || !b[0].subida || b[1].subida || !b[2].subida || b[3].subida) continue;
            for (int e = 0; e < 4; ++e) pontos[e].push_back({cx + b[e].r * std::cos(a), cy + b[e].r * std::sin(a)});
        }
        double sx = 0, sy = 0;
        int n = 0;
        for (int e = 0; e < 4; ++e) {
            if (static_cast<int>(pontos[e].size()) < kRaiosCentro / 2) continue;
            const Circulo c = AjustaCirculo(pontos[e]);
            if (c.rms > kRmsCirculoMaximo) continue;
            if (e == 0) primeiro = c;
            sx += c.cx, sy += c.cy, ++n;
        }
        if (n < 1 || primeiro.r <= 0) return "o centro do padrão de anéis não foi encontrado";
        cx = sx / n;
        cy = sy / n;
    }
    if (primeiro.r < kPrimeiroRaioMinimo || primeiro.r > kPrimeiroRaioMaximo)
        return "o primeiro anel tem tamanho implausível";
    primeiroRaio = primeiro.r;
    return nullptr;
}

// The ring points of one meridian, innermost first, until the rings stop
// or break the spacing of the ones before; `ultimo` is left at the last.
void MedeMeridiano(const std::vector<Borda> &b, double primeiroRaio, int m, Deteccao &d)
{
    int n = 0;
    for (int j = 0; j < kPontosAnel; ++j) {
        if (2 * j + 1 >= static_cast<int>(b.size())) break;
        const Borda &sobe = b[2 * j], &desce = b[2 * j + 1];
        if (!sobe.subida || desce.subida || desce.r - sobe.r < kLarguraAnelMinima) break;
        // The smoothing moves both edges of a ring of radius r inward by
        // sigma^2 / 2r (its curvature); put the midpoint back.
        double meio = (sobe.r + desce.r) / 2;
        meio += kSigmaSuavizacao * kSigmaSuavizacao / (2 * meio);
        if (j == 0 && std::abs(sobe.r - primeiroRaio) > kToleranciaPrimeiroAnel * primeiroRaio) break;
        if (j >= 2) {
            const double antes = d.distancia[m][j - 1] - d.distancia[m][j - 2];
            const double agora = meio - d.distancia[m][j - 1];
            if (agora < antes / kRazaoPassoMaxima || agora > kRazaoPassoMaxima * antes) break;
        }
        d.distancia[m][j] = meio;
        n = j + 1;
    }
    // A meridian cut short (eyelid, lashes, picture border) may have lost
    // the outer edge of its last ring to the cut itself.
    if (n < kPontosAnel) n = std::max(0, n - 1);
    d.ultimo[m] = n - 1;
}

}  // namespace

std::optional<Deteccao> DetectaAneis(const Imagem &imagem, std::string *motivo)
{
    const auto falha = [&](const char *m) -> std::optional<Deteccao> {
        if (motivo) *motivo = m;
        return std::nullopt;
    };
    if (imagem.largura != kLargura || imagem.altura != kAltura ||
        imagem.pixels.size() != static_cast<size_t>(kLargura) * kAltura)
        return falha("a imagem não tem 640 x 480 pixels");

    const Plano p = Suavizado(imagem);
    double cx = 0, cy = 0, primeiroRaio = 0;
    if (!CentroInicial(p, cx, cy)) {
        if (ContrasteBaixo(p, kEixoX, kEixoY)) return falha("o contraste dos anéis é baixo demais");
        return falha("nenhum padrão de anéis na imagem");
    }
    if (const char *erro = RefinaCentro(p, cx, cy, primeiroRaio)) {
        // Rings that are there but too faint for the edges are a contrast
        // problem, not a missing pattern.
        if (ContrasteBaixo(p, cx, cy)) return falha("o contraste dos anéis é baixo demais");
        return falha(erro);
    }

    Deteccao d;
    d.centroX = cx;
    d.centroY = cy;
    d.ultimo.fill(-1);
    std::vector<std::vector<float>> perfis(kMeridianos);
    std::vector<std::vector<Borda>> bordas(kMeridianos);
    Perfil perfil;
    for (int m = 0; m < kMeridianos; ++m) {
        const auto dir = Direcao(m);
        Amostra(p, cx, cy, dir[0], dir[1], perfil.valores);
        Bordas(perfil);
        MedeMeridiano(perfil.bordas, primeiroRaio, m, d);
        perfis[m] = perfil.valores;
        bordas[m] = perfil.bordas;
    }

    PodaPorVizinhos(d);
    if (!ConsolidaAneis(d, motivo)) return std::nullopt;

    int bons = 0;
    for (int m = 0; m < kMeridianos; ++m)
        if (d.ultimo[m] >= kAneisMeridianoBom - 1) ++bons;
    if (bons < kMeridianosBonsMinimo) return falha("anéis insuficientes na imagem");

    EstimaPupila(perfis, bordas, d);
    return d;
}

}  // namespace vk::instrumento
