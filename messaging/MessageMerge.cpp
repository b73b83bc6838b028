#include "messaging/MessageMerge.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <array>

namespace kelo::messaging {

namespace {

bool bySeq(const core::ImMessage &a, const core::ImMessage &b)
{
    return a.conversationSeq < b.conversationSeq;
}

// A cheap fingerprint of an id (its length and a few of its characters) to skip most base records
// without hashing their whole id: ids are UUIDs or similar, so these characters vary.
quint32 idFingerprint(const QString &id)
{
    const qsizetype n = id.size();
    if (n == 0) {
        return 0;
    }
    const char16_t *c = reinterpret_cast<const char16_t *>(id.constData());
    quint32 h = quint32(n) * 0x9e3779b1u;
    h ^= quint32(c[0]) * 0x85ebca6bu;
    h ^= quint32(c[n / 2]) * 0xc2b2ae35u;
    h ^= quint32(c[n - 1]) * 0x27d4eb2fu;
    h ^= quint32(c[n - 2 >= 0 ? n - 2 : 0]) << 7;
    h ^= quint32(c[n / 4]) << 13;
    return h ^ (h >> 15);
}

// A 4096-bit set of fingerprints: a miss proves the id is not among the incoming ones.
class FingerprintFilter {
public:
    void add(const QString &id)
    {
        const quint32 f = idFingerprint(id) & 4095u;
        m_bits[f >> 6] |= quint64(1) << (f & 63u);
    }
    bool mayContain(const QString &id) const
    {
        const quint32 f = idFingerprint(id) & 4095u;
        return (m_bits[f >> 6] >> (f & 63u)) & 1u;
    }

private:
    std::array<quint64, 64> m_bits {};
};

} // namespace

MessageList mergeMessages(MessageList base, const MessageList &incoming)
{
    if (incoming.isEmpty()) {
        if (!std::is_sorted(base.cbegin(), base.cend(), bySeq)) {
            std::stable_sort(base.begin(), base.end(), bySeq);
        }
        return base;
    }

    // The incoming ids, each with the index of its last occurrence (a later duplicate wins).
    QHash<QStringView, qsizetype> incomingIndex;
    incomingIndex.reserve(incoming.size());
    FingerprintFilter filter;
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        incomingIndex.insert(QStringView(incoming.at(i).messageId), i);
        filter.add(incoming.at(i).messageId);
    }

    // Replace base records in place; whatever is not found in the base is new.
    QList<bool> placed(incoming.size(), false);
    qsizetype found = 0;
    const qsizetype baseSize = base.size();
    for (qsizetype i = 0; i < baseSize && found < incomingIndex.size(); ++i) {
        const QString &id = base.at(i).messageId;
        if (!filter.mayContain(id)) {
            continue;
        }
        const auto it = incomingIndex.constFind(QStringView(id));
        if (it != incomingIndex.cend() && !placed.at(*it)) {
            base[i] = incoming.at(*it);
            placed[*it] = true;
            ++found;
        }
    }
    // The new records, in their order of first appearance, sorted among themselves.
    MessageList added;
    added.reserve(incomingIndex.size() - found);
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        const qsizetype last = incomingIndex.value(QStringView(incoming.at(i).messageId));
        if (!placed.at(last)) {
            added.append(incoming.at(last));
            placed[last] = true;
        }
    }
    if (!std::is_sorted(added.cbegin(), added.cend(), bySeq)) {
        std::stable_sort(added.begin(), added.end(), bySeq);
    }

    if (!std::is_sorted(base.cbegin(), base.cend(), bySeq)) {
        base.append(std::move(added));
        std::stable_sort(base.begin(), base.end(), bySeq);
        return base;
    }
    if (added.isEmpty()) {
        return base;
    }
    if (base.isEmpty() || !bySeq(added.first(), base.last())) {
        // Newer records (or a page after the window): appended, the list is not moved.
        if (base.capacity() < baseSize + added.size()) {
            // Grow geometrically: a window that keeps receiving pages is not moved on every merge.
            base.reserve(std::max(baseSize + added.size(), baseSize + baseSize / 2));
        }
        base.append(std::move(added));
        return base;
    }
    if (bySeq(added.last(), base.first())) {
        // An older page: the records slide up as raw memory and the page takes the front.
        base.insert(0, added.size(), core::ImMessage {});
        std::move(added.begin(), added.end(), base.begin());
        return base;
    }
    // Records between the existing ones: merge the two sorted runs, base records first among equal
    // sequence numbers.
    base.append(std::move(added));
    std::inplace_merge(base.begin(), base.begin() + baseSize, base.end(), bySeq);
    return base;
}

double maxSeq(const MessageList &messages)
{
    double highest = 0;
    for (const core::ImMessage &message : messages) {
        highest = std::max(highest, message.conversationSeq);
    }
    return highest;
}

} // namespace kelo::messaging
