#include "Regional.h"

#include <clocale>
#include <locale>
#include <string>

namespace vk {

bool ArmazemRegionalMemoria::le(const std::string &nome, std::optional<std::string> &valor)
{
    if (falhaLeituraEm && *falhaLeituraEm == nome) return false;
    const auto it = valores.find(nome);
    valor = it == valores.end() ? std::nullopt : std::optional<std::string>(it->second);
    return true;
}

bool ArmazemRegionalMemoria::escreve(const std::string &nome, const std::optional<std::string> &valor)
{
    if (falhaEscrita) return false;
    if (valor)
        valores[nome] = *valor;
    else
        valores.erase(nome);
    return true;
}

QLocale localePrograma()
{
    QLocale local(QLocale::English, QLocale::UnitedKingdom);  // "." decimal, dd/MM/yyyy
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local;
}

// Installing a C++ global locale that has a name also sets every category
// of the C locale to it: the C locale is put back around each change, so
// that only the numbers change and the user's character handling stays.
void instalaGlobalCpp(const std::locale &local)
{
    const char *atual = std::setlocale(LC_ALL, nullptr);
    const std::string c = atual != nullptr ? atual : "C";
    std::locale::global(local);
    std::setlocale(LC_ALL, c.c_str());
}

void impoeConvencoesPrograma()
{
    instalaGlobalCpp(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(localePrograma());
}

struct ArmazemRegionalProcesso::Estado {
    std::string localeC;
    std::locale global;
    QLocale padraoQt;
};

ArmazemRegionalProcesso::ArmazemRegionalProcesso() : original_(std::make_unique<Estado>())
{
    const char *todas = std::setlocale(LC_ALL, nullptr);
    original_->localeC = todas != nullptr ? todas : "C";
    original_->global = std::locale();
    original_->padraoQt = QLocale();

    const QLocale &qt = original_->padraoQt;
    atuais_["sDecimal"] = QString(qt.decimalPoint()).toStdString();
    atuais_["sThousand"] = QString(qt.groupSeparator()).toStdString();
    atuais_["sShortDate"] = qt.dateFormat(QLocale::ShortFormat).toStdString();
    atuais_["sTimeFormat"] = qt.timeFormat(QLocale::ShortFormat).toStdString();
    atuais_["s1159"] = qt.amText().toStdString();
    atuais_["s2359"] = qt.pmText().toStdString();
    originais_ = atuais_;
}

ArmazemRegionalProcesso::~ArmazemRegionalProcesso() = default;

bool ArmazemRegionalProcesso::le(const std::string &nome, std::optional<std::string> &valor)
{
    const auto it = atuais_.find(nome);
    valor = it == atuais_.end() ? std::nullopt : it->second;
    return true;
}

bool ArmazemRegionalProcesso::escreve(const std::string &nome, const std::optional<std::string> &valor)
{
    atuais_[nome] = valor;
    aplica();
    return true;
}

// A process cannot hold arbitrary separators and patterns: any values other
// than the user's own stand for the program's conventions, and the user's
// own values put back the locales exactly as they were.
void ArmazemRegionalProcesso::aplica()
{
    if (atuais_ == originais_) {
        instalaGlobalCpp(original_->global);
        std::setlocale(LC_ALL, original_->localeC.c_str());
        QLocale::setDefault(original_->padraoQt);
        return;
    }
    impoeConvencoesPrograma();
}

QString formataDataHoraPrograma(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

std::optional<QDateTime> converteDataHoraPrograma(const QString &texto)
{
    const QString t = texto.trimmed();
    for (const char *padrao : {"dd/MM/yyyy HH:mm:ss", "d/M/yyyy H:m:s", "dd/MM/yyyy HH:mm", "d/M/yyyy H:m"}) {
        const QDateTime momento = QDateTime::fromString(t, QString::fromLatin1(padrao));
        if (momento.isValid()) return momento;
    }
    const QDate dia = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (dia.isValid()) return QDateTime(dia, QTime(0, 0));
    return std::nullopt;
}

}  // namespace vk
