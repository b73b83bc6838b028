#pragma once

#include "core/HttpClient.h"
#include "core/records/IslandRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The device report for push, and the upload signatures for attachments.
namespace kelo::messaging {

class DeviceApi {
public:
    explicit DeviceApi(core::HttpClient &http);
    // POST /api/device/report with the given body and query; no result.
    QCoro::Task<> reportDevice(QJsonObject body, core::QueryParams query = {});

private:
    core::HttpClient &m_http;
};

// The upload scenes.
inline constexpr char ATTACHMENT_SCENE_MESSAGE_IMAGE[] = "message_image";
inline constexpr char ATTACHMENT_SCENE_MESSAGE_AUDIO[] = "message_audio";
inline constexpr char ATTACHMENT_SCENE_USER_UPLOAD[] = "user_upload";
inline constexpr char ATTACHMENT_SCENE_ONBOARDING[] = "onboarding";
extern const QStringList ATTACHMENT_SCENES;

struct UploadSignatureInput {
    QString scene;
    QString fileName;
    std::optional<QString> conversationId;
};

// Message of the failure when a signature answer lacks a field; its ValidationError is the cause.
inline constexpr char UPLOAD_SIGNATURE_INVALID_MESSAGE[] = "Upload signature response is missing required fields.";

// An invalid signature answer: the message above, with the validation failure as its cause.
class UploadSignatureError : public core::Error {
public:
    explicit UploadSignatureError(core::ValidationError cause);
    QString name() const override { return QStringLiteral("Error"); }
    const core::ValidationError &cause() const { return m_cause; }

private:
    core::ValidationError m_cause;
};

class UploadApi {
public:
    explicit UploadApi(core::HttpClient &http);
    // GET /api/attachment/oss/signature with scene, fileName and (when given) conversationId.
    // Throws UploadSignatureError when the answer fails uploadSignatureResponseSchema.
    QCoro::Task<core::UploadSignatureResponse> requestUploadSignature(UploadSignatureInput input);

private:
    core::HttpClient &m_http;
};

} // namespace kelo::messaging
