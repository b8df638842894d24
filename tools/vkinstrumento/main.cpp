// vkinstrumento: the virtual instrument from the command line, through the
// same module entries the program calls (loaded by path), without dialogs.
#include "Demo.h"
#include "Json.h"
#include "Modulos.h"
#include "Operacoes.h"
#include "Processamento.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vk::ferramenta;

namespace {

// Printed to stdout by --help and to stderr after every usage error.
const char *const kUso =
    "uso:\n"
    "  vkinstrumento render --superficie SPEC [--lateral ARQ.bmp] [--semente N] --out ARQ.bmp\n"
    "      SPEC: esfera:7.8 | conica:7.8,-0.2 | torica:7.6,7.9,90 | ceratocone:7.7,0.03,0.8,0,-1.0\n"
    "            [+bossa:altura,largura,x,y] [+desc:dx,dy] [+pupila:d] [+desfoque:sigma] [+ruido:sigma]\n"
    "            [+contraste:niveis]\n"
    "  vkinstrumento processa IMAGEM.bmp [--fator F] [--dados DIR] [--json] [--desenho ARQ.png]\n"
    "  vkinstrumento esfera IMAGEM.bmp --raio 7,73 [--fator F]\n"
    "  vkinstrumento calibra DIR [--fator F]\n"
    "  vkinstrumento demo --dados DIR --exemplos DIR --exames DIR [--fator F]\n"
    "  vkinstrumento --help\n"
    "opções comuns: --captura ARQ.so --processamento ARQ.so\n";

// Exit codes: a command used wrongly, and input that could not be used.
constexpr int kErroUso = 2;
// Falha's default code; failed module calls and failed writes also end with it.
constexpr int kErroEntrada = 1;

// The correction factor, mm per frontal-image pixel: the instrument's own is
// 0.024; a value outside this range is a typing error.
constexpr double kFatorMinimo = 0.001;
constexpr double kFatorMaximo = 1.0;

// Options that take a value, and the ones that stand alone.
const std::set<std::string> kOpcoesComValor = {"--superficie", "--lateral", "--semente", "--out", "--fator",
                                               "--dados", "--desenho", "--raio", "--exemplos", "--exames",
                                               "--captura", "--processamento"};
// Interpreta stores these as "1"; only their presence is checked, with tem.
const std::set<std::string> kOpcoesSimples = {"--json"};

// A name or value typed by someone, fit to print: control characters
// (a newline, an escape sequence) become '?'.
std::string Visivel(const std::string &texto)
{
    std::string s = texto;
    // Bytes 0x80 and above are kept, so UTF-8 accented letters in paths and names print unchanged;
    // only the C0 controls and DEL are replaced.
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

// Quoted after cleaning, so an empty argument still shows as a visible pair of quotes.
std::string Citado(const std::string &texto) { return "\"" + Visivel(texto) + "\""; }

// The arguments after the command: positionals in order, options by name.
struct Argumentos {
    std::vector<std::string> posicionais;
    // One value per option; an option given twice keeps its last value.
    std::map<std::string, std::string> opcoes;
    bool tem(const std::string &o) const { return opcoes.count(o) != 0; }
    std::string valor(const std::string &o, const std::string &padrao = {}) const
    {
        const auto i = opcoes.find(o);
        return i == opcoes.end() ? padrao : i->second;
    }
};

// An error message, or nothing.
std::optional<std::string> Interpreta(int argc, char **argv, Argumentos &a)
{
    // Starts at 2 because argv[1] is the command, which Executa reads. A single dash, as in "-h",
    // is not an option here and becomes a positional.
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        if (kOpcoesSimples.count(s)) {
            a.opcoes[s] = "1";
        } else if (kOpcoesComValor.count(s)) {
            // An option that needs a value and comes last is an error; otherwise the next argument
            // becomes its value, even if it starts with "--".
            if (i + 1 >= argc) return "falta o valor de " + s;
            a.opcoes[s] = argv[++i];
        } else if (s.rfind("--", 0) == 0) {
            return "opção desconhecida: " + Citado(s);
        } else {
            a.posicionais.push_back(s);
        }
    }
    return std::nullopt;
}

// Prints the message with the tool's prefix and returns the exit code, for main to return.
int Falha(const std::string &mensagem, int codigo = kErroEntrada)
{
    std::fprintf(stderr, "vkinstrumento: %s\n", mensagem.c_str());
    return codigo;
}

// Like Falha, but appends the usage text and returns kErroUso.
int ErroDeUso(const std::string &mensagem)
{
    std::fprintf(stderr, "vkinstrumento: %s\n%s", mensagem.c_str(), kUso);
    return kErroUso;
}

// A number typed on the command line: the whole text, "." or ",".
std::optional<double> Numero(std::string texto)
{
    // Commas become points, so "7,73" parses as 7.73; with two separators, as in "1,2.3", text is
    // left over and parsing fails.
    std::replace(texto.begin(), texto.end(), ',', '.');
    double v = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // from_chars accepts "inf" and "nan", which isfinite rejects; "0.02x" fails because fim stops
    // before the x.
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::string> Fator(const Argumentos &a, double &fator)
{
    // The default comes from VK_FATOR_CORRECAO_PADRAO and goes through the same checks as a typed
    // value.
    const std::string texto = a.valor("--fator", VK_FATOR_CORRECAO_PADRAO);
    const auto v = Numero(texto);
    // Example: "0,024" passes, while "0" and "2" fall outside kFatorMinimo to kFatorMaximo and are
    // rejected as usage errors.
    if (!v || *v < kFatorMinimo || *v > kFatorMaximo)
        return "valor inválido para --fator: " + Citado(texto) + " (esperado um número de 0,001 a 1, em mm por pixel)";
    fator = *v;
    return std::nullopt;
}

std::optional<std::string> Semente(const Argumentos &a, std::uint32_t &semente)
{
    const std::string texto = a.valor("--semente", "1");
    // Parsed straight into uint32_t: commas are not handled, a sign as in "-1" fails, and
    // "4294967296" fails as out of range.
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), semente);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return "valor inválido para --semente: " + Citado(texto) + " (esperado um inteiro de 0 a 4294967295)";
    return std::nullopt;
}

// Writes a VK_MERIDIANOS by VK_PONTOS_ANEL matrix as nested JSON arrays, with every column
// whatever MatAng holds; values are rounded to four decimals, so 7.123456 becomes 7.1235.
std::string Matriz(const TMatrizAngAnel &m)
{
    std::string s = "[";
    for (int r = 0; r < VK_MERIDIANOS; ++r) {
        s += r ? ",[" : "[";
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) s += (j ? "," : "") + vk::json::numero(std::round(m[r][j] * 1e4) / 1e4);
        s += "]";
    }
    return s + "]";
}

// One JSON object on stdout: the centre, both ring matrices, the MatAng values per meridian and
// the pupil box as left, top, right, bottom.
void ImprimeJson(const Aneis &a)
{
    std::string s = "{\"CentroX\":" + vk::json::numero(a.CentroX) + ",\"CentroY\":" + vk::json::numero(a.CentroY);
    s += ",\"MatAnel1\":" + Matriz(a.MatAnel1) + ",\"MatAnel2\":" + Matriz(a.MatAnel2) + ",\"MatAng\":[";
    for (int r = 0; r < VK_MERIDIANOS; ++r) s += (r ? "," : "") + std::to_string(a.MatAng[r]);
    s += "],\"Pupila\":[" + std::to_string(a.Pupila.Esquerda) + "," + std::to_string(a.Pupila.Topo) + "," +
         std::to_string(a.Pupila.Direita) + "," + std::to_string(a.Pupila.Base) + "]}\n";
    std::fputs(s.c_str(), stdout);
}

// The picture with what was detected on it: ring points in red, the centre
// in green, the pupil box in cyan. Written whole or not at all, like every
// file the program writes; why it could not be, or nothing.
std::optional<std::string> Desenha(const Bytes &bmp, const Aneis &a, const std::string &arquivo)
{
    // Decoded as BMP and converted to 32-bit RGB so QPainter can draw on it; a failed decode
    // leaves a null image.
    QImage img = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP").convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return "a imagem não pôde ser decodificada";
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 40, 40));
    // Only every second meridian is drawn. Meridian m lies at m + 1 degrees (m = 2 at 3 degrees),
    // and its points j = 0 to MatAng[m] are placed MatAnel2[m][j] pixels from the centre in that
    // direction.
    for (int m = 0; m < VK_MERIDIANOS; m += 2)
        for (int j = 0; j <= a.MatAng[m]; ++j) {
            const double ang = (m + 1) * std::numbers::pi / 180.0;
            p.drawEllipse(QPointF(a.CentroX + a.MatAnel2[m][j] * std::cos(ang), a.CentroY + a.MatAnel2[m][j] * std::sin(ang)),
                          0.9, 0.9);
        }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 255, 40), 1));
    // A 12-pixel cross marks the centre.
    p.drawLine(QPointF(a.CentroX - 6, a.CentroY), QPointF(a.CentroX + 6, a.CentroY));
    p.drawLine(QPointF(a.CentroX, a.CentroY - 6), QPointF(a.CentroX, a.CentroY + 6));
    // A box is drawn only when left + top is positive; an all-zero pupil draws nothing.
    if (a.Pupila.Esquerda + a.Pupila.Topo > 0) {
        p.setPen(QPen(QColor(0, 220, 255), 1));
        p.drawRect(QRect(QPoint(a.Pupila.Esquerda, a.Pupila.Topo), QPoint(a.Pupila.Direita, a.Pupila.Base)));
    }
    // The painter is ended before the image is encoded, so all drawing is in it.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG")) return "a imagem não pôde ser codificada";
    // The PNG is encoded in memory first, so the file is written only once the encoding has
    // worked.
    return GravaArquivo(arquivo, png.constData(), static_cast<size_t>(png.size()));
}

int Executa(int argc, char **argv)
{
    // argv[1] is the command; a run with nothing after the program name is a usage error.
    if (argc < 2) return ErroDeUso("falta o comando");
    const std::string comando = argv[1];
    if (comando == "--help" || comando == "-h") {
        std::fputs(kUso, stdout);
        return 0;
    }
    Argumentos a;
    // Options are parsed and --fator is checked for every command, even render, which does not use
    // it, so a bad value fails before any module is loaded.
    if (auto erro = Interpreta(argc, argv, a)) return ErroDeUso(*erro);
    const std::string caminhoCaptura = a.valor("--captura", VK_MODULO_CAPTURA_PADRAO);
    const std::string caminhoProcessamento = a.valor("--processamento", VK_MODULO_PROCESSAMENTO_PADRAO);
    double fator = 0;
    if (auto erro = Fator(a, fator)) return ErroDeUso(*erro);

    if (comando == "render") {
        if (!a.tem("--superficie") || !a.tem("--out")) return ErroDeUso("render precisa de --superficie e --out");
        std::uint32_t semente = 1;
        if (auto erro = Semente(a, semente)) return ErroDeUso(*erro);
        // The capture module is loaded only for this command; Renderiza reports one that did not
        // load with the loader's message.
        Captura captura(caminhoCaptura);
        Bytes frontal, lateral;
        // The lateral picture is always rendered but written only when --lateral is given; the
        // frontal file is written first and stays even if the lateral write fails.
        if (auto falha = Renderiza(captura, a.valor("--superficie"), semente, frontal, &lateral))
            return Falha(Visivel(*falha));
        if (auto falha = GravaArquivo(a.valor("--out"), frontal.data(), frontal.size()))
            return Falha("não foi possível gravar " + Citado(a.valor("--out")) + ": " + *falha);
        if (a.tem("--lateral"))
            if (auto falha = GravaArquivo(a.valor("--lateral"), lateral.data(), lateral.size()))
                return Falha("não foi possível gravar a imagem lateral " + Citado(a.valor("--lateral")) + ": " + *falha);
        return 0;
    }
    if (comando == "processa" || comando == "esfera") {
        // Exactly one picture path is required; extra positionals are an error.
        if (a.posicionais.size() != 1) return ErroDeUso(comando + " precisa de uma imagem");
        if (comando == "esfera") {
            if (!a.tem("--raio")) return ErroDeUso("esfera precisa de --raio");
            // The radius is checked before the picture is read; the module receives the text as
            // typed.
            if (!vk::instrumento::InterpretaRaio(a.valor("--raio")))
                return ErroDeUso("valor inválido para --raio: " + Citado(a.valor("--raio")) +
                                 " (esperado um raio de 5 a 14 mm, como 7,73)");
        }
        std::string motivo;
        // The picture is read and checked as a BMP before the module is loaded, so a bad file is
        // reported either way.
        const auto imagem = LeArquivo(a.posicionais[0], &motivo);
        if (!imagem) return Falha("não foi possível ler " + Citado(a.posicionais[0]) + ": " + motivo);
        // The module only says no; the reader says why.
        if (!vk::instrumento::ImagemDeBmp(*imagem, &motivo))
            return Falha("a imagem " + Citado(a.posicionais[0]) + " não pode ser usada: " + motivo);
        // Set before the processing module is loaded and called; without --dados the environment
        // is left as it is.
        if (a.tem("--dados")) setenv("VK_DADOS_INSTRUMENTO", a.valor("--dados").c_str(), 1);
        Processamento processamento(caminhoProcessamento);
        if (!processamento.pronto())
            return Falha("módulo de processamento indisponível: " + Visivel(processamento.biblioteca.erro()));
        if (comando == "esfera") {
            const auto texto = ProcessaEsfera(processamento, *imagem, a.valor("--raio"), fator);
            if (!texto) return Falha("a esfera não foi processada: " + Citado(a.posicionais[0]));
            std::fputs(texto->c_str(), stdout);
            return 0;
        }
        std::string palavra;  // the module's reason or warning
        // palavra can be filled even on success; it is then printed on stderr as a warning.
        const auto aneis = Processa(processamento, *imagem, fator, &palavra);
        if (!aneis)
            return Falha("a imagem não foi processada: " + Citado(a.posicionais[0]) +
                         (palavra.empty() ? "" : ": " + Visivel(palavra)));
        if (!palavra.empty()) std::fprintf(stderr, "vkinstrumento: atenção: %s\n", Visivel(palavra).c_str());
        // The drawing is written before the results are printed, so a failed drawing exits with
        // nothing on stdout.
        if (a.tem("--desenho"))
            if (auto falha = Desenha(*imagem, *aneis, a.valor("--desenho")))
                return Falha("não foi possível desenhar " + Citado(a.valor("--desenho")) + ": " + *falha);
        if (a.tem("--json")) {
            ImprimeJson(*aneis);
        } else {
            int pontos = 0;
            // MatAng[m] is the last point index of meridian m, so the meridian adds MatAng[m] + 1
            // points; a value of 9 counts 10.
            for (int m = 0; m < VK_MERIDIANOS; ++m) pontos += aneis->MatAng[m] + 1;
            std::printf("centro %.3f %.3f, %d pontos\n", aneis->CentroX, aneis->CentroY, pontos);
        }
        return 0;
    }
    if (comando == "calibra") {
        // Both modules are loaded even if one fails; Calibra reports whichever is unavailable.
        if (a.posicionais.size() != 1) return ErroDeUso("calibra precisa de uma pasta de dados");
        Captura captura(caminhoCaptura);
        Processamento processamento(caminhoProcessamento);
        if (auto falha = Calibra(captura, processamento, a.posicionais[0], fator)) return Falha(Visivel(*falha));
        return 0;
    }
    if (comando == "demo") {
        // All three folders are required; GeraDemo and Calibra create them as needed.
        if (!a.tem("--dados") || !a.tem("--exemplos") || !a.tem("--exames"))
            return ErroDeUso("demo precisa de --dados, --exemplos e --exames");
        Captura captura(caminhoCaptura);
        Processamento processamento(caminhoProcessamento);
        if (auto falha = GeraDemo(captura, processamento, {a.valor("--dados"), a.valor("--exemplos"), a.valor("--exames")},
                                  fator))
            return Falha(Visivel(*falha));
        return 0;
    }
    // Any other first argument ends here, including an option such as --json.
    return ErroDeUso("comando desconhecido: " + Citado(comando));
}

}  // namespace

int main(int argc, char **argv)
{
    // Whatever a library throws ends in a message, not an abort.
    try {
        // Executa's result is the exit code: 0, kErroEntrada or kErroUso.
        return Executa(argc, argv);
    } catch (const std::exception &e) {
        return Falha(std::string("erro inesperado: ") + Visivel(e.what()));
    } catch (...) {
        return Falha("erro inesperado");
    }
}
