/*
 * Keeps, per user, the costume values saved for oneself or the AI in each space, together with the
 * server avatar known at save time (base). All entries persist as one JSON object under a single
 * storage key; hydrate merges it into memory once, on first use. save records a new entry, and
 * reconcile or reconcileAll replaces it with the server's avatar once the server shows something
 * other than the saved value or its base. Editor initial values bypass the map, with one storage
 * key each.
 */
#include "chat/costume/CostumeLocalStore.h"

#include "core/LocalStorage.h"
#include "core/ServiceContract.h"
#include "core/StorageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace kelo::chat {

namespace {

// The two targets that reconcileAll checks for every space.
const QLatin1String kTargets[] = {QLatin1String("me"), QLatin1String("ai")};

std::optional<CostumeEntry> entryFrom(const QJsonValue &value)
{
    // The bare-string form has no separate base: the value is its own base.
    if (value.isString())
        return CostumeEntry {value.toString(), value.toString()};
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue v = object.value(QLatin1String("v"));
    const QJsonValue base = object.value(QLatin1String("base"));
    // A missing or null base means no base. Any other non-string type rejects the whole entry.
    if (!v.isString() || !(base.isString() || base.isNull() || base.isUndefined()))
        return std::nullopt;
    return CostumeEntry {v.toString(), base.isString() ? std::optional<QString>(base.toString()) : std::nullopt};
}

QString encoded(const QString &text)
{
    // Percent-encoding keeps a '/' in a user or space number from adding path segments to the key;
    // target is not encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

std::optional<QString> storeAvatarFor(
    const QList<core::GroupSummary> &groups, const QString &spaceNo, const QString &target)
{
    // "ai" selects AI-agent members; any other target selects user members.
    const QLatin1String type(target == u"ai" ? core::PARTICIPANT_TYPE_AI_AGENT : core::PARTICIPANT_TYPE_USER);
    for (const core::GroupSummary &entry : groups) {
        // A group with no spaceNo only matches an empty spaceNo. Groups without a member list are
        // skipped, and the first matching member of the first matching group wins.
        if (entry.spaceNo.value_or(QString()) != spaceNo || !entry.members)
            continue;
        for (const core::ImParticipantItem &member : *entry.members) {
            if (member.participantType == type)
                return member.avatar;
        }
    }
    return std::nullopt;
}

CostumeLocalStore::CostumeLocalStore(Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
}

QString CostumeLocalStore::entryKey(const QString &userNo, const QString &target, const QString &spaceNo)
{
    // For example, user u1, target me and space s9 give the key "u1:me:s9".
    return userNo + QLatin1Char(':') + target + QLatin1Char(':') + spaceNo;
}

QString CostumeLocalStore::editorInitialKey(const QString &userNo, const QString &target, const QString &spaceNo)
{
    return QString::fromLatin1(core::COSTUME_EDITOR_INITIAL_STORAGE_PREFIX) + QLatin1Char('/') + encoded(userNo)
        + QLatin1Char('/') + target + QLatin1Char('/') + encoded(spaceNo);
}

void CostumeLocalStore::hydrate()
{
    if (m_hydrated)
        return;
    // Set before loading, so a missing or unreadable stored value is not read again on every later
    // call.
    m_hydrated = true;
    const auto stored = m_deps.storage.get(QString::fromLatin1(core::COSTUME_FALLBACK_STORAGE_KEY));
    if (!stored)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject map = document.object();
    bool added = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (m_entries.contains(it.key()))
            continue; // made in this run: newer than what was stored
        if (const auto entry = entryFrom(it.value())) {
            m_entries.insert(it.key(), *entry);
            added = true;
        }
    }
    // Listeners are told only when stored entries were actually merged.
    if (added)
        emit entriesChanged();
}

void CostumeLocalStore::write()
{
    QJsonObject map;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A missing base is written as JSON null, which entryFrom reads back as no base.
        map.insert(it.key(),
            QJsonObject {{QStringLiteral("v"), it->v},
                {QStringLiteral("base"), it->base ? QJsonValue(*it->base) : QJsonValue(QJsonValue::Null)}});
    }
    // A failed write leaves the entries in memory for this run.
    m_deps.storage.set(QString::fromLatin1(core::COSTUME_FALLBACK_STORAGE_KEY),
        QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
}

void CostumeLocalStore::save(const QString &spaceNo, const QString &target, const QString &value)
{
    const QString userNo = m_deps.userNo();
    if (userNo.isEmpty() || spaceNo.isEmpty())
        return;
    hydrate();
    std::optional<QString> base = m_deps.storeAvatar ? m_deps.storeAvatar(spaceNo, target) : std::nullopt;
    // An empty server avatar counts as no base.
    if (base && base->isEmpty())
        base.reset();
    // Replaces any earlier entry for the same user, target and space; write() then stores the
    // whole map again.
    m_entries.insert(entryKey(userNo, target, spaceNo), CostumeEntry {value, base});
    write();
    emit entriesChanged();
}

void CostumeLocalStore::reconcile(
    const QString &spaceNo, const QString &target, const std::optional<QString> &serverAvatar)
{
    const QString userNo = m_deps.userNo();
    // With no server avatar there is nothing to reconcile against, so the entry is kept.
    if (userNo.isEmpty() || !serverAvatar || serverAvatar->isEmpty())
        return;
    hydrate();
    const auto found = m_entries.find(entryKey(userNo, target, spaceNo));
    // Example: after saving A with base B, a server avatar of A or B keeps the entry. C replaces
    // it with {C, C}, so a later B no longer matches either.
    if (found == m_entries.end() || *serverAvatar == found->v || (found->base && *serverAvatar == *found->base))
        return;
    *found = CostumeEntry {*serverAvatar, *serverAvatar};
    write();
    emit entriesChanged();
}

void CostumeLocalStore::reconcileAll(const QList<core::GroupSummary> &groups)
{
    for (const core::GroupSummary &entry : groups) {
        // Spaces without a number are skipped. storeAvatarFor then looks up each target's server
        // avatar across the whole group list.
        if (!entry.spaceNo || entry.spaceNo->isEmpty())
            continue;
        for (const QLatin1String target : kTargets)
            reconcile(*entry.spaceNo, target, storeAvatarFor(groups, *entry.spaceNo, target));
    }
}

std::optional<CostumeEntry> CostumeLocalStore::entry(const QString &spaceNo, const QString &target)
{
    const QString userNo = m_deps.userNo();
    if (userNo.isEmpty() || spaceNo.isEmpty())
        return std::nullopt;
    // Not const because hydrate may still load stored entries on this first read.
    hydrate();
    const auto found = m_entries.constFind(entryKey(userNo, target, spaceNo));
    return found == m_entries.constEnd() ? std::nullopt : std::optional<CostumeEntry>(*found);
}

std::optional<QString> CostumeLocalStore::avatarFor(
    const QString &spaceNo, const QString &target, const std::optional<QString> &serverAvatar)
{
    return resolveCostumeAvatar(entry(spaceNo, target), serverAvatar);
}

std::optional<QString> CostumeLocalStore::loadEditorInitial(const QString &spaceNo, const QString &target) const
{
    const QString userNo = m_deps.userNo();
    if (userNo.isEmpty() || spaceNo.isEmpty())
        return std::nullopt;
    // Reads storage directly on each call; these values never pass through the hydrated map.
    return m_deps.storage.get(editorInitialKey(userNo, target, spaceNo));
}

void CostumeLocalStore::saveEditorInitial(const QString &spaceNo, const QString &target, const QString &value)
{
    const QString userNo = m_deps.userNo();
    if (userNo.isEmpty() || spaceNo.isEmpty())
        return;
    m_deps.storage.set(editorInitialKey(userNo, target, spaceNo), value);
}

} // namespace kelo::chat
