/*
 * Pure text helpers the composer calls on each edit, with no state of their own. getMentionables
 * builds the picker's list. detectTypedAt compares the old and new text to find an at-sign that
 * was just typed. insertMentionName splices the chosen label in after that sign.
 * handleMentionBackspace turns a one-character deletion at the end of a mention into removing the
 * whole mention.
 */
#include "chat/screen/MentionRules.h"

#include "chat/screen/ChatRows.h"

#include <algorithm>

namespace kelo::chat {

namespace {
constexpr QChar kAsciiAt = u'@';
constexpr QChar kWideAt = u'\uFF20';
} // namespace

bool isAtSign(QChar c)
{
    return c == kAsciiAt || c == kWideAt;
}

QList<Mentionable> getMentionables(
    const QList<core::ImParticipantItem> &participants, const QString &myParticipantId, const i18n::I18n &i18n)
{
    QList<Mentionable> result;
    for (const auto &participant : participants) {
        if (participant.participantId == myParticipantId || participant.participantType == QLatin1String("SYSTEM")) {
            continue;
        }
        Mentionable entry;
        entry.participantId = participant.participantId;
        entry.label = participantDisplayName(participant, i18n);
        entry.avatar = participant.avatar.value_or(QString());
        entry.isAi = participant.participantType == QLatin1String("AI_AGENT");
        result.append(entry);
    }
    return result;
}

std::optional<qsizetype> detectTypedAt(const QString &previous, const QString &next)
{
    if (next.size() <= previous.size()) {
        return std::nullopt;
    }
    qsizetype prefix = 0;
    // The common prefix starts the inserted stretch. Example: "ab" to "ax@b" gives prefix 1,
    // suffix 1 and end 3, so index 2 (the "@") is returned.
    while (prefix < previous.size() && previous.at(prefix) == next.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // This bound stops the suffix from reusing characters already counted in the prefix. For "aa"
    // to "aaa" it gives prefix 2, suffix 0, and the insert is read at index 2.
    const qsizetype maxSuffix = previous.size() - prefix;
    while (suffix < maxSuffix && previous.at(previous.size() - 1 - suffix) == next.at(next.size() - 1 - suffix)) {
        ++suffix;
    }
    const qsizetype end = next.size() - suffix; // the inserted stretch is [prefix, end)
    // Only the last inserted character counts, so pasting "@bob" does not open the picker.
    if (end <= prefix || !isAtSign(next.at(end - 1))) {
        return std::nullopt;
    }
    return end - 1;
}

MentionEdit insertMentionName(const QString &text, qsizetype atIndex, const QString &label)
{
    // Example: "hi @x" with atIndex 3 and label "Ann" gives head "hi @Ann " and text "hi @Ann x",
    // cursor 8.
    const qsizetype at = std::clamp<qsizetype>(atIndex, 0, text.size() - 1);
    const QString head = text.left(at + 1) + label + QLatin1Char(' ');
    return {head + text.mid(at + 1), head.size()};
}

std::optional<MentionEdit> handleMentionBackspace(
    const QString &previous, const QString &next, const QStringList &labels)
{
    if (next.size() != previous.size() - 1) {
        return std::nullopt;
    }
    qsizetype removed = 0;
    // The first index where the two texts differ is taken as the removed character. Example: "hi
    // @Ann " to "hi @Ann" gives removed 7, piece "hi @Ann ", form "@Ann " at start 3, and the
    // result "hi " with cursor 3.
    while (removed < next.size() && previous.at(removed) == next.at(removed)) {
        ++removed;
    }
    const QString piece = previous.left(removed + 1);
    QStringList sorted;
    for (const QString &label : labels) {
        if (!label.isEmpty()) {
            sorted.append(label);
        }
    }
    // Longer labels are tried first; labels of equal length keep the order they were given in.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &label : sorted) {
        for (const QChar at : {kAsciiAt, kWideAt}) {
            // The form with the trailing space is tried first, so deleting the space that
            // insertMentionName added also removes the mention.
            for (const QString &form : {at + label + QLatin1Char(' '), at + label}) {
                if (piece.endsWith(form)) {
                    const qsizetype start = piece.size() - form.size();
                    // Built from `previous` so that the whole span from start through the removed
                    // character goes.
                    return MentionEdit {previous.left(start) + previous.mid(removed + 1), start};
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace kelo::chat
