/*
 * Decides the island settings rules without a window: whether a field edit may be saved, the
 * four-line report text, and a QML wrapper that hands the field state over as a map.
 */
#include "chat/manage/ManageRules.h"

namespace kelo::chat {

FieldEditState fieldEditState(const QString &value, const QString &initial, int maxLength, bool busy)
{
    const QString trimmed = value.trimmed();
    FieldEditState state;
    state.length = int(trimmed.size());
    state.tooLong = state.length > maxLength;
    // Saving needs a non-empty trimmed value within the limit that differs from the trimmed
    // initial, with no action in flight; "  Bo  " against "Bo" has length 2 but cannot be saved.
    state.canSave = !trimmed.isEmpty() && !state.tooLong && trimmed != initial.trimmed() && !busy;
    return state;
}

QString islandReportText(const QString &tag, const std::optional<QString> &spaceNo, const QString &conversationId,
    const std::optional<core::ImParticipantItem> &partner)
{
    const auto present
        = [](const std::optional<QString> &text) { return text && !text->isEmpty() ? *text : QStringLiteral("-"); };
    QString member = QStringLiteral("-");
    QString name = QStringLiteral("-");
    if (partner) {
        // The partner is named by person number when it is present and non-empty, else by
        // participant id, else "-".
        member = partner->personNo && !partner->personNo->isEmpty()
            ? *partner->personNo
            : (partner->participantId.isEmpty() ? QStringLiteral("-") : partner->participantId);
        name = present(partner->displayName);
    }
    // The conversation id is printed as given, even when empty, while the other fields fall back
    // to "-".
    return QStringList {QStringLiteral("[%1] island member").arg(tag), QStringLiteral("spaceNo: ") + present(spaceNo),
        QStringLiteral("conversationId: ") + conversationId, QStringLiteral("member: %1 (%2)").arg(member, name)}
        .join(QLatin1Char('\n'));
}

QVariantMap ManageRules::fieldState(const QString &value, const QString &initial, int maxLength, bool busy)
{
    const FieldEditState state = fieldEditState(value, initial, maxLength, busy);
    return {{QStringLiteral("length"), state.length}, {QStringLiteral("tooLong"), state.tooLong},
        {QStringLiteral("canSave"), state.canSave}};
}

} // namespace kelo::chat
