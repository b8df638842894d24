// The notice shown before the wizard while DICAS is 0: how to use the
// wizard and which symbols a file name must not hold. Its "&OK" opens the
// wizard on top of it.
#pragma once

#include <QDialog>

#include <functional>

namespace vk {

class TfrmDica : public QDialog {
    Q_OBJECT
public:
    // `aoConfirmar` runs on "&OK" (the notice stays open under what it opens).
    TfrmDica(std::function<void(TfrmDica *)> aoConfirmar, QWidget *pai = nullptr);
};

}  // namespace vk
