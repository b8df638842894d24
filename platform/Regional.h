// The user's regional number and date conventions, as a store of named text
// values ("sDecimal", "sShortDate", ...). The program imposes its own for
// its whole run and puts the user's back when it ends.
#pragma once

#include <QLocale>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vk {

class ArmazemRegional {
public:
    virtual ~ArmazemRegional() = default;

    // Opens the store without creating anything; false when it cannot be opened.
    virtual bool abre() = 0;
    // False on a read error. An absent value reads as nothing.
    virtual bool le(const std::string &nome, std::optional<std::string> &valor) = 0;
    // Writing nothing removes the value, so that an absent value comes back absent.
    virtual bool escreve(const std::string &nome, const std::optional<std::string> &valor) = 0;
};

// For tests: the values live in a map; faults can be switched on.
class ArmazemRegionalMemoria : public ArmazemRegional {
public:
    std::map<std::string, std::string> valores;
    bool falhaAbertura = false;
    std::optional<std::string> falhaLeituraEm;  // name whose read fails
    bool falhaEscrita = false;

    bool abre() override { return !falhaAbertura; }
    bool le(const std::string &nome, std::optional<std::string> &valor) override;
    bool escreve(const std::string &nome, const std::optional<std::string> &valor) override;
};

// The running program: the values read are those its C, C++ and Qt
// formatting followed when the store was created. Writing other values
// imposes the program's conventions (C and C++ numeric locale "C", Qt's
// default locale with "." decimal, no grouping, dd/MM/yyyy dates) on
// everything in the process, modules included; writing back the values
// read puts the locales back exactly as they were.
class ArmazemRegionalProcesso : public ArmazemRegional {
public:
    ArmazemRegionalProcesso();
    ~ArmazemRegionalProcesso() override;

    bool abre() override { return true; }
    bool le(const std::string &nome, std::optional<std::string> &valor) override;
    bool escreve(const std::string &nome, const std::optional<std::string> &valor) override;

private:
    struct Estado;
    std::unique_ptr<Estado> original_;
    std::map<std::string, std::optional<std::string>> originais_;
    std::map<std::string, std::optional<std::string>> atuais_;
    void aplica();
};

// The locale the program formats with while it runs: "." decimal, no
// grouping, dd/MM/yyyy short dates.
QLocale localePrograma();

// The program's conventions for C, C++ and Qt formatting in this process:
// numbers only, the rest of the C locale untouched.
void impoeConvencoesPrograma();

}  // namespace vk

#include <QDateTime>

namespace vk {

// Dates and times in the program's patterns, as settings files hold them:
// "dd/MM/yyyy HH:mm:ss" (seconds and time may be absent when reading).
QString formataDataHoraPrograma(const QDateTime &momento);
std::optional<QDateTime> converteDataHoraPrograma(const QString &texto);

}  // namespace vk
