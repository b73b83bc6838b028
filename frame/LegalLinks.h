#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>

namespace kelo::frame {

// The address of a legal document ("terms" or "privacy") for a market region; empty for any other
// kind. Both regions currently point at the same pages on the build's legal host.
QString getLegalUrl(const QString &kind, const QString &region);

// Opens the legal documents in the system browser. Exposed to QML as the singleton `LegalLinks`.
class LegalLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Hands an address to the system's default handler; may throw, which is swallowed here.
    using OpenFn = std::function<void(const QString &address)>;

    LegalLinks(QString region, OpenFn open, QObject *parent = nullptr);
    static LegalLinks *create(QQmlEngine *qml, QJSEngine *js);

    Q_INVOKABLE QString getLegalUrl(const QString &kind) const;
    // Opens the document without waiting; an unknown kind or a refused address does nothing.
    Q_INVOKABLE void openLegalUrl(const QString &kind) const;

private:
    QString m_region;
    OpenFn m_open;
};

} // namespace kelo::frame
