#pragma once

#include "FakeChatSendHost.h"
#include "FakeUploader.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "messaging/send/ChatSender.h"
#include "messaging/send/UnsentMessageStore.h"
#include "tests/messaging/ManualClock.h"

#include <QString>
#include <memory>

// One chat's sending side over a given IM API: a manual clock, a fake controller and uploader, a
// recording analytics sink, and the unsent store over a local storage file (so a second rig over the
// same file is the app after a restart).
namespace test_support {

struct SenderRig {
    SenderRig(kelo::messaging::ImApi &im, const QString &storagePath, const QString &userNo = QStringLiteral("1001"))
        : storage(storagePath)
        , unsent(storage, userNo)
        , sender(host, im, uploader, analytics, clock, unsent)
    {
    }

    // The analytics events named `name`, in order.
    QList<QJsonObject> events(const char *name) const { return sink->propsOf(QString::fromLatin1(name)); }

    ManualClock clock;
    FakeChatSendHost host;
    FakeUploader uploader;
    std::shared_ptr<kelo::core::RecordingSink> sink = std::make_shared<kelo::core::RecordingSink>();
    kelo::core::Analytics analytics {sink};
    kelo::core::LocalStorage storage;
    kelo::messaging::UnsentMessageStore unsent;
    kelo::messaging::ChatSender sender;
};

} // namespace test_support
