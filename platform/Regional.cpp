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

struct ArmazemRegionalProcesso::Estado {
    std::string numericoC;
    std::locale global;
    QLocale padraoQt;
};

ArmazemRegionalProcesso::ArmazemRegionalProcesso() : original_(std::make_unique<Estado>())
{
    const char *numerico = std::setlocale(LC_NUMERIC, nullptr);
    original_->numericoC = numerico != nullptr ? numerico : "C";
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
        std::setlocale(LC_NUMERIC, original_->numericoC.c_str());
        std::locale::global(original_->global);
        QLocale::setDefault(original_->padraoQt);
        return;
    }
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
    QLocale::setDefault(localePrograma());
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
