// The one-page report of a surface map (A4 landscape, the same page design
// pixels as the curvature maps' report): letterhead, patient, the map with
// its legend, the summary, the pinned reading, or the Zernike table.
#pragma once

#include "DesenhoSuperficie.h"
#include "Relatorio.h"

#include <QPainter>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk::superficie {

enum class PaginaRelatorio { Cor, Numerico, Coeficientes };

struct DadosRelatorioSuperficie {
    const MapaSuperficie *mapa = nullptr;
    Exame exame;
    std::vector<std::string> cabecalho;  // the exam header's seven lines
    PaginaRelatorio pagina = PaginaRelatorio::Cor;
    Leitura fixada;                      // the pinned probe reading, if any
    vk::mapa::DadosClinica clinica;
};

// Page names as the report's title shows them.
const char *NomePagina(PaginaRelatorio pagina);

// The 640 x 480 table of the Zernike coefficients of both pupils.
QImage TabelaCoeficientes(const MapaSuperficie &mapa, QColor fundo, QColor texto);

void DesenhaRelatorioSuperficie(QPainter &pintor, const DadosRelatorioSuperficie &dados);

// Writes the page as a PDF (".pdf") or a picture (".png", ".bmp", ".jpg"),
// whole or not at all. The reason when it could not be written.
std::optional<std::string> GravaRelatorioSuperficie(const std::filesystem::path &arquivo,
                                                   const DadosRelatorioSuperficie &dados);

}  // namespace vk::superficie
