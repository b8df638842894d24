#include "EntradaMapa.h"
#include "AcaoExame.h"
#include "Ajuda.h"
#include "MantemBibliotecasQt.h"

#include "Entradas.h"
#include "JanelaMapa.h"
#include "Modulo.h"
#include "PastaDados.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLibrary>
#include <QPointer>

#include <memory>

namespace vk::mapa {

namespace {

void MantemBibliotecasDoModulo()
{
    MantemBibliotecasQt({"Qt6DataVisualization", "Qt6Quick", "Qt6Qml", "Qt6QmlModels", "Qt6OpenGL", "Qt6PrintSupport",
                         "Qt6Network"});
}

// At the module's load, before any entry runs: a host that loads and
// unloads the module repeatedly would otherwise re-run Qt Quick's start-up.
// The module itself stays mapped as well: its windows leave records of its
// types in Qt's process-wide tables (see MantemModuloCarregado).
const bool gBibliotecasMantidas =
    (MantemBibliotecasDoModulo(), MantemModuloCarregado(reinterpret_cast<const void *>(&MantemBibliotecasDoModulo)), true);

}  // namespace

std::int32_t ExecutaProcessaMapa(Modulo modulo, const ArgumentosProcessaMapa &a)
{
    try {
        // Windows need the host's widget application.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) return 0;
        ArgumentosSessao argumentos;
        if (a.ParamMapa != nullptr) {
            argumentos.Tipo = a.ParamMapa->Tipo;
            argumentos.FatorCorrecao = a.ParamMapa->FatorCorrecao;
        }
        argumentos.Pupila = a.Pupila;
        argumentos.MatAnel1 = a.MatAnel1;
        argumentos.MatAng = a.MatAng;
        argumentos.MatAnel2 = a.MatAnel2;
        argumentos.CentroX = a.CentroX;
        argumentos.CentroY = a.CentroY;
        argumentos.ModuloMapa = modulo;

        EntradaJanela entrada;
        if (!LeFotoDaChamada(a.ImagemFrontal, entrada.fotoFrontal) ||
            !LeFotoDaChamada(a.ImagemLateral, entrada.fotoLateral))
            return 0;
        std::string cabecalho;
        if (a.DadosPac != nullptr) {
            const auto bytes = vk::leTudo(a.DadosPac);
            cabecalho.assign(bytes.begin(), bytes.end());
        }
        argumentos.DadosPac = cabecalho;
        const std::filesystem::path pasta = QCoreApplication::applicationDirPath().toStdString();
        entrada.pastaPrograma = vk::PastaDeDados(pasta);
        entrada.pastaAjuda = vk::PastaAjudaDoPrograma().toStdString();
        entrada.acaoExame = AcaoExameAtual();

        auto sessao = std::make_unique<Sessao>();
        PreparaSessao(*sessao, argumentos);
        auto *pai = reinterpret_cast<QWidget *>(a.Handle);
        std::unique_ptr<TfrmMapa> janela = std::make_unique<TfrmMapa>(*sessao, std::move(entrada), pai);
        janela->setWindowModality(Qt::ApplicationModal);
        janela->exec();
        janela.reset();
        return 2;  // the window is only ever closed, which is a cancel
    } catch (...) {
        return 0;
    }
}

}  // namespace vk::mapa
