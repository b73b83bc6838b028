#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kelo::chat {

// Opens the links of agent messages outside the interface, in the system's browser (singleton
// `MessageLinks`). A link that cannot be opened is ignored.
class MessageLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Hands an address to the system (the shell's link opener); may throw.
    using OpenFn = std::function<void(const QString &address)>;

    explicit MessageLinks(OpenFn open, QObject *parent = nullptr);
    // The one the composition root provides, or else one over the shell's link opener with the
    // system handler.
    static MessageLinks *create(QQmlEngine *qml, QJSEngine *js);

    // Opens `address` without waiting; failures are dropped.
    Q_INVOKABLE void open(const QString &address) const;

private:
    OpenFn m_open;
};

} // namespace kelo::chat
