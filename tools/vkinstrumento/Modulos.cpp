/*
 * Opens each module from the path it is given and looks up its entries by name. A missing entry
 * stays null, pronta and pronto report that, and erro_ keeps the loader's message.
 */
#include "Modulos.h"

namespace vk::ferramenta {

Biblioteca::Biblioteca(const std::string &caminho) : modulo_(Modulo::Abre(caminho, &erro_)) {}

void *Biblioteca::procura(const char *nome) const { return modulo_.Entrada(nome); }

Captura::Captura(const std::string &caminho) : biblioteca(caminho)
{
    digitalizarModelo = biblioteca.entrada<TDigitalizarModelo>("DigitalizarModelo");
}

Processamento::Processamento(const std::string &caminho) : biblioteca(caminho)
{
    processaImagem = biblioteca.entrada<TProcessaImagem>("ProcessaImagem");
    processaEsfera = biblioteca.entrada<TProcessaEsfera>("ProcessaEsfera");
    motivoProcessamento = biblioteca.entrada<TMotivoProcessamento>("MotivoProcessamento");
}

}  // namespace vk::ferramenta
