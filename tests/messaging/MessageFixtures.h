/*
 * Builds a minimal TEXT message record; when no text is given, the message id doubles as payload
 * text and preview, so each fixture stays distinguishable, and conversation and sender default to
 * "c1" and "p-user".
 */
#pragma once

#include "core/records/MessageRecords.h"

#include <QJsonObject>
#include <QString>

// Small message records for tests.
namespace test_support {

inline kelo::core::ImMessage textMessage(const QString &id, double seq, const QString &text = {},
    const QString &conversationId = QStringLiteral("c1"), const QString &sender = QStringLiteral("p-user"))
{
    kelo::core::ImMessage message;
    message.messageId = id;
    message.conversationId = conversationId;
    message.conversationSeq = seq;
    message.messageType = QStringLiteral("TEXT");
    message.senderParticipantId = sender;
    message.displayPayload = QJsonObject {{QStringLiteral("text"), text.isEmpty() ? id : text}};
    message.displayTextPreview = text.isEmpty() ? id : text;
    message.displayStatus = QStringLiteral("NORMAL");
    return message;
}

} // namespace test_support
