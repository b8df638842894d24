// The modal window of one surface map: the colour map with its legend and
// probe, the numeric map, the Zernike table (aberrations), the summary,
// printing, print preview and PDF. It binds widgets to a computed map; the
// pictures come from the render layer.
#pragma once

#include "AcaoExame.h"
#include "RelatorioSuperficie.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTabWidget;
class QPushButton;

namespace vk {
class AjudaHtml;
}

namespace vk::mapa {
class ImagemMapa;
}

namespace vk::superficie {

struct EntradaJanelaSuperficie {
    TipoSuperficie tipo = TipoSuperficie::Instantaneo;
    std::shared_ptr<const MapaSuperficie> mapa;  // null when the exam gave none
    std::string erro;                            // then: why
    Exame exame;
    std::vector<std::string> cabecalho;
    std::filesystem::path pastaPrograma;  // clinic data
    std::filesystem::path pastaAjuda;     // help pages; empty: pastaPrograma/ajuda
    // The program's own work on the exam shown (VK_ACAO_EXPORTAR_DICOM,
    // VK_ACAO_ENVIAR_PACS); empty when the program offers none.
    vk::mapa::AcaoExame acaoExame;
};

class JanelaSuperficie : public QDialog {
    Q_OBJECT
public:
    JanelaSuperficie(EntradaJanelaSuperficie entrada, QWidget *pai);
    ~JanelaSuperficie() override;

    // The operator's actions, also for tests.
    void Sonda(int x, int y);
    void Clique(int x, int y, Qt::MouseButton botao);
    DadosRelatorioSuperficie DadosDoRelatorio() const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QWidget *PaginaMapa(bool cor);
    void MontaCabecalho();
    void MontaBarra();
    void Imprime(bool visualizar);
    void SalvaPdf(QWidget *pai);
    void MostraLeitura(const Leitura &l, bool fixada);

    EntradaJanelaSuperficie e_;
    Leitura fixada_;
    std::unique_ptr<AjudaHtml> ajuda_;
    QTabWidget *PageControl1_ = nullptr;
    vk::mapa::ImagemMapa *Image321_ = nullptr;
    QLabel *ImgEscala_ = nullptr;
    std::array<QLabel *, 3> lblSonda_{}, lblSonda_2_{};
    QLabel *lblAviso_ = nullptr;
};

}  // namespace vk::superficie
