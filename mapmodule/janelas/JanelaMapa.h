// TfrmMapa ("Módulo de Mapa"): the modal window of one map session. It
// binds widgets to the session and to the plain rules of Sonda.h and
// RegrasPagina.h; the pictures come from the render layer.
#pragma once

#include "AcaoExame.h"
#include "Grafico3D.h"
#include "Paginas.h"
#include "RegrasPagina.h"
#include "Relatorio.h"
#include "Sessao.h"
#include "Sonda.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

namespace vk {
class AjudaHtml;
}

namespace vk::mapa {

class ImagemMapa;
class TfrmIndexes;

// What the window receives from ProcessaMapa besides the prepared session.
struct EntradaJanela {
    QImage fotoFrontal, fotoLateral;  // null when absent
    std::filesystem::path pastaPrograma;  // levels file, settings, clinic data
    std::filesystem::path pastaAjuda;     // help pages; empty: pastaPrograma/ajuda
    // The host's actions on the exam (VK_ACAO_EXPORTAR_DICOM,
    // VK_ACAO_ENVIAR_PACS) with this window as their parent; empty when the
    // host offers none, and then the window shows none.
    AcaoExame acaoExame;
};

class TfrmMapa : public QDialog {
    Q_OBJECT
public:
    TfrmMapa(Sessao &sessao, EntradaJanela entrada, QWidget *pai);
    ~TfrmMapa() override;

    // The operator's actions, also for tests and the benchmark.
    void MudaPagina(Pagina pagina);
    void SondaCor(int x, int y) { Sonda(x, y, false); }
    void SondaAbs(int x, int y) { Sonda(x, y, true); }
    void Clique(int x, int y, Qt::MouseButton botao, bool absoluto);
    void AplicaEscala();
    void AtualizaLimiar();
    void AtualizaTabela();

    // The report of the page shown, as it would be printed.
    DadosRelatorio DadosDoRelatorio(int tipo);
    bool Grafico3DCarregado() const { return grafico_ != nullptr; }
    const Marcacoes &Marcas() const { return marcas_; }
    QMenu *MenuOpcoes() const { return menu_; }
    // The help topic F1 opens: the page on display's.
    int ContextoAjudaDaPagina() const;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void MontaCabecalho();
    QWidget *MontaPaginaCor();
    QWidget *MontaPagina3D();
    QWidget *MontaPaginaLimiar();
    QWidget *MontaPaginaTabular();
    QWidget *MontaPaginaNumerica();
    QWidget *MontaPaginaAbsoluta();
    void MontaBarra();
    void MontaMenu();
    void GuardaDisposicao(QWidget *pagina);
    void DispoePagina(QWidget *pagina);
    QWidget *MontaPainelSonda(QWidget *pai, const char *prefixo, int x, int y);

    void Abre();
    void DesenhaPaginas();
    void RedesenhaSobreposicoes();
    void RedesenhaUm(TipoMapa tipo);
    OpcoesPagina Opcoes(OrdemDesenho ordem) const;
    void MostraCeratometria();
    void MostraCentrais();
    void MostraLegendas();
    void Sonda(int x, int y, bool absoluto);
    void MostraLeitura(const LeituraSonda &l, bool absoluto, bool fixada);
    void TrocaMeridiano(int posicao);
    EstadoBotoes AplicaRegrasDaPagina(Pagina pagina);
    void PreencheEscala();
    void OcultaIndices();
    void AlternaIndices();
    void PosicionaIndices();
    void PosicionaCabecalho();
    void Imprime(bool visualizar);
    void SalvaPdf();
    void SalvaPdf(const DadosRelatorio &dados, QWidget *pai);
    void AlternaCeratometria(bool simulada);
    void EscolheCorK(int indice);
    void AbreAjuda();

    Sessao &s_;
    EntradaJanela entrada_;
    Marcacoes marcas_;
    bool sondaValidaCor_ = false, sondaValidaAbs_ = false, limpandoMarcas_ = false;
    bool mostraValoresK_ = false;
    QColor corValoresK_ = Qt::black;
    bool temPupila_ = false;
    bool aberta_ = false;
    std::unique_ptr<AjudaHtml> ajuda_;
    std::unique_ptr<Grafico3D> grafico_;
    std::array<QImage, 4> nus_;      // bare maps: colour, threshold, numeric, absolute
    std::array<QImage, 4> visiveis_;
    QImage tabelaRelatorio_;
    std::string lblMenorThre_, lblMaiorThre_;
    std::array<std::string, 4> escalaMostrada_;  // the scale boxes as last filled

    // Controls (object names as the design names them).
    QFrame *cabecalho_ = nullptr, *barra_ = nullptr;
    QFrame *pnlBranco_ = nullptr, *pnlLateral_ = nullptr;
    QLabel *Image3_ = nullptr, *Label3_ = nullptr, *lblTipoVK_ = nullptr, *Image325_ = nullptr;
    QLabel *lblNome_, *lblD_, *lblOlho_, *lblData_, *lblHora_, *lblRG_;
    QTabWidget *PageControl1_ = nullptr;
    ImagemMapa *Image321_ = nullptr, *Image322_ = nullptr, *Image323_ = nullptr, *Image324_ = nullptr;
    QLabel *ImgEscalaAxial_ = nullptr, *imgEscalaAbs_ = nullptr, *ImgEscala3D_ = nullptr, *ImgEscalaNum_ = nullptr;
    std::array<std::array<QLabel *, 3>, kZonas> lblZonas_{};
    QLabel *lblDiopCentral_ = nullptr, *lblRaioCentral_ = nullptr, *lblMaiorDioptria_ = nullptr;
    std::array<QLabel *, 4> lblAxial_{}, lblAxial_2_{}, lblAbs_{}, lblAbs_2_{};
    QLabel *lblAviso_ = nullptr, *lblMeridianos_ = nullptr;
    QWidget *pnlPerAxial_ = nullptr;
    QCheckBox *CheckBox1_ = nullptr;
    std::array<QLineEdit *, 4> edtEsc_{};
    QSlider *TrackBar1_ = nullptr, *TrackBar2_ = nullptr;
    QLabel *lblAng_ = nullptr, *ImgTab32_ = nullptr, *lblLimiar_ = nullptr;
    QLabel *lblMenorThreW_ = nullptr, *lblMaiorThreW_ = nullptr;
    QTreeWidget *lsvNasal_ = nullptr, *lsvTemporal_ = nullptr;
    QLabel *lblTituloMeridiano_ = nullptr, *lblTituloOposto_ = nullptr;
    QWidget *Chart3D2_ = nullptr;
    QTimer *Timer1_ = nullptr;
    QPushButton *SpeedButton1_, *SpeedButton10_, *SpeedButton12_, *SpeedButton15_, *btnIndexes_ = nullptr,
        *SpeedButton9_, *SpeedButton14_, *btnSalvarPdf_;
    QMenu *menu_ = nullptr;
    QAction *Grade1_, *MostrarPupila1_, *MostrarCeratometrias1_, *CeratometriaConvencional1_ = nullptr;
    QMenu *MostraCor1_ = nullptr;
    std::array<QAction *, 5> coresK_{};
    QPointer<TfrmIndexes> indices_;
};

}  // namespace vk::mapa
