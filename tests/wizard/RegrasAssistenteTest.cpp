// The wizard's rules without a window: the step machine of each eye as a
// table of transitions, the patient name checks and the save step on a
// temporary exams folder.
#include "FluxoAssistente.h"
#include "Gravacao.h"
#include "NomePaciente.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>

namespace {

using namespace vk;
namespace fs = std::filesystem;
using Tipo = ResultadoPasso::Tipo;

// Answers each step from a script (success when the script is empty) and
// records the calls as "D1", "S3", ... with "*" on a save in new-patient mode.
class OperacoesRoteiro : public OperacoesAssistente {
public:
    std::deque<Tipo> respostas;
    std::vector<std::string> chamadas;
    // Records the call before answering, so a step whose operation fails still shows in chamadas.
    ResultadoPasso executaPasso(Olho olho, int passo, bool novoPaciente) override
    {
        // The right eye's save step in new-patient mode is recorded as "D4*"; the same step
        // outside that mode is "D4".
        chamadas.push_back(std::string(olho == Olho::Direito ? "D" : "S") + std::to_string(passo) +
                           (passo == kGravar && novoPaciente ? "*" : ""));
        // Answers come off the front of the script one per call; once it is empty, every further
        // call succeeds.
        Tipo t = Tipo::Sucesso;
        if (!respostas.empty()) {
            t = respostas.front();
            respostas.pop_front();
        }
        return {t, {}};
    }
};

constexpr Tipo ok = Tipo::Sucesso, falha = Tipo::Falha, cancela = Tipo::Cancelado;

// One operator action: the step button (etiqueta 0) or a step label of an
// eye, and how the step's operation ends when it runs.
struct Acao {
    Olho olho;
    int etiqueta;
    Tipo resposta;
};
Acao D(Tipo r) { return {Olho::Direito, 0, r}; }
Acao S(Tipo r) { return {Olho::Esquerdo, 0, r}; }
// Only the right eye's labels are clicked in the table, so there is no left-eye label helper.
Acao clicaD(int etiqueta, Tipo r) { return {Olho::Direito, etiqueta, r}; }

// Expected state after all actions: step of each eye, whether the notes are visible, whether an
// exam was saved, whether the flow is still in new-patient mode, the calls made, and the effect of
// the last action only.
struct Caso {
    const char *nome;
    bool novoPaciente;
    std::vector<Acao> acoes;
    int passoD, passoS;
    bool notas, salvou, novoNoFim;
    std::vector<std::string> chamadas;
    FluxoAssistente::Efeito ultimo;
};

using E = FluxoAssistente::Efeito;
// Three successful presses of an eye's button run steps 1 to 3 and leave that eye on step 4, the
// save step, with nothing saved yet.
std::vector<Acao> ateGravar(Olho o)
{
    return {{o, 0, ok}, {o, 0, ok}, {o, 0, ok}};
}
// a is taken by value, so the caller's vector is copied before b is appended.
std::vector<Acao> mais(std::vector<Acao> a, std::initializer_list<Acao> b)
{
    a.insert(a.end(), b);
    return a;
}

TEST(FluxoAssistente, TabelaDeTransicoes)
{
    const Caso casos[] = {
        {"captura avança", false, {D(ok)}, 2, 1, false, false, false, {"D1"}, E::Avancou},
        {"captura curta não avança", false, {D(falha)}, 1, 1, false, false, false, {"D1"}, E::Falhou},
        {"quatro passos até concluído", true, mais(ateGravar(Olho::Direito), {D(ok)}), 5, 1, false, true, false,
         {"D1", "D2", "D3", "D4*"}, E::Avancou},
        {"olhos intercalados", false, {D(ok), S(ok), S(ok), D(ok), D(ok), D(ok)}, 5, 3, false, true, false,
         {"D1", "S1", "S2", "D2", "D3", "D4"}, E::Avancou},
        {"mapa mostra as notas", false, {D(ok), D(ok), D(ok)}, 4, 1, true, false, false, {"D1", "D2", "D3"},
         E::Avancou},
        {"mapa que não carrega mostra as notas e fica", false, {D(ok), D(ok), D(falha)}, 3, 1, true, false, false,
         {"D1", "D2", "D3"}, E::Falhou},
        {"re-detecção do passo 4 volta ao 3", false, mais(ateGravar(Olho::Direito), {clicaD(2, ok)}), 3, 1, true,
         false, false, {"D1", "D2", "D3", "D2"}, E::Avancou},
        {"re-detecção que falha fica no 2", false, mais(ateGravar(Olho::Direito), {clicaD(2, falha)}), 2, 1, true,
         false, false, {"D1", "D2", "D3", "D2"}, E::Falhou},
        {"recaptura do passo 3", false, {D(ok), D(ok), clicaD(1, ok)}, 2, 1, false, false, false,
         {"D1", "D2", "D1"}, E::Avancou},
        {"etiqueta vermelha não faz nada", false, {D(ok), clicaD(3, ok)}, 2, 1, false, false, false, {"D1"},
         E::Ignorado},
        {"gravação cancelada fica no 4 com as notas", true, mais(ateGravar(Olho::Direito), {D(cancela)}), 4, 1, true,
         false, true, {"D1", "D2", "D3", "D4*"}, E::Cancelado},
        {"gravação que falha fica no 4 com as notas", true, mais(ateGravar(Olho::Direito), {D(falha)}), 4, 1, true,
         false, true, {"D1", "D2", "D3", "D4*"}, E::Falhou},
        {"novo paciente só até a primeira gravação", true,
         mais(mais(ateGravar(Olho::Direito), {D(ok)}), {S(ok), S(ok), S(ok), S(ok)}), 5, 5, false, true, false,
         {"D1", "D2", "D3", "D4*", "S1", "S2", "S3", "S4"}, E::Avancou},
        {"olho concluído ignora o botão", false, mais(ateGravar(Olho::Direito), {D(ok), D(ok)}), 5, 1, false, true,
         false, {"D1", "D2", "D3", "D4"}, E::Ignorado},
        {"etiqueta de olho concluído é vermelha", false, mais(ateGravar(Olho::Direito), {D(ok), clicaD(1, ok)}), 5, 1,
         false, true, false, {"D1", "D2", "D3", "D4"}, E::Ignorado},
    };
    // Each case gets a fresh script and flow, so no state carries over from the previous row.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        OperacoesRoteiro operacoes;
        FluxoAssistente fluxo(operacoes);
        fluxo.inicia(c.novoPaciente);
        // Starts as Ignorado so the last effect is defined even for a case with no actions.
        FluxoAssistente::Resposta r{E::Ignorado, {}};
        for (const Acao &a : c.acoes) {
            // Exactly one answer is scripted per action; if an action ran no operation, its unused
            // answer is replaced by the next action's answer.
            operacoes.respostas = {a.resposta};
            // A zero label means the step button; any other value clicks that step label. Example
            // "re-detecção do passo 4 volta ao 3": three ok presses reach step 4, then label 2
            // reruns step 2 (call "D2") and its success lands on step 3, while a failure leaves
            // the eye on step 2.
            r = a.etiqueta == 0 ? fluxo.executa(a.olho, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"))
                                : fluxo.clicaEtiqueta(a.olho, a.etiqueta, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
        }
        EXPECT_EQ(fluxo.passos(Olho::Direito).passo(), c.passoD);
        EXPECT_EQ(fluxo.passos(Olho::Esquerdo).passo(), c.passoS);
        EXPECT_EQ(fluxo.notasVisiveis(), c.notas);
        EXPECT_EQ(fluxo.salvou(), c.salvou);
        EXPECT_EQ(fluxo.novoPaciente(), c.novoNoFim);
        EXPECT_EQ(operacoes.chamadas, c.chamadas);
        EXPECT_EQ(r.efeito, c.ultimo);
    }
}

TEST(FluxoAssistente, CamposVaziosOuNomeInvalidoNaoExecutamNada)
{
    struct Caso {
        const char *paciente, *medico;
        E efeito;
    };
    for (const Caso c : {Caso{"", "Dr. Luís", E::CamposVazios}, Caso{"Ana", "", E::CamposVazios},
                         Caso{"../Ana", "Dr. Luís", E::NomeInvalido}, Caso{"Ana ", "Dr. Luís", E::NomeInvalido}}) {
        SCOPED_TRACE(c.paciente);
        OperacoesRoteiro operacoes;
        FluxoAssistente fluxo(operacoes);
        fluxo.inicia(true);
        // A valid first press moves the right eye to step 2, recording "D1", so the later refusals
        // start from a step that label 1 can move back from.
        fluxo.executa(Olho::Direito, "Ana", "Dr. Luís");
        // Both the button and label 1 get the same empty or invalid fields; a trailing space or
        // "../" is refused as a name, not as an empty field.
        const auto botao = fluxo.executa(Olho::Direito, QString::fromUtf8(c.paciente), QString::fromUtf8(c.medico));
        const auto etiqueta = fluxo.clicaEtiqueta(Olho::Direito, 1, QString::fromUtf8(c.paciente), QString::fromUtf8(c.medico));
        EXPECT_EQ(botao.efeito, c.efeito);
        EXPECT_EQ(etiqueta.efeito, c.efeito);
        EXPECT_FALSE(botao.texto.isEmpty());
        // No refused press may reach the operations: only the first valid press is recorded.
        EXPECT_EQ(operacoes.chamadas, std::vector<std::string>{"D1"});
        // The label set its step before the checks refused to run it.
        EXPECT_EQ(fluxo.passos(Olho::Direito).passo(), 1);
    }
    OperacoesRoteiro operacoes;
    FluxoAssistente fluxo(operacoes);
    // Without inicia, the empty-fields message is still the shared kCamposVazios text.
    EXPECT_EQ(fluxo.executa(Olho::Esquerdo, "", "").texto, QString::fromUtf8(kCamposVazios));
}

TEST(FluxoAssistente, NovoPacienteComNomeExistentePerguntaAntesDoPrimeiroPasso)
{
    struct Roteiro : OperacoesRoteiro {
        bool existe = true, adiciona = false;
        int perguntas = 0;
        // Only the name "Ana" exists, and only while existe is set.
        bool pacienteExiste(const QString &p) override { return existe && p == QStringLiteral("Ana"); }
        // Counts every time the flow asks about adding to an existing patient and returns the
        // current answer.
        bool adicionaAoPacienteExistente(const QString &) override { return ++perguntas, adiciona; }
    };
    Roteiro operacoes;
    FluxoAssistente fluxo(operacoes);
    fluxo.inicia(true);
    // "Ana" exists and the answer is no, so the first step is refused before any operation runs
    // and the flow stays in new-patient mode.
    const auto recusa = fluxo.executa(Olho::Direito, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    EXPECT_EQ(recusa.efeito, E::PacienteExiste);
    EXPECT_TRUE(recusa.texto.contains(QStringLiteral("já existe")));
    EXPECT_TRUE(operacoes.chamadas.empty());
    EXPECT_TRUE(fluxo.novoPaciente());

    // Another name is a new patient; no question.
    EXPECT_EQ(fluxo.executa(Olho::Direito, QStringLiteral("Bia"), QStringLiteral("Dr. Luís")).efeito, E::Avancou);
    // The count is still the single question asked for "Ana": a name that does not exist asks
    // nothing.
    EXPECT_EQ(operacoes.perguntas, 1);
    EXPECT_TRUE(fluxo.novoPaciente());

    // Agreeing adds the exams to the existing patient: no new folder at the save.
    operacoes.adiciona = true;
    // Agreeing lets the left eye's first step run and takes the flow out of new-patient mode.
    EXPECT_EQ(fluxo.executa(Olho::Esquerdo, QStringLiteral("Ana"), QStringLiteral("Dr. Luís")).efeito, E::Avancou);
    EXPECT_FALSE(fluxo.novoPaciente());
    fluxo.executa(Olho::Esquerdo, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    fluxo.executa(Olho::Esquerdo, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    fluxo.executa(Olho::Esquerdo, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    // S4 has no "*" because the flow left new-patient mode; the perguntas check that follows shows
    // no further question was asked for S2 to S4.
    EXPECT_EQ(operacoes.chamadas, (std::vector<std::string>{"D1", "S1", "S2", "S3", "S4"}));
    EXPECT_EQ(operacoes.perguntas, 2);

    // For an existing patient (not new-patient mode) nothing is asked.
    Roteiro existente;
    FluxoAssistente outro(existente);
    // Outside new-patient mode the existing-name question is never asked, even for an existing
    // name.
    outro.inicia(false);
    outro.executa(Olho::Direito, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    EXPECT_EQ(existente.perguntas, 0);
}

TEST(FluxoAssistente, OlhosNaoGravadosSaoOsCapturadosAteAGravacao)
{
    OperacoesRoteiro operacoes;
    FluxoAssistente fluxo(operacoes);
    fluxo.inicia(false);
    auto executa = [&](Olho o, int vezes) {
        for (int i = 0; i < vezes; ++i) fluxo.executa(o, QStringLiteral("Ana"), QStringLiteral("Dr. Luís"));
    };
    // Before any capture there is nothing unsaved.
    EXPECT_TRUE(fluxo.olhosNaoGravados().empty());
    executa(Olho::Esquerdo, 1);
    EXPECT_EQ(fluxo.olhosNaoGravados(), std::vector<Olho>{Olho::Esquerdo});
    // The right eye now stands on step 4; the list still puts the right eye first, although the
    // left one was captured first.
    executa(Olho::Direito, 3);
    EXPECT_EQ(fluxo.olhosNaoGravados(), (std::vector<Olho>{Olho::Direito, Olho::Esquerdo}));
    // The fourth press runs the save step, so the right eye leaves the list while the left one,
    // only captured, stays.
    executa(Olho::Direito, 1);  // saved
    EXPECT_EQ(fluxo.olhosNaoGravados(), std::vector<Olho>{Olho::Esquerdo});
}

TEST(PassosOlho, CadaPassoMostraSetaMarcasECores)
{
    struct Linha {
        int passo, seta;
        std::array<bool, 4> marcas, azuis;
        bool botao;
    };
    // For steps 1 to 4 the arrow points at the current step, the marks cover the steps before it,
    // blue runs through it and the button is enabled; step 5 has no arrow (0), all four marks, no
    // blue and a disabled button.
    const Linha tabela[] = {
        {1, 1, {0, 0, 0, 0}, {1, 0, 0, 0}, true},
        {2, 2, {1, 0, 0, 0}, {1, 1, 0, 0}, true},
        {3, 3, {1, 1, 0, 0}, {1, 1, 1, 0}, true},
        {4, 4, {1, 1, 1, 0}, {1, 1, 1, 1}, true},
        {5, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, false},
    };
    for (const Linha &l : tabela) {
        // Each row starts from a fresh eye advanced one step at a time, so a row does not depend
        // on the rows before it.
        PassosOlho p;
        while (p.passo() < l.passo) p.avanca();
        EXPECT_EQ(p.aparencia(), (AparenciaPassos{l.seta, l.marcas, l.azuis, l.botao})) << "passo " << l.passo;
    }
}

TEST(NomePaciente, RecusaOQueNaoPodeSerPastaNemCabecalho)
{
    for (const char *bom : {"José da Silva", "Ñandú O'Brien-Çelik", "Ana Maria 2ª", "J. R. Souza"})
        EXPECT_EQ(ProblemaNomePaciente(QString::fromUtf8(bom)), std::nullopt) << bom;
    for (const char *ruim : {"a/b", "a\\b", "..", "Ana..", "../../etc", " Ana", "Ana ", "Ana\tMaria", "Ana\nMaria",
                             "Ana:Maria", "Ana*", "Ana?", "Ana\"", "<Ana>", "Ana|B", "Ζωή", "Ana \xF0\x9F\x98\x80",
                             "\xE2\x80\xA8"}) {
        const auto problema = ProblemaNomePaciente(QString::fromUtf8(ruim));
        ASSERT_TRUE(problema) << ruim;
        // Every refusal message starts with the same phrase, whatever the reason.
        EXPECT_TRUE(problema->startsWith(QStringLiteral("O nome do paciente"))) << problema->toStdString();
    }
    // Invisible direction marks are named as such, not as characters the file cannot hold.
    for (const QString &ruim : {QStringLiteral("Ana \u202Eavlis"), QStringLiteral("Ana\u200FMaria"),
                               QStringLiteral("Ana \u2066B\u2069"), QStringLiteral("Ana\u200BMaria")}) {
        const auto problema = ProblemaNomePaciente(ruim);
        ASSERT_TRUE(problema) << ruim.toStdString();
        // These marks must be reported by their own message rather than the generic one about
        // forbidden characters.
        EXPECT_TRUE(problema->contains(QStringLiteral("direção do texto"))) << problema->toStdString();
    }
    // 255 characters are accepted and 256 refused.
    EXPECT_TRUE(ProblemaNomePaciente(QString(256, QLatin1Char('a'))));
    EXPECT_FALSE(ProblemaNomePaciente(QString(255, QLatin1Char('a'))));
    // 128 "é" are 128 bytes in the exam file but 256 bytes as a folder name.
    EXPECT_TRUE(ProblemaNomePaciente(QString(128, QChar(0xE9))));
}

TEST(NomePaciente, NomePropostoDoOlhoComDataEHora)
{
    const QDateTime momento(QDate(2009, 3, 5), QTime(9, 7, 2));
    // The proposed name is OD or OS followed by day, month and two-digit year, then hour, minute
    // and second: 5 March 2009 at 09:07:02 gives OD_050309_090702.
    EXPECT_EQ(NomeProposto(Olho::Direito, momento), QStringLiteral("OD_050309_090702"));
    EXPECT_EQ(NomeProposto(Olho::Esquerdo, QDateTime(QDate(2008, 8, 25), QTime(14, 30, 55))),
              QStringLiteral("OS_250808_143055"));
}

class GravacaoTest : public ::testing::Test {
protected:
    QTemporaryDir temporaria;
    // Built from temporaria, which is declared first and so already exists when this member is
    // initialised.
    fs::path exames = fs::path(temporaria.path().toStdString()) / "exames";
    std::unique_ptr<TExame> resultados = std::make_unique<TExame>();

    // A few distinct values are set in the results so the read-back test can check that each one
    // reached the file.
    void SetUp() override
    {
        fs::create_directories(exames);
        resultados->CentroX = 318.25;
        resultados->CentroY = 240;
        resultados->MatAnel1[5][3] = 43.27;
        resultados->MatAnel2[5][3] = 101.5;
        resultados->MatAng[7] = 15;
        resultados->Pupila = TPupila{300, 220, 340, 260};
    }
    PedidoGravacao pedido(const char *paciente, bool novo)
    {
        PedidoGravacao p;
        p.pastaExames = exames;
        p.paciente = QString::fromUtf8(paciente);
        p.novoPaciente = novo;
        p.olho = Olho::Esquerdo;
        p.rg = "12.345";
        p.medico = QStringLiteral("Dra. Inês");
        p.diagnostico = QStringLiteral("linha 1\nlinha 2\nlinha 3");
        p.observacoes = QStringLiteral("obs");
        // momento and a clock that returns it keep the proposed file name fixed at
        // OS_050309_090702.
        p.momento = QDateTime(QDate(2009, 3, 5), QTime(9, 7, 2));
        p.relogio = [m = p.momento] { return m; };
        return p;
    }
};

TEST_F(GravacaoTest, NovoPacienteCriaAPastaAntesDoDialogoETiraAVaziaQuandoNadaFoiGravado)
{
    QString proposto;
    bool pastaExistia = false;
    // Returning no path is the operator cancelling the save dialog.
    const auto r = GravaOlho(pedido("João Ávila", true), *resultados, [&](const QString &p) -> std::optional<QString> {
        proposto = p;
        // Checked inside the dialog callback: the new patient's folder must exist while the dialog
        // is shown.
        pastaExistia = fs::is_directory(exames / "João Ávila");
        return std::nullopt;
    });
    EXPECT_EQ(r.tipo, ResultadoGravacao::Tipo::Cancelado);
    EXPECT_TRUE(pastaExistia);
    EXPECT_EQ(proposto, QString::fromStdString((exames / "João Ávila" / "OS_050309_090702").string()));
    EXPECT_FALSE(fs::exists(exames / "João Ávila")) << "an empty patient folder would be listed as a patient";

    // A refused file leaves no folder either; a folder that was there stays.
    GravaOlho(pedido("João Ávila", true), *resultados,
              [&](const QString &) { return std::optional<QString>((exames / "fora.tpx").string().c_str()); });
    EXPECT_FALSE(fs::exists(exames / "João Ávila"));
    fs::create_directories(exames / "Rui");
    // A folder that existed before the save survives a cancel even in new-patient mode.
    GravaOlho(pedido("Rui", true), *resultados, [](const QString &) { return std::optional<QString>(); });
    EXPECT_TRUE(fs::is_directory(exames / "Rui"));
}

// The save dialog returns whatever the operator typed, joined to the folder
// it shows: only a file right in the patient's folder is an exam the
// browser will find.
TEST_F(GravacaoTest, SoGravaNaPastaDoPacienteEDizPorqueRecusa)
{
    fs::create_directories(exames / "Ana");
    const fs::path pasta = exames / "Ana";
    struct Caso {
        QString digitado;    // relative names are relative to the patient's folder
        const char *gravado;  // nullptr: refused
        const char *motivo;
    };
    const Caso casos[] = {
        {QStringLiteral("../fora"), nullptr, "pasta do paciente"},
        {QStringLiteral("sub/pasta"), nullptr, "pasta do paciente"},
        {QString::fromStdString((exames / "Bia" / "OD_1").string()), nullptr, "pasta do paciente"},
        {QStringLiteral("a:b"), nullptr, "símbolos"},
        {QStringLiteral("OD_1\u202Expt"), nullptr, "direção do texto"},
        {QStringLiteral(".oculto"), nullptr, "ponto"},
        {QStringLiteral("OD_2"), "OD_2.tpx", nullptr},
        {QStringLiteral("./OD_3.ort"), "OD_3.ort", nullptr},
        {QStringLiteral("OD_4.TPX"), "OD_4.TPX", nullptr},
        {QStringLiteral("OD_5.txt"), "OD_5.txt.tpx", nullptr},
        {QStringLiteral("sub/../OD_6"), "OD_6.tpx", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // Counts every entry under the temporary root before each case, because the accepted cases
        // before it leave their files behind.
        const auto antes = std::distance(fs::recursive_directory_iterator(exames.parent_path()), {});
        const auto r = GravaOlho(pedido("Ana", false), *resultados, [&](const QString &) {
            // Absolute input passes through as typed; relative input is joined to the patient
            // folder as the dialog would.
            return std::optional<QString>(c.digitado.startsWith('/') ? c.digitado
                                                                     : QString::fromStdString((pasta / c.digitado.toStdString()).string()));
        });
        if (c.gravado) {
            EXPECT_EQ(r.tipo, ResultadoGravacao::Tipo::Gravado) << r.motivo.toStdString();
            // Without an extension ".tpx" is added; ".ort" and ".TPX" are kept, while "OD_5.txt"
            // becomes "OD_5.txt.tpx"; "sub/../OD_6" resolves into the patient folder.
            EXPECT_TRUE(fs::is_regular_file(pasta / c.gravado));
        } else {
            EXPECT_EQ(r.tipo, ResultadoGravacao::Tipo::Recusado);
            EXPECT_TRUE(r.motivo.contains(QString::fromUtf8(c.motivo))) << r.motivo.toStdString();
            // A refusal must create nothing, not even a folder.
            EXPECT_EQ(std::distance(fs::recursive_directory_iterator(exames.parent_path()), {}), antes);
        }
    }
}

TEST_F(GravacaoTest, NotasComCRLFEDataEHoraDoMomentoDaGravacao)
{
    fs::create_directories(exames / "Ana");
    const fs::path existente = exames / "Ana" / "OS_1.tpx";
    // The file already exists, so the save must ask whether to replace it.
    std::ofstream(existente) << "antigo";
    std::vector<std::string> ordem;
    PedidoGravacao p = pedido("Ana", false);
    p.diagnostico = QStringLiteral("linha 1\nlinha 2\r\nlinha 3");
    p.relogio = [&] {
        ordem.push_back("relógio");
        return QDateTime(QDate(2009, 3, 5), QTime(9, 12, 40));
    };
    const auto r = GravaOlho(p, *resultados, [&](const QString &) {
        ordem.push_back("diálogo");
        return std::optional<QString>(QString::fromStdString(existente.string()));
    }, [&](const QString &) {
        ordem.push_back("substituir?");
        return true;
    });
    ASSERT_EQ(r.tipo, ResultadoGravacao::Tipo::Gravado) << r.motivo.toStdString();
    // The clock is read only after both dialogs, so the header holds the moment of saving
    // (09:12:40), not the request's momento (09:07:02).
    EXPECT_EQ(ordem, (std::vector<std::string>{"diálogo", "substituir?", "relógio"}));
    auto lido = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(existente, *lido));
    EXPECT_EQ(lido->Cabecalho[kData], "05/03/2009");
    EXPECT_EQ(lido->Cabecalho[kHora], "09:12:40");
    // Bare "\n" becomes "\r\n", and an existing "\r\n" is not doubled.
    EXPECT_EQ(lido->Cabecalho[kDiagnostico], "linha 1\r\nlinha 2\r\nlinha 3");
}

TEST_F(GravacaoTest, GravaCabecalhoDesteMomentoEResultadosDoOlho)
{
    fs::create_directories(exames / "Ana");
    // The callback accepts the proposed path unchanged, so the saved name is the proposal plus
    // ".tpx".
    const auto r = GravaOlho(pedido("Ana", false), *resultados,
                             [](const QString &p) { return std::optional<QString>(p); });  // no extension typed
    ASSERT_EQ(r.tipo, ResultadoGravacao::Tipo::Gravado) << r.motivo.toStdString();
    const fs::path arquivo = exames / "Ana" / "OS_050309_090702.tpx";
    EXPECT_EQ(r.arquivo, QString::fromStdString(arquivo.string()));
    auto lido = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(arquivo, *lido));
    // The nine header fields in file order: patient, an empty second field, RG, eye, date as
    // dd/MM/yyyy, time, doctor, diagnosis in CRLF and notes.
    EXPECT_EQ(std::vector<std::string>(lido->Cabecalho.begin(), lido->Cabecalho.end()),
              (std::vector<std::string>{"Ana", "", "12.345", "Olho Esquerdo", "05/03/2009", "09:07:02", "Dra. Inês",
                                        "linha 1\r\nlinha 2\r\nlinha 3", "obs"}));
    EXPECT_DOUBLE_EQ(lido->CentroX, 318.25);
    EXPECT_DOUBLE_EQ(lido->MatAnel1[5][3], 43.27);
    EXPECT_DOUBLE_EQ(lido->MatAnel2[5][3], 101.5);
    EXPECT_EQ(lido->MatAng[7], 15);
    EXPECT_EQ(lido->Pupila.Direita, 340);
}

TEST_F(GravacaoTest, NomeRecusadoNaoCriaPastaNemAbreODialogo)
{
    bool dialogo = false;
    const auto r = GravaOlho(pedido("../fora", true), *resultados, [&](const QString &) {
        dialogo = true;
        return std::optional<QString>();
    });
    // The name is refused before anything else, so the dialog never opens and no folder is made
    // outside the exams folder.
    EXPECT_EQ(r.tipo, ResultadoGravacao::Tipo::Falhou);
    EXPECT_FALSE(dialogo);
    EXPECT_FALSE(fs::exists(exames.parent_path() / "fora"));
}

TEST_F(GravacaoTest, FalhaDeGravacaoDizPorqueENaoDeixaArquivo)
{
    const fs::path semPasta = exames / "Ninguém" / "OD_1.tpx";
    // Not a new patient, so the missing folder is not created and writing into it fails.
    const auto r = GravaOlho(pedido("Ninguém", false), *resultados, [&](const QString &) {
        return std::optional<QString>(QString::fromStdString(semPasta.string()));
    });
    EXPECT_EQ(r.tipo, ResultadoGravacao::Tipo::Falhou);
    EXPECT_FALSE(r.motivo.isEmpty());
    // A failed write leaves no file behind.
    EXPECT_FALSE(fs::exists(semPasta));
}

}  // namespace
