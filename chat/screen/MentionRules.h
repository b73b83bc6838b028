#pragma once

#include "core/records/ConversationRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelo::i18n {
class I18n;
}

// Typed mentions in the composer: which participants can be mentioned, when a typed at-sign opens
// the picker, how a chosen name is inserted and how one backspace removes a whole mention. The
// ASCII "@" and the full-width "＠" are both at-signs.
namespace kelo::chat {

bool isAtSign(QChar c);

struct Mentionable {
    QString participantId;
    QString label;
    QString avatar;
    bool isAi = false;
    friend bool operator==(const Mentionable &, const Mentionable &) = default;
};

// Everyone but me and "SYSTEM" participants, labelled as mentions are highlighted (fallback names
// in the interface's language).
QList<Mentionable> getMentionables(
    const QList<core::ImParticipantItem> &participants, const QString &myParticipantId, const i18n::I18n &i18n);

// The index of an at-sign that the change from `previous` to `next` just typed (the last character
// of the inserted stretch), or nothing.
std::optional<qsizetype> detectTypedAt(const QString &previous, const QString &next);

struct MentionEdit {
    QString text;
    qsizetype cursor = 0;
    friend bool operator==(const MentionEdit &, const MentionEdit &) = default;
};

// Everything up to and including the at-sign at `atIndex`, the label, one space, then the rest; the
// cursor goes just after that space.
MentionEdit insertMentionName(const QString &text, qsizetype atIndex, const QString &label);

// When `next` is `previous` less one character and that character ended a mention (at-sign and
// label, with or without its trailing space), the previous text without the whole mention and the
// cursor where it began. Labels are tried longest first.
std::optional<MentionEdit> handleMentionBackspace(
    const QString &previous, const QString &next, const QStringList &labels);

} // namespace kelo::chat
