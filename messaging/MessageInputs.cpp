/*
 * Serializes uploaded attachments into the JSON a message payload carries, writing every field
 * each time, even an empty objectKey or a zero size.
 */
#include "messaging/MessageInputs.h"

namespace kelo::messaging {

QJsonObject UploadedImage::toJson() const
{
    return QJsonObject {{QStringLiteral("url"), url}, {QStringLiteral("objectKey"), objectKey},
        {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

QJsonObject UploadedVoice::toJson() const
{
    return QJsonObject {{QStringLiteral("url"), url}, {QStringLiteral("objectKey"), objectKey},
        {QStringLiteral("durationMs"), durationMs}};
}

} // namespace kelo::messaging
