/*
 * Builds the wallet store, the gift store and the gift-records source over the island service's
 * requests, and hands all three to QML. Parts owns them in one heap block: the session source
 * wraps the auth store, the wallet reads the session and the conversations store, and the gift
 * store reads the wallet and the session. The request lambdas capture the Parts pointer and read
 * deps.http at call time, so Parts must stay where it is while they can run. The unique_ptr keeps
 * it at one address, and ShellServices cannot be copied.
 */
#include "ShellServices.h"

#include "chat/gifts/GiftRecordsModel.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/spaces/IslandApi.h"
#include "messaging/AuthStoreSessionSource.h"
#include "messaging/ConversationsStore.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/WalletStore.h"
#include "shell/QmlSingleton.h"

#include <QDateTime>

namespace kelo::app {

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

struct ShellServices::Parts {
    // Members are initialised in declaration order, so session exists before wallet, and wallet
    // before gifts, which each take the earlier one by reference; reordering the field
    // declarations would hand them unbuilt objects.
    explicit Parts(Deps d)
        : deps(d)
        , session(deps.authStore)
        , wallet({[this] { return spaces::callKeloGetMyWallet(deps.http); },
                     [this] { return spaces::callKeloListMissions(deps.http); }, nowMs},
              deps.conversations, session)
        , gifts({[this] { return spaces::callKeloGetGiftSkus(deps.http); },
                    [this](QString spaceNo, QString skuCode, QString requestId) {
                        // The input is built with the request id second and the sku code third,
                        // the reverse of the lambda's parameter order.
                        return spaces::callKeloSendGift(deps.http,
                            spaces::SendGiftInput {std::move(spaceNo), std::move(requestId), std::move(skuCode)});
                    },
                    &deps.storage, nowMs},
              wallet, session)
        , records([this](QString spaceNo, int page, int size) {
            return spaces::callKeloListGiftRecords(
                deps.http, spaces::GiftRecordsInput {std::move(spaceNo), page, size});
        })
    {
    }

    Deps deps;
    messaging::AuthStoreSessionSource session;
    messaging::WalletStore wallet;
    messaging::GiftStore gifts;
    chat::GiftRecordsSource records;
};

ShellServices::ShellServices(Deps deps)
    : m(std::make_unique<Parts>(deps))
{
}

ShellServices::~ShellServices() = default;

messaging::WalletStore &ShellServices::wallet()
{
    return m->wallet;
}

messaging::GiftStore &ShellServices::gifts()
{
    return m->gifts;
}

void ShellServices::provideTo(QQmlEngine &engine)
{
    // Each store is exposed by address, so the engine must not outlive this object.
    provideQmlSingleton(engine, &m->wallet);
    provideQmlSingleton(engine, &m->gifts);
    provideQmlSingleton(engine, &m->records);
}

} // namespace kelo::app
