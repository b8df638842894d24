/*
 * Builds the demo installation's data: it runs the calibration into the data folder, then renders
 * and measures thirty example exams and six patient exams with the virtual instrument and saves
 * each one as a .tpx file. Exemplos and Pacientes only describe exams, as header fields plus a
 * surface spec string. GravaUm turns one description into a file: it renders the frontal picture,
 * detects its rings and copies them into a TExame. GeraDemo gives each exam its own seed in a
 * fixed sequence and stops at the first failure, leaving the files already written in place.
 */
#include "Demo.h"

#include "Exame.h"
#include "Operacoes.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace vk::ferramenta {

namespace {

// One exam to generate: its header fields plus the surface spec handed to the capture module;
// direito selects the eye constant and the OD/OS prefix of the file name.
struct ExameDemo {
    std::string paciente;  // header name
    bool direito = true;
    std::string superficie;
    std::string data;  // dd/mm/yyyy
    std::string hora;  // hh:nn:ss
    std::string diagnostico;
};

// Formats numbers into a spec string. Every argument is converted to double, so the pattern must
// use only floating-point conversions; snprintf cuts off text beyond 199 characters.
template <class... Numeros>
std::string Formata(const char *padrao, Numeros... valores)
{
    char texto[200];
    std::snprintf(texto, sizeof texto, padrao, static_cast<double>(valores)...);
    return texto;
}

// The examples tree's exams: six per category, four right eyes and two
// left eyes. Left eyes mirror the right ones (x and axes).
std::vector<std::pair<std::string, ExameDemo>> Exemplos()
{
    std::vector<std::pair<std::string, ExameDemo>> lista;
    // Adds six exams for one category. modelo receives the index and +1 or -1 for the eye and
    // returns the spec; for i = 5 in "Central" the name is "OS - Central05" and the time is
    // 09:15:00.
    const auto adiciona = [&](const char *nome, const char *diagnostico, auto modelo) {
        for (int i = 1; i <= 6; ++i) {
            const bool direito = i <= 4;
            const double lado = direito ? 1.0 : -1.0;
            char arquivo[64];
            std::snprintf(arquivo, sizeof arquivo, "%s - %s%02d", direito ? "OD" : "OS", nome, i);
            char hora[16];
            std::snprintf(hora, sizeof hora, "09:%02d:00", 10 + i);
            lista.push_back({arquivo, {std::string("Exemplo - ") + diagnostico, direito, modelo(i, lado),
                                       "01/12/2026", hora, diagnostico}});
        }
    };
    adiciona("Central", "Ceratocone central", [](int i, double lado) {
        return Formata("ceratocone:%.2f,%.3f,%.2f,%.2f,%.2f", 7.45 + 0.05 * i, 0.02 + 0.004 * i, 0.9,
                       lado * 0.05 * i, -0.3 - 0.05 * i);
    });
    adiciona("Periférico", "Ceratocone periférico", [](int i, double lado) {
        return Formata("ceratocone:%.2f,%.3f,%.2f,%.2f,%.2f", 7.6 + 0.04 * i, 0.024 + 0.003 * i, 0.8,
                       lado * (0.3 + 0.05 * i), -1.5 - 0.05 * i);
    });
    adiciona("Regular", "Astigmatismo regular", [](int i, double lado) {
        const double eixos[6] = {90, 100, 80, 180, 85, 175};
        // Left eyes mirror the axis about 180: i = 5 gives 180 - 85 = 95, and i = 6 gives 180 -
        // 175 = 5.
        const double eixo = lado > 0 ? eixos[i - 1] : 180 - eixos[i - 1];
        return Formata("torica:%.2f,%.2f,%.0f", 7.45 + 0.04 * i, 7.45 + 0.04 * i + 0.2 + 0.07 * i, eixo);
    });
    adiciona("Irregular", "Astigmatismo irregular", [](int i, double lado) {
        // Right-eye axes run 75, 80, 85, 90 for i = 1 to 4; the left ones give 110 - 25 = 85 and
        // 110 - 30 = 80.
        return Formata("torica:%.2f,%.2f,%.0f+bossa:%.3f,%.2f,%.2f,%.2f", 7.5 + 0.03 * i, 7.85 + 0.04 * i,
                       lado > 0 ? 70.0 + 5 * i : 110.0 - 5 * i, 0.008 + 0.002 * i, 1.1, lado * 1.0, 0.6 + 0.1 * i);
    });
    adiciona("Normal", "Normal", [](int i, double lado) {
        // (i % 3) makes the first term zero for i = 3 and 6, and (i % 2) makes the second zero for
        // even i.
        return Formata("conica:%.2f,%.2f+desc:%.2f,%.2f", 7.55 + 0.07 * i, -0.15 - 0.03 * i, lado * 0.04 * (i % 3),
                       -0.03 * (i % 2));
    });
    return lista;
}

// Two exams, right and left, for each of three patients; the patient name becomes a folder under
// the exams path.
std::vector<ExameDemo> Pacientes()
{
    return {
        {"Maria Aparecida Souza", true, "conica:7.72,-0.25", "05/11/2026", "10:15:30", "Normal"},
        {"Maria Aparecida Souza", false, "conica:7.78,-0.22", "05/11/2026", "10:18:02", "Normal"},
        {"João Carlos Pereira", true, "torica:7.55,7.95,92", "12/11/2026", "14:02:45", "Astigmatismo regular"},
        {"João Carlos Pereira", false, "torica:7.60,7.98,88", "12/11/2026", "14:05:10", "Astigmatismo regular"},
        {"Ana Beatriz Lima", true, "ceratocone:7.45,0.035,0.85,0.3,-0.9", "20/11/2026", "08:40:12",
         "Ceratocone"},
        {"Ana Beatriz Lima", false, "ceratocone:7.60,0.020,0.90,-0.2,-0.7", "20/11/2026", "08:43:55",
         "Ceratocone"},
    };
}

// OD_ddmmyy_hhnnss from the header's date and time.
std::string NomeArquivo(const ExameDemo &e)
{
    // Takes characters 0-1 and 3-4 of the date and 8-9 for the year, so only the year's last two
    // digits are kept; hh, nn and ss of the time are joined the same way.
    return std::string(e.direito ? "OD_" : "OS_") + e.data.substr(0, 2) + e.data.substr(3, 2) + e.data.substr(8, 2) +
           "_" + e.hora.substr(0, 2) + e.hora.substr(3, 2) + e.hora.substr(6, 2);
}

std::optional<std::string> GravaUm(Captura &captura, Processamento &processamento, const ExameDemo &e,
                                   unsigned semente, double fator, const std::filesystem::path &arquivo)
{
    Bytes frontal;
    // Only the frontal picture is rendered; the lateral pointer is null because an exam stores
    // only the detected rings.
    if (auto falha = Renderiza(captura, e.superficie, semente, frontal, nullptr)) return falha;
    const auto aneis = Processa(processamento, frontal, fator);
    if (!aneis) return "a detecção falhou em " + e.superficie;
    auto exame = std::make_unique<TExame>();
    exame->Cabecalho = {e.paciente, "", "", e.direito ? kOlhoDireito : kOlhoEsquerdo, e.data, e.hora,
                        "Dra. Helena Martins", e.diagnostico,
                        "Exame de demonstração do instrumento virtual (" + e.superficie + ")."};
    exame->CentroX = aneis->CentroX;
    exame->CentroY = aneis->CentroY;
    // The ring matrices are copied byte for byte, so Aneis and TExame must hold them as the same
    // array types.
    std::memcpy(exame->MatAnel1, aneis->MatAnel1, sizeof(TMatrizAngAnel));
    std::memcpy(exame->MatAnel2, aneis->MatAnel2, sizeof(TMatrizAngAnel));
    std::memcpy(exame->MatAng, aneis->MatAng, sizeof(TMatrizAng));
    exame->Pupila = aneis->Pupila;
    // A write failure comes back as GravaExame's message; on success nothing is returned.
    if (auto erro = GravaExame(arquivo, *exame)) return erro->mensagem();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GeraDemo(Captura &captura, Processamento &processamento, const PastasDemo &pastas,
                                    double fator)
{
    // Calibration comes first; if it fails, no exam is written.
    if (auto falha = Calibra(captura, processamento, pastas.dados, fator)) return falha;
    // The exams are measured with the calibration just written, as the
    // program would measure them.
    setenv("VK_DADOS_INSTRUMENTO", pastas.dados.c_str(), 1);
    std::error_code erro;
    std::filesystem::create_directories(pastas.exemplos, erro);
    // Pre-increment gives seeds 1001 to 1030 to the 30 examples and 1031 to 1036 to the patients,
    // so each exam has its own seed.
    unsigned semente = 1000;
    for (const auto &[nome, exame] : Exemplos())
        if (auto falha = GravaUm(captura, processamento, exame, ++semente, fator,
                                 pastas.exemplos / (nome + ".tpx")))
            return nome + ": " + *falha;
    for (const ExameDemo &e : Pacientes()) {
        // Each patient's exams go in a folder named after the patient; a folder that cannot be
        // created stops the run.
        const auto pasta = pastas.exames / e.paciente;
        std::filesystem::create_directories(pasta, erro);
        if (erro) return "não foi possível criar " + pasta.string();
        if (auto falha = GravaUm(captura, processamento, e, ++semente, fator, pasta / (NomeArquivo(e) + ".tpx")))
            return e.paciente + ": " + *falha;
    }
    return std::nullopt;
}

}  // namespace vk::ferramenta
