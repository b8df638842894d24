// The one-page report of a map page (A4 landscape): letterhead, patient,
// the map at 640 x 480 with its legend, keratometry, central values, the
// pinned reading, the indices (axial module) and the photographs. Drawn
// with QPainter in the page's 1123 x 794 design pixels, so the same page
// goes to a printer, a PDF (with real text) or a picture.
#pragma once

#include "Paginas.h"
#include "Sessao.h"
#include "Sonda.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vk::mapa {

inline constexpr int kLarguraRelatorio = 1123;
inline constexpr int kAlturaRelatorio = 794;

// The clinic's letterhead: "DadosClinica.ini" [DADOS] and "LogoClinica.bmp"
// in `pasta`; whatever is missing stays empty.
struct DadosClinica {
    QString Nome, Endereco, CidadeEst, Fone;
    QImage Logo;
};
DadosClinica LeDadosClinica(const std::filesystem::path &pasta);

struct DadosRelatorio {
    int tipo = 1;  // 1..6: index of the window's page + 1
    const Sessao *sessao = nullptr;
    OpcoesPagina opcoes;          // overlay switches and ListaMarcas
    LeituraSonda fixadaCor, fixadaAbs;  // the pinned columns
    int PontoCliqueX = 1000, PontoCliqueY = 1000;
    QImage fotoFrontal, fotoLateral;    // null when absent
    QImage imagem3D;                    // kind 2: the chart's 640 x 480 picture
    QImage tabelaRelatorio;             // kind 4
    std::string lblMenorThre, lblMaiorThre;
    std::array<RotulosZona, kZonas> rotulos{};
    TextosCentrais centrais;
    std::string aviso;                  // empty: no notice
    DadosClinica clinica;
};

// The report of a computed session as the map window prints it right after
// opening: menus as they open, no pinned reading or marks, the tabular
// page at meridian 90, no photographs, the clinic's data from `pastaClinica`.
// Starts the threshold slider as the pages' first drawing does. The 3D
// picture (kind 2) is the caller's: drawing it needs OpenGL.
DadosRelatorio RelatorioDaSessao(Sessao &sessao, int tipo, const std::filesystem::path &pastaClinica);

// The report's caption ("Relatorio - Mapa Tangencial"): the preview
// window's title and the PDF's title.
QString TituloRelatorio(const Sessao &sessao);

// The name proposed for the report's PDF: patient, eye and exam date (and
// the page), with nothing a file name cannot hold ("Maria da Silva - Olho
// Esquerdo - 01-02-2024 - Color.pdf").
QString NomePdfRelatorio(const DadosRelatorio &dados);

// Draws the page on a painter whose coordinates are the page's design pixels.
void DesenhaRelatorio(QPainter &pintor, const DadosRelatorio &dados);

// The legend of the report's map (118 x 480): the kind's scale, or the
// threshold swatches; blank for the tabular page.
QImage LegendaRelatorio(const DadosRelatorio &dados);

// The map area of the report (kind's map with the report overlays), 640 x 480.
QImage MapaRelatorio(const DadosRelatorio &dados);

// The page as the bytes of a one-page PDF (with real text).
QByteArray RelatorioPdf(const DadosRelatorio &dados);

// Writes the page as a PDF (".pdf") or a picture (".png" and the other
// picture formats). The reason when it could not be written.
std::optional<std::string> GravaRelatorio(const std::filesystem::path &arquivo, const DadosRelatorio &dados);

// Sets the painter so that the page's design pixels fill `alvo` (keeping
// the proportions).
void AjustaPainelRelatorio(QPainter &pintor, const QRect &alvo);

}  // namespace vk::mapa
