/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of aoReceber_ on the Qt event loop. The handler
 * only writes one byte to one end of a socket pair. A QSocketNotifier on the other end reads that
 * byte and calls the callback. The pair is file-scope, so only one instance at a time installs
 * handlers. A second instance finds the pair open, keeps aviso_ null, and its destructor does
 * nothing.
 */
#include "Sinais.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vk {

namespace {

constexpr int kSinais[] = {SIGTERM, SIGINT, SIGHUP};
// -1 means no pair is open; the handler writes to canal[1] and the notifier watches canal[0].
int canal[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void aoSinal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto escrito = ::write(canal[1], &byte, 1);
}

}  // namespace

EncerramentoPorSinal::EncerramentoPorSinal(std::function<void()> aoReceber, QObject *pai)
    : QObject(pai), aoReceber_(std::move(aoReceber))
{
    // Returns before any handler is installed if a pair already exists or socketpair fails;
    // SOCK_CLOEXEC keeps the descriptors out of child processes.
    if (canal[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, canal) != 0) return;
    aviso_ = new QSocketNotifier(canal[0], QSocketNotifier::Read, this);
    connect(aviso_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto lido = ::read(canal[0], &byte, 1);
        if (aoReceber_) aoReceber_();
    });
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    acao.sa_flags = SA_RESTART;
    for (int sinal : kSinais) ::sigaction(sinal, &acao, nullptr);
}

EncerramentoPorSinal::~EncerramentoPorSinal()
{
    if (aviso_ == nullptr) return;
    // Default dispositions come back before the pair is closed, so a late signal never writes to a
    // closed descriptor.
    for (int sinal : kSinais) std::signal(sinal, SIG_DFL);
    delete aviso_;
    ::close(canal[0]);
    ::close(canal[1]);
    // Resetting lets a later instance create a fresh pair and install the handlers again.
    canal[0] = canal[1] = -1;
}

}  // namespace vk
