/*
 * Runs the new-exam wizard form. Its widgets are built once at fixed pixel positions, and each
 * show started by the program resets them from the INI file, the step flow fluxo_ and, for an
 * existing patient, that patient's last exam. A click on an eye's Executar button or one of its
 * step labels goes to fluxo_. mostraResposta turns the answer into message boxes, the status line,
 * the eye's step row and the collapsed or expanded layout. Closing by the button or by reject
 * passes through podeFechar, which warns about eyes that were not saved; only the button writes
 * DICAS.
 */
#include "TfrmWizard.h"

#include "Ajuda.h"
#include "Configuracao.h"
#include "Dialogos.h"
#include "Fontes.h"
#include "OlhosWizard.h"
#include "Programa.h"
#include "NomePaciente.h"
#include "TLabelX.h"
#include "UltimoExame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace vk {

namespace {

const QString kInformacao = QStringLiteral("Informação");
const QString kAtencao = QStringLiteral("Atenção");
// Index 0 is step 1 (kDigitalizar), matching AparenciaPassos.
const char *const kTextosEtapas[kEtapas] = {"Digitalizar Imagem", "Detectar Aneis", "Visualizar Mapa", "Gravar Exame"};
// Indexed by int(Olho): 0 is the left eye ("S") and 1 the right eye ("D").
const char *const kSufixoOlho[2] = {"S", "D"};  // object names: lblDigitD, ImgStep1S, ...
const char *const kPrefixoEtiqueta[kEtapas] = {"lblDigit", "lblDetect", "lblMapa", "lblGrava"};

// Eye box geometry: rows of the steps, the preview and the notes panel.
constexpr int kTopoOlhos = 128;
constexpr int kLarguraOlho = 308;
// Step i (0 to 3) sits at y = 24 + 24·i inside the eye box: 24, 48, 72 and 96.
constexpr int kPrimeiraLinha = 24, kEntreLinhas = 24;
// The notes panel starts below the Executar button, which ends at 124 + 26 = 150.
constexpr int kTopoNotas = 156;

// A 16x16 green tick on a transparent background, the same size as the mark labels it fills.
QPixmap marcaFeita()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return p;
}

// A 16x16 dark blue arrow pointing right: a shaft from x 2 to 8, then a head whose tip is at (15,
// 8).
QPixmap seta()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath caminho;
    caminho.moveTo(2, 5);
    caminho.lineTo(8, 5);
    caminho.lineTo(8, 1);
    caminho.lineTo(15, 8);
    caminho.lineTo(8, 15);
    caminho.lineTo(8, 11);
    caminho.lineTo(2, 11);
    caminho.closeSubpath();
    g.fillPath(caminho, QColor(0, 0, 160));
    return p;
}

QFrame *chanfro(QWidget *pai, const char *nome, QFrame::Shape forma)
{
    auto *f = new QFrame(pai);
    f->setObjectName(nome);
    f->setFrameShape(forma);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

// The constructor only builds the widgets. Values and step states are set in FormShow on each
// show.
TfrmWizard::TfrmWizard(Programa &programa, bool novoPaciente, const QString &paciente, QWidget *pai)
    : QDialog(pai), programa_(programa), novoPacienteAoAbrir_(novoPaciente), pacienteDoNavegador_(paciente),
      olhos_(std::make_unique<Olhos>())
{
    setObjectName("frmNovoExame");
    setWindowTitle(QStringLiteral("Assistente de Novo Exame"));
    setModal(true);
    defineContextoAjuda(this, kContextoAssistente);
    criaControles();
}

// Defaulted here, where OlhosWizard.h makes Olhos complete, since destroying the unique_ptr needs
// the full type.
TfrmWizard::~TfrmWizard() = default;

QString TfrmWizard::paciente() const { return edtNovoPac_->text(); }

QString TfrmWizard::status() const { return lblStatus_->text(); }

void TfrmWizard::criaControles()
{
    const QFont fonte = fonteWindows(QStringLiteral("MS Sans Serif"), 8);
    setFont(fonte);
    auto rotulo = [this](const QString &texto, int x, int y) {
        auto *l = new QLabel(texto, this);
        l->move(x, y);
        return l;
    };
    rotulo(QStringLiteral("Nome do Paciente:"), 8, 8);
    edtNovoPac_ = new QLineEdit(this);
    edtNovoPac_->setObjectName("edtNovoPac");
    edtNovoPac_->setGeometry(8, 26, 284, 22);
    rotulo(QStringLiteral("RG:"), 300, 8);
    edtRG_ = new QLineEdit(this);
    edtRG_->setObjectName("edtRG");
    edtRG_->setGeometry(300, 26, 102, 22);
    rotulo(QStringLiteral("Responsável:"), 410, 8);
    cbResp_ = new QComboBox(this);
    cbResp_->setObjectName("cbResp");
    cbResp_->setGeometry(410, 26, 222, 22);
    btnWorklist_ = new QPushButton(QStringLiteral("Worklist..."), this);
    btnWorklist_->setObjectName("btnWorklist");
    btnWorklist_->setToolTip(QStringLiteral("Preencher o paciente a partir da worklist da clínica"));
    btnWorklist_->setGeometry(8, 102, 120, 22);
    connect(btnWorklist_, &QPushButton::clicked, this, &TfrmWizard::WorklistClick);

    rgTipoMapa_ = new QGroupBox(QStringLiteral("Visualização dos mapas:"), this);
    rgTipoMapa_->setObjectName("rgTipoMapa");
    rgTipoMapa_->setGeometry(8, 54, 284, 44);
    tiposMapa_ = new QButtonGroup(this);
    auto *linhaTipos = new QHBoxLayout(rgTipoMapa_);
    linhaTipos->setContentsMargins(8, 2, 8, 2);
    for (const QString &tipo : {QStringLiteral("Axial"), QStringLiteral("Tangencial")}) {
        auto *r = new QRadioButton(tipo, rgTipoMapa_);
        r->setObjectName("rb" + tipo);
        // Each button's id is the count so far: Axial is 0 and Tangencial 1. FormShow checks
        // button 0 on every show.
        tiposMapa_->addButton(r, tiposMapa_->buttons().size());
        linhaTipos->addWidget(r);
    }

    // What the last step did, or why it could not: a step that fails shows
    // no box, so that the flow stays as the operator knows it.
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setGeometry(300, 56, 332, 66);
    lblStatus_->setWordWrap(true);
    lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblStatus_->setFrameShape(QFrame::StyledPanel);

    // The right eye's box goes at x 8 and the left eye's at 8 + 308 + 8 = 324.
    for (Olho olho : {Olho::Direito, Olho::Esquerdo}) {
        const bool direito = olho == Olho::Direito;
        auto *caixa = new QGroupBox(direito ? QStringLiteral("Olho Direito") : QStringLiteral("Olho Esquerdo"), this);
        caixa->setObjectName(direito ? "GroupBox2" : "GroupBox1");
        caixa->move(direito ? 8 : 8 + kLarguraOlho + 8, kTopoOlhos);
        criaOlho(olho, caixa);
    }
    bvlMeio_ = chanfro(this, "Bevel1", QFrame::VLine);
    // Placed at x 317, in the 8-pixel gap between the two boxes. Its height is set by
    // aplicaDisposicao.
    bvlMeio_->move(8 + kLarguraOlho + 1, kTopoOlhos);
    bvlInferior_ = chanfro(this, "Bevel2", QFrame::HLine);

    cbDicas_ = new QCheckBox(QStringLiteral("Mostrar aviso ao carregar o assistente "), this);
    cbDicas_->setObjectName("cbDicas");
    btnFechar_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar_->setObjectName("btnFechar");
    btnAjuda_ = new QPushButton(QStringLiteral("Ajuda"), this);
    btnAjuda_->setObjectName("btnAjuda");
    connect(btnFechar_, &QPushButton::clicked, this, &TfrmWizard::FecharClick);
    connect(btnAjuda_, &QPushButton::clicked, this, [this] { pressionaF1(btnAjuda_); });
    // The collapsed layout gives the form a size and position before its first show.
    aplicaDisposicao(kRecolhida);
}

void TfrmWizard::criaOlho(Olho olho, QGroupBox *caixa)
{
    OlhoWizard &o = (*olhos_)[olho];
    const QString sufixo = QString::fromLatin1(kSufixoOlho[int(olho)]);
    o.caixa = caixa;
    // The pixmaps are drawn once and shared by both eyes and by every later wizard.
    static const QPixmap feita = marcaFeita(), apontador = seta();
    for (int i = 0; i < kEtapas; ++i) {
        const int y = kPrimeiraLinha + i * kEntreLinhas;
        auto *marca = new QLabel(caixa);
        marca->setObjectName(QStringLiteral("ImgStep%1%2").arg(i + 1).arg(sufixo));
        marca->setPixmap(feita);
        marca->setGeometry(10, y, 16, 16);
        o.marcas[i] = marca;
        auto *etiqueta = new TLabelX(QString::fromUtf8(kTextosEtapas[i]), caixa);
        etiqueta->setObjectName(QString::fromLatin1(kPrefixoEtiqueta[i]) + sufixo);
        // The label starts one pixel above its mark and is 18 high, so its text lines up with the
        // 16-pixel mark.
        etiqueta->setGeometry(30, y - 1, 140, 18);
        // Passes the step number i + 1 (1 to 4), the numbering PassosOlho uses.
        connect(etiqueta, &TLabelX::clicked, this, [this, olho, i] { EtiquetaClick(olho, i + 1); });
        o.etiquetas[i] = etiqueta;
    }
    o.seta = new QLabel(caixa);
    o.seta->setObjectName("ImgSeta" + sufixo);
    o.seta->setPixmap(apontador);
    // Only sized here; mostraPassos shows it and moves it to the current step's row.
    o.seta->resize(16, 16);

    o.btnExecutar = new QPushButton(QStringLiteral("Executar"), caixa);
    o.btnExecutar->setObjectName("btnExecutar" + sufixo);
    o.btnExecutar->setGeometry(30, 124, 100, 26);
    connect(o.btnExecutar, &QPushButton::clicked, this, [this, olho] { Executar(olho); });

    o.previa = new QLabel(caixa);
    o.previa->setObjectName(olho == Olho::Direito ? "Olho1" : "Olho0");
    o.previa->setGeometry(178, 24, 120, 90);
    o.previa->setAutoFillBackground(true);
    QPalette preto = o.previa->palette();
    preto.setColor(QPalette::Window, Qt::black);
    o.previa->setPalette(preto);

    o.painel = new QWidget(caixa);
    o.painel->setObjectName(olho == Olho::Direito ? "pnlDireito" : "pnlEsquerdo");
    // 292 wide and 168 high: the second note's label starts at y 84, and its memo ends at 84 + 16
    // + 64 = 164.
    o.painel->setGeometry(8, kTopoNotas, kLarguraOlho - 16, 168);
    auto nota = [&](const QString &titulo, const char *nome, int y) {
        auto *l = new QLabel(titulo, o.painel);
        l->move(0, y);
        auto *m = new QPlainTextEdit(o.painel);
        m->setObjectName(nome);
        m->setGeometry(0, y + 16, kLarguraOlho - 16, 64);
        return m;
    };
    const bool direito = olho == Olho::Direito;
    o.diagnostico = nota(QStringLiteral("Diagnóstico:"), direito ? "Memo3" : "Memo1", 0);
    o.observacoes = nota(QStringLiteral("Observações:"), direito ? "Memo4" : "Memo2", 84);
}

void TfrmWizard::aplicaDisposicao(const Disposicao &d)
{
    // A layout counts as expanded only when its height equals kExpandida's; any other height hides
    // the notes panels.
    const bool expandida = d.altura == kExpandida.altura;
    for (OlhoWizard &o : olhos_->olho) {
        o.painel->setVisible(expandida);
        o.caixa->resize(kLarguraOlho, d.separador);
    }
    bvlMeio_->setGeometry(8 + kLarguraOlho + 1, kTopoOlhos, 6, d.separador);
    bvlInferior_->setGeometry(8, d.chanfroInferior, kLarguraAssistente - 16, 4);
    cbDicas_->setGeometry(8, d.botoes, 300, 24);
    // Fechar and Ajuda are each 92 wide, 8 apart and 8 from the right edge. Fechar starts 200
    // pixels and Ajuda 100 pixels from the right edge.
    btnFechar_->setGeometry(kLarguraAssistente - 8 - 2 * 92 - 8, d.botoes, 92, 26);
    btnAjuda_->setGeometry(kLarguraAssistente - 8 - 92, d.botoes, 92, 26);

    // Compared before setFixedSize changes the height.
    const bool mudouAltura = height() != d.altura;
    setFixedSize(kLarguraAssistente, d.altura);
    // The form is recentred only when its height changes or before it is shown, so a form the
    // operator moved stays put while the layout keeps its height. Without a screen, an 800x600
    // area is assumed.
    if (mudouAltura || !isVisible()) {
        const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = tela ? tela->geometry() : QRect(0, 0, 800, 600);
        move(area.topLeft() + PosicaoCentrada(area.size(), size()));
    }
}

void TfrmWizard::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show from the program resets the form.
    if (!evento->spontaneous()) FormShow();
}

void TfrmWizard::FormShow()
{
    // Cleared so that a form shown again asks once more about eyes that were not saved.
    fechando_ = false;
    ArquivoIni *ini = programa_.ini();
    // The box is checked when DICAS is 0 or there is no INI file. FecharClick writes the opposite:
    // 0 when checked, 1 when not.
    cbDicas_->setChecked(ini == nullptr || ini->leInteiro("OPCOES", "DICAS", 0) == 0);
    fluxo_.inicia(novoPacienteAoAbrir_);
    tiposMapa_->button(0)->setChecked(true);
    for (OlhoWizard &o : olhos_->olho) {
        o.previa->clear();
        o.btnExecutar->setEnabled(true);
    }
    // The step rows are drawn after fluxo_.inicia, so they show the restarted steps.
    mostraPassos(Olho::Direito);
    mostraPassos(Olho::Esquerdo);
    aplicaDisposicao(kRecolhida);
    // The doctor list is loaded before preencheDoUltimoExame, which looks the last exam's doctor
    // up in it.
    RecarregaMedicos();
    if (novoPacienteAoAbrir_) {
        edtNovoPac_->setEnabled(true);
        edtNovoPac_->setFocus();
    } else {
        edtNovoPac_->setText(pacienteDoNavegador_);
        edtNovoPac_->setEnabled(false);
    }
    lblStatus_->clear();
    // A worklist choice from an earlier show is dropped, so it cannot be recorded with this exam.
    agendado_.reset();
    if (!novoPacienteAoAbrir_) preencheDoUltimoExame();
}

void TfrmWizard::preencheDoUltimoExame()
{
    // If the patient's folder yields no last exam, nothing is filled in.
    const auto ultimo =
        UltimoExame(PastaPaciente(programa_.configuracao().Exames, edtNovoPac_->text()));
    if (!ultimo) return;
    // Only blank fields are filled: RG when empty, and the doctor only when none is selected
    // (index -1) and the last exam names one.
    if (edtRG_->text().isEmpty()) edtRG_->setText(ultimo->rg);
    if (cbResp_->currentIndex() >= 0 || ultimo->medico.isEmpty()) return;
    const int medico = cbResp_->findText(ultimo->medico);
    // A doctor missing from the list is reported on the status line and the combo is left empty.
    if (medico >= 0)
        cbResp_->setCurrentIndex(medico);
    else
        lblStatus_->setText(QStringLiteral("O responsável pelo último exame, \"%1\", não está na lista de médicos.")
                                .arg(ultimo->medico));
}

void TfrmWizard::WorklistClick()
{
    // An empty result means nothing was picked, and the form is left unchanged.
    auto escolhido = EscolheDaWorklist(this, programa_);
    if (!escolhido) return;
    const QString nome = QString::fromStdString(escolhido->Nome);
    // When the name field is locked for an existing patient, an entry for another name is refused
    // and neither the name, the RG nor agendado_ changes.
    if (!edtNovoPac_->isEnabled() && nome != edtNovoPac_->text()) {
        dialogos().mensagem(this, QStringLiteral("O paciente agendado (%1) não é o paciente deste exame (%2).")
                                      .arg(nome, edtNovoPac_->text()),
                            QStringLiteral("Worklist"), Icone::Informacao);
        return;
    }
    edtNovoPac_->setText(nome);
    edtRG_->setText(QString::fromStdString(escolhido->Id));
    // Kept until a save, when Grava passes it to GuardaAgendamento.
    agendado_ = std::move(escolhido);
}

void TfrmWizard::RecarregaMedicos()
{
    // The current choice is remembered by its text. If that doctor is missing after the reload,
    // findText returns -1 and nothing is selected.
    const QString escolhido = cbResp_->currentText();
    // If the file cannot be read, the list already held by programa_ is used unchanged.
    if (auto medicos = LeMedicos(programa_.arquivo(kArquivoMedicos)))
        programa_.medicos() = *medicos;
    else
        lblStatus_->setText(QStringLiteral("A lista de médicos \"%1\" não pôde ser lida; usada a lista em memória.")
                                .arg(QString::fromStdString(programa_.arquivo(kArquivoMedicos).string())));
    QStringList nomes;
    // Entries that are blank or hold only spaces are left out of the combo.
    for (const QString &m : programa_.medicos())
        if (!m.trimmed().isEmpty()) nomes << m;
    // In the order of a Portuguese dictionary: "João" before "José", "Álvaro" with the A's.
    QCollator ordem{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    ordem.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps, in file order, the names the case-insensitive collator ranks as equal,
    // such as "ana" and "Ana".
    std::stable_sort(nomes.begin(), nomes.end(), [&](const QString &a, const QString &b) { return ordem(a, b); });
    cbResp_->clear();
    cbResp_->addItems(nomes);
    cbResp_->setCurrentIndex(cbResp_->findText(escolhido));
}

void TfrmWizard::Executar(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    // Disabled before the step runs, so a second click cannot start the same step again.
    // mostraPassos enables it afterwards when the eye's state allows.
    o.btnExecutar->setEnabled(false);
    mostraResposta(olho, fluxo_.executa(olho, edtNovoPac_->text(), cbResp_->currentText()));
}

void TfrmWizard::EtiquetaClick(Olho olho, int etiqueta)
{
    mostraResposta(olho, fluxo_.clicaEtiqueta(olho, etiqueta, edtNovoPac_->text(), cbResp_->currentText()));
}

void TfrmWizard::mostraResposta(Olho olho, const FluxoAssistente::Resposta &r)
{
    using E = FluxoAssistente::Efeito;
    // Empty fields give an information box only. An invalid name gives a warning box and also goes
    // on the status line. An existing patient gives only the status line and selects the name for
    // editing. Ignorado leaves the form as it is. Any other answer shows its text only when the
    // text is not empty.
    switch (r.efeito) {
    case E::CamposVazios:
        dialogos().mensagem(this, r.texto, kInformacao, Icone::Informacao);
        break;
    case E::NomeInvalido:
        dialogos().mensagem(this, r.texto, kAtencao, Icone::Atencao);
        lblStatus_->setText(r.texto);
        break;
    case E::PacienteExiste:
        lblStatus_->setText(r.texto);
        edtNovoPac_->setFocus();
        edtNovoPac_->selectAll();
        break;
    case E::Ignorado:
        break;
    default:
        if (!r.texto.isEmpty()) lblStatus_->setText(r.texto);
        break;
    }
    // Once the exams go to a patient's folder that exists (the first save
    // made it, or the operator chose an existing patient) the name stays.
    if (!fluxo_.novoPaciente() && edtNovoPac_->isEnabled()) {
        edtNovoPac_->setEnabled(false);
        preencheDoUltimoExame();
    }
    mostraPassos(olho);
    // The notes panels appear or hide after every answer, as fluxo_ decides.
    aplicaDisposicao(fluxo_.notasVisiveis() ? kExpandida : kRecolhida);
}

void TfrmWizard::mostraPassos(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    // For example, at step 3 steps 1 and 2 have ticks, the arrow stands on row y 72, labels 1 to 3
    // are blue and label 4 is red.
    const AparenciaPassos a = fluxo_.passos(olho).aparencia();
    for (int i = 0; i < kEtapas; ++i) {
        o.marcas[i]->setVisible(a.marcas[i]);
        const QColor cor = a.azuis[i] ? QColor(Qt::blue) : QColor(Qt::red);
        TLabelX *e = o.etiquetas[i];
        // The current step's label, where the arrow stands, is bold 8-point Verdana; the others
        // are regular.
        QFont normal = fonteWindows(QStringLiteral("Verdana"), 8, i + 1 == a.seta);
        QFont sublinhada = normal;
        sublinhada.setUnderline(a.azuis[i]);
        // At rest every label is black. Blue or red shows only when the mouse is over it or it is
        // released, and the underline only on clickable labels.
        e->defineFonte(TLabelX::Estado::Normal, {normal, QColor(Qt::black)});
        e->defineFonte(TLabelX::Estado::Foco, {sublinhada, cor});
        e->defineFonte(TLabelX::Estado::Baixo, {sublinhada, QColor(Qt::darkBlue)});
        e->defineFonte(TLabelX::Estado::Cima, {sublinhada, cor});
        // A red label shows the forbidden cursor; a click on it still reaches fluxo_, whose
        // PassosOlho::volta turns it down.
        e->setCursor(a.azuis[i] ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    }
    o.seta->setVisible(a.seta != 0);
    if (a.seta != 0) {
        // The arrow stands in the check mark's column of the current step.
        o.seta->move(10, kPrimeiraLinha + (a.seta - 1) * kEntreLinhas);
        // The arrow takes the place of the tick column on the current step's row.
        o.marcas[a.seta - 1]->hide();
    }
    o.btnExecutar->setEnabled(a.botaoHabilitado);
}

void TfrmWizard::FecharClick()
{
    if (!podeFechar()) return;
    // Written only when the wizard closes by this button; a close through reject leaves DICAS as
    // it was.
    if (ArquivoIni *ini = programa_.ini()) ini->escreveInteiro("OPCOES", "DICAS", cbDicas_->isChecked() ? 0 : 1);
    fechouPeloBotao_ = true;
    accept();
}

// Escape and the title bar's close button arrive here and face the same unsaved-eye question as
// Fechar.
void TfrmWizard::reject()
{
    if (podeFechar()) QDialog::reject();
}

bool TfrmWizard::podeFechar()
{
    // Once a close has been agreed, a later call returns true without asking again.
    if (fechando_) return true;
    const auto olhos = fluxo_.olhosNaoGravados();
    if (!olhos.empty()) {
        // The text names both eyes when two are unsaved, and otherwise the one eye listed.
        const QString perda =
            olhos.size() == 2
                ? QStringLiteral("Os exames dos dois olhos ainda não foram gravados e serão perdidos")
                : QStringLiteral("O exame do %1 ainda não foi gravado e será perdido").arg(TextoOlho(olhos[0]));
        // The default button is "Não", so pressing Enter keeps the wizard open.
        if (dialogos().mensagem(this,
                                perda + QStringLiteral(" ao fechar o assistente.\r\nDeseja fechar o assistente "
                                                       "assim mesmo?"),
                                kAtencao, Icone::Pergunta, Botoes::SimNaoPadraoNao) != Resposta::Sim)
            return false;
    }
    // accept() and reject() hide the dialog, which closes it once more.
    fechando_ = true;
    return true;
}

}  // namespace vk
