#pragma once

#include "messaging/MessageUploader.h"

#include <stdexcept>

namespace chat_test {

// Texts need no upload; a test that sends pictures brings its own uploader.
class NoUploads final : public kelo::messaging::MessageUploader {
public:
    QCoro::Task<kelo::messaging::UploadedImage> uploadMessageImage(
        kelo::messaging::PickedImage, kelo::messaging::UploadContext) override
    {
        throw std::logic_error("no uploads in this test");
        co_return kelo::messaging::UploadedImage {};
    }
    QCoro::Task<kelo::messaging::UploadedVoice> uploadMessageVoice(
        kelo::messaging::VoiceRecording, kelo::messaging::UploadContext) override
    {
        throw std::logic_error("no uploads in this test");
        co_return kelo::messaging::UploadedVoice {};
    }
};

} // namespace chat_test
