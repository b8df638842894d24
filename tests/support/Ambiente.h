// An environment variable set (or unset, with nothing) for one scope, and
// given back its value when the scope ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace teste {

class Variavel {
public:
    Variavel(const char *nome, const std::optional<std::string> &valor) : nome_(nome)
    {
        if (const char *v = std::getenv(nome)) antes_ = v;
        if (valor) setenv(nome, valor->c_str(), 1);
        else unsetenv(nome);
    }
    ~Variavel()
    {
        if (antes_) setenv(nome_, antes_->c_str(), 1);
        else unsetenv(nome_);
    }
    Variavel(const Variavel &) = delete;
    Variavel &operator=(const Variavel &) = delete;

private:
    const char *nome_;
    std::optional<std::string> antes_;
};

}  // namespace teste
