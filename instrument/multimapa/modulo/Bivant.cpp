// Bivant: the difference map of two exams of one eye (A - B), with both
// exams' maps on their shared scale, the probe and the comparison table.
#include "Comum.h"
#include "Desenho.h"

#include "Mapas.h"
#include "vkfluxo.hpp"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace vk::multimapa {
namespace {

// Converts a std::string for Qt labels.
QString Utf8(const std::string &s) { return QString::fromStdString(s); }

// Builds a label such as "A: patient — eye — date time", followed by the label in parentheses only
// when Rotulo is non-empty.
QString CabecalhoExame(const char *letra, const ExameCalculado &e)
{
    QString t = QString::fromUtf8(letra) + ": " + Utf8(e.Paciente) + " — " + Utf8(e.Olho) + " — " + Utf8(e.Data) +
                " " + Utf8(e.Hora);
    if (!e.Rotulo.empty()) t += " (" + Utf8(e.Rotulo) + ")";
    return t;
}

// Holds a reference to the Comparacao, which must outlive the window. escolheEscala rewrites that
// object's Escala, so probes and reports read the current scale.
class JanelaDiferenca : public QDialog {
public:
    JanelaDiferenca(Comparacao &c, QWidget *pai) : QDialog(pai), c_(c)
    {
        setObjectName("frmDiferenca");
        setWindowTitle(QString::fromUtf8(kTituloDiferenca));
        auto *layout = new QVBoxLayout(this);
        // Adds one bold header per exam, named lblExameA or lblExameB.
        for (auto [letra, exame, nome] : {std::tuple{"A", &c.A, "lblExameA"}, std::tuple{"B", &c.B, "lblExameB"}}) {
            auto *rotulo = new QLabel(CabecalhoExame(letra, *exame), this);
            rotulo->setObjectName(nome);
            QFont f = rotulo->font();
            f.setBold(true);
            rotulo->setFont(f);
            layout->addWidget(rotulo);
        }

        // The standard legend is built from exam A's session only.
        legendaPadrao_ = new PainelImagem(LegendaPadrao(*c.A.Sessao), this);
        legendaDiferenca_ = new PainelImagem(LegendaDiferenca(c.Escala), this);
        for (auto *l : {legendaPadrao_, legendaDiferenca_}) {
            l->setMinimumSize(60, 150);
            l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        }
        // Row 0 holds the titles, row 1 the images and row 2 the checkbox. Column 0 is the
        // standard legend, columns 1 to 3 are maps A, B and the difference, and column 4 is the
        // difference legend.
        auto *mapas = new QGridLayout;
        mapas->addWidget(legendaPadrao_, 1, 0);
        const QImage imagens[3] = {MapaExame(*c.A.Sessao), MapaExame(*c.B.Sessao), MapaDiferenca(*c.Tabelas, c.Escala)};
        const char *titulos[3] = {"Exame A", "Exame B", "Diferença A − B (D)"};
        const char *nomes[3] = {"imgMapaA", "imgMapaB", "imgDiferenca"};
        for (int i = 0; i < 3; ++i) {
            auto *titulo = new QLabel(QString::fromUtf8(titulos[i]), this);
            titulo->setAlignment(Qt::AlignCenter);
            mapas->addWidget(titulo, 0, i + 1);
            auto *painel = new PainelImagem(imagens[i], this);
            painel->setObjectName(nomes[i]);
            // Only the difference panel is kept, because it is the only map redrawn when the scale
            // changes.
            if (i == 2) mapaDiferenca_ = painel;
            // All three panels feed the same probe, so a position in any of them reads the same
            // table cell.
            painel->aoSondar = [this](std::optional<QPointF> q) { sonda(q); };
            mapas->addWidget(painel, 1, i + 1);
            // The map columns stretch 4 : 1 against the legend columns set below.
            mapas->setColumnStretch(i + 1, 4);
        }
        mapas->addWidget(legendaDiferenca_, 1, 4);
        // A fixed step by default, so that colours compare between
        // comparisons; the automatic one fits this comparison's range.
        auto *automatica = new QCheckBox(QStringLiteral("Escala automática"), this);
        automatica->setObjectName("chkEscalaAutomatica");
        automatica->setToolTip(QStringLiteral("Sem marcar: passos fixos de 0,50 D, iguais em todas as comparações."));
        connect(automatica, &QCheckBox::toggled, this, [this](bool marcada) { escolheEscala(marcada); });
        mapas->addWidget(automatica, 2, 4);
        mapas->setColumnStretch(0, 1);
        mapas->setColumnStretch(4, 1);
        layout->addLayout(mapas, 1);

        lblSonda_ = new QLabel(QStringLiteral("Passe o ponteiro sobre um mapa para ler A, B e A − B."), this);
        lblSonda_->setObjectName("lblSonda");
        layout->addWidget(lblSonda_);

        auto *tabela = new QTableWidget(this);
        tabela->setObjectName("tblValores");
        // In each row, element 0 is the row header and elements 1 to 3 fill the three columns.
        const auto linhas = LinhasComparacao(c);
        tabela->setRowCount(static_cast<int>(linhas.size()));
        tabela->setColumnCount(3);
        tabela->setHorizontalHeaderLabels({QStringLiteral("Exame A"), QStringLiteral("Exame B"), QStringLiteral("A − B")});
        for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
            tabela->setVerticalHeaderItem(i, new QTableWidgetItem(linhas[i][0]));
            for (int j = 0; j < 3; ++j) {
                auto *item = new QTableWidgetItem(linhas[i][j + 1]);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // With only ItemIsEnabled set, the cells can be neither selected nor edited.
                item->setFlags(Qt::ItemIsEnabled);
                tabela->setItem(i, j, item);
            }
        }
        tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        tabela->verticalHeader()->setDefaultSectionSize(20);
        // The 20 px per row matches the default section size, plus 30 px for the header.
        tabela->setMaximumHeight(20 * static_cast<int>(linhas.size()) + 30);
        layout->addWidget(tabela);

        auto *botoes = new QHBoxLayout;
        botoes->addStretch();
        // Reads c_ when it is called, so printing and the PDF use the scale chosen at that moment.
        const auto desenha = [this](QPainter &p, const QRect &pagina) {
            DesenhaRelatorioDiferenca(p, pagina, c_, TimbreDaPasta(PastaDadosDoModulo()));
        };
        auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
        imprimir->setObjectName("btnImprimir");
        connect(imprimir, &QPushButton::clicked, this, [this, desenha] { ImprimeRelatorio(this, desenha); });
        auto *pdf = new QPushButton(QStringLiteral("Salvar PDF"), this);
        pdf->setObjectName("btnSalvarPdf");
        connect(pdf, &QPushButton::clicked, this, [this, desenha] {
            SalvaRelatorioPdf(this, QStringLiteral("Diferenca.pdf"), desenha);
        });
        auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
        fechar->setObjectName("btnFechar");
        connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
        for (auto *b : {imprimir, pdf, fechar}) botoes->addWidget(b);
        layout->addLayout(botoes);
        resize(1200, 720);
    }

    // The reading at a map position (493 x 369 picture pixels).
    void sonda(std::optional<QPointF> q)
    {
        std::optional<PontoTabela> ponto;
        // The point is shifted by one pixel before conversion. A missing point, after leaving the
        // panel or falling outside the picture, gives no table point.
        if (q) ponto = PontoDaImagem(q->x() - 1, q->y() - 1, CentroTelaX(), CentroTelaY(), mapa::kEscalaTela);
        if (!ponto) {
            lblSonda_->setText(QStringLiteral("Fora dos mapas."));
            // Redraws both legends without a highlight, which clears any class marked by an
            // earlier reading.
            legendaPadrao_->defineImagem(LegendaPadrao(*c_.A.Sessao));
            legendaDiferenca_->defineImagem(LegendaDiferenca(c_.Escala));
            return;
        }
        // l is the meridian row and k is the step along it.
        const int l = ponto->linha, k = ponto->passo;
        const double a = c_.Tabelas->A[l][k], b = c_.Tabelas->B[l][k], d = c_.Tabelas->Diferenca[l][k];
        // Displayed ophthalmic angle: data meridian d lies at 360 - d.
        const int angulo = (360 - (l + 1)) % 360;
        // Row l is data meridian l + 1, so row 0 shows 359º and row 359 shows 0º through the
        // modulo.
        lblSonda_->setText(QStringLiteral("Ângulo: %1º   Distância: %2 mm   A: %3 D   B: %4 D   A − B: %5 D")
                               .arg(angulo)
                               .arg(Numero(k * c_.A.Sessao->FatorCorrecao, 2), Numero(a), Numero(b), Numero(d)));
        // Highlights the class of d in the difference legend; NaN, meaning no data, passes class
        // 0.
        legendaDiferenca_->defineImagem(LegendaDiferenca(c_.Escala, std::isnan(d) ? 0 : ClasseDiferenca(c_.Escala, d)));
    }

    void escolheEscala(bool automatica)
    {
        // Rebuilds the scale from the stored largest modulus. Only the difference map and its
        // legend are redrawn; maps A and B are left as they are.
        c_.Escala = MontaEscalaDiferenca(c_.MaiorModulo, automatica);
        mapaDiferenca_->defineImagem(MapaDiferenca(*c_.Tabelas, c_.Escala));
        legendaDiferenca_->defineImagem(LegendaDiferenca(c_.Escala));
    }

private:
    Comparacao &c_;
    PainelImagem *legendaPadrao_ = nullptr, *legendaDiferenca_ = nullptr, *mapaDiferenca_ = nullptr;
    QLabel *lblSonda_ = nullptr;
};

// Gives the name written as the first answer line, a minimum of two exams, and the pair mode with
// the A and B combos.
const RegrasEscolha kRegras{"Bivant", 2, true};

}  // namespace
}  // namespace vk::multimapa

using namespace vk::multimapa;

extern "C" {

VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    // Returns 1 only when the stream is given and all four lines are written; Protegido wraps the
    // call.
    return Protegido([&] {
        return Saida != nullptr && vk::escreveLinhas(Saida, {"Diferença entre dois exames", "2", "3", "1.0.0.0"}) ? 1 : 0;
    });
}

VK_EXPORTA int32_t Wizard(VKHandle Handle, VKFluxo *ListaExames, VKFluxo *ExamesEscolhidos, VKFluxo *Resposta,
                          int32_t Tipo)
{
    // The wizard runs with the pair rules above.
    return Protegido([&] { return ExecutaWizard(kRegras, Handle, ListaExames, ExamesEscolhidos, Resposta, Tipo); });
}

VK_EXPORTA int32_t ProcessaMapas(VKHandle Handle, VKFluxo *const *DadosPac, const TMatrizAngAnel *MatAnel2,
                                 const TMatrizAng *MatAng, const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                                 int32_t NumeroExames, VKFluxo *Resposta, const TParamMapa *ParamMapa)
{
    return ExecutaProcessaMapas(
        kTituloDiferenca, Handle, DadosPac, MatAnel2, MatAng, MatAnel1, Pupila, NumeroExames, Resposta, ParamMapa,
        [](const ExamesRecebidos &recebidos, QWidget *pai) -> std::optional<std::string> {
            // Any count other than two returns a message naming the count received.
            // ExecutaProcessaMapas shows it and returns 0.
            if (recebidos.exames.size() != 2)
                return "O mapa de diferença compara exatamente 2 exames; foram recebidos " +
                       std::to_string(recebidos.exames.size()) + ".";
            auto c = std::make_unique<Comparacao>();
            // An error from Compara is shown the same way, and the window never opens.
            if (auto erro = Compara(recebidos.exames[0], recebidos.exames[1], recebidos.fatorCorrecao, *c)) return erro;
            JanelaDiferenca janela(*c, pai);
            // Modal; the comparison is freed after the window closes, so the window's reference
            // stays valid for its whole life.
            janela.exec();
            return std::nullopt;
        });
}

}  // extern "C"

// Converting to the pointer types inside an unevaluated sizeof makes a signature mismatch fail to
// compile.
static_assert(sizeof(static_cast<TInfoMapa>(&InfoMapa)) > 0);
static_assert(sizeof(static_cast<TWizard>(&Wizard)) > 0);
static_assert(sizeof(static_cast<TProcessaMapas>(&ProcessaMapas)) > 0);
