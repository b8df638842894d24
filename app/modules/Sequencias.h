// The call sequences of the program that need no window: each loads its
// module, calls it, and unloads it. A module that is missing, lacks an
// entry or throws makes the sequence fail quietly (no crash, no message);
// the caller decides what the user sees.
#pragma once

#include "vkmodulo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// Module information: kind 1 calls InfoMapa, kind 2 calls Info. The lines
// the module wrote, or nothing when it could not be loaded or called.
std::optional<std::vector<std::string>> LeInfoModulo(const std::filesystem::path &modulo, int tipo);

}  // namespace vk
