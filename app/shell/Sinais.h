// A request to end the program from outside (SIGTERM at logout or shutdown,
// SIGINT from a terminal, SIGHUP) ends it the normal way, so that the
// display mode and everything else taken over is given back.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vk {

class EncerramentoPorSinal : public QObject {
public:
    explicit EncerramentoPorSinal(std::function<void()> aoReceber, QObject *pai = nullptr);
    ~EncerramentoPorSinal() override;

private:
    std::function<void()> aoReceber_;
    QSocketNotifier *aviso_ = nullptr;
};

}  // namespace vk
