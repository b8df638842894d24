#include "Gravacao.h"

#include "NomePaciente.h"

#include <memory>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

ResultadoGravacao GravaOlho(const PedidoGravacao &pedido, const TExame &resultados, const EscolheArquivo &escolhe,
                            const ConfirmaSubstituicao &substitui)
{
    using Tipo = ResultadoGravacao::Tipo;
    if (auto problema = ProblemaNomePaciente(pedido.paciente)) return {Tipo::Falhou, {}, *problema};

    const fs::path pasta = PastaPaciente(pedido.pastaExames, pedido.paciente);
    if (pedido.novoPaciente) {
        std::error_code erro;
        fs::create_directories(pasta, erro);
        if (erro || !fs::is_directory(pasta))
            return {Tipo::Falhou, QString::fromStdString(pasta.string()),
                    QStringLiteral("Não foi possível criar a pasta do paciente \"%1\": %2")
                        .arg(QString::fromStdString(pasta.string()),
                             QString::fromStdString(erro ? erro.message() : std::string("não é uma pasta")))};
    }

    const QString proposto = QString::fromStdString((pasta / NomeProposto(pedido.olho, pedido.momento).toStdString()).string());
    auto escolhido = escolhe(proposto);
    if (!escolhido || escolhido->isEmpty()) return {Tipo::Cancelado, {}, {}};
    fs::path arquivo = escolhido->toStdString();
    if (!arquivo.has_extension()) arquivo += ".tpx";
    std::error_code erro;
    if (fs::exists(fs::symlink_status(arquivo, erro)) &&
        !(substitui && substitui(QString::fromStdString(arquivo.string()))))
        return {Tipo::Cancelado, {}, {}};

    auto exame = std::make_unique<TExame>(resultados);
    exame->Cabecalho = {pedido.paciente.toStdString(),
                        "",
                        pedido.rg.toStdString(),
                        TextoOlho(pedido.olho).toStdString(),
                        pedido.momento.toString(QStringLiteral("dd/MM/yyyy")).toStdString(),
                        pedido.momento.toString(QStringLiteral("HH:mm:ss")).toStdString(),
                        pedido.medico.toStdString(),
                        pedido.diagnostico.toStdString(),
                        pedido.observacoes.toStdString()};
    const QString nome = QString::fromStdString(arquivo.string());
    if (auto erro = GravaExame(arquivo, *exame)) return {Tipo::Falhou, nome, QString::fromStdString(erro->mensagem())};
    return {Tipo::Gravado, nome, {}};
}

}  // namespace vk
