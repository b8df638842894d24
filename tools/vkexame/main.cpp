// vkexame: support tool over the program's own exam reader and writer.
//   vkexame decode FILE        the plain (unscrambled) lines
//   vkexame encode PLAIN FILE  a scrambled exam file from plain lines
//   vkexame check FILE         reads it as the program does; non-zero when incomplete
//   vkexame json FILE          the decoded exam as JSON
//   vkexame indice FOLDER [--json]  the browser's index of an exams folder
//   vkexame dicom FILE --out FOLDER [...]  the exam's DICOM objects (Dicom.h)
//   vkexame pacs FILE --ini INI [...]      the same objects sent to the configured archive
//   vkexame worklist / agenda             the worklist (Worklist.h)
// In plain lines a line break inside a line (diagnosis, observations) is
// written \r or \n, and a backslash as \\.
// encode writes only what the program's reader accepts, replaces the target
// whole or not at all, and never creates a folder.
#include "Arquivos.h"
#include "Dicom.h"
#include "Worklist.h"
#include "Exame.h"
#include "Indice.h"
#include "Json.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string escapa(const std::string &linha)
{
    std::string s;
    for (const char c : linha) {
        if (c == '\\') s += "\\\\";
        else if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else s += c;
    }
    return s;
}

std::string desescapa(const std::string &linha)
{
    std::string s;
    for (size_t i = 0; i < linha.size(); ++i) {
        if (linha[i] == '\\' && i + 1 < linha.size()) {
            const char c = linha[++i];
            s += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        } else {
            s += linha[i];
        }
    }
    return s;
}

const char *const kUso = "uso: vkexame decode ARQUIVO | encode PLANO ARQUIVO | check ARQUIVO | json ARQUIVO | indice PASTA [--json]\n"
                     "       vkexame dicom EXAME --out PASTA [--ini VK7315.INI] [--fator F] [--modulo axial|tangencial] [--clinica PASTA]\n"
                     "       vkexame pacs EXAME --ini VK7315.INI [--fator F] [--modulo axial|tangencial] [--clinica PASTA]\n"
                     "       vkexame worklist --ini VK7315.INI | agenda EXAME --acesso NUMERO --ini VK7315.INI\n";

int uso()
{
    std::cerr << kUso;
    return 2;
}

int falhou(const vk::ErroExame &erro)
{
    std::cerr << erro.mensagem() << "\n";
    return 1;
}

int decode(const std::string &arquivo)
{
    vk::LinhasExame linhas;
    if (auto erro = vk::LeCabecalhoExame(arquivo, linhas)) return falhou(*erro);
    for (const auto &l : linhas) std::cout << escapa(l) << "\n";
    return 0;
}

int encode(const std::string &plano, const std::string &arquivo)
{
    std::string bytes;
    if (auto falha = vk::LeArquivo(plano, vk::kLimiteArquivoExame * 2, bytes)) {
        std::cerr << "vkexame: " << vk::NomeParaMensagem(plano) << ": " << falha->motivo << "\n";
        return 1;
    }
    std::istringstream entrada(bytes);
    vk::LinhasExame linhas;
    for (std::string l; std::getline(entrada, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(desescapa(l));
    }
    // The lines must make an exam the program reads, before anything is written.
    if (linhas.size() < static_cast<size_t>(vk::kLinhasCabecalho)) {
        std::cerr << "vkexame: " << vk::NomeParaMensagem(plano) << ": " << linhas.size()
                  << " linhas; um exame tem ao menos " << vk::kLinhasCabecalho
                  << " linhas de cabeçalho e o corpo\n";
        return 1;
    }
    auto exame = std::make_unique<vk::TExame>();
    if (auto erro = vk::LeCorpoExame(linhas, *exame, plano)) return falhou(*erro);
    if (auto erro = vk::GravaLinhasExame(arquivo, linhas)) return falhou(*erro);
    return 0;
}

int check(const std::string &arquivo)
{
    auto exame = std::make_unique<vk::TExame>();
    if (auto erro = vk::LeExame(arquivo, *exame)) return falhou(*erro);
    std::cout << "ok\n";
    return 0;
}

int json(const std::string &arquivo)
{
    auto e = std::make_unique<vk::TExame>();
    if (auto erro = vk::LeExame(arquivo, *e)) return falhou(*erro);
    using vk::json::numero;
    std::string s = "{\n  \"Cabecalho\": [";
    for (size_t i = 0; i < e->Cabecalho.size(); ++i) s += (i ? ", " : "") + vk::json::texto(e->Cabecalho[i]);
    s += "],\n  \"CentroX\": " + numero(e->CentroX) + ",\n  \"CentroY\": " + numero(e->CentroY);
    auto matriz = [&](const char *nome, const TMatrizAngAnel &m) {
        s += ",\n  \"" + std::string(nome) + "\": [";
        for (int r = 0; r < VK_MERIDIANOS; ++r) {
            s += r ? ",\n    [" : "\n    [";
            for (int j = 0; j < VK_PONTOS_ANEL; ++j) s += (j ? ", " : "") + numero(m[r][j]);
            s += "]";
        }
        s += "\n  ]";
    };
    matriz("MatAnel1", e->MatAnel1);
    matriz("MatAnel2", e->MatAnel2);
    s += ",\n  \"Pupila\": {\"Esquerda\": " + std::to_string(e->Pupila.Esquerda) +
         ", \"Topo\": " + std::to_string(e->Pupila.Topo) + ", \"Direita\": " + std::to_string(e->Pupila.Direita) +
         ", \"Base\": " + std::to_string(e->Pupila.Base) + "}";
    s += ",\n  \"MatAng\": [";
    for (int r = 0; r < VK_MERIDIANOS; ++r) s += (r ? ", " : "") + std::to_string(e->MatAng[r]);
    s += "]\n}\n";
    std::cout << s;
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string comando = argc > 1 ? argv[1] : "";
    if (argc == 2 && (comando == "--help" || comando == "-h")) {
        std::cout << kUso;
        return 0;
    }
    if (comando == "decode" && argc == 3) return decode(argv[2]);
    if (comando == "encode" && argc == 4) return encode(argv[2], argv[3]);
    if (comando == "check" && argc == 3) return check(argv[2]);
    if (comando == "json" && argc == 3) return json(argv[2]);
    if (comando == "indice" && argc == 3) return indice(argc, argv, argv[2], false);
    if (comando == "indice" && argc == 4 && std::string(argv[3]) == "--json") return indice(argc, argv, argv[2], true);
    if (comando == "dicom" || comando == "pacs") return dicom(argc, argv);
    if (comando == "worklist" || comando == "agenda") return worklist(argc, argv);
    return uso();
}
