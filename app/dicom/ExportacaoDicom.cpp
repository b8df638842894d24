/*
 * Turns one exam into its DICOM objects and writes them out. MontaObjetosExame checks the UID
 * root, reads the identity from the header, computes the map session from the ring data, renders
 * the colour report page as PDF and the map with its legend as packed RGB, and hands these to the
 * object builders in a fixed order: PDF, map, then one keratometry object per valid zone.
 * MontaObjetosArquivo reads the exam and its scheduling data first. GravaObjetos encodes every
 * object in memory before it replaces any file.
 */
#include "ExportacaoDicom.h"

#include "Agendamento.h"
#include "Arquivos.h"
#include "Calculo.h"
#include "Preparacao.h"
#include "Relatorio.h"

#include <QPainter>

#include <memory>

namespace vk::dicom {

namespace {

// The colour page: kind 1 of the report.
constexpr int kPaginaCor = 1;
// Width in pixels taken from the left of the legend image, so the composite is this much wider
// than the map: a 600×500 map gives a 718×500 picture.
constexpr int kLarguraLegenda = 118;

// The colour map as the report shows it, its legend on the left, so that
// the picture carries the key to its colours.
QImage ImagemMapaComLegenda(const mapa::DadosRelatorio &dados)
{
    const QImage mapa = mapa::MapaRelatorio(dados);
    const QImage legenda = mapa::LegendaRelatorio(dados);
    QImage imagem(kLarguraLegenda + mapa.width(), mapa.height(), QImage::Format_RGB888);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.drawImage(0, 0, legenda.copy(0, 0, kLarguraLegenda, mapa.height()));
    p.drawImage(kLarguraLegenda, 0, mapa);
    return imagem;
}

// Pixels as tightly packed R,G,B bytes row after row, the interleaved layout the map object
// declares. QImage pads each scanline to a multiple of four bytes, so only width*3 bytes of each
// row are copied: a 718-pixel row gives 2154 bytes, not its 2156-byte scanline.
std::vector<unsigned char> BytesRgb(const QImage &imagem)
{
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *linha = rgb.constScanLine(y);
        bytes.insert(bytes.end(), linha, linha + rgb.width() * 3);
    }
    return bytes;
}

}  // namespace

std::variant<std::vector<ObjetoDicom>, std::string> MontaObjetosExame(const TExame &exame,
                                                                     const DadosAgendamento &agendamento,
                                                                     const OpcoesDicom &opcoes)
{
    // The root is checked first because DerivaUids assumes a usable root.
    if (auto erro = ValidaRaizUid(opcoes.RaizUid)) return "Configuração DICOM: " + *erro + ".";
    auto identidade = IdentidadeDoCabecalho(exame);
    if (auto *erro = std::get_if<std::string>(&identidade)) return "O exame não pode ser exportado: " + *erro + ".";

    ConteudoExame c;
    c.id = std::get<IdentidadeExame>(identidade);
    c.uids = DerivaUids(opcoes.RaizUid, c.id.ChaveExame, agendamento.UidEstudo);
    c.agendamento = agendamento;
    c.equipamento = opcoes.equipamento;

    // The session exactly as the map window prepares it.
    std::string dadosPac;
    // The first kLinhasDadosPac header lines, each ended by CR LF, become the session's patient
    // text.
    for (int i = 0; i < kLinhasDadosPac; ++i) dadosPac += exame.Cabecalho[static_cast<std::size_t>(i)] + "\r\n";
    mapa::ArgumentosSessao a;
    a.MatAnel1 = &exame.MatAnel1;
    a.MatAnel2 = &exame.MatAnel2;
    a.MatAng = &exame.MatAng;
    a.Pupila = &exame.Pupila;
    a.CentroX = exame.CentroX;
    a.CentroY = exame.CentroY;
    a.FatorCorrecao = opcoes.FatorCorrecao;
    a.DadosPac = dadosPac;
    a.ModuloMapa = opcoes.Modulo;
    auto sessao = std::make_unique<mapa::Sessao>();
    mapa::PreparaSessao(*sessao, a);
    // A failed calculation ends the export with its reason, before anything is rendered.
    if (auto erro = mapa::CalculaSessao(*sessao)) return "O exame não pode ser exportado: " + *erro;

    mapa::DadosRelatorio relatorio = mapa::RelatorioDaSessao(*sessao, kPaginaCor, opcoes.PastaClinica);
    // The report's clinic name fills the institution only when the options left it empty.
    if (c.equipamento.Instituicao.empty()) c.equipamento.Instituicao = relatorio.clinica.Nome.toStdString();
    const QByteArray pdf = mapa::RelatorioPdf(relatorio);
    c.pdf.assign(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    c.tituloRelatorio = opcoes.Modulo == mapa::Modulo::Tangencial ? "Mapa Tangencial - Color" : "Mapa Axial - Color";
    const QImage imagem = ImagemMapaComLegenda(relatorio);
    c.larguraMapa = imagem.width();
    c.alturaMapa = imagem.height();
    c.mapaRgb = BytesRgb(imagem);
    c.ceratometria = sessao->Ceratometria;

    std::vector<ObjetoDicom> objetos;
    objetos.push_back(ObjetoRelatorioPdf(c));
    objetos.push_back(ObjetoImagemMapa(c));
    // Only the zones the session marked valid give objects, so their count varies from exam to
    // exam.
    for (auto &ceratometria : ObjetosCeratometria(c)) objetos.push_back(std::move(ceratometria));
    return objetos;
}

std::variant<std::vector<ObjetoDicom>, std::string> MontaObjetosArquivo(const std::filesystem::path &arquivoExame,
                                                                       const OpcoesDicom &opcoes)
{
    auto exame = std::make_unique<TExame>();
    // A read failure returns its message; the scheduling data is read only for an exam that
    // loaded.
    if (auto erro = LeExame(arquivoExame, *exame)) return erro->mensagem();
    return MontaObjetosExame(*exame, LeAgendamento(arquivoExame), opcoes);
}

std::string NomeArquivoObjeto(const std::filesystem::path &arquivoExame, const ObjetoDicom &objeto)
{
    // The exam file's stem, an underscore and the object's name: a stem X and the map object give
    // X_mapa.dcm.
    return arquivoExame.stem().string() + "_" + objeto.nome + ".dcm";
}

OpcoesDicom OpcoesDaConfiguracao(const ConfiguracaoDicom &configuracao, double fatorCorrecao,
                                 const std::filesystem::path &pastaClinica)
{
    OpcoesDicom o;
    o.RaizUid = configuracao.RaizUid;
    o.equipamento.NumeroSerie = configuracao.NumeroSerie;
    // A factor of zero or less keeps the 0.02 default; the module stays Axial, and the equipment
    // fields other than the serial number keep their defaults.
    if (fatorCorrecao > 0) o.FatorCorrecao = fatorCorrecao;
    o.PastaClinica = pastaClinica;
    return o;
}

std::variant<std::vector<std::filesystem::path>, std::string> GravaObjetos(
    const std::vector<ObjetoDicom> &objetos, const std::filesystem::path &arquivoExame,
    const std::filesystem::path &pasta)
{
    // Every object is encoded before the first file is written.
    std::vector<std::pair<std::filesystem::path, std::string>> arquivos;
    // An encoding failure returns here, before any file is touched.
    for (const auto &objeto : objetos) {
        std::string bytes;
        if (auto erro = BytesDoObjeto(objeto, bytes)) return "Não foi possível codificar o objeto DICOM: " + *erro;
        arquivos.emplace_back(pasta / NomeArquivoObjeto(arquivoExame, objeto), std::move(bytes));
    }
    std::vector<std::filesystem::path> gravados;
    // Files are replaced one at a time; a failure stops there, and files replaced before it stay
    // written.
    for (const auto &[arquivo, bytes] : arquivos) {
        if (auto falha = SubstituiArquivo(arquivo, bytes))
            return "Não foi possível gravar " + NomeParaMensagem(arquivo) + ": " + falha->motivo;
        gravados.push_back(arquivo);
    }
    return gravados;
}

std::variant<std::vector<std::filesystem::path>, std::string> GravaObjetosExame(
    const std::filesystem::path &arquivoExame, const std::filesystem::path &pasta, const OpcoesDicom &opcoes)
{
    auto montados = MontaObjetosArquivo(arquivoExame, opcoes);
    if (auto *erro = std::get_if<std::string>(&montados)) return *erro;
    return GravaObjetos(std::get<std::vector<ObjetoDicom>>(montados), arquivoExame, pasta);
}

}  // namespace vk::dicom
