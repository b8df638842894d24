// VK7315: the workstation program of the corneal topographer.
#include "Ajuda.h"
#include "Dialogos.h"
#include "Formularios.h"
#include "Fontes.h"
#include "Memoria.h"
#include "PastaDados.h"
#include "Programa.h"
#include "Regional.h"
#include "Sinais.h"
#include "Tela.h"
#include "TfrmPrincipal.h"
#include "TraducoesQt.h"

#include <QApplication>

int main(int argc, char **argv)
{
    vk::ConfiguraAlocadorDoPrograma();
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VK7315"));
    vk::registraFontesWindows();
    vk::CarregaTraducoesQt(aplicacao);

    // Taken before anything changes the process's conventions.
    vk::ArmazemRegionalProcesso regional;
    vk::ServicoTelaXRandR tela;
    vk::ServicoBarraTarefasNula barraTarefas;

    const QString pasta = QCoreApplication::applicationDirPath();
    vk::AjudaHtml ajuda(vk::PastaAjudaDoPrograma());
    vk::instalaAjuda(&ajuda);
    vk::instalaTeclaAjuda(aplicacao);

    // An installed program keeps the operator's files in a folder of the
    // user's, made on the first start from the defaults the package ships.
    const std::filesystem::path pastaPrograma = pasta.toStdString();
    const std::filesystem::path dados = vk::PastaDeDados(pastaPrograma);
    if (dados != pastaPrograma) {
        if (const auto falha = vk::PreparaPastaDeDados(dados, pastaPrograma / VK_PADRAO_RELATIVO)) {
            vk::dialogos().mensagem(
                nullptr, QString::fromStdString("Não foi possível preparar a pasta de dados: " + *falha + "."),
                QStringLiteral("VK7315"), vk::Icone::Erro);
            return 1;
        }
    }

    vk::Programa programa(dados, {regional, tela, barraTarefas});
    vk::TfrmPrincipal principal(programa, vk::FormulariosDoPrograma(vk::leitorInfoPadrao()), vk::leitorInfoPadrao());
    if (!principal.iniciado()) return 1;
    vk::EncerramentoPorSinal sinais([&principal] {
        principal.close();
        QCoreApplication::exit(0);
    });
    principal.mostra();
    const int resultado = QApplication::exec();
    vk::instalaAjuda(nullptr);
    return resultado;
}
