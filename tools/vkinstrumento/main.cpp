// vkinstrumento: the virtual instrument from the command line, through the
// same module entries the program calls (loaded by path), without dialogs.
#include "Demo.h"
#include "Json.h"
#include "Modulos.h"
#include "Operacoes.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace vk::ferramenta;

namespace {

const char *const kUso =
    "uso:\n"
    "  vkinstrumento render --superficie SPEC [--lateral ARQ.bmp] [--semente N] --out ARQ.bmp\n"
    "      SPEC: esfera:7.8 | conica:7.8,-0.2 | torica:7.6,7.9,90 | ceratocone:7.7,0.03,0.8,0,-1.0\n"
    "            [+bossa:altura,largura,x,y] [+desc:dx,dy]\n"
    "  vkinstrumento processa IMAGEM.bmp [--fator F] [--dados DIR] [--json] [--desenho ARQ.png]\n"
    "  vkinstrumento esfera IMAGEM.bmp --raio 7,73 [--fator F]\n"
    "  vkinstrumento calibra DIR [--fator F]\n"
    "  vkinstrumento demo --dados DIR --exemplos DIR --exames DIR [--fator F]\n"
    "opções comuns: --captura ARQ.so --processamento ARQ.so\n";

struct Argumentos {
    std::vector<std::string> posicionais;
    std::map<std::string, std::string> opcoes;
    bool tem(const std::string &o) const { return opcoes.count(o) != 0; }
    std::string valor(const std::string &o, const std::string &padrao = {}) const
    {
        const auto i = opcoes.find(o);
        return i == opcoes.end() ? padrao : i->second;
    }
};

bool Interpreta(int argc, char **argv, Argumentos &a)
{
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--json") {
            a.opcoes[s] = "1";
        } else if (s.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return false;
            a.opcoes[s] = argv[++i];
        } else {
            a.posicionais.push_back(s);
        }
    }
    return true;
}

int Falha(const std::string &mensagem)
{
    std::fprintf(stderr, "vkinstrumento: %s\n", mensagem.c_str());
    return 1;
}

double Fator(const Argumentos &a)
{
    std::string f = a.valor("--fator", VK_FATOR_CORRECAO_PADRAO);
    for (char &c : f)
        if (c == ',') c = '.';
    return std::atof(f.c_str());
}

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
// in green, the pupil box in cyan.
bool Desenha(const Bytes &bmp, const Aneis &a, const std::string &arquivo)
{
    QImage img = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP").convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return false;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 40, 40));
    for (int m = 0; m < VK_MERIDIANOS; m += 2)
        for (int j = 0; j <= a.MatAng[m]; ++j) {
            const double ang = (m + 1) * std::numbers::pi / 180.0;
            p.drawEllipse(QPointF(a.CentroX + a.MatAnel2[m][j] * std::cos(ang), a.CentroY + a.MatAnel2[m][j] * std::sin(ang)),
                          0.9, 0.9);
        }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 255, 40), 1));
    p.drawLine(QPointF(a.CentroX - 6, a.CentroY), QPointF(a.CentroX + 6, a.CentroY));
    p.drawLine(QPointF(a.CentroX, a.CentroY - 6), QPointF(a.CentroX, a.CentroY + 6));
    if (a.Pupila.Esquerda + a.Pupila.Topo > 0) {
        p.setPen(QPen(QColor(0, 220, 255), 1));
        p.drawRect(QRect(QPoint(a.Pupila.Esquerda, a.Pupila.Topo), QPoint(a.Pupila.Direita, a.Pupila.Base)));
    }
    p.end();
    return img.save(QString::fromStdString(arquivo), "PNG");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return Falha(kUso);
    const std::string comando = argv[1];
    Argumentos a;
    if (!Interpreta(argc, argv, a)) return Falha(kUso);
    const std::string caminhoCaptura = a.valor("--captura", VK_MODULO_CAPTURA_PADRAO);
    const std::string caminhoProcessamento = a.valor("--processamento", VK_MODULO_PROCESSAMENTO_PADRAO);
    const double fator = Fator(a);

    if (comando == "render") {
        if (!a.tem("--superficie") || !a.tem("--out")) return Falha(kUso);
        Captura captura(caminhoCaptura);
        Bytes frontal, lateral;
        if (auto falha = Renderiza(captura, a.valor("--superficie"),
                                   static_cast<std::uint32_t>(std::atol(a.valor("--semente", "1").c_str())), frontal,
                                   &lateral))
            return Falha(*falha);
        if (!GravaArquivo(a.valor("--out"), frontal.data(), frontal.size())) return Falha("não foi possível gravar");
        if (a.tem("--lateral") && !GravaArquivo(a.valor("--lateral"), lateral.data(), lateral.size()))
            return Falha("não foi possível gravar a imagem lateral");
        return 0;
    }
    if (comando == "processa" || comando == "esfera") {
        if (a.posicionais.size() != 1) return Falha(kUso);
        const auto imagem = LeArquivo(a.posicionais[0]);
        if (!imagem) return Falha("não foi possível ler " + a.posicionais[0]);
        if (a.tem("--dados")) setenv("VK_DADOS_INSTRUMENTO", a.valor("--dados").c_str(), 1);
        Processamento processamento(caminhoProcessamento);
        if (!processamento.pronto()) return Falha("módulo de processamento indisponível: " + processamento.biblioteca.erro());
        if (comando == "esfera") {
            if (!a.tem("--raio")) return Falha(kUso);
            const auto texto = ProcessaEsfera(processamento, *imagem, a.valor("--raio"), fator);
            if (!texto) return Falha("a esfera não foi processada");
            std::fputs(texto->c_str(), stdout);
            return 0;
        }
        const auto aneis = Processa(processamento, *imagem, fator);
        if (!aneis) return Falha("a imagem não foi processada");
        if (a.tem("--desenho") && !Desenha(*imagem, *aneis, a.valor("--desenho")))
            return Falha("não foi possível desenhar " + a.valor("--desenho"));
        if (a.tem("--json")) {
            ImprimeJson(*aneis);
        } else {
            int pontos = 0;
            for (int m = 0; m < VK_MERIDIANOS; ++m) pontos += aneis->MatAng[m] + 1;
            std::printf("centro %.3f %.3f, %d pontos\n", aneis->CentroX, aneis->CentroY, pontos);
        }
        return 0;
    }
    if (comando == "calibra") {
        if (a.posicionais.size() != 1) return Falha(kUso);
        Captura captura(caminhoCaptura);
        Processamento processamento(caminhoProcessamento);
        if (auto falha = Calibra(captura, processamento, a.posicionais[0], fator)) return Falha(*falha);
        return 0;
    }
    if (comando == "demo") {
        if (!a.tem("--dados") || !a.tem("--exemplos") || !a.tem("--exames")) return Falha(kUso);
        Captura captura(caminhoCaptura);
        Processamento processamento(caminhoProcessamento);
        if (auto falha = GeraDemo(captura, processamento, {a.valor("--dados"), a.valor("--exemplos"), a.valor("--exames")},
                                  fator))
            return Falha(*falha);
        return 0;
    }
    return Falha(kUso);
}
