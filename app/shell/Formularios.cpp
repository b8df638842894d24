#include "Formularios.h"

#include "AbreAssistente.h"
#include "TfrmCadastroMedicos.h"
#include "TfrmCalib.h"
#include "TfrmExames.h"
#include "TfrmFerramentas.h"

namespace vk {

namespace {

// The instrument data folder; the program's own folder when the settings
// name none (the map reports read the clinic data from there).
std::filesystem::path PastaDadosInstrumento(const Programa &programa)
{
    const std::string &dirct = programa.configuracao().DirCT;
    return dirct.empty() ? programa.pasta() : std::filesystem::path(dirct);
}

}  // namespace

// Each subsystem's window is bound here as it arrives: the exam browser
// (criaNavegador, montaBarraMapas) with the new-exam wizard it opens, the
// doctors registry, the calibration and the tools dialog.
FormulariosPrincipal FormulariosDoPrograma(LeitorInfo leitor)
{
    FormulariosPrincipal formularios;
    formularios.criaNavegador = [](QWidget *pai, Programa &programa) -> QDialog * {
        // The browser's "Exame para novo Paciente" and "Novo exame para
        // paciente existente" open the new-exam wizard.
        TfrmExames::defineAssistente([&programa](QWidget *janela, bool novoPaciente, const QString &paciente) {
            return AbreAssistente(programa, janela, novoPaciente, paciente);
        });
        return new TfrmExames(programa, pai);
    };
    formularios.montaBarraMapas = [](QDialog *navegador, const BarraMapas &barra) {
        if (auto *exames = qobject_cast<TfrmExames *>(navegador)) exames->MontaBarraMapas(barra);
    };
    formularios.abreCadastroMedicos = [](QWidget *pai, Programa &programa) {
        auto *janela = new TfrmCadastroMedicos(programa.medicos(), programa.arquivo(kArquivoMedicos), pai);
        janela->exec();
    };
    formularios.abreCalibracao = [](QWidget *pai, Programa &programa) {
        ContextoCalibracao contexto;
        contexto.pastaDados = PastaDadosInstrumento(programa);
        contexto.moduloCaptura = programa.configuracao().Digitalizacao;
        contexto.moduloProcessamento = programa.configuracao().Processamento;
        contexto.fatorCorrecao = programa.configuracao().FatorCorrecao;
        contexto.ini = programa.ini();
        contexto.ultimaCalib = &programa.configuracao().UltimaCalib;
        auto *janela = new TfrmCalib(std::move(contexto), pai);
        janela->exec();
    };
    formularios.abreFerramentas = [leitor](QWidget *pai, Programa &programa) {
        ContextoFerramentas contexto;
        contexto.infoModulos = programa.infoModulos();
        contexto.pastaDados = PastaDadosInstrumento(programa);
        contexto.ini = programa.ini();
        contexto.exames = &programa.configuracao().Exames;
        // An exam found by the advanced search opens in a browser of its own.
        contexto.abreExame = [&programa, leitor](QWidget *janela, const QString &paciente, const QString &exame) {
            auto *navegador = new TfrmExames(programa, janela);
            if (leitor) navegador->MontaBarraMapas(ProcuraModulos(programa.configuracao().DirMapas, leitor));
            navegador->MostraAoAbrir(paciente, exame);
            navegador->exec();
        };
        auto *janela = new TfrmFerramentas(std::move(contexto), pai);
        janela->exec();
    };
    return formularios;
}

}  // namespace vk
