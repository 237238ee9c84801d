#include "desktopservices.h"

#include "platformlogging.h"

#include <QDesktopServices>

namespace DesktopServices {

namespace {
Opener &installed()
{
    static Opener opener;
    return opener;
}
} // namespace

void openUrl(const QUrl &url, Show show)
{
    if (installed()) {
        installed()(url, show);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcPlatform) << "no handler could open" << url.toString();
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme(); // QUrl gives it in lower case
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void setOpener(Opener opener)
{
    installed() = std::move(opener);
}

} // namespace DesktopServices
