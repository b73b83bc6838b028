#include "LinkOpener.h"

#include "../ShellBridge.h"
#include "../ShellError.h"

#include <QDesktopServices>

namespace kelo::shell {

namespace {
const QString kOpenUrl = QStringLiteral("plugin:opener|open_url");
}

LinkOpener::LinkOpener(Launcher launcher, QObject *parent)
    : QObject(parent)
    , m_launcher(
          launcher ? std::move(launcher) : Launcher([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

bool LinkOpener::inScope(const QUrl &url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto" || scheme == u"tel") {
        // mailto: and tel: need a non-empty path, so "tel:" alone is refused while "tel:123"
        // passes.
        return !url.path().isEmpty();
    }
    if (scheme == u"http" || scheme == u"https") {
        // http and https need a host, so "https:/path" has none and is refused.
        return !url.host().isEmpty();
    }
    return false;
}

void LinkOpener::openUrl(const QString &address)
{
    // StrictMode makes malformed input invalid instead of repairing it, so inScope rejects it.
    const QUrl url(address, QUrl::StrictMode);
    if (!inScope(url)) {
        throw ShellError(
            kOpenUrl, QStringLiteral("Not allowed to open url %1: outside the opener's scope").arg(address));
    }
    if (!m_launcher(url)) {
        throw ShellError(kOpenUrl, QStringLiteral("The system could not open %1").arg(address));
    }
}

void LinkOpener::registerWith(ShellBridge &bridge)
{
    bridge.registerCommand(kOpenUrl, [this](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
        // A missing or non-string url becomes an empty string, which has no scheme and is refused.
        openUrl(args.value(u"url").toString());
        co_return QJsonValue();
    });
}

} // namespace kelo::shell
