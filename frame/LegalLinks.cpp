/*
 * Builds the address of a legal page from the build's legal host and opens it through an injected
 * opener, deferred to the event loop and with its failures swallowed. The free getLegalUrl does
 * the work; the QML singleton only supplies its region and opener.
 */
#include "LegalLinks.h"

#include "shell/QmlSingleton.h"

#include <QTimer>
#include <exception>
#include <kelo/BuildSettings.h>

namespace kelo::frame {

QString getLegalUrl(const QString &kind, const QString &region)
{
    Q_UNUSED(region) // "cn" and "overseas" share the same pages for now
    QString host = QString::fromLatin1(kelo::build::kLegalHost);
    // Trailing slashes are trimmed so that the page path joins with exactly one slash.
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    if (kind == QLatin1String("terms")) {
        return host + QStringLiteral("/terms.html");
    }
    if (kind == QLatin1String("privacy")) {
        return host + QStringLiteral("/privacy.html");
    }
    return {};
}

LegalLinks::LegalLinks(QString region, OpenFn open, QObject *parent)
    : QObject(parent)
    , m_region(std::move(region))
    , m_open(std::move(open))
{
}

LegalLinks *LegalLinks::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<LegalLinks>(js);
}

QString LegalLinks::getLegalUrl(const QString &kind) const
{
    return frame::getLegalUrl(kind, m_region);
}

void LegalLinks::openLegalUrl(const QString &kind) const
{
    const QString address = getLegalUrl(kind);
    if (address.isEmpty() || !m_open) {
        return;
    }
    // A zero timeout lets the QML call return first. The lambda holds its own copies of the opener
    // and the address, and because `this` is the context object the call is dropped if this object
    // is destroyed before it runs.
    QTimer::singleShot(0, this, [open = m_open, address] {
        try {
            open(address);
        } catch (const std::exception &) {
            // the system could not open it; nothing to show
        }
    });
}

} // namespace kelo::frame
