// The one way a module library gets into the process. Every host (the
// program, the tools, the benchmarks, the tests) opens modules here, so each
// gets the same checks: a regular file (a FIFO would block the open), a
// shared library of this system whose dynamic symbol table (read before
// anything is loaded) exports at least one entry of the module contract, a
// path that never searches the system's library folders, and a contract
// version we know. The library is closed when the handle goes.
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

// For a module's own use, from the code that shows its first Qt window: Qt
// keeps records of the module's types (meta-types, widget hooks) in
// process-wide tables, so once a window was shown the library that holds
// `enderecoNoModulo` must stay mapped until the process ends, or the next
// window would read those records from freed memory. A host's close of the
// module then releases its handle but not the mapping; every call still
// starts from nothing.
void MantemModuloCarregado(const void *enderecoNoModulo);

}  // namespace vk
