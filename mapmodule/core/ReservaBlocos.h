// A few freed blocks of one large type kept for the next allocation of that
// size. A fresh block of megabytes costs a page fault for each of its pages
// before its first zeroing; a kept one is already mapped, so sessions made
// one after another (a comparison, a progression) reuse the same memory.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

namespace vk::mapa {

template <typename Tipo, std::size_t Maximo>
class ReservaBlocos {
public:
    static void *Toma()
    {
        {
            const std::lock_guard<std::mutex> trava(mutex_);
            if (livres_ > 0) return blocos_[--livres_];
        }
        return ::operator new(sizeof(Tipo));
    }

    static void Devolve(void *bloco) noexcept
    {
        if (bloco == nullptr) return;
        {
            const std::lock_guard<std::mutex> trava(mutex_);
            if (livres_ < Maximo) {
                blocos_[livres_++] = bloco;
                return;
            }
        }
        ::operator delete(bloco);
    }

private:
    // A plain array that is never destroyed: the kept blocks stay reachable
    // until the process ends.
    static inline std::mutex mutex_;
    static inline void *blocos_[Maximo]{};
    static inline std::size_t livres_ = 0;
};

}  // namespace vk::mapa
