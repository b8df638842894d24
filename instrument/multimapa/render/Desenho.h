// Pictures and report pages of the multi-exam modules (Qt Gui, no widgets):
// the window and the tools draw with the same functions.
#pragma once

#include "Multimapa.h"

#include <QImage>
#include <QColor>
#include <QPainter>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk::multimapa {

// Centre of every map on screen: the middle of the frontal image at 0.77.
int CentroTelaX();
int CentroTelaY();

// An exam's colour map as the axial window first shows it (493 x 369, the
// session's standard scale, grid and keratometry axes).
QImage MapaExame(const mapa::Sessao &sessao);

// The difference map, same geometry, on the diverging scale (493 x 369).
QImage MapaDiferenca(const TabelasDiferenca &tabelas, const EscalaDiferenca &escala);

// Legends (115 x 369, black) of the shared standard scale and of the
// difference; `destaque` frames one class (0 none).
QImage LegendaPadrao(const mapa::Sessao &sessao, int destaque = 0);
QImage LegendaDiferenca(const EscalaDiferenca &escala, int destaque = 0);

// The vertical range of a plot of values from `menor` to `maior`: a margin
// around the data that never reaches below zero when no value is negative
// (an axis from -420 would read as negative values).
struct FaixaEixo {
    double minimo = 0, maximo = 1;
};
FaixaEixo FaixaDoEixo(double menor, double maior);

// A small colour map of one exam for the progression's strip.
QImage MiniMapa(const mapa::Sessao &sessao, int largura);
// The legend of the strip's one scale, `altura` pixels high.
QImage LegendaFaixa(const mapa::Sessao &sessao, int altura);

// "44.12" with `casas` decimals, "—" for no value.
QString Numero(double valor, int casas = 2);

// The clinic's letterhead of the reports: "DadosClinica.ini" [DADOS] and
// "LogoClinica.bmp" of a folder; empty when they are missing.
struct Timbre {
    QString nome, endereco, cidadeEstado, fone;
    QImage logo;
};
Timbre TimbreDaPasta(const QString &pasta);

// Rows of the comparison table: label, A, B, A - B (texts).
std::vector<std::array<QString, 4>> LinhasComparacao(const Comparacao &c);

// The three maps with their legends and titles, for a picture file.
QImage PainelDiferenca(const Comparacao &c);

// One landscape page of each report on any paint device (printer or PDF).
void DesenhaRelatorioDiferenca(QPainter &p, const QRect &pagina, const Comparacao &c, const Timbre &timbre);
void DesenhaRelatorioProgressao(QPainter &p, const QRect &pagina, const Progressao &pr, const Timbre &timbre);

// A line plot of series over years since the first exam (reports).
struct Serie {
    QString nome;
    QColor cor;
    std::vector<double> valores;
};
void DesenhaGrafico(QPainter &p, const QRectF &area, const QString &titulo, const std::vector<double> &anos,
                    const std::vector<Serie> &series, const QString &tituloEixo);

// The plots' horizontal axis: years since the first exam, or the exams'
// order when they all fall within one day (a time axis would show nothing).
struct EixoTempo {
    std::vector<double> valores;
    QString titulo;
};
EixoTempo EixoDaProgressao(const Progressao &p);

// Renders one A4 landscape page into a PDF and writes the file whole (a
// temporary file and a rename). The reason when it could not be written.
std::optional<std::string> GravaPdf(const std::string &arquivo, const std::function<void(QPainter &, const QRect &)> &desenha);

// The report's kind names.
inline constexpr const char *kTituloDiferenca = "Mapa de Diferença";
inline constexpr const char *kTituloProgressao = "Progressão";

}  // namespace vk::multimapa
