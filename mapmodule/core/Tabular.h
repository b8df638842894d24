// Texts of the tabular page (one meridian's rings in lsvNasal, the
// opposite one in lsvTemporal) and of the 3D chart's levels file.
#pragma once

#include "Sessao.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vk::mapa {

inline constexpr int kLinhasTabela = 16;  // rings 0..15
inline constexpr const char *kArquivoNiveis = "niveis.nvl";

// One list row: "Disco", "Dist(mm)", "Raio(mm)", "Dioptria".
struct LinhaTabela {
    std::string Disco, Dist, Raio, Dioptria;
};

// The rows of data meridian `meridiano` (1..360; other values wrap round).
// A ring with a value is listed only below the row's last index and with a
// positive power; every other ring reads "0.00" in the three columns.
std::array<LinhaTabela, kLinhasTabela> LinhasTabela(const Sessao &sessao, int meridiano);

// The meridians the two lists show for a tabular slider position (1..180).
struct MeridianosTabela {
    int Nasal = 0, Temporal = 0;
};
MeridianosTabela MeridianosDaPosicao(int posicao, Modulo modulo);

// A level as the levels file writes it: "00.00" (at least two integer
// digits), "." as separator.
std::string FormataNivel(double nivel);

// The whole levels file: the 15 standard levels in index order, each line
// ended by CR LF.
std::string TextoNiveis(const EscalaPadrao &escala);

// Writes TextoNiveis to `arquivo` through a temporary file in the same
// folder, so a failed write leaves the previous file whole. Returns the
// reason when the file could not be written.
std::optional<std::string> GravaNiveis(const std::filesystem::path &arquivo, const EscalaPadrao &escala);

}  // namespace vk::mapa
