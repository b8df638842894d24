// The windows of the other subsystems, as the main window opens them.
#pragma once

#include "TfrmPrincipal.h"

namespace vk {

// `leitor` reads the map modules' information for the toolbar of a browser
// opened from the tools dialog's advanced search (none: no map buttons).
FormulariosPrincipal FormulariosDoPrograma(LeitorInfo leitor = {});

}  // namespace vk
