/*
 * Carries out the three exported entries of a surface map module, each wrapped in a catch-all that
 * turns any exception into 0. InfoMapa writes four lines to the given stream. ProcessaMapa checks
 * its inputs, builds the window's input (exam centre and pupil, patient header lines, folders, the
 * program's exam action), computes the map and runs the window modally. Visualizar computes the
 * map and writes the thumbnail to the output stream. A namespace-scope initialiser calls
 * MantemBibliotecas and MantemModuloCarregado once, when the module's statics are initialised,
 * before any entry runs.
 */
#include "EntradaSuperficie.h"
#include "AcaoExame.h"
#include "Ajuda.h"
#include "MantemBibliotecasQt.h"
#include "AplicacaoDaChamada.h"

#include "Curvatura.h"
#include "DesenhoSuperficie.h"
#include "Entradas.h"
#include "JanelaSuperficie.h"
#include "Miniatura.h"
#include "Modulo.h"
#include "PastaDados.h"
#include "vkfluxo.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>

#include <cmath>
#include <memory>

namespace vk::superficie {

namespace {

// The photographs are not shown, but one that is not a bitmap ends the
// call as it ends a map window's.
bool ImagemValida(VKFluxo *fluxo)
{
    // The decoded image is only a check; it is discarded on return.
    QImage imagem;
    return vk::mapa::LeFotoDaChamada(fluxo, imagem);
}

Exame ExameDe(double cx, double cy, const TPupila *pupila)
{
    Exame e;
    // Rounded with the current rounding mode, which is ties-to-even by default: 319.5 and 320.5
    // both give 320.
    e.CentroX = static_cast<int>(std::nearbyint(cx));
    e.CentroY = static_cast<int>(std::nearbyint(cy));
    // Summed in 64 bits: two large coordinates must not overflow into a
    // "pupil found".
    if (pupila && static_cast<long long>(pupila->Esquerda) + pupila->Topo > 0) e.Pupila = *pupila;
    // With no pupil, or a sum of zero or less (Esquerda 0, Topo 0), e.Pupila keeps its default
    // value.
    return e;
}

// The module's window types stay registered with Qt: the module and the
// Qt libraries it brings stay mapped.
void MantemBibliotecas() { MantemBibliotecasQt({"Qt6PrintSupport", "Qt6Network"}); }
// The comma expression runs both calls during static initialisation; the true it yields is never
// read. The address passed is that of a function inside this module.
const bool gMantido =
    (MantemBibliotecas(), vk::MantemModuloCarregado(reinterpret_cast<const void *>(&MantemBibliotecas)), true);

}  // namespace

std::int32_t ExecutaInfoMapa(TipoSuperficie tipo, VKFluxo *Saida)
{
    try {
        // A null stream gives 0 before the description is looked up.
        if (Saida == nullptr) return 0;
        const DescricaoMapa &d = Descricao(tipo);
        // The page count matches the window's tabs: JanelaSuperficie adds a third, "Coeficientes",
        // only for aberrations.
        const char *paginas = tipo == TipoSuperficie::Aberracoes ? "3" : "2";
        return vk::escreveLinhas(Saida, {d.titulo, "1", paginas, d.versao}) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::int32_t ExecutaProcessaMapa(TipoSuperficie tipo, const ArgumentosProcessaMapa &a)
{
    try {
        // The window is a QDialog, so a core-only or GUI-only application instance is refused
        // here.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) return 0;
        if (a.MatAnel1 == nullptr || a.MatAnel2 == nullptr || a.MatAng == nullptr) return 0;
        if (!ImagemValida(a.ImagemFrontal) || !ImagemValida(a.ImagemLateral)) return 0;
        EntradaJanelaSuperficie entrada;
        entrada.tipo = tipo;
        entrada.exame = ExameDe(a.CentroX, a.CentroY, a.Pupila);
        if (a.DadosPac != nullptr) {
            const auto bytes = vk::leTudo(a.DadosPac);
            entrada.cabecalho = vk::divideLinhas(std::string(bytes.begin(), bytes.end()));
        }
        const std::filesystem::path pasta = QCoreApplication::applicationDirPath().toStdString();
        entrada.pastaPrograma = vk::PastaDeDados(pasta);
        entrada.pastaAjuda = vk::PastaAjudaDoPrograma().toStdString();
        entrada.acaoExame = vk::mapa::AcaoExameAtual();
        auto mapa = std::make_shared<MapaSuperficie>();
        // With no ParamMapa the correction factor is 0.
        const double fator = a.ParamMapa ? a.ParamMapa->FatorCorrecao : 0;
        // On failure the map is dropped and only the reason reaches the window, which still opens
        // and shows it.
        if (auto erro = CalculaMapaSuperficie(tipo, *a.MatAnel1, *a.MatAnel2, *a.MatAng, fator, *mapa))
            entrada.erro = *erro;
        else
            entrada.mapa = std::move(mapa);
        // The caller's handle is taken as the parent QWidget pointer. The unique_ptr destroys the
        // window when this call returns.
        auto janela = std::make_unique<JanelaSuperficie>(std::move(entrada), reinterpret_cast<QWidget *>(a.Handle));
        janela->setWindowModality(Qt::ApplicationModal);
        janela->exec();
        return 2;  // the window is only ever closed, which is a cancel
    } catch (...) {
        return 0;
    }
}

std::int32_t ExecutaVisualizar(TipoSuperficie tipo, const ArgumentosVisualizar &a)
{
    try {
        if (a.Saida == nullptr || a.MatAnel1 == nullptr || a.MatAnel2 == nullptr || a.MatAng == nullptr) return 0;
        // Kept alive until the call returns, for as long as the map is computed and drawn.
        mapa::AplicacaoDaChamada aplicacao;
        // Unlike ProcessaMapa, a missing frontal image is accepted here; only a present one is
        // checked.
        if (a.ImagemFrontal != nullptr && !ImagemValida(a.ImagemFrontal)) return 0;
        auto mapa = std::make_unique<MapaSuperficie>();
        const bool temMapa =
            !CalculaMapaSuperficie(tipo, *a.MatAnel1, *a.MatAnel2, *a.MatAng, a.FatorCorrecao, *mapa).has_value();
        // Miniatura then draws from these -1 entries instead of whatever the failed computation
        // left in Alcance.
        if (!temMapa) std::fill(std::begin(mapa->Alcance), std::end(mapa->Alcance), -1);
        if (!vk::mapa::EscreveBitmapWindows32(Miniatura(*mapa), a.Saida)) return 0;
        // Rewinding lets the caller read the bitmap from its first byte.
        a.Saida->Posiciona(a.Saida, 0, VK_ORIGEM_INICIO);
        if (a.Resultado != nullptr) {
            *a.Resultado = TResultadoVisualizar{};
            a.Resultado->MaiorDioptria = vk::mapa::MaiorDioptria(*a.MatAnel1, *a.MatAng);
        }
        // 0 even though a thumbnail was written, when the exam gave no map.
        return temMapa ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace vk::superficie
