// The About box: the program's version and the description and version of
// the image-processing and capture modules installed.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;

namespace vk {

inline const QString kVersaoPrograma = QStringLiteral("1.1.5.0 (07 de agosto de 2008) ");
inline const QString kSemInformacao = QStringLiteral("- - -");

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    // The `Info` lines of each module; nothing when it could not be loaded
    // or has no `Info` entry.
    TfrmSobre(const std::optional<QStringList> &infoProcessamento, const std::optional<QStringList> &infoDigitalizacao,
              QWidget *pai = nullptr);
};

}  // namespace vk
