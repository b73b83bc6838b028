#pragma once

// A conversation store over a scripted island service, the list's services around it, and the
// islands of fixtures/islands.json: Pier 9 (two users of pair 7, unread 3, a private chat with 120
// unread and an image preview), a waiting island without a name (draft-free until a test adds one)
// and Lighthouse (members unknown, no private chat).
#include "chat/list/ConversationListServices.h"
#include "core/analytics/Analytics.h"
#include "core/i18n/Dictionary.h"
#include "core/i18n/I18n.h"
#include "core/records/ConversationRecords.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Latch.h"
#include "messaging/SessionSource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <stdexcept>

namespace kelo::chat::testing {

inline QList<core::GroupSummary> fixtureIslands()
{
    QFile file(QStringLiteral(KELO_CHAT_LIST_FIXTURES "/islands.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("fixtures/islands.json is missing");
    }
    QList<core::GroupSummary> out;
    for (const QJsonValue &item : QJsonDocument::fromJson(file.readAll()).array()) {
        out.append(core::groupSummarySchema.parse(item));
    }
    return out;
}

class MapDrafts final : public DraftSource {
public:
    QHash<QString, QString> byConversation() const override { return drafts; }
    void set(const QString &id, const QString &text)
    {
        drafts.insert(id, text);
        emit draftsChanged();
    }
    QHash<QString, QString> drafts;
};

// The island service: the islands, or a failure while `fail` is set; a closed `hold` keeps the
// answer back until it opens.
struct ScriptedIslands {
    QList<core::GroupSummary> islands;
    bool fail = false;
    int calls = 0;
    std::shared_ptr<messaging::Latch> hold;

    messaging::FetchGroups fn()
    {
        return [this]() { return run(this); };
    }
    static QCoro::Task<messaging::GroupList> run(ScriptedIslands *self)
    {
        ++self->calls;
        if (self->hold) {
            co_await messaging::Latch::wait(self->hold);
        }
        if (self->fail) {
            throw std::runtime_error("network down");
        }
        messaging::GroupList answer = self->islands; // a copy: co_return moves out of what it is given
        co_return answer;
    }
};

struct ListWorld {
    ListWorld()
    {
        session.set(QString::fromLatin1(messaging::SESSION_AUTHED), QStringLiteral("u-1"), QStringLiteral("t"));
    }

    messaging::ManualSessionSource session;
    ScriptedIslands islands;
    messaging::GroupCountStore groupCount {islands.fn(), session};
    messaging::ConversationsStore store {groupCount, session};
    i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
    std::shared_ptr<core::RecordingSink> sink = std::make_shared<core::RecordingSink>();
    core::Analytics analytics {sink};
    MapDrafts drafts;
    QStringList pushes;
    ConversationListServices services {ConversationListServices::Options {
        .conversations = &store,
        .i18n = &i18n,
        .drafts = &drafts,
        .analytics = &analytics,
        .navigate = [this](const QString &href) { pushes.append(href); },
        .debugToolsEnabled = false,
    }};
};

} // namespace kelo::chat::testing
