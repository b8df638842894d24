// The one way a module library gets into the process. Every host (the
// program, the tools, the benchmarks, the tests) opens modules here, so each
// gets the same checks: a regular file (a FIFO would block the open), a path
// that never searches the system's library folders, and a contract version
// we know. The library is closed when the handle goes.
#pragma once

#include <filesystem>
#include <string>

namespace vk {

class Modulo {
public:
    Modulo() = default;
    ~Modulo();
    Modulo(Modulo &&outro) noexcept;
    Modulo &operator=(Modulo &&outro) noexcept;
    Modulo(const Modulo &) = delete;
    Modulo &operator=(const Modulo &) = delete;

    // Opens the library; an empty handle on failure, with the reason in
    // `motivo` (Portuguese) when given.
    static Modulo Abre(const std::filesystem::path &caminho, std::string *motivo = nullptr);

    explicit operator bool() const { return biblioteca_ != nullptr; }

    // The address of an exported entry, or null.
    void *Entrada(const char *nome) const;
    template <typename F>
    F Entrada(const char *nome) const
    {
        return reinterpret_cast<F>(Entrada(nome));
    }

    void Fecha();

private:
    explicit Modulo(void *biblioteca) : biblioteca_(biblioteca) {}
    void *biblioteca_ = nullptr;
};

}  // namespace vk
