// The main window's pictures, drawn by the program itself so that they stay
// sharp and consistent: the background, the banner, the maker's mark, the
// image buttons in their four states and the progress box's check mark.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace vk::arte {

enum class EstadoBotao { Normal, Foco, Baixo, Cima };

inline constexpr QRgb kCinzaFundo = 0xFFD1D1D1;  // RGB 209,209,209

// The 800 x 600 stage the controls sit on.
QImage Fundo();
QImage Faixa(const QSize &tamanho);        // banner with the title (Image2)
QImage Marca(const QSize &tamanho);        // maker's mark and address (Image1)
QImage Botao(const QString &legenda, const QSize &tamanho, EstadoBotao estado);
QImage Verificado(int lado);               // green check mark on transparency
QImage Emblema(int lado);                  // the rings emblem of the About box

// The maker's web address, shown on the mark and opened by it.
inline const QString kEnderecoFabricante = QStringLiteral("https://www.vk7315.example");

}  // namespace vk::arte
