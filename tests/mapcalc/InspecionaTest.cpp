// vkmapa inspect end to end: an exam file written by the program's own
// writer, the tool run as a process, its JSON read back.
#include "Exame.h"
#include "ExameSintetico.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vk::mapa;
using namespace vk::mapa::teste;

namespace {

// Holds one run of the tool: its exit code (-1 until read), stdout parsed as a JSON object, and
// stderr as text.
struct Execucao {
    int codigo = -1;
    QJsonObject json;
    QString erro;
};

// "inspect" is prepended to the arguments, and the process gets up to 60 s. Output that is not a
// JSON object leaves an empty object, which the error test relies on.
Execucao Inspeciona(const QStringList &argumentos)
{
    QProcess processo;
    processo.start(VK_VKMAPA, QStringList{"inspect"} + argumentos);
    processo.waitForFinished(60000);
    Execucao e;
    e.codigo = processo.exitCode();
    e.erro = QString::fromUtf8(processo.readAllStandardError());
    e.json = QJsonDocument::fromJson(processo.readAllStandardOutput()).object();
    return e;
}

// Writes a 7.5 mm sphere as an exam file inside the temporary directory, with every meridian's
// last index set to ultimoIndice. An index of 0 leaves no usable ring. EXPECT is used rather than
// ASSERT because the function returns a value.
QString GravaEsfera(const QTemporaryDir &pasta, const char *nome, int ultimoIndice)
{
    auto sessao = SessaoEsfera(7.5);
    auto exame = std::make_unique<vk::TExame>();
    exame->Cabecalho = {"Paciente Teste", "", "1", vk::kOlhoDireito, "01/02/2026", "10:00:00", "Dr. Teste", "", ""};
    exame->CentroX = 320;
    exame->CentroY = 240;
    std::memcpy(exame->MatAnel1, sessao->MatAnel1, sizeof(TMatrizAngAnel));
    std::memcpy(exame->MatAnel2, sessao->MatAnel2, sizeof(TMatrizAngAnel));
    for (int &a : exame->MatAng) a = ultimoIndice;
    const QString arquivo = pasta.filePath(nome);
    EXPECT_FALSE(vk::GravaExame(arquivo.toStdString(), *exame));
    return arquivo;
}

}  // namespace

// Both modules must emit the full key set. Only the tangential module adds the converted ring
// powers and leaves Indices null.
TEST(VkmapaInspect, ChavesDaSessaoPorModulo)
{
    QTemporaryDir pasta;
    const QString exame = GravaEsfera(pasta, "esfera.tpx", 16);
    const struct {
        const char *modulo;
        bool axial;
    } casos[] = {{"axial", true}, {"tangencial", false}};
    for (const auto &c : casos) {
        const Execucao e = Inspeciona({exame, "--modulo", c.modulo, "--fator", "0.02"});
        ASSERT_EQ(e.codigo, 0) << e.erro.toStdString();
        const QJsonObject &j = e.json;
        for (const char *chave : {"TabelaPolar", "GradeSuperficie", "MaiorDioptria", "Escala", "CeratometriaSimulada",
                                  "CeratometriaConvencional", "ValoresCentrais", "Indices", "Limiar", "Niveis", "Tabela",
                                  "MeridianosInvalidos"})
            EXPECT_TRUE(j.contains(chave)) << chave;
        EXPECT_EQ(j.contains("MatAnel1Convertida"), !c.axial);

        const QJsonArray dioptria = j["TabelaPolar"]["Dioptria"].toArray();
        ASSERT_EQ(dioptria.size(), kMeridianos);
        ASSERT_EQ(dioptria[0].toArray().size(), kPassosRadiais);
        // Data meridian 90 is row 89, and step 100 of the sphere reads 45 D and 7.5 mm.
        EXPECT_EQ(dioptria[89].toArray()[100].toDouble(), 45);
        EXPECT_EQ(j["TabelaPolar"]["Raio"][89][100].toDouble(), 7.5);
        EXPECT_EQ(j["GradeSuperficie"].toArray().size(), kGrade);
        EXPECT_EQ(j["GradeSuperficie"][0].toArray().size(), kGrade);
        EXPECT_EQ(j["Escala"]["EscCentral"].toDouble(), 45);
        EXPECT_EQ(j["CeratometriaSimulada"]["5"]["lblMaisCurvo"].toString(), "45.00 (7.50) @ 0º (5mm)");
        EXPECT_EQ(j["CeratometriaSimulada"]["7"]["KPlano"].toDouble(), 45);
        EXPECT_EQ(j["ValoresCentrais"]["lblMaiorDioptria"].toString(), "45.00 D");
        EXPECT_EQ(j["Niveis"].toString().left(7), "41.50\r\n");
        // The nasal table has 16 rows because ring 16 never appears.
        EXPECT_EQ(j["Tabela"]["lsvNasal"].toArray().size(), 16);
        // 45 D (44.1 D converted) gives the slider 92..92 (90..90).
        EXPECT_EQ(j["Limiar"]["lblLimiar"].toString(), c.axial ? "46.0" : "45.0");
        EXPECT_EQ(j["MeridianosInvalidos"].toInt(), 0);
        const QString dioptriaNasal = j["Tabela"]["lsvNasal"][3][3].toString();
        if (c.axial) {
            EXPECT_EQ(dioptriaNasal, "45.00");
            EXPECT_EQ(j["CeratometriaConvencional"]["3"]["lblDif"].toString(), "0.00 (0.00)");
            EXPECT_EQ(j["Indices"]["CONF"].toInt(), 100);
            EXPECT_EQ(j["Indices"]["IS"].toDouble(), 0);
        } else {
            EXPECT_EQ(dioptriaNasal, "44.10");  // the tabular page reads converted powers
            EXPECT_TRUE(j["Indices"].isNull());
            EXPECT_NEAR(j["MatAnel1Convertida"][10][4].toDouble(), 44.1, 1e-9);
        }
    }
}

// Data and file errors exit with code 1 and usage errors with code 2, and stdout must stay empty
// in every case. The missing file only has to give code 1, since an empty message always matches.
TEST(VkmapaInspect, ErrosComCodigoEMensagem)
{
    QTemporaryDir pasta;
    const QString vazio = GravaEsfera(pasta, "vazio.tpx", 0);
    const QString esfera = GravaEsfera(pasta, "esfera.tpx", 16);
    const struct {
        QStringList argumentos;
        int codigo;
        const char *mensagem;
    } casos[] = {
        {{vazio}, 1, "nenhum valor de anel"},
        {{pasta.filePath("nao-existe.tpx")}, 1, ""},
        {{}, 2, "uso:"},
        {{esfera, "--modulo", "radial"}, 2, "uso:"},
        {{esfera, "--fator"}, 2, "uso:"},
        {{esfera, "--fator", "0,0x"}, 2, "--fator: \"0,0x\" não é um número entre 0.001 e 1"},
        {{esfera, "--fator", "7"}, 2, "entre 0.001 e 1"},
    };
    for (const auto &c : casos) {
        const Execucao e = Inspeciona(c.argumentos);
        EXPECT_EQ(e.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(e.erro.contains(QString::fromUtf8(c.mensagem))) << e.erro.toStdString();
        EXPECT_TRUE(e.json.isEmpty());
    }
}
