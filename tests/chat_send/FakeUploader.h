#pragma once

#include "messaging/MessageUploader.h"

#include <QCoroTask>
#include <QList>
#include <stdexcept>

// Uploads that succeed or fail as the test says, with a record of every call. An upload answers with
// an address that the devserver accepts as a message's media.
namespace test_support {

class FakeUploader final : public kelo::messaging::MessageUploader {
public:
    QCoro::Task<kelo::messaging::UploadedImage> uploadMessageImage(
        kelo::messaging::PickedImage image, kelo::messaging::UploadContext context) override
    {
        imageCalls.append({image.fileUri, context.clientMessageId});
        if (failNext > 0) {
            --failNext;
            throw std::runtime_error("upload refused");
        }
        co_return kelo::messaging::UploadedImage {
            QStringLiteral("http://127.0.0.1/storage/%1.jpg").arg(context.clientMessageId),
            QStringLiteral("message_image/%1.jpg").arg(context.clientMessageId), image.width.value_or(64),
            image.height.value_or(48)};
    }

    QCoro::Task<kelo::messaging::UploadedVoice> uploadMessageVoice(
        kelo::messaging::VoiceRecording recording, kelo::messaging::UploadContext context) override
    {
        voiceCalls.append({recording.fileUri, context.clientMessageId});
        if (failNext > 0) {
            --failNext;
            throw std::runtime_error("upload refused");
        }
        co_return kelo::messaging::UploadedVoice {
            QStringLiteral("http://127.0.0.1/storage/%1.m4a").arg(context.clientMessageId),
            QStringLiteral("message_audio/%1.m4a").arg(context.clientMessageId), recording.durationMs};
    }

    struct Call {
        QString fileUri;
        QString clientMessageId;
    };
    QList<Call> imageCalls;
    QList<Call> voiceCalls;
    int failNext = 0; // how many of the next uploads fail
};

} // namespace test_support
