/*
 * Vets every address the QML engine loads as code. Resource addresses pass. A local file passes
 * only when its canonical path lies under a trusted directory. Anything else is replaced with a
 * resource that does not exist, so the load fails.
 */
#include "QmlUrlInterceptor.h"

#include "ShellLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace kelo::shell {

QmlUrlInterceptor::QmlUrlInterceptor(QStringList trustedDirs)
{
    for (const QString &dir : trustedDirs) {
        // Canonical paths resolve symlinks and "..", so a file is judged by where it really lies.
        // A trusted directory that does not exist gives an empty path and is dropped.
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty()) {
            // The trailing slash stops a sibling such as /opt/qml-extra from matching the prefix
            // /opt/qml.
            m_trustedDirs.append(canonical + QLatin1Char('/'));
        }
    }
}

QStringList QmlUrlInterceptor::defaultTrustedDirs()
{
    return {QLibraryInfo::path(QLibraryInfo::QmlImportsPath)};
}

QUrl QmlUrlInterceptor::refusedUrl()
{
    return QUrl(QStringLiteral("qrc:/kelo/refused-source"));
}

bool QmlUrlInterceptor::isAllowed(const QUrl &url) const
{
    const QString scheme = url.scheme();
    if (scheme == u"qrc") {
        return true;
    }
    // A schemeless path starting with ':' is Qt's resource-path form, treated like qrc.
    if (scheme.isEmpty() && url.path().startsWith(QLatin1Char(':'))) {
        return true;
    }
    if (!url.isLocalFile()) {
        return false;
    }
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty()) {
        return false;
    }
    for (const QString &dir : m_trustedDirs) {
        if (canonical.startsWith(dir)) {
            return true;
        }
    }
    return false;
}

QUrl QmlUrlInterceptor::intercept(const QUrl &url, DataType type)
{
    if (type == UrlString) {
        return url; // pictures and other data are not code
    }
    if (isAllowed(url)) {
        return url;
    }
    // The engine probes many candidate paths for every import; only a file that exists is worth a word.
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
        qCWarning(lcShell) << "refused to load code from" << url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    }
    return refusedUrl();
}

} // namespace kelo::shell
