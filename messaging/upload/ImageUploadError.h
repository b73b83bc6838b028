#pragma once

#include "core/Errors.h"

#include <QString>
#include <exception>

// The one failure type of attachment uploads.
namespace kelo::messaging {

inline constexpr char IMAGE_UPLOAD_INVALID_INPUT[] = "INVALID_INPUT";
inline constexpr char IMAGE_UPLOAD_SIGNATURE_FAILED[] = "SIGNATURE_FAILED";
inline constexpr char IMAGE_UPLOAD_UPLOAD_FAILED[] = "UPLOAD_FAILED";
inline constexpr char IMAGE_UPLOAD_UNKNOWN[] = "UNKNOWN";

// An upload failure: a code (one of the four above), the message of the failure it was made from,
// and that failure as its cause. Reported with error_code = the code.
class ImageUploadError : public core::Error {
public:
    ImageUploadError(QString uploadCode, QString message, std::exception_ptr cause = nullptr);

    QString name() const override { return QStringLiteral("ImageUploadError"); }
    QJsonValue code() const override { return m_code; }
    const QString &uploadCode() const { return m_code; }
    const std::exception_ptr &cause() const { return m_cause; }

private:
    QString m_code;
    std::exception_ptr m_cause;
};

// The message every unexplained failure gets.
inline constexpr char UNKNOWN_UPLOAD_ERROR_MESSAGE[] = "Unknown upload error.";

// Converts any failure: an ImageUploadError passes unchanged; otherwise the message (or
// "Unknown upload error.") decides the code: a missing scene, fileUri or fileName -> INVALID_INPUT,
// "Upload signature" -> SIGNATURE_FAILED, "Signed form upload failed" -> UPLOAD_FAILED, else UNKNOWN.
ImageUploadError toImageUploadError(const std::exception_ptr &failure);

// The message of a failure: a core::Error's message, a standard exception's what(), else empty.
QString failureMessage(const std::exception_ptr &failure);

} // namespace kelo::messaging
