// VK7315: the workstation program of the corneal topographer.
#include "Ajuda.h"
#include "Formularios.h"
#include "Fontes.h"
#include "Memoria.h"
#include "Programa.h"
#include "Regional.h"
#include "Sinais.h"
#include "Tela.h"
#include "TfrmPrincipal.h"
#include "TraducoesQt.h"

#include <QApplication>
#include <QDir>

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
    vk::AjudaHtml ajuda(QDir(pasta).filePath(QStringLiteral("ajuda")));
    vk::instalaAjuda(&ajuda);
    vk::instalaTeclaAjuda(aplicacao);

    vk::Programa programa(pasta.toStdString(), {regional, tela, barraTarefas});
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
