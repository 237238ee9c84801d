#include "networkstate.h"

#include <QNetworkInterface>

namespace NetworkState {

namespace {
std::function<bool()> &probeOverride()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

void setProbe(std::function<bool()> probe)
{
    probeOverride() = std::move(probe);
}

bool connected()
{
    if (probeOverride())
        return probeOverride()();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) ||
            !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            // A link-local IPv6 address alone comes with any cable plugged in; it
            // does not reach anything beyond the link.
            if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
                return true;
        }
    }
    return false;
}

} // namespace NetworkState
