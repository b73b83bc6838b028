#pragma once

#include "core/records/ConversationRecords.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rules of the island settings screens, decided without a window.
namespace kelo::chat {

inline constexpr int GROUP_NAME_MAX_LENGTH = 20;
inline constexpr int NICKNAME_MAX_LENGTH = 8;

// The field edit sheet's state for a value. Lengths count UTF-16 code units of the trimmed value,
// as the kit's name field and the service do.
struct FieldEditState {
    int length = 0; // of the trimmed value
    bool tooLong = false;
    bool canSave = false;
};
FieldEditState fieldEditState(const QString &value, const QString &initial, int maxLength, bool busy);

// The feedback content of a report or a block ("REPORT" or "BLOCK"): four lines naming the island,
// the group and the partner.
QString islandReportText(const QString &tag, const std::optional<QString> &spaceNo, const QString &conversationId,
    const std::optional<core::ImParticipantItem> &partner);

// For QML (singleton `ManageRules`).
class ManageRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int groupNameMaxLength READ groupNameMaxLength CONSTANT)
    Q_PROPERTY(int nicknameMaxLength READ nicknameMaxLength CONSTANT)

public:
    using QObject::QObject;

    static int groupNameMaxLength() { return GROUP_NAME_MAX_LENGTH; }
    static int nicknameMaxLength() { return NICKNAME_MAX_LENGTH; }
    // { length, tooLong, canSave }
    Q_INVOKABLE static QVariantMap fieldState(const QString &value, const QString &initial, int maxLength, bool busy);
};

} // namespace kelo::chat
