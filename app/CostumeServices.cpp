/*
 * Wires the costume pieces around the conversations store. A local costume store is reconciled
 * with the store's groups on every state change. Avatar rules read costume entries from that local
 * store and are told when its entries change. An editor sends its saves as profile updates. The
 * composed-picture cache is shared with the image provider that provideTo installs in the engine.
 * Parts builds its members in declaration order, and each later member reads an earlier one, so
 * that order must be kept.
 */
#include "CostumeServices.h"

#include "chat/costume/CostumeCodec.h"
#include "chat/costume/CostumeLocalStore.h"
#include "chat/costume/OctopusCache.h"
#include "chat/costume/OctopusImageProvider.h"
#include "chat/list/AvatarRules.h"
#include "core/spaces/IslandApi.h"
#include "features/costume/CostumeEditorServices.h"
#include "messaging/ConversationsStore.h"
#include "shell/QmlSingleton.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace kelo::app {

struct CostumeServices::Parts {
    explicit Parts(Deps deps)
        : d(std::move(deps))
        , cache(std::make_shared<chat::OctopusCache>(d.cacheFolder))
        , local({d.storage, d.userNo,
              [this](const QString &spaceNo, const QString &target) {
                  return chat::storeAvatarFor(d.conversations.groups(), spaceNo, target);
              }})
        , avatars(avatarOptions())
        , editor(editorOptions())
    {
        // local is the context object, so this connection ends when the local store is destroyed.
        QObject::connect(&d.conversations, &messaging::ConversationsStore::stateChanged, &local,
            [this] { local.reconcileAll(d.conversations.groups()); });
        QObject::connect(
            &local, &chat::CostumeLocalStore::entriesChanged, &avatars, &chat::AvatarRules::notifyCostumesChanged);
    }

    chat::AvatarRules::Options avatarOptions()
    {
        chat::AvatarRules::Options o;
        o.isCostumeValue = [](const QString &value) { return chat::isCostumeValue(value); };
        o.costumeAvatarUrl = QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Costume/qml/OctoAvatar.qml"));
        o.costumeEntry = [this](const QString &spaceNo, const QString &target) { return local.entry(spaceNo, target); };
        return o;
    }

    features::CostumeEditorServices::Options editorOptions()
    {
        features::CostumeEditorServices::Options o;
        // Only the avatar is sent: a null name or nickname leaves it as it is.
        o.saveAvatar = [this](QString spaceNo, QString target, QString value) -> QCoro::Task<> {
            // A target of exactly "me" updates the user's own profile; any other target updates
            // the agent profile on that space.
            if (target == u"me") {
                spaces::ProfileInput profile {std::nullopt, std::move(value)};
                co_await spaces::callKeloUpdateMyProfile(d.http, std::move(spaceNo), std::move(profile));
            } else {
                spaces::AgentProfileInput profile {std::nullopt, std::move(value)};
                co_await spaces::callKeloUpdateAgentProfile(d.http, std::move(spaceNo), std::move(profile));
            }
        };
        o.local = &local;
        o.conversations = &d.conversations;
        return o;
    }

    Deps d;
    std::shared_ptr<chat::OctopusCache> cache;
    chat::CostumeLocalStore local;
    chat::AvatarRules avatars;
    features::CostumeEditorServices editor;
};

CostumeServices::CostumeServices(Deps deps)
    : m(std::make_unique<Parts>(std::move(deps)))
{
}

CostumeServices::~CostumeServices() = default;

void CostumeServices::provideTo(QQmlEngine &engine)
{
    provideQmlSingleton(engine, &m->avatars);
    provideQmlSingleton(engine, &m->editor);
    // The engine owns the provider; the cache is shared so that it outlives either.
    engine.addImageProvider(
        QString::fromLatin1(chat::OCTOPUS_IMAGE_PROVIDER), new chat::OctopusImageProvider(m->cache));
}

QString CostumeServices::defaultCacheFolder()
{
    return chat::OctopusCache::defaultFolder();
}

// Both references point into Parts and stay valid for as long as this object lives.
chat::CostumeLocalStore &CostumeServices::localStore()
{
    return m->local;
}

chat::OctopusCache &CostumeServices::cache()
{
    return *m->cache;
}

} // namespace kelo::app
