#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which actions a message's menu offers: the text Copy puts on the clipboard, and whether the user
// may still recall it.
namespace kelo::chat {

inline constexpr qint64 RECALL_WINDOW_MS = 120000;

// Only a "TEXT" message has a copy text: its shown text when present, else its preview. An empty
// result counts as none.
std::optional<QString> resolveMessageCopyText(const QString &messageType, const std::optional<QString> &fallbackText,
    const std::optional<QString> &displayTextPreview);

struct RecallCheck {
    std::optional<QString> senderParticipantId;
    QString myParticipantId; // empty while unknown
    QString messageType;
    std::optional<QString> displayStatus;
    std::optional<QString> serverReceivedAt;
    qint64 nowMs = 0;
};

// Mine, still "NORMAL" or "EDITED", a text, image, voice or card, and at most two minutes old by a
// receive time that parses.
bool canRecallMessage(const RecallCheck &check);

// The menu's actions in order: "copy" with a copy text, "quote" when quoting is allowed and there is
// a quote, "recall" when recalling is. No action: no menu.
QStringList messageMenuActions(bool hasCopyText, bool canQuote, bool hasQuote, bool canRecall);

// "AVAILABLE", "RECALLED" or "UNAVAILABLE" for a message's display status.
QString quoteStateForDisplayStatus(const std::optional<QString> &displayStatus);

} // namespace kelo::chat
