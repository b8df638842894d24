// The Qt libraries a window module brings into a host that did not load them
// register process-wide hooks (accessibility, OpenGL); once loaded they must
// stay loaded after the module itself is unloaded. One helper for every
// window module, each naming the libraries it uses.
#pragma once

#include <QLibrary>
#include <QString>

#include <initializer_list>

namespace vk {

inline void MantemBibliotecasQt(std::initializer_list<const char *> nomes)
{
    for (const char *nome : nomes) {
        QLibrary biblioteca(QString::fromUtf8(nome), 6);
        biblioteca.setLoadHints(QLibrary::PreventUnloadHint);
        biblioteca.load();
    }
}

}  // namespace vk
