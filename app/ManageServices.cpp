/*
 * Builds the island settings services from option callbacks that each wrap one HTTP request. Group
 * renames go through the IM API and every other request through the island API. Parts declares d
 * and im before services, so the callbacks, which capture this, find both already built. The
 * callbacks stay usable as long as this object lives.
 */
#include "ManageServices.h"

#include "chat/manage/IslandManageServices.h"
#include "chat/screen/ChatIslandServices.h"
#include "core/spaces/IslandApi.h"
#include "messaging/ImApi.h"
#include "shell/QmlSingleton.h"

#include <QJsonObject>
#include <QQmlEngine>

namespace kelo::app {

struct ManageServices::Parts {
    explicit Parts(Deps deps)
        : d(std::move(deps))
        , im(d.http)
        , services(options())
    {
    }

    chat::IslandManageServices::Options options()
    {
        chat::IslandManageServices::Options o;
        o.conversations = &d.conversations;
        o.groupCount = &d.groupCount;
        // Sends a patch with only displayName and returns the display name from the server's
        // result, not the requested one.
        o.renameGroup = [this](QString conversationId, QString name) -> QCoro::Task<QString> {
            // A named patch: g++ 12 mishandles a braced temporary inside co_await.
            QJsonObject patch;
            patch.insert(QStringLiteral("displayName"), name);
            const core::DisplayNameResult result = co_await im.updateGroup(std::move(conversationId), std::move(patch));
            co_return result.displayName;
        };
        o.updateNickname = [this](QString spaceNo, QString nickname) -> QCoro::Task<> {
            // The avatar goes as null: the service keeps it (a costume is not wiped by a rename).
            spaces::ProfileInput profile {std::move(nickname), std::nullopt};
            co_await spaces::callKeloUpdateMyProfile(d.http, std::move(spaceNo), std::move(profile));
        };
        o.inviteCode = [this](QString conversationId) -> QCoro::Task<QString> {
            // The selector's first field is left empty and the conversation goes second;
            // waitingInviteCode then takes that conversation's code out of the returned status.
            spaces::PairStatusSelector selector {{}, conversationId};
            const auto status = co_await spaces::callKeloPairStatus(d.http, std::move(selector));
            co_return chat::waitingInviteCode(status, conversationId);
        };
        o.createDirectAi = [this](QString spaceNo) -> QCoro::Task<QString> {
            const spaces::DirectAiCreateResult result
                = co_await spaces::callKeloCreateDirectAi(d.http, std::move(spaceNo));
            co_return result.conversationId;
        };
        // Leaving an island is the pair-cancel request on its space.
        o.leave = [this](QString spaceNo) -> QCoro::Task<> {
            co_await spaces::callKeloPairCancel(d.http, std::move(spaceNo));
        };
        o.feedback = [this](QString content, QString category) -> QCoro::Task<> {
            spaces::FeedbackInput input {std::move(content), std::move(category)};
            co_await spaces::callFeedbackSubmit(d.http, std::move(input));
        };
        // Both callbacks are copied from d, which keeps its own; an empty shareInvite stays empty
        // here.
        o.refreshSpaces = d.refreshSpaces;
        o.shareInvite = d.shareInvite;
        o.giftsCardUrl = QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Gifts/qml/GiftReceivedCard.qml"));
        return o;
    }

    Deps d;
    messaging::ImApi im;
    chat::IslandManageServices services;
};

ManageServices::ManageServices(Deps deps)
    : m(std::make_unique<Parts>(std::move(deps)))
{
}

ManageServices::~ManageServices() = default;

void ManageServices::provideTo(QQmlEngine &engine)
{
    provideQmlSingleton(engine, &m->services);
}

} // namespace kelo::app
