/*
 * Presents the chat's messages to QML as a list model in ascending sequence order, with each role
 * derived from an ImMessage and the viewer's ids. Rows change along two paths: sync diffs a whole
 * new list against the rows, removing, inserting and refreshing in runs, and applyRecords merges a
 * few changed records in place using an id-to-sequence index and binary search. applyChange tries
 * the merge first and falls back to sync with the full shown list whenever the merge refuses. sync
 * invalidates the index, and ensureIndex rebuilds it on the next merge. setViewer decides which
 * rows count as mine or as the agent's, the only roles it affects.
 */
#include "messaging/chat/ChatMessageModel.h"

#include "messaging/MessageContent.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <iterator>

namespace kelo::messaging {

namespace {

// An absent value becomes an invalid QVariant rather than a default-constructed T.
template <typename T> QVariant optionalVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Two absent quotes are equal; one present and one absent count as a change.
bool sameQuote(const std::optional<core::ImQuotedMessage> &a, const std::optional<core::ImQuotedMessage> &b)
{
    if (a.has_value() != b.has_value()) {
        return false;
    }
    if (!a) {
        return true;
    }
    return a->messageId == b->messageId && a->senderParticipantId == b->senderParticipantId
        && a->senderDisplayName == b->senderDisplayName && a->messageType == b->messageType
        && a->sourceDisplayStatus == b->sourceDisplayStatus && a->quoteState == b->quoteState
        && a->contentPreview == b->contentPreview;
}

} // namespace

// Compares every field a row shows, so a record that arrives unchanged emits no dataChanged.
bool sameMessage(const core::ImMessage &a, const core::ImMessage &b)
{
    return a.messageId == b.messageId && a.conversationId == b.conversationId && a.conversationSeq == b.conversationSeq
        && a.senderParticipantId == b.senderParticipantId && a.senderEndpointId == b.senderEndpointId
        && a.messageType == b.messageType && a.currentVersion == b.currentVersion && a.displayStatus == b.displayStatus
        && a.displayTextPreview == b.displayTextPreview && a.serverReceivedAt == b.serverReceivedAt
        && a.editedAt == b.editedAt && a.recalledAt == b.recalledAt && a.deduplicated == b.deduplicated
        && a.quotedMessageId == b.quotedMessageId && sameQuote(a.quotedMessage, b.quotedMessage)
        && a.displayPayload == b.displayPayload;
}

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const core::ImMessage &m = m_rows.at(index.row());
    switch (role) {
    case MessageIdRole:
        return m.messageId;
    case ConversationSeqRole:
        return m.conversationSeq;
    case SenderParticipantIdRole:
        return optionalVariant(m.senderParticipantId);
    case MessageTypeRole:
        return m.messageType;
    case TextRole:
        return messageText(m);
    case DisplayStatusRole:
        return optionalVariant(m.displayStatus);
    case DisplayPayloadRole:
        return m.displayPayload ? QVariant(m.displayPayload->toVariantMap()) : QVariant();
    case ServerReceivedAtRole:
        return optionalVariant(m.serverReceivedAt);
    case EditedAtRole:
        return optionalVariant(m.editedAt);
    case ImageUrlRole:
    case ImageWidthRole:
    // The three image roles share one lookup; a message without an image gives an invalid value
    // for each.
    case ImageHeightRole: {
        const auto image = messageImage(m);
        if (!image) {
            return {};
        }
        if (role == ImageUrlRole) {
            return image->url;
        }
        return optionalVariant(role == ImageWidthRole ? image->width : image->height);
    }
    case VoiceUrlRole:
    case VoiceDurationMsRole: {
        const auto voice = messageVoice(m);
        if (!voice) {
            return {};
        }
        return role == VoiceUrlRole ? QVariant(voice->url) : optionalVariant(voice->durationMs);
    }
    case QuotedMessageIdRole:
        // The id inside the quote record wins over the bare quoted id when both exist.
        return m.quotedMessage ? QVariant(m.quotedMessage->messageId) : optionalVariant(m.quotedMessageId);
    case QuoteStateRole:
        return m.quotedMessage ? QVariant(m.quotedMessage->quoteState) : QVariant();
    case QuoteSourceDisplayStatusRole:
        return m.quotedMessage ? optionalVariant(m.quotedMessage->sourceDisplayStatus) : QVariant();
    case QuoteSenderDisplayNameRole:
        return m.quotedMessage ? optionalVariant(m.quotedMessage->senderDisplayName) : QVariant();
    case QuoteContentPreviewRole:
        return m.quotedMessage ? optionalVariant(m.quotedMessage->contentPreview) : QVariant();
    case QuoteMessageTypeRole:
        return m.quotedMessage ? optionalVariant(m.quotedMessage->messageType) : QVariant();
    case IsMineRole:
        // With no viewer id set no row counts as mine, not even one whose sender id is itself
        // empty.
        return !m_myParticipantId.isEmpty() && m.senderParticipantId == m_myParticipantId;
    case IsAgentRole:
        // A message without a sender id is never the agent's.
        return m.senderParticipantId && m_agentIds.contains(*m.senderParticipantId);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},
        {ConversationSeqRole, "conversationSeq"},
        {SenderParticipantIdRole, "senderParticipantId"},
        {MessageTypeRole, "messageType"},
        {TextRole, "text"},
        {DisplayStatusRole, "displayStatus"},
        {DisplayPayloadRole, "displayPayload"},
        {ServerReceivedAtRole, "serverReceivedAt"},
        {EditedAtRole, "editedAt"},
        {ImageUrlRole, "imageUrl"},
        {ImageWidthRole, "imageWidth"},
        {ImageHeightRole, "imageHeight"},
        {VoiceUrlRole, "voiceUrl"},
        {VoiceDurationMsRole, "voiceDurationMs"},
        {QuotedMessageIdRole, "quotedMessageId"},
        {QuoteStateRole, "quoteState"},
        {QuoteSourceDisplayStatusRole, "quoteSourceDisplayStatus"},
        {QuoteSenderDisplayNameRole, "quoteSenderDisplayName"},
        {QuoteContentPreviewRole, "quoteContentPreview"},
        {QuoteMessageTypeRole, "quoteMessageType"},
        {IsMineRole, "isMine"},
        {IsAgentRole, "isAgent"},
    };
}

void ChatMessageModel::sync(const MessageList &next)
{
    // Rows may change below, so the id index is rebuilt on the next merge.
    m_indexValid = false;
    const qsizetype before = m_rows.size();
    // When either side is empty there is nothing to diff: all rows go, then all new rows come in,
    // with countChanged only if the size differs.
    if (m_rows.isEmpty() || next.isEmpty()) {
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, int(m_rows.size()) - 1);
            m_rows.clear();
            endRemoveRows();
        }
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            m_rows = next;
            endInsertRows();
        }
        if (m_rows.size() != before) {
            emit countChanged();
        }
        return;
    }

    QHash<QStringView, qsizetype> nextIndex;
    nextIndex.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i) {
        // The keys are views into the strings of next, which lives for the whole call.
        nextIndex.insert(QStringView(next.at(i).messageId), i);
    }

    // Rows that are gone, in runs from the end.
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (nextIndex.contains(QStringView(m_rows.at(i).messageId))) {
            --i;
            continue;
        }
        // For example, rows A B C D against a list without B and C: D stays, then the walk passes
        // C and B and stops at A, removing rows 1 to 2 in one signal.
        const qsizetype last = i;
        while (i >= 0 && !nextIndex.contains(QStringView(m_rows.at(i).messageId))) {
            --i;
        }
        beginRemoveRows({}, int(i + 1), int(last));
        m_rows.remove(i + 1, last - i);
        endRemoveRows();
    }

    // The rows that stay must keep their order; a message whose sequence number moved past another
    // is rare enough to rebuild the whole list for.
    qsizetype previous = -1;
    for (const auto &row : std::as_const(m_rows)) {
        const qsizetype at = nextIndex.value(QStringView(row.messageId));
        // After removal every row exists in next, so their places there must strictly rise; rows A
        // B against next B A give A at 1 then B at 0, which forces a reset.
        if (at <= previous) {
            beginResetModel();
            m_rows = next;
            endResetModel();
            if (m_rows.size() != before) {
                emit countChanged();
            }
            return;
        }
        previous = at;
    }

    // Walk both lists: insert the runs that are new, refresh the rows whose record changed.
    qsizetype r = 0;
    qsizetype n = 0;
    while (n < next.size()) {
        if (r < m_rows.size() && m_rows.at(r).messageId == next.at(n).messageId) {
            if (!sameMessage(m_rows.at(r), next.at(n))) {
                m_rows[r] = next.at(n);
                const QModelIndex changed = index(int(r));
                emit dataChanged(changed, changed);
            }
            ++r;
            ++n;
            continue;
        }
        qsizetype end = n;
        // The run ends at the next row still present; since order is kept, that row is bound to
        // appear. Rows A D against next A B C D insert B and C at row 1 in one signal, then r
        // moves to D.
        while (end < next.size() && (r >= m_rows.size() || next.at(end).messageId != m_rows.at(r).messageId)) {
            ++end;
        }
        beginInsertRows({}, int(r), int(r + (end - n) - 1));
        // The tail is cut off and appended back so the whole run goes in with one append.
        MessageList tail = m_rows.mid(r);
        m_rows.resize(r);
        m_rows.append(next.mid(n, end - n));
        m_rows.append(std::move(tail));
        endInsertRows();
        r += end - n;
        n = end;
    }
    if (m_rows.size() != before) {
        emit countChanged();
    }
}

void ChatMessageModel::ensureIndex()
{
    // Only sync invalidates the index; applyRecords keeps it current for the rows it adds.
    if (m_indexValid) {
        return;
    }
    m_seqById.clear();
    m_seqById.reserve(m_rows.size());
    for (const auto &row : std::as_const(m_rows)) {
        m_seqById.insert(row.messageId, row.conversationSeq);
    }
    m_indexValid = true;
}

qsizetype ChatMessageModel::rowOf(const QString &id, double seq) const
{
    // Relies on the rows ascending by sequence: binary search finds the first row with that
    // number, then rows sharing it are scanned for the id; -1 when none matches.
    auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), seq,
        [](const core::ImMessage &row, double value) { return row.conversationSeq < value; });
    for (; it != m_rows.cend() && it->conversationSeq == seq; ++it) {
        if (it->messageId == id) {
            return it - m_rows.cbegin();
        }
    }
    return -1;
}

bool ChatMessageModel::applyRecords(const MessageList &records)
{
    ensureIndex();

    // One record per id: the last one, at the place of the first (as the merge keeps them).
    MessageList unique;
    unique.reserve(records.size());
    QHash<QStringView, qsizetype> slot;
    for (const auto &record : records) {
        const auto it = slot.constFind(QStringView(record.messageId));
        if (it != slot.cend()) {
            // Records A1 B A2 give unique A2 B, so a later record for the same id replaces the
            // earlier one in its slot.
            unique[*it] = record;
        } else {
            slot.insert(QStringView(record.messageId), unique.size());
            unique.append(record);
        }
    }

    // Check every known id before touching a row: a refusal must leave the rows as they were.
    QList<qsizetype> rows(unique.size(), -1);
    for (qsizetype i = 0; i < unique.size(); ++i) {
        const auto known = m_seqById.constFind(unique.at(i).messageId);
        if (known == m_seqById.cend()) {
            continue;
        }
        // A known message whose sequence number moved would have to change place, so the merge
        // refuses and the caller rebuilds with sync.
        if (*known != unique.at(i).conversationSeq) {
            return false;
        }
        rows[i] = rowOf(unique.at(i).messageId, *known);
        // The index knows the id but no row holds it at that number: the index is out of step, so
        // refuse too.
        if (rows.at(i) < 0) {
            return false;
        }
    }

    MessageList added;
    for (qsizetype i = 0; i < unique.size(); ++i) {
        const qsizetype row = rows.at(i);
        // Unknown ids become additions; known ones are refreshed in place only when a field
        // differs.
        if (row < 0) {
            added.append(unique.at(i));
        } else if (!sameMessage(m_rows.at(row), unique.at(i))) {
            m_rows[row] = unique.at(i);
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed);
        }
    }
    if (added.isEmpty()) {
        return true;
    }

    const auto bySeq
        = [](const core::ImMessage &a, const core::ImMessage &b) { return a.conversationSeq < b.conversationSeq; };
    // Stable, so records with an equal number keep their arrival order.
    std::stable_sort(added.begin(), added.end(), bySeq);
    // Where each new record goes in the rows as they are now: after rows of an equal number.
    QList<qsizetype> at(added.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
        // Places are computed against the rows before any insert; as added is sorted, they never
        // decrease.
        at[i] = std::upper_bound(m_rows.cbegin(), m_rows.cend(), added.at(i), bySeq) - m_rows.cbegin();
    }
    for (const auto &record : std::as_const(added)) {
        m_seqById.insert(record.messageId, record.conversationSeq);
    }
    // Runs of records bound for the same place go in as one insert; the last run first, so the
    // places computed above stay valid. The records are moved into the rows.
    for (qsizetype end = added.size(); end > 0;) {
        qsizetype begin = end - 1;
        // For example, rows with numbers 1 and 5 and additions 2, 3 and 9 give places 1, 1 and 2:
        // 9 goes in first at 2, then 2 and 3 together at 1, which the earlier insert did not
        // shift.
        while (begin > 0 && at.at(begin - 1) == at.at(end - 1)) {
            --begin;
        }
        const qsizetype place = at.at(begin);
        const qsizetype count = end - begin;
        beginInsertRows({}, int(place), int(place + count - 1));
        if (place == m_rows.size()) {
            std::move(added.begin() + begin, added.begin() + end, std::back_inserter(m_rows));
        } else {
            // Placeholder rows are made first and then overwritten by moving the records in, so
            // each record is moved rather than copied into place.
            m_rows.insert(place, count, core::ImMessage {});
            std::move(added.begin() + begin, added.begin() + end, m_rows.begin() + place);
        }
        endInsertRows();
        end = begin;
    }
    // Reaching here means at least one row was added, so the count always changed.
    emit countChanged();
    return true;
}

void ChatMessageModel::applyChange(const MessageList &changed, const std::function<MessageList()> &shown)
{
    // An empty change also falls back to a full sync; shown is called only in that case.
    if (changed.isEmpty() || !applyRecords(changed)) {
        sync(shown());
    }
}

void ChatMessageModel::setViewer(const QString &myParticipantId, const QSet<QString> &agentParticipantIds)
{
    // An unchanged viewer emits nothing.
    if (myParticipantId == m_myParticipantId && agentParticipantIds == m_agentIds) {
        return;
    }
    m_myParticipantId = myParticipantId;
    m_agentIds = agentParticipantIds;
    if (!m_rows.isEmpty()) {
        // Only the two viewer-derived roles change, so all rows are announced for just those
        // roles.
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {IsMineRole, IsAgentRole});
    }
}

} // namespace kelo::messaging
