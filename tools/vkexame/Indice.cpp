// vkexame indice: the browser's index of an exams folder, built by the same
// code as the browser, printed in the browser's order (patients and their
// exams sorted as the patient tree sorts them).
#include "Indice.h"

#include "IndiceExames.h"
#include "Json.h"
#include "RegrasNavegador.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

namespace {

// Converts a QString to UTF-8 std::string; inside indice it must be called as ::texto, because the
// using declaration there hides it.
std::string texto(const QString &s) { return s.toStdString(); }

// A stable sort, so items whose names ComparaNomesArvore treats as equal keep the order the index
// returned them in.
template <typename T>
void ordenaComoArvore(std::vector<T> &itens)
{
    std::stable_sort(itens.begin(), itens.end(),
                     [](const T &a, const T &b) { return vk::ComparaNomesArvore(a.Nome, b.Nome) < 0; });
}

}  // namespace

// The application object must exist before the index opens its database.
int indice(int argc, char **argv, const std::string &pasta, bool emJson)
{
    // Qt SQL loads its SQLite driver through the application object.
    QCoreApplication aplicacao(argc, argv);
    vk::IndiceExames indice;
    // The temporary tables must exist before VarreExames fills them.
    indice.CriaTabelasTemp();
    indice.VarreExames(pasta);

    std::vector<vk::RegistroPaciente> pacientes = indice.PacientesPorNome();
    ordenaComoArvore(pacientes);
    // Dates print day first with four-digit years, and times use a 24-hour clock.
    const auto data = [](const vk::RegistroExame &e) { return texto(e.Data.toString(QStringLiteral("dd/MM/yyyy"))); };
    const auto hora = [](const vk::RegistroExame &e) { return texto(e.Hora.toString(QStringLiteral("HH:mm:ss"))); };

    if (!emJson) {
        for (const auto &p : pacientes) {
            std::cout << p.Codigo << "\t" << texto(p.Nome) << "\n";
            auto exames = indice.ExamesDoPaciente(p.Codigo);
            ordenaComoArvore(exames);
            for (const auto &e : exames)
                std::cout << "\t" << e.Codigo << "\t" << texto(e.Nome) << "\t" << texto(e.TipoExame) << "\t" << data(e)
                          << "\t" << hora(e) << "\n";
        }
        // Skipped folders go to stderr, so stdout holds only the index.
        for (const auto &o : indice.omitidos())
            std::cerr << "omitido: " << texto(o.Pasta) << ": " << texto(o.Motivo) << "\n";
        return 0;
    }

    using vk::json::texto;
    std::string s = "{\n  \"Pacientes\": [";
    bool primeiro = true;
    for (const auto &p : pacientes) {
        // A comma goes before every patient except the first.
        s += primeiro ? "\n" : ",\n";
        primeiro = false;
        s += "    {\"Codigo\": " + std::to_string(p.Codigo) + ", \"Nome\": " + texto(::texto(p.Nome)) + ", \"Exames\": [";
        auto exames = indice.ExamesDoPaciente(p.Codigo);
        ordenaComoArvore(exames);
        for (size_t i = 0; i < exames.size(); ++i) {
            const auto &e = exames[i];
            s += (i ? ", " : "") + std::string("{\"Codigo\": ") + std::to_string(e.Codigo) +
                 ", \"Nome\": " + texto(::texto(e.Nome)) + ", \"TipoExame\": " + texto(::texto(e.TipoExame)) +
                 ", \"Data\": " + texto(data(e)) + ", \"Hora\": " + texto(hora(e)) + "}";
        }
        s += "]}";
    }
    // With no patients the array closes on the same line ("[],"); otherwise it closes on its own
    // line.
    s += primeiro ? "],\n" : "\n  ],\n";
    s += "  \"Omitidos\": [";
    // Unlike the patients, the omitted folders are printed in the order the index keeps them.
    for (size_t i = 0; i < indice.omitidos().size(); ++i) {
        const auto &o = indice.omitidos()[i];
        s += (i ? ", " : "") + std::string("{\"Pasta\": ") + texto(::texto(o.Pasta)) +
             ", \"Motivo\": " + texto(::texto(o.Motivo)) + "}";
    }
    s += "]\n}\n";
    std::cout << s;
    return 0;
}
