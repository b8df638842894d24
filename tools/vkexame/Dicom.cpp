/*
 * Implements the `dicom` and `pacs` commands. It splits the arguments into one positional exam and
 * a map of known options, then builds the DICOM options in layers: the compiled default factor,
 * then the settings file, then the command line. Next it starts a display-less QGuiApplication,
 * which must exist before any object is built. In pacs mode the objects are built in memory and
 * handed, together with the [DICOM] settings, to EnviaAoPacs. Otherwise GravaObjetosExame writes
 * them into the --out folder and the written paths are printed. The exit status is 0 on success, 1
 * on failure and 2 on a usage error.
 */
#include "Dicom.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "ConfiguracaoDicom.h"
#include "EnvioPacs.h"
#include "ExportacaoDicom.h"
#include "Numeros.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef VK_FATOR_PADRAO
// Used when neither FATORCORRECAO nor --fator supplies a factor; a build can define its own.
#define VK_FATOR_PADRAO 0.02
#endif

namespace {

const char *const kUsoDicom =
    "uso: vkexame dicom EXAME --out PASTA [--ini VK7315.INI] [--fator F] [--modulo axial|tangencial] [--clinica PASTA]\n"
    "     vkexame pacs EXAME --ini VK7315.INI [--fator F] [--modulo axial|tangencial] [--clinica PASTA]\n";

// Each line of a multi-line message is printed with its own prefix, so every line in the error
// output names the tool.
int Falha(const std::string &texto)
{
    std::string linha;
    std::istringstream linhas(texto);
    while (std::getline(linhas, linha)) std::cerr << "vkexame dicom: " << vk::TextoParaMensagem(linha) << "\n";
    return 1;
}

// Returns 2 so that usage errors differ from failures, which return 1.
int Uso()
{
    std::cerr << kUsoDicom;
    return 2;
}

}  // namespace

int dicom(int argc, char **argv)
{
    // argv[1] is the command main dispatched on: "pacs" sends to the archive, anything else writes
    // files.
    const bool envia = std::string(argv[1]) == "pacs";
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // rfind with position 0 tests for the "--" prefix; anything without it is positional.
        if (a.rfind("--", 0) != 0) {
            posicionais.push_back(a);
            continue;
        }
        if (a != "--out" && a != "--ini" && a != "--fator" && a != "--modulo" && a != "--clinica") {
            std::cerr << "vkexame dicom: opção desconhecida: " << a << "\n";
            return Uso();
        }
        if (i + 1 >= argc) {
            std::cerr << "vkexame dicom: falta o valor de " << a << "\n";
            return Uso();
        }
        // A repeated option overwrites its earlier value, so the last one wins.
        opcoes[a] = argv[++i];
    }
    // Exactly one exam is required; pacs needs --ini because the archive comes from it, and dicom
    // needs --out.
    if (posicionais.size() != 1 || (envia ? !opcoes.count("--ini") : !opcoes.count("--out"))) return Uso();
    // This stays default-constructed when there is no --ini, which the check above allows only in
    // dicom mode.
    vk::dicom::ConfiguracaoDicom configuracao;

    vk::dicom::OpcoesDicom o;
    o.FatorCorrecao = VK_FATOR_PADRAO;
    if (opcoes.count("--ini")) {
        const vk::ArquivoIni ini(opcoes.at("--ini"));
        if (!ini.existe()) return Falha(opcoes.at("--ini") + ": o arquivo não existe");
        configuracao = vk::dicom::LeConfiguracaoDicom(ini);
        o.RaizUid = configuracao.RaizUid;
        o.equipamento.NumeroSerie = configuracao.NumeroSerie;
        // A FATORCORRECAO that is absent, zero or negative keeps the compiled default; --fator
        // below still overrides either.
        const double fator = ini.leReal("VK7315", "FATORCORRECAO", 0);
        if (fator > 0) o.FatorCorrecao = fator;
    }
    if (opcoes.count("--fator")) {
        const auto fator = vk::LeReal(opcoes.at("--fator"), vk::Separador::PontoOuVirgula);
        // A point or a comma is accepted as the decimal mark, in the range (0, 1]: "0,03" passes,
        // while "0" and "1.5" fail.
        if (!fator || *fator <= 0 || *fator > 1) return Falha("--fator: \"" + opcoes.at("--fator") + "\" não é um número entre 0 e 1");
        o.FatorCorrecao = *fator;
    }
    if (opcoes.count("--modulo")) {
        // "axial" leaves Modulo as OpcoesDicom initialises it.
        if (opcoes.at("--modulo") == "tangencial") o.Modulo = vk::mapa::Modulo::Tangencial;
        else if (opcoes.at("--modulo") != "axial") return Falha("--modulo: \"" + opcoes.at("--modulo") + "\" não é axial nem tangencial");
    }
    const std::filesystem::path pasta = envia ? std::filesystem::path() : std::filesystem::path(opcoes.at("--out"));
    std::error_code erro;
    // The error_code overload makes a filesystem error report as a missing folder instead of
    // throwing.
    if (!envia && !std::filesystem::is_directory(pasta, erro)) return Falha(pasta.string() + ": a pasta não existe");

    // The report and the map are pictures with text: a QGuiApplication
    // without a display draws them.
    static char nome[] = "vkexame", opcao[] = "-platform", plataforma[] = "offscreen";
    // The arrays are static because Qt keeps using argc and argv while the application object
    // lives. The offscreen platform is added only when QT_QPA_PLATFORM is unset, so a platform
    // chosen in the environment wins.
    std::vector<char *> argvQt = {nome};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        argvQt.push_back(opcao);
        argvQt.push_back(plataforma);
    }
    int argcQt = static_cast<int>(argvQt.size());
    // argv is null-terminated by convention, but the terminator is not counted in argcQt.
    argvQt.push_back(nullptr);
    QGuiApplication app(argcQt, argvQt.data());
    // Constructing the application object can switch the C locale to the environment's; this
    // restores "C" so numbers are formatted and parsed with a point.
    std::setlocale(LC_ALL, "C");
    // Without --clinica the clinic folder is the executable's folder, which is known only once the
    // application object exists.
    o.PastaClinica = opcoes.count("--clinica") ? std::filesystem::path(opcoes.at("--clinica"))
                                               : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());

    if (envia) {
        const auto objetos = vk::dicom::MontaObjetosArquivo(posicionais[0], o);
        if (const auto *falha = std::get_if<std::string>(&objetos)) return Falha(*falha);
        const auto envio = vk::dicom::EnviaAoPacs(std::get<std::vector<vk::dicom::ObjetoDicom>>(objetos), configuracao);
        for (const auto &objeto : envio.objetos)
            std::cout << objeto.nome << ": " << (objeto.enviado ? "enviado" : objeto.motivo) << "\n";
        // Every object's status is printed first; the result is non-zero if any object was not
        // sent.
        if (!envio.tudoEnviado()) return Falha(envio.mensagem());
        std::cout << envio.mensagem() << "\n";
        return 0;
    }
    const auto resultado = vk::dicom::GravaObjetosExame(posicionais[0], pasta, o);
    if (const auto *falha = std::get_if<std::string>(&resultado)) return Falha(*falha);
    for (const auto &arquivo : std::get<std::vector<std::filesystem::path>>(resultado)) std::cout << arquivo.string() << "\n";
    return 0;
}
