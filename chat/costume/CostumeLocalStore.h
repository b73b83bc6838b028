#pragma once

#include "chat/list/AvatarPlans.h"
#include "core/records/ConversationRecords.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelo::core {
class LocalStorage;
}

// Costumes saved on this device until the service shows them (`useCostumeLocalStore`). An entry
// remembers the value saved (`v`) and what the service showed for that role at the time (`base`):
// while the service still shows `base`, the saved value is shown instead; once it shows `v`, or
// something else set elsewhere, the service wins. Entries are per user, role ("me" or "ai") and
// island. The whole map is kept under one storage key; storage failures are ignored.
namespace kelo::chat {

// The avatar a conversation entry list holds for a role of an island: "ai" the first agent member,
// "me" the first user member (the self entry). Nothing when unknown.
std::optional<QString> storeAvatarFor(
    const QList<core::GroupSummary> &groups, const QString &spaceNo, const QString &target);

class CostumeLocalStore : public QObject {
    Q_OBJECT

public:
    struct Deps {
        core::LocalStorage &storage;
        // The signed-in user number, empty when signed out.
        std::function<QString()> userNo;
        // What the conversation store holds for a role (storeAvatarFor over its entries).
        std::function<std::optional<QString>(const QString &spaceNo, const QString &target)> storeAvatar;
    };

    explicit CostumeLocalStore(Deps deps, QObject *parent = nullptr);

    bool hydrated() const { return m_hydrated; }
    // Reads the stored map once and merges it under the entries made in this run.
    void hydrate();
    // Remembers `value` as saved for the role (needs a signed-in user).
    void save(const QString &spaceNo, const QString &target, const QString &value);
    // The service shows `serverAvatar` for the role: an entry it contradicts (neither its value
    // nor its base) adopts it.
    void reconcile(const QString &spaceNo, const QString &target, const std::optional<QString> &serverAvatar);
    // reconcile() for every role of every island of a conversation list.
    void reconcileAll(const QList<core::GroupSummary> &groups);

    // The signed-in user's entry for the role (hydrating on first use).
    std::optional<CostumeEntry> entry(const QString &spaceNo, const QString &target);
    // What to show for the role given what the service shows.
    std::optional<QString> avatarFor(
        const QString &spaceNo, const QString &target, const std::optional<QString> &serverAvatar);

    // The costume the editor last started from or saved for the role.
    std::optional<QString> loadEditorInitial(const QString &spaceNo, const QString &target) const;
    void saveEditorInitial(const QString &spaceNo, const QString &target, const QString &value);

    static QString entryKey(const QString &userNo, const QString &target, const QString &spaceNo);
    static QString editorInitialKey(const QString &userNo, const QString &target, const QString &spaceNo);

signals:
    void entriesChanged();

private:
    void write();

    Deps m_deps;
    bool m_hydrated = false;
    QHash<QString, CostumeEntry> m_entries;
};

} // namespace kelo::chat
