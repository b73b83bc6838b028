#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::chat {
class CostumeLocalStore;
}
namespace kelo::messaging {
class ConversationsStore;
}

namespace kelo::features {

// What the costume editor reaches beyond itself (singleton `CostumeEditorServices`): the request
// that stores a role's avatar, the costumes saved on this device and the conversation store. The
// composition root provides the instance; without one the editor can dress but not save.
class CostumeEditorServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        // Stores `value` as the avatar of the role ("ai": the island's agent, "me": the user); may throw.
        std::function<QCoro::Task<>(QString spaceNo, QString target, QString value)> saveAvatar;
        chat::CostumeLocalStore *local = nullptr;
        messaging::ConversationsStore *conversations = nullptr;
    };

    // No default: Qt 6.4 builds a default-constructible QML singleton itself and skips create().
    explicit CostumeEditorServices(QObject *parent);
    CostumeEditorServices(Options options, QObject *parent = nullptr);
    static CostumeEditorServices *create(QQmlEngine *qml, QJSEngine *js);

    const Options &options() const { return m_options; }

private:
    Options m_options;
};

} // namespace kelo::features
