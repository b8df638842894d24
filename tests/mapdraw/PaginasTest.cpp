// The map pages' overlays: where the pupil lands, and which overlay lies on
// top where two of them meet, page by page and module by module.
#include "Mapas.h"
#include "Paginas.h"
#include "Relatorio.h"
#include "SessaoTeste.h"
#include "Sobreposicoes.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace vk::mapa {
namespace {

constexpr QRgb kPreto = 0xFF000000u;

// What one overlay alone does to a picture: for each pixel, nothing, a
// colour painted over it, or the inversion of what lies under it. Found by
// drawing it on two plain pictures of colours no overlay uses.
struct Efeito {
    enum Tipo : unsigned char { Nada, Pinta, Inverte };
    std::vector<Tipo> tipo;
    std::vector<QRgb> cor;
    int pixels = 0;
};

Efeito EfeitoDe(const std::function<void(QImage &)> &desenha)
{
    constexpr QRgb kFundoA = 0xFF010203u, kFundoB = 0xFF0A0B0Cu;
    QImage a = NovoMapa(kLarguraMapaTela, kAlturaMapaTela), b = a;
    a.fill(kFundoA);
    b.fill(kFundoB);
    desenha(a);
    desenha(b);
    Efeito e;
    e.tipo.assign(size_t(a.width()) * a.height(), Efeito::Nada);
    e.cor.assign(e.tipo.size(), 0);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            const size_t i = size_t(y) * a.width() + x;
            if (pa == kFundoA && pb == kFundoB) continue;
            ++e.pixels;
            if (pa == (kFundoA ^ 0x00FFFFFFu) && pb == (kFundoB ^ 0x00FFFFFFu)) {
                e.tipo[i] = Efeito::Inverte;
            } else {
                EXPECT_EQ(pa, pb) << "overlay blends at " << x << "," << y;
                e.tipo[i] = Efeito::Pinta;
                e.cor[i] = pa;
            }
        }
    return e;
}

void Aplica(const Efeito &e, QImage &imagem)
{
    auto *p = reinterpret_cast<QRgb *>(imagem.bits());
    for (size_t i = 0; i < e.tipo.size(); ++i) {
        if (e.tipo[i] == Efeito::Pinta) p[i] = e.cor[i];
        else if (e.tipo[i] == Efeito::Inverte) p[i] ^= 0x00FFFFFFu;
    }
}

// A session whose map covers the whole page (43 D out to 400 px), with a
// pupil and three keratometry zones around the centre. A correction factor
// of 0.3 mm/px makes the zones small (radii round(3 / 0.3 x 0.77) div 2 = 4,
// 6 and 9 px) and the grid dense (every round(0.77 / 0.3) = 3 px), so that
// every overlay crosses the others near the centre.
std::unique_ptr<Sessao> SessaoComSobreposicoes(Modulo modulo)
{
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; }, 400);
    s->ModuloMapa = modulo;
    s->CentroX = 320;
    s->CentroY = 240;
    s->FatorCorrecao = 0.3;
    s->Pupila = {300, 225, 340, 255};
    s->Limiar.Position = 80;
    for (int z = 0; z < kZonas; ++z) {
        s->Ceratometria[z].EixoCurvo = 30;
        s->Ceratometria[z].EixoPlano = 120;
    }
    return s;
}

TEST(Paginas, CadaSobreposicaoCobreAsAnterioresNaOrdemDaPagina)
{
    const int cx = 246, cy = 185;  // round(320 x 0.77), round(240 x 0.77)
    enum Camada { Rotulos, Circulo, Pupila, Zonas, Cruz8, Cruz4, Grade_, Marcas };
    const struct {
        Modulo modulo;
        TipoMapa tipo;
        std::vector<Camada> ordem;
    } casos[] = {
        {Modulo::Axial, TipoMapa::Cor, {Rotulos, Circulo, Pupila, Zonas, Cruz8, Grade_, Marcas}},
        {Modulo::Axial, TipoMapa::Limiar, {Rotulos, Circulo, Pupila, Cruz8, Grade_, Zonas}},
        {Modulo::Axial, TipoMapa::Absoluto, {Rotulos, Circulo, Pupila, Cruz8, Grade_, Zonas, Marcas}},
        {Modulo::Axial, TipoMapa::Numerico, {Rotulos, Circulo}},
        {Modulo::Tangencial, TipoMapa::Cor, {Rotulos, Circulo, Pupila, Zonas, Cruz8, Grade_, Marcas}},
        {Modulo::Tangencial, TipoMapa::Limiar, {Rotulos, Circulo, Pupila, Cruz4, Grade_}},
        {Modulo::Tangencial, TipoMapa::Absoluto, {Rotulos, Circulo, Pupila, Cruz4, Grade_, Zonas, Marcas}},
    };
    for (const auto &c : casos) {
        const std::string nome = std::to_string(int(c.modulo)) + "/" + std::to_string(int(c.tipo));
        auto s = SessaoComSobreposicoes(c.modulo);
        OpcoesPagina opcoes = OpcoesDaSessao(*s);
        opcoes.ListaMarcas = {"250%180%M"};
        const QImage nu = MapaNu(*s, c.tipo);
        const QImage pagina = ComporPagina(*s, c.tipo, nu, nullptr, opcoes);

        const auto efeito = [&](Camada camada) {
            return EfeitoDe([&](QImage &imagem) {
                switch (camada) {
                case Rotulos: RotulosAngulo(imagem, 170, cx, cy, 7, Qt::yellow); break;
                case Circulo: CirculoPontilhado(imagem, cx, cy, 160, Qt::yellow); break;
                case Pupila: DesenhaPupila(imagem, s->Pupila, 0.77); break;
                case Zonas: EixosCeratometria(imagem, cx, cy, opcoes.Zonas, 0.77, opcoes.Eixos, s->Tabela); break;
                case Cruz8: CruzCentro(imagem, cx, cy, 8); break;
                case Cruz4: CruzCentro(imagem, cx, cy, 4); break;
                case Grade_: Grade(imagem, 0.77, 0.3); break;
                case Marcas: DesenhaMarcas(imagem, opcoes.ListaMarcas); break;
                }
            });
        };
        QImage esperada = NovoMapa(kLarguraMapaTela, kAlturaMapaTela);
        ComporMapa(nu, esperada, nullptr);
        // How many pixels the order decides: two overlays that both touch
        // the pixel, with different results.
        std::vector<Efeito> efeitos;
        efeitos.reserve(c.ordem.size());
        for (const Camada camada : c.ordem) {
            efeitos.push_back(efeito(camada));
            EXPECT_GT(efeitos.back().pixels, 0) << nome << " camada " << camada;
            Aplica(efeitos.back(), esperada);
        }
        int decididos = 0;
        for (qsizetype i = 0; i < esperada.sizeInBytes() / 4; ++i) {
            int pintam = 0;
            QRgb primeira = 0;
            bool diferem = false;
            for (const Efeito &e : efeitos) {
                if (e.tipo[i] == Efeito::Nada) continue;
                const QRgb r = e.tipo[i] == Efeito::Inverte ? 1 : e.cor[i];
                diferem = diferem || (pintam > 0 && r != primeira);
                if (pintam++ == 0) primeira = r;
            }
            decididos += diferem;
        }
        if (c.ordem.size() > 2) {
            EXPECT_GT(decididos, 50) << nome;
        }

        int erros = 0;
        for (int y = 0; y < kAlturaMapaTela; ++y)
            for (int x = 0; x < kLarguraMapaTela; ++x)
                if (pagina.pixel(x, y) != esperada.pixel(x, y) && erros++ < 5)
                    ADD_FAILURE() << nome << ": pixel " << x << "," << y << " " << std::hex << pagina.pixel(x, y)
                                  << " esperado " << esperada.pixel(x, y);
    }
}

TEST(Paginas, PupilaNaCaixaDoExameVezesAEscala)
{
    // The ellipse fills the box (round(0.77 l), round(0.77 t)) to
    // (round(0.77 r), round(0.77 b)), right and bottom edges excluded; the
    // box counts from the picture's corner, not from the map's centre.
    // 0.77 x 150, 250 and 350 are 115.5, 192.5 and 269.5: ties to even.
    const struct { TPupila caixa; int esquerda, topo, direita, base; } casos[] = {
        {{300, 225, 340, 255}, 231, 173, 262, 196},
        {{250, 150, 350, 250}, 192, 116, 270, 192},
        {{280, 200, 300, 300}, 216, 154, 231, 231},
    };
    for (const auto &c : casos) {
        for (const int centroX : {320, 330}) {  // the map's centre does not move the pupil
            auto s = SessaoComSobreposicoes(Modulo::Axial);
            s->CentroX = centroX;
            s->Pupila = c.caixa;
            OpcoesPagina opcoes = OpcoesDaSessao(*s);
            opcoes.MostrarGrade = false;
            opcoes.Ceratometria = false;
            const QImage pagina = ComporPagina(*s, TipoMapa::Cor, MapaNu(*s, TipoMapa::Cor), nullptr, opcoes);
            // Black inside the map's disc (301 x 0.77 = 231 px) is the pupil's
            // pen; the map leaves row 0 and column 0 black (it is drawn one
            // pixel right and down).
            const int cx = CentroTela(centroX) + 1, cy = CentroTela(240) + 1;
            int esquerda = 10000, topo = 10000, direita = -1, base = -1;
            for (int y = 1; y < kAlturaMapaTela; ++y)
                for (int x = 1; x < kLarguraMapaTela; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 225 * 225 && pagina.pixel(x, y) == kPreto) {
                        esquerda = std::min(esquerda, x);
                        direita = std::max(direita, x);
                        topo = std::min(topo, y);
                        base = std::max(base, y);
                    }
            const std::string nome = std::to_string(c.caixa.Esquerda) + " centro " + std::to_string(centroX);
            EXPECT_EQ(esquerda, c.esquerda) << nome;
            EXPECT_EQ(topo, c.topo) << nome;
            EXPECT_EQ(direita, c.direita - 1) << nome;
            EXPECT_EQ(base, c.base - 1) << nome;
        }
    }
}

TEST(Relatorio, CentroNosLimitesDoIntNaoTransbordaENadaCaiNoMapa)
{
    // A damaged exam can carry a centre at the ends of the int range; the
    // report's overlays offset it (the dotted circle sits 4 pixels right),
    // and every map kind must still come out, simply empty.
    for (const int centro : {INT_MAX, INT_MAX - 3, INT_MIN}) {
        auto s = SessaoComSobreposicoes(Modulo::Axial);
        s->CentroX = centro;
        s->CentroY = centro;
        for (const int tipo : {1, 3, 5, 6}) {
            DadosRelatorio d;
            d.tipo = tipo;
            d.sessao = s.get();
            d.opcoes = OpcoesDaSessao(*s);
            // The grid and the pupil are placed from the picture's corner,
            // wherever the centre is.
            d.opcoes.MostrarGrade = false;
            d.opcoes.MostrarPupila = false;
            const QImage mapa = MapaRelatorio(d);
            const auto cores = teste::Cores(mapa);
            EXPECT_EQ(cores.size(), 1u) << "centre " << centro << " kind " << tipo;
            EXPECT_EQ(*cores.begin(), 0xFFFFFFFFu) << "centre " << centro << " kind " << tipo;
        }
    }
}

}  // namespace
}  // namespace vk::mapa
