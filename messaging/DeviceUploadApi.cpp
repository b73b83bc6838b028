#include "messaging/DeviceUploadApi.h"

namespace kelo::messaging {

const QStringList ATTACHMENT_SCENES {QString::fromLatin1(ATTACHMENT_SCENE_MESSAGE_IMAGE),
    QString::fromLatin1(ATTACHMENT_SCENE_MESSAGE_AUDIO), QString::fromLatin1(ATTACHMENT_SCENE_USER_UPLOAD),
    QString::fromLatin1(ATTACHMENT_SCENE_ONBOARDING)};

DeviceApi::DeviceApi(core::HttpClient &http)
    : m_http(http)
{
}

QCoro::Task<> DeviceApi::reportDevice(QJsonObject body, core::QueryParams query)
{
    core::RequestOptions options;
    options.body = QJsonValue(std::move(body));
    options.query = std::move(query);
    co_await m_http.post(QStringLiteral("/api/device/report"), std::move(options));
}

UploadSignatureError::UploadSignatureError(core::ValidationError cause)
    : core::Error(QString::fromLatin1(UPLOAD_SIGNATURE_INVALID_MESSAGE))
    , m_cause(std::move(cause))
{
}

UploadApi::UploadApi(core::HttpClient &http)
    : m_http(http)
{
}

QCoro::Task<core::UploadSignatureResponse> UploadApi::requestUploadSignature(UploadSignatureInput input)
{
    core::RequestOptions options;
    options.query.insert(QStringLiteral("scene"), input.scene);
    options.query.insert(QStringLiteral("fileName"), input.fileName);
    if (input.conversationId) {
        options.query.insert(QStringLiteral("conversationId"), *input.conversationId);
    }
    const QJsonValue data = co_await m_http.get(QStringLiteral("/api/attachment/oss/signature"), std::move(options));
    try {
        co_return core::uploadSignatureResponseSchema.parse(data);
    } catch (const core::ValidationError &error) {
        throw UploadSignatureError(error);
    }
}

} // namespace kelo::messaging
