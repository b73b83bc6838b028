#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QStringList>

namespace kelo::shell {

// Only QML compiled into the binary, and Qt's own installed modules, may load. QML, JavaScript and
// qmldir files from anywhere else are refused.
class QmlUrlInterceptor : public QQmlAbstractUrlInterceptor {
public:
    // `trustedDirs`: directories whose QML may load besides the resource system (Qt's modules).
    explicit QmlUrlInterceptor(QStringList trustedDirs = defaultTrustedDirs());

    QUrl intercept(const QUrl &url, DataType type) override;

    bool isAllowed(const QUrl &url) const;

    static QStringList defaultTrustedDirs();
    // What a refused address is replaced with: a resource that does not exist, so loading fails.
    static QUrl refusedUrl();

private:
    QStringList m_trustedDirs;
};

} // namespace kelo::shell
