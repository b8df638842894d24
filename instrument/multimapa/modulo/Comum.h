// What the two multi-exam modules share at their entries: the choice of
// exams (Wizard), the decoding of ProcessaMapas' arrays, the message window
// for exams that cannot be shown, the picture panel with its probe, and
// printing and saving the report.
#pragma once

#include "Multimapa.h"
#include "vkmodulo.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vk::multimapa {

struct RegrasEscolha {
    const char *modulo;  // "Bivant" or "Quiral"
    int minimo;          // exams to choose (Bivant: exactly 2, as A and B)
    bool par;            // two lists, A and B, instead of check boxes
};

// The caller's window, or null; null as well when the host runs no
// QApplication (then no window can be shown at all).
QWidget *JanelaDoChamador(VKHandle handle);
bool TemAplicacaoWidgets();

// The folder of the installation's settings and clinic data, the program's.
QString PastaDadosDoModulo();

// Wizard: the dialog, modal to the caller, over the exam list; on
// confirmation the chosen names and the answer (module, count, instrument
// type, ".tpx", then the chosen names) are written and 1 returned.
std::int32_t ExecutaWizard(const RegrasEscolha &regras, VKHandle handle, VKFluxo *lista, VKFluxo *escolhidos,
                           VKFluxo *resposta, std::int32_t tipo);

// The exams ProcessaMapas received, labelled with the names of the answer.
struct ExamesRecebidos {
    std::vector<EntradaExame> exames;
    double fatorCorrecao = 0;
    std::optional<std::string> erro;  // arguments that make no exam list at all
};
ExamesRecebidos LeExamesRecebidos(VKFluxo *const *dadosPac, const TMatrizAngAnel *matAnel2, const TMatrizAng *matAng,
                                  const TMatrizAngAnel *matAnel1, const TPupila *pupila, std::int32_t numero,
                                  VKFluxo *resposta, const TParamMapa *param);

// A window that only says why there is no map.
void MostraMensagem(QWidget *pai, const QString &titulo, const QString &mensagem);

// A picture that scales to its widget; reports the picture position under
// the pointer (or none when it leaves).
class PainelImagem : public QWidget {
public:
    explicit PainelImagem(QImage imagem, QWidget *pai = nullptr);
    void defineImagem(QImage imagem);
    std::function<void(std::optional<QPointF>)> aoSondar;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void leaveEvent(QEvent *) override;
    QSize sizeHint() const override;

private:
    QRectF alvo() const;
    QImage imagem_;
};

// "Imprimir" and "Salvar PDF" of a report page.
void ImprimeRelatorio(QWidget *pai, const std::function<void(QPainter &, const QRect &)> &desenha);
void SalvaRelatorioPdf(QWidget *pai, const QString &nomeSugerido,
                       const std::function<void(QPainter &, const QRect &)> &desenha);

// Every entry catches everything: no exception leaves the module.
template <typename F>
std::int32_t Protegido(F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return 0;
    }
}

// ProcessaMapas of either module: the exams received (or why there are none,
// in the module's message window), then `mostra`, which computes and shows
// the module's window over them or returns why it cannot (shown the same way).
using MostraExames = std::function<std::optional<std::string>(const ExamesRecebidos &, QWidget *pai)>;
std::int32_t ExecutaProcessaMapas(const char *titulo, VKHandle handle, VKFluxo *const *dadosPac,
                                  const TMatrizAngAnel *matAnel2, const TMatrizAng *matAng,
                                  const TMatrizAngAnel *matAnel1, const TPupila *pupila, std::int32_t numero,
                                  VKFluxo *resposta, const TParamMapa *param, const MostraExames &mostra);

}  // namespace vk::multimapa
