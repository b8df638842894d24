// The windows of the other subsystems, as the main window opens them.
#pragma once

#include "TfrmPrincipal.h"

namespace vk {

FormulariosPrincipal FormulariosDoPrograma();

}  // namespace vk
