// Qt's own dialogs (print, print preview, file choosers, the standard
// buttons) in Portuguese, from the translations the system installs with Qt.
#pragma once

#include <QString>

class QCoreApplication;

namespace vk {

// Installs Qt's Brazilian Portuguese catalogue into the application; the
// file loaded, or empty when the system has none (the dialogs then stay in
// Qt's English).
QString CarregaTraducoesQt(QCoreApplication &aplicacao);

}  // namespace vk
