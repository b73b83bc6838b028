/*
 * Builds ImageUploadError values from arbitrary exceptions. failureMessage extracts a text by
 * rethrowing the stored exception and catching it by type; toImageUploadError classifies that text
 * by substring into one of the four codes and keeps the original exception as the cause.
 */
#include "messaging/upload/ImageUploadError.h"

namespace kelo::messaging {

ImageUploadError::ImageUploadError(QString uploadCode, QString message, std::exception_ptr cause)
    : core::Error(std::move(message))
    , m_code(std::move(uploadCode))
    , m_cause(std::move(cause))
{
}

QString failureMessage(const std::exception_ptr &failure)
{
    if (!failure) {
        return {};
    }
    // Rethrowing is the only way to inspect the type held by an exception_ptr; any other type
    // yields an empty message.
    try {
        std::rethrow_exception(failure);
    } catch (const core::Error &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return {};
    }
}

ImageUploadError toImageUploadError(const std::exception_ptr &failure)
{
    // An existing ImageUploadError is returned as it is, so repeated conversion never wraps it
    // twice or changes its code.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ImageUploadError &error) {
            return error;
        } catch (...) {
        }
    }
    QString message = failureMessage(failure);
    if (message.isEmpty()) {
        message = QString::fromLatin1(UNKNOWN_UPLOAD_ERROR_MESSAGE);
    }
    QString code = QString::fromLatin1(IMAGE_UPLOAD_UNKNOWN);
    // The checks run in this order and the first match wins: a message containing both "fileName
    // is required" and "Upload signature" is INVALID_INPUT.
    if (message.contains(QLatin1String("scene is required")) || message.contains(QLatin1String("fileUri is required"))
        || message.contains(QLatin1String("fileName is required"))) {
        code = QString::fromLatin1(IMAGE_UPLOAD_INVALID_INPUT);
    } else if (message.contains(QLatin1String("Upload signature"))) {
        code = QString::fromLatin1(IMAGE_UPLOAD_SIGNATURE_FAILED);
    } else if (message.contains(QLatin1String("Signed form upload failed"))) {
        code = QString::fromLatin1(IMAGE_UPLOAD_UPLOAD_FAILED);
    }
    // A null failure ends here with the default message, code UNKNOWN and a null cause.
    return ImageUploadError(code, message, failure);
}

} // namespace kelo::messaging
