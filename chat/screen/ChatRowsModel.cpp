/*
 * Turns a ChatRowsInput into the list model the chat list draws. Each setter that changes
 * something calls rebuild, which stamps the current time and builds the rows with the
 * dictionaries. It then drops other people's messages in a private chat, appends the typing row
 * and reverses the list to newest first before handing it to apply. apply compares the new rows
 * with m_rows by id and emits the narrowest insert, remove and dataChanged signals it can, falling
 * back to a reset when ids repeat or surviving rows change order. count and newestRowId are read
 * before and after, so their signals fire only when the values move.
 */
#include "chat/screen/ChatRowsModel.h"

#include <QSet>
#include <algorithm>

namespace kelo::chat {
namespace {

// An empty optional becomes an invalid QVariant, so the map keeps the key but gives it no value.
QVariant optionalValue(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantMap quoteToMap(const core::ImQuotedMessage &quote)
{
    return {
        {QStringLiteral("messageId"), quote.messageId},
        {QStringLiteral("senderParticipantId"), optionalValue(quote.senderParticipantId)},
        {QStringLiteral("senderDisplayName"), optionalValue(quote.senderDisplayName)},
        {QStringLiteral("messageType"), optionalValue(quote.messageType)},
        {QStringLiteral("sourceDisplayStatus"), optionalValue(quote.sourceDisplayStatus)},
        {QStringLiteral("quoteState"), quote.quoteState},
        {QStringLiteral("contentPreview"), optionalValue(quote.contentPreview)},
    };
}

// A row with a card reports "card" whatever its own kind is. apply uses this same kind to decide
// when a row must be replaced rather than updated in place.
QString kindOf(const ChatRow &row)
{
    return row.card ? QStringLiteral("card") : row.kind;
}

// Two absent quotes are equal, and one absent against one present is not; otherwise every field
// quoteToMap sends is compared.
bool sameQuote(const std::optional<core::ImQuotedMessage> &a, const std::optional<core::ImQuotedMessage> &b)
{
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return a->messageId == b->messageId && a->senderParticipantId == b->senderParticipantId
        && a->senderDisplayName == b->senderDisplayName && a->messageType == b->messageType
        && a->sourceDisplayStatus == b->sourceDisplayStatus && a->quoteState == b->quoteState
        && a->contentPreview == b->contentPreview;
}

// Equal when both point to the same card or both are null; otherwise it compares instanceId,
// dataJson and members, the only card fields rowToMap reads.
bool sameCard(const std::shared_ptr<const ChatRowCard> &a, const std::shared_ptr<const ChatRowCard> &b)
{
    if (a == b) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    return a->instanceId == b->instanceId && a->dataJson == b->dataJson && a->members == b->members;
}

// Whether two rows draw the same: every field rowToMap hands to QML, compared without building the
// maps (a chat compares thousands of rows on every change).
bool sameDrawing(const ChatRow &a, const ChatRow &b)
{
    return a.kind == b.kind && a.id == b.id && a.label == b.label && a.text == b.text && a.role == b.role
        && a.name == b.name && a.avatar == b.avatar && a.image == b.image && a.voice == b.voice
        && a.pending == b.pending && a.failed == b.failed && a.uploading == b.uploading && sameCard(a.card, b.card)
        && sameQuote(a.quotedMessage, b.quotedMessage);
}

} // namespace

ChatRowsModel::ChatRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Changing the dictionaries rebuilds, because the rows' texts are built from them.
void ChatRowsModel::setI18n(const i18n::I18n *i18n)
{
    if (m_i18n != i18n) {
        m_i18n = i18n;
        rebuild();
    }
}

int ChatRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end and unknown roles both answer with an invalid QVariant.
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const ChatRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return kindOf(row);
    case RowIdRole:
        return row.id;
    case RowRole:
        // Built anew on every read, so each request for "row" gets a fresh map.
        return rowToMap(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const
{
    return {{KindRole, "kind"}, {RowIdRole, "rowId"}, {RowRole, "row"}};
}

// Scans from the front because rows are newest first. The typing row, when present, sits at index
// 0 and is skipped, so a model holding only the typing row yields an empty id.
QString ChatRowsModel::newestRowId() const
{
    for (const auto &row : m_rows) {
        if (row.kind != QLatin1String(ROW_TYPING)) {
            return row.id;
        }
    }
    return {};
}

int ChatRowsModel::messageCount() const
{
    return int(std::count_if(
        m_rows.cbegin(), m_rows.cend(), [](const ChatRow &row) { return row.kind == QLatin1String(ROW_MESSAGE); }));
}

void ChatRowsModel::setPrivateChat(bool privateChat)
{
    if (m_private != privateChat) {
        m_private = privateChat;
        rebuild();
    }
}

void ChatRowsModel::setAgentTyping(bool typing)
{
    if (m_typing != typing) {
        m_typing = typing;
        rebuild();
    }
}

void ChatRowsModel::setInput(ChatRowsInput input)
{
    m_input = std::move(input);
    rebuild();
}

// Divider rows carry only kind, id and label, and every other non-message kind carries kind, id
// and text. Messages add role, name, avatar and the three flags, plus image, voice, card and
// quotedMessage only when present, so those keys are absent rather than null.
QVariantMap ChatRowsModel::rowToMap(const ChatRow &row)
{
    QVariantMap map {
        {QStringLiteral("kind"), row.kind},
        {QStringLiteral("id"), row.id},
    };
    if (row.kind == QLatin1String(ROW_DIVIDER)) {
        map.insert(QStringLiteral("label"), row.label);
        return map;
    }
    if (row.kind != QLatin1String(ROW_MESSAGE)) {
        map.insert(QStringLiteral("text"), row.text);
        return map;
    }
    map.insert(QStringLiteral("text"), row.text);
    map.insert(QStringLiteral("role"), row.role);
    map.insert(QStringLiteral("name"), optionalValue(row.name));
    map.insert(QStringLiteral("avatar"), optionalValue(row.avatar));
    map.insert(QStringLiteral("pending"), row.pending);
    map.insert(QStringLiteral("failed"), row.failed);
    map.insert(QStringLiteral("uploading"), row.uploading);
    if (row.image) {
        map.insert(QStringLiteral("image"),
            QVariantMap {{QStringLiteral("uri"), row.image->uri},
                {QStringLiteral("cacheKey"), optionalValue(row.image->cacheKey)},
                {QStringLiteral("width"), optionalValue(row.image->width)},
                {QStringLiteral("height"), optionalValue(row.image->height)},
                {QStringLiteral("local"), row.image->local}});
    }
    if (row.voice) {
        map.insert(QStringLiteral("voice"),
            QVariantMap {{QStringLiteral("uri"), row.voice->uri},
                {QStringLiteral("cacheKey"), optionalValue(row.voice->cacheKey)},
                {QStringLiteral("durationMs"), optionalValue(row.voice->durationMs)},
                {QStringLiteral("local"), row.voice->local}});
    }
    if (row.card) {
        QVariantList members;
        for (const auto &member : row.card->members) {
            members.append(QVariantMap {
                {QStringLiteral("name"), member.name}, {QStringLiteral("avatarKey"), optionalValue(member.avatarKey)}});
        }
        map.insert(QStringLiteral("card"),
            QVariantMap {{QStringLiteral("instanceId"), optionalValue(row.card->instanceId)},
                {QStringLiteral("data"), row.card->dataJson.toVariantMap()}, {QStringLiteral("members"), members}});
    }
    if (row.quotedMessage) {
        map.insert(QStringLiteral("quotedMessage"), quoteToMap(*row.quotedMessage));
    }
    return map;
}

void ChatRowsModel::rebuild()
{
    // Without dictionaries nothing is built, and m_rows keeps whatever it already held.
    if (m_i18n == nullptr) {
        return;
    }
    // Stamped here so buildChatRows sees the moment of this rebuild.
    m_input.now = QDateTime::currentDateTime();
    QList<ChatRow> rows = buildChatRows(m_input, *m_i18n);
    if (m_private) {
        rows = filterPrivateChatRows(std::move(rows));
    }
    // Appended at the newest end of the oldest-first list, so the reverse below moves it to index
    // 0.
    if (m_typing) {
        ChatRow typing;
        typing.kind = QLatin1String(ROW_TYPING);
        typing.id = QLatin1String(TYPING_ROW_ID);
        rows.append(std::move(typing));
    }
    // Newest first, in place.
    std::reverse(rows.begin(), rows.end());
    apply(std::move(rows));
}

void ChatRowsModel::apply(QList<ChatRow> next)
{
    // Captured before any change, so the signals at the end fire only when these values actually
    // changed.
    const int countBefore = count();
    const QString newestBefore = newestRowId();

    // Maps each new id to its position. A repeated id keeps its last position and clears unique,
    // which forces a reset below for a non-empty model.
    QHash<QString, qsizetype> nextIndex;
    nextIndex.reserve(next.size());
    bool unique = true;
    for (qsizetype i = 0; i < next.size(); ++i) {
        unique = unique && !nextIndex.contains(next.at(i).id);
        nextIndex.insert(next.at(i).id, i);
    }

    // Survivors must keep their order; otherwise start over.
    qsizetype lastPosition = -1;
    // Checks that current rows also present in next appear there at strictly increasing positions.
    // Example: current a,b,c and next c,a: a maps to 1, then c maps to 0, which is not above 1, so
    // the model resets.
    bool ordered = unique;
    for (const auto &row : std::as_const(m_rows)) {
        const auto found = nextIndex.constFind(row.id);
        if (found == nextIndex.cend()) {
            continue;
        }
        if (*found <= lastPosition) {
            ordered = false;
            break;
        }
        lastPosition = *found;
    }
    // An empty model takes the whole list as one insert, even when ids repeat.
    if (m_rows.isEmpty()) {
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size() - 1));
            m_rows = std::move(next);
            endInsertRows();
        }
    } else if (!ordered) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        // Remove rows that went away, in runs from the end.
        for (qsizetype i = m_rows.size() - 1; i >= 0;) {
            if (nextIndex.contains(m_rows.at(i).id)) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !nextIndex.contains(m_rows.at(first - 1).id)) {
                --first;
            }
            beginRemoveRows({}, int(first), int(i));
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // Walk the new rows: update the survivors, insert the rest in runs.
        qsizetype i = 0;
        // After the removals m_rows is a subsequence of next in the same order. Comparing ids at
        // the same index is therefore enough: a match is a survivor, and a mismatch starts a run
        // of new rows.
        while (i < next.size()) {
            if (i < m_rows.size() && m_rows.at(i).id == next.at(i).id) {
                if (kindOf(m_rows.at(i)) != kindOf(next.at(i))) {
                    // A row that turns into another kind (a recalled message) needs another delegate.
                    beginRemoveRows({}, int(i), int(i));
                    m_rows.remove(i);
                    endRemoveRows();
                    beginInsertRows({}, int(i), int(i));
                    m_rows.insert(i, std::move(next[i]));
                    endInsertRows();
                } else if (!sameDrawing(m_rows.at(i), next.at(i))) {
                    m_rows[i] = std::move(next[i]);
                    const QModelIndex changed = index(int(i));
                    emit dataChanged(changed, changed);
                }
                ++i;
                continue;
            }
            // The run of new rows ends at the id of the next survivor, m_rows[i]; past the end of
            // m_rows resumeAt is empty and the run takes the rest of next. Example: m_rows a,c and
            // next a,b,d,c: at i 1 resumeAt is c, so b and d go in as rows 1 to 2.
            qsizetype end = i;
            const QString resumeAt = i < m_rows.size() ? m_rows.at(i).id : QString();
            while (end < next.size() && (resumeAt.isEmpty() || next.at(end).id != resumeAt)) {
                ++end;
            }
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k) {
                m_rows.insert(k, std::move(next[k]));
            }
            endInsertRows();
            i = end;
        }
    }

    if (count() != countBefore) {
        emit countChanged();
    }
    if (newestRowId() != newestBefore) {
        emit newestRowIdChanged();
    }
}

} // namespace kelo::chat
