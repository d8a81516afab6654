#include "platform/qt/QtMessagePump.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>

#include "platform/midi/Messages.h"

namespace tcr {
namespace {

struct Pump {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

Pump* g_pump = nullptr;

// On the posting thread: one write, no allocation, never blocks (the
// counter of an eventfd only saturates far beyond what a burst can add).
void Wake(void* context)
{
    const auto* pump = static_cast<const Pump*>(context);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(pump->fd, &one, sizeof one);
}

void Deliver(Pump* pump)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(pump->fd, &count, sizeof count);
    ProcessPostedMessages();
}

} // namespace

void InstallQtMessagePump()
{
    if (g_pump)
        return;
    auto pump = std::make_unique<Pump>();
    pump->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (pump->fd < 0)
        return;
    pump->notifier = std::make_unique<QSocketNotifier>(pump->fd, QSocketNotifier::Read);
    Pump* raw = pump.get();
    QObject::connect(pump->notifier.get(), &QSocketNotifier::activated, [raw] { Deliver(raw); });
    g_pump = pump.release();
    SetPostedMessageWakeup(&Wake, g_pump);
    // Messages posted before the pump existed.
    if (PendingPostedMessages() != 0)
        Wake(g_pump);
}

void RemoveQtMessagePump()
{
    if (!g_pump)
        return;
    SetPostedMessageWakeup(nullptr, nullptr);
    g_pump->notifier.reset();
    ::close(g_pump->fd);
    delete g_pump;
    g_pump = nullptr;
}

} // namespace tcr
