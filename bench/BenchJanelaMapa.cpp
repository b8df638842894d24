// The map window as the operator meets it: the first showing (computation,
// every page drawn, the 3D surface loaded), one probe move that changes
// the legend's highlight, and the report of the colour page to PDF. The 3D
// surface needs an X display: run under xvfb-run.
#include "Aplicacao.h"
#include "ExameTorico.h"

#include "JanelaMapa.h"
#include "Preparacao.h"
#include "Relatorio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using vk::mapa::Sessao;
using vk::mapa::TfrmMapa;

struct SessaoBench {
    ExameTorico exame;
    TPupila pupila{300, 220, 340, 260};
    Sessao sessao;
    SessaoBench()
    {
        vk::mapa::ArgumentosSessao a;
        a.MatAnel1 = &exame.MatAnel1;
        a.MatAnel2 = &exame.MatAnel2;
        a.MatAng = &exame.MatAng;
        a.Pupila = &pupila;
        a.CentroX = 320;
        a.CentroY = 240;
        a.FatorCorrecao = 0.02;
        a.DadosPac = "Maria da Silva\r\nID-7\r\nRG 123\r\nOlho Direito\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
        vk::mapa::PreparaSessao(sessao, a);
    }
};

// A shown window over its own session, with the program folder in a
// temporary directory (the levels file is written there).
struct JanelaAberta {
    QTemporaryDir pasta;
    std::unique_ptr<SessaoBench> dados = std::make_unique<SessaoBench>();
    std::unique_ptr<TfrmMapa> janela;
    JanelaAberta()
    {
        vk::mapa::EntradaJanela entrada;
        entrada.pastaPrograma = pasta.path().toStdString();
        janela = std::make_unique<TfrmMapa>(dados->sessao, entrada, nullptr);
        janela->show();
        QApplication::processEvents();
    }
    ~JanelaAberta()
    {
        janela->close();
        janela.reset();
        QApplication::processEvents();
    }
};

// Creation and first showing: the session computed, the six pages drawn,
// the 3D chart loaded, up to the first processed events.
void JanelaPrimeiraExibicao(benchmark::State &estado)
{
    AplicacaoBench();
    QTemporaryDir pasta;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto dados = std::make_unique<SessaoBench>();
        vk::mapa::EntradaJanela entrada;
        entrada.pastaPrograma = pasta.path().toStdString();
        estado.ResumeTiming();
        auto janela = std::make_unique<TfrmMapa>(dados->sessao, entrada, nullptr);
        janela->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(janela->Grafico3DCarregado());
        estado.PauseTiming();
        if (!janela->Grafico3DCarregado()) estado.SkipWithError("o gráfico 3D não foi carregado");
        janela->close();
        janela.reset();
        QApplication::processEvents();
        estado.ResumeTiming();
    }
}

// One pointer move on the colour map: readouts and legend redrawn with the
// new class highlighted. The two points lie in different classes (steep
// and flat meridians of the toric exam), so every move changes the highlight.
void JanelaSondaComDestaque(benchmark::State &estado)
{
    AplicacaoBench();
    JanelaAberta aberta;
    // Screen centre (246, 185); 40 pixels out along the steep and flat axes.
    const int pontos[2][2] = {{246 + 7, 185 - 39}, {246 + 39, 185 + 7}};
    int i = 0;
    for (auto _ : estado) {
        aberta.janela->SondaCor(pontos[i][0], pontos[i][1]);
        i ^= 1;
    }
}

// "Salvar PDF" of the colour page: the report's data from the window and
// the page written as a PDF.
void JanelaRelatorioPdf(benchmark::State &estado)
{
    AplicacaoBench();
    JanelaAberta aberta;
    aberta.janela->SondaCor(246 + 40, 185);
    aberta.janela->Clique(246 + 40, 185, Qt::LeftButton, false);
    const auto arquivo = std::filesystem::path(aberta.pasta.path().toStdString()) / "relatorio.pdf";
    for (auto _ : estado) {
        const vk::mapa::DadosRelatorio dados = aberta.janela->DadosDoRelatorio(1);
        if (vk::mapa::GravaRelatorio(arquivo, dados)) estado.SkipWithError("o PDF não foi gravado");
    }
}

}  // namespace

BENCHMARK(JanelaPrimeiraExibicao)->Unit(benchmark::kMillisecond);
BENCHMARK(JanelaSondaComDestaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(JanelaRelatorioPdf)->Unit(benchmark::kMillisecond);
