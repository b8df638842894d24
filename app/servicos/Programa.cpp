/*
 * Runs the program's start-up and shut-down. Inicia captures the user's time pattern, sets the
 * program's formats and has the regional guard read, set and apply its values. It then hides the
 * taskbar, switches the display mode, opens the settings file and reads the doctors list. Encerra
 * and RestauraTela undo those steps; both Inicia's failure paths and the destructor call them. The
 * flags barraEscondida_ and telaMudou_ make each undo happen once.
 */
#include "Programa.h"

#include "Dialogos.h"
#include "Regional.h"

#include <QDir>
#include <QLocale>

namespace vk {

void DefineFormatosPrograma()
{
    impoeConvencoesPrograma();
}

Programa::Programa(std::filesystem::path pasta, ServicosPrograma servicos)
    : pasta_(std::move(pasta)), servicos_(servicos), regConfig_(servicos.regional)
{
}

Programa::~Programa()
{
    // Also runs after a failed start or an earlier Encerra; the flags and the guard's own state
    // keep the second pass from undoing anything twice.
    Encerra();
    RestauraTela();
}

bool Programa::Inicia(QWidget *paiMensagens)
{
    // The user's short time pattern, taken before the program's own
    // conventions replace the process's.
    const std::string horaCurta = QLocale::system().timeFormat(QLocale::ShortFormat).toStdString();
    DefineFormatosPrograma();

    regConfig_.LeConfiguracao(paiMensagens);
    regConfig_.DefineConfiguracao(ValoresPrograma(horaCurta));
    regConfig_.AplicaConfiguracao();

    servicos_.barraTarefas.esconde();
    barraEscondida_ = true;

    modoAnterior_ = servicos_.tela.modoAtual();
    // The mode is switched only when the current one is known and differs. telaMudou_ records
    // whether the switch succeeded, so RestauraTela touches the display only when something
    // changed.
    if (modoAnterior_ && !(*modoAnterior_ == kModoPrograma)) telaMudou_ = servicos_.tela.mudaModo(kModoPrograma);

    const auto caminhoIni = arquivo(kArquivoConfiguracao);
    std::error_code erro;
    // A failed check counts as a missing file.
    if (!std::filesystem::is_regular_file(caminhoIni, erro)) {
        dialogos().mensagem(paiMensagens,
                            QStringLiteral("Não foi possível encontrar um dos arquivos de configuração do sistema, "
                                           "entre em contato com o nosso suporte técnico."),
                            QStringLiteral("Informação"), Icone::Erro);
        // The main window never closes normally now: give everything back here.
        Encerra();
        RestauraTela();
        return false;
    }

    ini_ = std::make_unique<ArquivoIni>(caminhoIni);
    // A file that is there but cannot be read (too large, not permitted)
    // would start the program on empty settings, with no exams folder and no
    // modules: say which file and why, and go no further.
    if (const auto falha = ini_->falha()) {
        dialogos().mensagem(paiMensagens,
                            QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(NomeParaMensagem(caminhoIni))),
                                     QString::fromStdString(falha->motivo)),
                            QStringLiteral("Informação"), Icone::Erro);
        Encerra();
        RestauraTela();
        return false;
    }
    configuracao_ = LeConfiguracao(*ini_);

    const auto caminhoMedicos = arquivo(kArquivoMedicos);
    std::string motivo;
    if (auto lidos = LeMedicos(caminhoMedicos, &motivo)) {
        medicos_ = std::move(*lidos);
    } else {
        // A missing doctors list is reported but not fatal: start-up continues with an empty list
        // and still returns true.
        medicos_.clear();
        dialogos().mensagem(paiMensagens,
                            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(NomeParaMensagem(caminhoMedicos))),
                                     QString::fromStdString(motivo)),
                            QStringLiteral("VK7315"), Icone::Erro);
    }
    iniciado_ = true;
    return true;
}

void Programa::Encerra()
{
    // The guard writes nothing unless its values were applied and not yet restored, so repeated
    // calls restore once.
    regConfig_.RestauraConfiguracao();
    if (barraEscondida_) {
        servicos_.barraTarefas.mostra();
        barraEscondida_ = false;
    }
    infoModulos_.clear();
    medicos_.clear();
    // After this, ini() returns null until another start.
    ini_.reset();
}

void Programa::RestauraTela()
{
    if (telaMudou_ && modoAnterior_) servicos_.tela.mudaModo(*modoAnterior_);
    // Cleared so the destructor does not switch the mode back a second time.
    telaMudou_ = false;
}

}  // namespace vk
