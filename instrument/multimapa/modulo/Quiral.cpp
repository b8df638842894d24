// Quiral: the progression of a series of exams of one eye over visits:
// table, line plots, Kmax change per year, the progression warning and the
// strip of each exam's small colour map.
#include "Comum.h"
#include "Desenho.h"

#include "vkfluxo.hpp"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace vk::multimapa {
namespace {

// Header fields arrive as std::string; labels take them through fromStdString, which reads them as
// UTF-8.
QString Utf8(const std::string &s) { return QString::fromStdString(s); }

// Builds one line chart over the time axis: the i-th value of each series is plotted at
// eixo.valores[i], so a series longer than the axis is cut to it, and non-finite values leave a
// gap and do not widen the vertical range. The chart belongs to the returned view, which is
// parented to pai.
QChartView *Grafico(const QString &titulo, const EixoTempo &eixo, const std::vector<Serie> &series, QWidget *pai)
{
    auto *chart = new QChart;
    chart->setTitle(titulo);
    auto *eixoX = new QValueAxis;
    const std::vector<double> &anos = eixo.valores;
    eixoX->setTitleText(eixo.titulo);
    eixoX->setLabelFormat(QStringLiteral("%.2f"));
    auto *eixoY = new QValueAxis;
    chart->addAxis(eixoX, Qt::AlignBottom);
    chart->addAxis(eixoY, Qt::AlignLeft);
    // Start at the opposite infinities so the first finite value sets both bounds.
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const Serie &s : series) {
        auto *linha = new QLineSeries;
        linha->setName(s.nome);
        linha->setColor(s.cor);
        linha->setPointsVisible(true);
        for (size_t i = 0; i < s.valores.size() && i < anos.size(); ++i)
            if (std::isfinite(s.valores[i])) {
                linha->append(anos[i], s.valores[i]);
                vmin = std::min(vmin, s.valores[i]);
                vmax = std::max(vmax, s.valores[i]);
            }
        chart->addSeries(linha);
        linha->attachAxis(eixoX);
        linha->attachAxis(eixoY);
    }
    const FaixaEixo faixa = FaixaDoEixo(vmin, vmax);
    eixoY->setRange(faixa.minimo, faixa.maximo);
    // The horizontal range runs from the first to the last axis value. An empty axis gives 0 to 1,
    // and so does a last value not above the first, e.g. values {0, 0, 0} for exams of one
    // instant, so the range never has zero width.
    eixoX->setRange(anos.empty() ? 0 : anos.front(), anos.empty() || anos.back() <= anos.front() ? 1 : anos.back());
    // An axis titled by exam number gets one tick per exam and whole-number labels instead of the
    // two decimals set above.
    if (eixo.titulo.startsWith(QStringLiteral("exame"))) {
        eixoX->setTickCount(static_cast<int>(anos.size()));
        eixoX->setLabelFormat(QStringLiteral("%.0f"));
    }
    auto *vista = new QChartView(chart, pai);
    vista->setRenderHint(QPainter::Antialiasing);
    vista->setMinimumSize(260, 220);
    return vista;
}

// The progression window, built whole in its constructor. It keeps only a reference to the
// Progressao, which the print and PDF actions read when clicked, so the Progressao must outlive
// the dialog; ProcessaMapas keeps it alive across exec.
class JanelaProgressao : public QDialog {
public:
    JanelaProgressao(const Progressao &p, QWidget *pai) : QDialog(pai), p_(p)
    {
        setObjectName("frmProgressao");
        setWindowTitle(QString::fromUtf8(kTituloProgressao));
        auto *layout = new QVBoxLayout(this);
        // front() and back() assume a non-empty series. CalculaProgressao refuses fewer than three
        // exams and leaves p.Exames in chronological order, so this header spans the first to the
        // last visit.
        const ExameCalculado &primeiro = p.Exames.front();
        auto *cabecalho = new QLabel(Utf8(primeiro.Paciente) + " — " + Utf8(primeiro.Olho) + " — " +
                                         QString::number(p.Exames.size()) + " exames de " + Utf8(primeiro.Data) +
                                         " a " + Utf8(p.Exames.back().Data),
                                     this);
        cabecalho->setObjectName("lblPaciente");
        QFont negrito = cabecalho->font();
        negrito.setBold(true);
        cabecalho->setFont(negrito);
        layout->addWidget(cabecalho);

        // A NaN rate is what CalculaProgressao leaves when the exams span less than one day.
        auto *variacao = new QLabel(
            "Variação do Kmax: " + Numero(p.VariacaoKmax) + " D entre o primeiro e o último exame; " +
                (std::isnan(p.KmaxPorAno) ? QStringLiteral("sem taxa anual (exames no mesmo dia).")
                                          : Numero(p.KmaxPorAno) + " D por ano."),
            this);
        variacao->setObjectName("lblVariacaoKmax");
        layout->addWidget(variacao);
        auto *alerta = new QLabel(Utf8(TextoAlerta(p)), this);
        alerta->setObjectName("lblAlerta");
        alerta->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
        alerta->setWordWrap(true);
        // The alert label always exists but is shown only when the Kmax increase reached the
        // progression criterion.
        alerta->setVisible(p.Progride);
        layout->addWidget(alerta);

        // One row per exam in chronological order and eight columns, matching both the header list
        // and the textos array below.
        auto *tabela = new QTableWidget(static_cast<int>(p.Exames.size()), 8, this);
        tabela->setObjectName("tblProgressao");
        tabela->setHorizontalHeaderLabels({"Data", "Hora", "Kmax (D)", "SimK curvo (D)", "SimK plano (D)",
                                           "Central (D)", "I-S (D)", "KISA %"});
        for (int i = 0; i < static_cast<int>(p.Exames.size()); ++i) {
            const ExameCalculado &e = p.Exames[static_cast<size_t>(i)];
            const QString textos[8] = {Utf8(e.Data), Utf8(e.Hora), Numero(e.Valores.MaiorDioptria),
                                       Numero(e.Valores.KCurvo), Numero(e.Valores.KPlano), Numero(e.Valores.Central),
                                       Numero(e.Valores.IS), Numero(e.Valores.KISA, 1)};
            for (int j = 0; j < 8; ++j) {
                auto *item = new QTableWidgetItem(textos[j]);
                // Enabled only: the cells can be neither selected nor edited.
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment((j < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
                tabela->setItem(i, j, item);
            }
            // Rows of an exam without a label keep the table's default row numbers.
            if (!e.Rotulo.empty()) tabela->setVerticalHeaderItem(i, new QTableWidgetItem(Utf8(e.Rotulo)));
        }
        tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        tabela->verticalHeader()->setDefaultSectionSize(20);
        // Height for at most eight rows of 20 px plus 32 for the header: 3 exams give 92 px, while
        // 12 exams stop at 192 px and scroll.
        tabela->setMaximumHeight(std::min(8, static_cast<int>(p.Exames.size())) * 20 + 32);
        layout->addWidget(tabela);

        // Six series, each filled with one value per exam in the order of p.Exames, which keeps
        // index i aligned with the time axis in Grafico.
        Serie kmax{QStringLiteral("Kmax"), QColor(200, 0, 0), {}}, curvo{QStringLiteral("SimK curvo"), QColor(230, 120, 0), {}},
            plano{QStringLiteral("SimK plano"), QColor(0, 0, 200), {}}, central{QStringLiteral("Central"), QColor(0, 140, 0), {}},
            is{QStringLiteral("I-S"), QColor(120, 0, 160), {}}, kisa{QStringLiteral("KISA %"), QColor(0, 120, 160), {}};
        for (const auto &e : p.Exames) {
            kmax.valores.push_back(e.Valores.MaiorDioptria);
            curvo.valores.push_back(e.Valores.KCurvo);
            plano.valores.push_back(e.Valores.KPlano);
            central.valores.push_back(e.Valores.Central);
            is.valores.push_back(e.Valores.IS);
            kisa.valores.push_back(e.Valores.KISA);
        }
        const EixoTempo eixo = EixoDaProgressao(p);
        auto *graficos = new QHBoxLayout;
        auto *potencias = Grafico(QStringLiteral("Potências (D)"), eixo, {kmax, curvo, plano, central}, this);
        potencias->setObjectName("grfPotencias");
        auto *gIS = Grafico(QStringLiteral("I-S (D)"), eixo, {is}, this);
        gIS->setObjectName("grfIS");
        auto *gKISA = Grafico(QStringLiteral("KISA %"), eixo, {kisa}, this);
        gKISA->setObjectName("grfKISA");
        // Stretch factors 2:1:1 give the four power series twice the width of each single-series
        // chart.
        graficos->addWidget(potencias, 2);
        graficos->addWidget(gIS, 1);
        graficos->addWidget(gKISA, 1);
        layout->addLayout(graficos, 1);

        // The small maps share one scale: its legend leads the strip.
        auto *faixa = new QWidget;
        // The strip has no parent until setWidget hands it to the scroll area, which then owns it.
        auto *faixaLayout = new QHBoxLayout(faixa);
        auto *legenda = new QLabel;
        legenda->setObjectName("imgLegendaFaixa");
        legenda->setPixmap(QPixmap::fromImage(LegendaFaixa(*p.Exames.front().Sessao, 120)));
        faixaLayout->addWidget(legenda);
        for (const auto &e : p.Exames) {
            auto *coluna = new QVBoxLayout;
            auto *mapa = new QLabel;
            mapa->setPixmap(QPixmap::fromImage(MiniMapa(*e.Sessao, 160)));
            coluna->addWidget(mapa);
            auto *data = new QLabel(Utf8(e.Data) + " " + Utf8(e.Hora));
            data->setAlignment(Qt::AlignCenter);
            coluna->addWidget(data);
            faixaLayout->addLayout(coluna);
        }
        faixaLayout->addStretch();
        auto *rolagem = new QScrollArea(this);
        rolagem->setObjectName("scrMapas");
        rolagem->setWidget(faixa);
        // Fixed to the strip's own height plus a margin: many exams scroll sideways instead of
        // making the window taller.
        rolagem->setFixedHeight(faixa->sizeHint().height() + 22);
        layout->addWidget(rolagem);

        auto *botoes = new QHBoxLayout;
        botoes->addStretch();
        // Shared by both buttons, so the printed page and the PDF draw the same report; the
        // letterhead is read from the module's data folder on each use.
        const auto desenha = [this](QPainter &painter, const QRect &pagina) {
            DesenhaRelatorioProgressao(painter, pagina, p_, TimbreDaPasta(PastaDadosDoModulo()));
        };
        auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
        imprimir->setObjectName("btnImprimir");
        connect(imprimir, &QPushButton::clicked, this, [this, desenha] { ImprimeRelatorio(this, desenha); });
        auto *pdf = new QPushButton(QStringLiteral("Salvar PDF"), this);
        pdf->setObjectName("btnSalvarPdf");
        connect(pdf, &QPushButton::clicked, this, [this, desenha] {
            SalvaRelatorioPdf(this, QStringLiteral("Progressao.pdf"), desenha);
        });
        auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
        fechar->setObjectName("btnFechar");
        connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
        for (auto *b : {imprimir, pdf, fechar}) botoes->addWidget(b);
        layout->addLayout(botoes);
        resize(1100, 760);
    }

private:
    const Progressao &p_;
};

// Quiral asks for at least three exams on check boxes, not an A and B pair; VerificaExames in
// CalculaProgressao enforces the same count.
const RegrasEscolha kRegras{"Quiral", 3, false};

}  // namespace
}  // namespace vk::multimapa

using namespace vk::multimapa;

extern "C" {

// Writes the module's four description lines. Returns 1 only when Saida is non-null and the write
// succeeded, and 0 as well if anything throws.
VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    return Protegido([&] {
        return Saida != nullptr && vk::escreveLinhas(Saida, {"Progressão de três ou mais exames", "2", "1", "1.0.0.0"}) ? 1 : 0;
    });
}

// The exam choice with Quiral's rules; a thrown exception becomes 0.
VK_EXPORTA int32_t Wizard(VKHandle Handle, VKFluxo *ListaExames, VKFluxo *ExamesEscolhidos, VKFluxo *Resposta,
                          int32_t Tipo)
{
    return Protegido([&] { return ExecutaWizard(kRegras, Handle, ListaExames, ExamesEscolhidos, Resposta, Tipo); });
}

// Decodes the arrays through ExecutaProcessaMapas, then computes the progression. A refusal from
// CalculaProgressao is returned as text for the module's message window; on success the window
// runs modally while p lives on this lambda's stack.
VK_EXPORTA int32_t ProcessaMapas(VKHandle Handle, VKFluxo *const *DadosPac, const TMatrizAngAnel *MatAnel2,
                                 const TMatrizAng *MatAng, const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                                 int32_t NumeroExames, VKFluxo *Resposta, const TParamMapa *ParamMapa)
{
    return ExecutaProcessaMapas(
        kTituloProgressao, Handle, DadosPac, MatAnel2, MatAng, MatAnel1, Pupila, NumeroExames, Resposta, ParamMapa,
        [](const ExamesRecebidos &recebidos, QWidget *pai) -> std::optional<std::string> {
            Progressao p;
            if (auto erro = CalculaProgressao(recebidos.exames, recebidos.fatorCorrecao, p)) return erro;
            JanelaProgressao janela(p, pai);
            janela.exec();
            return std::nullopt;
        });
}

}  // extern "C"

// Each export must convert to the host's function pointer type, so a changed signature stops the
// build.
static_assert(sizeof(static_cast<TInfoMapa>(&InfoMapa)) > 0);
static_assert(sizeof(static_cast<TWizard>(&Wizard)) > 0);
static_assert(sizeof(static_cast<TProcessaMapas>(&ProcessaMapas)) > 0);
