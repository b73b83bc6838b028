#pragma once

#include "core/records/MessageRecords.h"
#include "messaging/MessageInputs.h"

#include <QString>
#include <optional>

// An optimistic row: a message the user sent that the service has not accepted yet, shown at once
// and kept, marked failed, when sending fails.
namespace kelo::messaging {

inline constexpr char PENDING_KIND_TEXT[] = "text";
inline constexpr char PENDING_KIND_IMAGE[] = "image";
inline constexpr char PENDING_KIND_VOICE[] = "voice";

inline constexpr char UPLOAD_STATE_UPLOADING[] = "uploading";
inline constexpr char UPLOAD_STATE_SENDING[] = "sending";
inline constexpr char UPLOAD_STATE_FAILED[] = "failed";

struct PendingRow {
    QString kind; // "text", "image" or "voice"
    QString clientMessageId;
    QString text; // text rows: the trimmed text
    bool failed = false; // text rows
    QString localUri; // image and voice rows: the file sent from
    int width = 0; // image rows
    int height = 0; // image rows
    qint64 durationMs = 0; // voice rows
    QString uploadState; // image and voice rows: "uploading", "sending" or "failed"
    std::optional<UploadedImage> remoteImage; // image rows, once uploaded
    std::optional<UploadedVoice> remoteVoice; // voice rows, once uploaded
    std::optional<QString> quotedMessageId;
    std::optional<core::ImQuotedMessage> quotedMessage; // the quote the user picked

    bool isText() const { return kind == QLatin1String(PENDING_KIND_TEXT); }
    bool isImage() const { return kind == QLatin1String(PENDING_KIND_IMAGE); }
    bool isVoice() const { return kind == QLatin1String(PENDING_KIND_VOICE); }
    // Failed and waiting for the user's retry.
    bool isFailed() const { return isText() ? failed : uploadState == QLatin1String(UPLOAD_STATE_FAILED); }
};

} // namespace kelo::messaging
