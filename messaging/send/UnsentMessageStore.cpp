/*
 * Keeps the user's unaccepted text messages in local storage as one compact JSON object, stored
 * under a key made from a fixed prefix and the user number, that maps each conversation id to an
 * array of entries. Every add and remove reads the whole object, changes one conversation's array
 * and writes the whole object back. An in-memory set, separate from the stored texts, marks which
 * client message ids are on their way. setSending changes that set and reports each change through
 * sendingChanged, while remove clears the accepted ids from the set and reports the removed
 * entries through accepted. With an empty user number nothing is read or written.
 */
#include "messaging/send/UnsentMessageStore.h"

#include "core/StorageKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace kelo::messaging {

namespace {

Q_LOGGING_CATEGORY(lcUnsent, "kelo.messaging.unsent")

QJsonObject toJson(const UnsentText &text)
{
    QJsonObject entry {
        {QStringLiteral("clientMessageId"), text.clientMessageId},
        {QStringLiteral("text"), text.text},
        {QStringLiteral("createdAt"), double(text.createdAt)},
    };
    // The quote fields are written only when they are present, so on reading an absent key means
    // no quote.
    if (text.quotedMessageId) {
        entry.insert(QStringLiteral("quotedMessageId"), *text.quotedMessageId);
    }
    if (text.quotedMessage) {
        entry.insert(QStringLiteral("quotedMessage"), core::imQuotedMessageSchema.toJson(*text.quotedMessage));
    }
    return entry;
}

// A stored entry, or nothing when it is not one (a hand-edited or damaged file).
std::optional<UnsentText> fromJson(const QJsonValue &value)
{
    const QJsonObject entry = value.toObject();
    const QJsonValue id = entry.value(QStringLiteral("clientMessageId"));
    const QJsonValue text = entry.value(QStringLiteral("text"));
    // An entry needs a non-empty string id and a text that is not blank after trimming. Anything
    // else is dropped, including a value that is not an object, because it reads as an empty
    // object.
    if (!id.isString() || id.toString().isEmpty() || !text.isString() || text.toString().trimmed().isEmpty()) {
        return std::nullopt;
    }
    UnsentText out;
    out.clientMessageId = id.toString();
    out.text = text.toString();
    // A missing or non-numeric createdAt reads as 0.
    out.createdAt = qint64(entry.value(QStringLiteral("createdAt")).toDouble());
    const QJsonValue quotedId = entry.value(QStringLiteral("quotedMessageId"));
    // An empty or non-string quoted id counts as no quote.
    if (quotedId.isString() && !quotedId.toString().isEmpty()) {
        out.quotedMessageId = quotedId.toString();
    }
    if (entry.contains(QStringLiteral("quotedMessage"))) {
        try {
            out.quotedMessage = core::imQuotedMessageSchema.parse(entry.value(QStringLiteral("quotedMessage")));
        } catch (const core::ValidationError &) {
            // The text still counts; only the quote's preview is lost.
        }
    }
    return out;
}

} // namespace

UnsentMessageStore::UnsentMessageStore(core::LocalStorage &storage, QString userNo, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_userNo(std::move(userNo))
{
}

QString UnsentMessageStore::storageKey() const
{
    return QString::fromLatin1(core::UNSENT_TEXTS_STORAGE_PREFIX) + m_userNo;
}

QJsonObject UnsentMessageStore::readAll() const
{
    // Without a user number there is no key, so the store reads as empty.
    if (m_userNo.isEmpty()) {
        return {};
    }
    const std::optional<QString> stored = m_storage.get(storageKey());
    if (!stored) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // A parse error and a document that is not an object both read as empty, and the next
    // successful add replaces the stored value with only its own entry.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Nothing readable is lost by starting over; the texts themselves are never logged.
        qCWarning(lcUnsent) << "unsent texts unreadable, starting empty:" << error.errorString();
        return {};
    }
    return document.object();
}

bool UnsentMessageStore::writeAll(const QJsonObject &all)
{
    if (m_userNo.isEmpty()) {
        return false;
    }
    if (all.isEmpty()) {
        // An empty object removes the key instead of storing an empty JSON object; the result is
        // whatever the storage call reports.
        return m_storage.remove(storageKey());
    }
    return m_storage.set(storageKey(), QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

QList<UnsentText> UnsentMessageStore::texts(const QString &conversationId) const
{
    QList<UnsentText> out;
    // A missing conversation, or a value that is not an array, gives an empty list; damaged
    // entries inside the array are skipped one by one.
    const QJsonArray entries = readAll().value(conversationId).toArray();
    for (const QJsonValue &value : entries) {
        if (auto text = fromJson(value)) {
            out.append(std::move(*text));
        }
    }
    return out;
}

bool UnsentMessageStore::add(const QString &conversationId, const UnsentText &text)
{
    if (m_userNo.isEmpty() || conversationId.isEmpty() || text.clientMessageId.isEmpty()) {
        return false;
    }
    QJsonObject all = readAll();
    QJsonArray entries = all.value(conversationId).toArray();
    bool replaced = false;
    // An entry with the same client message id is replaced where it stands; otherwise the text
    // goes at the end, so adding the same id twice keeps a single entry.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toObject().value(QStringLiteral("clientMessageId")).toString() == text.clientMessageId) {
            entries.replace(i, toJson(text));
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        entries.append(toJson(text));
    }
    all.insert(conversationId, entries);
    return writeAll(all);
}

bool UnsentMessageStore::remove(const QString &conversationId, const QStringList &clientMessageIds)
{
    for (const QString &id : clientMessageIds) {
        // The in-memory sending mark is cleared before any early return, so it goes even when
        // nothing can be written; this path emits no sendingChanged.
        m_sending.remove(id); // accepted: on its way no more
    }
    if (m_userNo.isEmpty()) {
        return false;
    }
    QJsonObject all = readAll();
    if (!all.contains(conversationId)) {
        // Nothing stored for the conversation counts as success, and no accepted signal is sent.
        return true;
    }
    QJsonArray entries = all.value(conversationId).toArray();
    QStringList removed;
    // Walking backwards keeps the indices valid while entries are removed, and prepending keeps
    // the removed ids in stored order: with stored A,B,C and ids C,A, the list of removed ids is
    // A,C.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QString id = entries.at(i).toObject().value(QStringLiteral("clientMessageId")).toString();
        if (clientMessageIds.contains(id)) {
            entries.removeAt(i);
            removed.prepend(id);
        }
    }
    if (removed.isEmpty()) {
        return true;
    }
    if (entries.isEmpty()) {
        all.remove(conversationId);
    } else {
        all.insert(conversationId, entries);
    }
    // accepted is emitted whatever the write returns, and it lists only the ids that were actually
    // stored.
    const bool written = writeAll(all);
    emit accepted(conversationId, removed);
    return written;
}

void UnsentMessageStore::setSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending)
{
    QStringList changed;
    for (const QString &id : clientMessageIds) {
        // Empty ids and ids already in the requested state are skipped, so a repeated call emits
        // nothing, and sendingChanged carries only the ids that changed.
        if (id.isEmpty() || m_sending.contains(id) == sending) {
            continue;
        }
        if (sending) {
            m_sending.insert(id);
        } else {
            m_sending.remove(id);
        }
        changed.append(id);
    }
    if (!changed.isEmpty()) {
        emit sendingChanged(conversationId, changed, sending);
    }
}

} // namespace kelo::messaging
