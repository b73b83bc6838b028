#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// The plain rules behind the message bubbles: sizes, quote previews, mention segments and the
// small texts of voice bubbles and tickets. Everything here is a pure function.
namespace kelo::chat {

inline constexpr int IMAGE_BUBBLE_MAX_W = 200;
inline constexpr int IMAGE_BUBBLE_MAX_H = 280;
inline constexpr int IMAGE_BUBBLE_MIN_EDGE = 72;
inline constexpr int IMAGE_BUBBLE_FALLBACK = 160;

inline constexpr int VOICE_BUBBLE_MIN_W = 90;
inline constexpr int VOICE_BUBBLE_MAX_W = 216;
inline constexpr int VOICE_BUBBLE_WIDTH_CAP_MS = 60000;
inline constexpr int VOICE_LOAD_TIMEOUT_MS = 8000;
inline constexpr int VOICE_WAVE_STEP_MS = 300;

struct BubbleSize {
    int width = 0;
    int height = 0;
    bool operator==(const BubbleSize &) const = default;
};

// The image bubble for a picture of `width` by `height`: scaled (up or down) to touch the 200 by
// 280 box, each side rounded and then raised to at least 72. A missing or non-positive dimension
// gives 160 by 160.
BubbleSize computeBubbleSize(std::optional<double> width, std::optional<double> height);

// "AVAILABLE", "RECALLED" or "UNAVAILABLE" for a message's display status.
QString quoteStateFromDisplayStatus(const QString &displayStatus);
// The quote's own state when it is one of the three, else nothing.
std::optional<QString> quoteStateOf(const std::optional<QString> &quoteState);

// What a quoted block shows of the message it quotes. `translate` looks a dictionary key up.
struct QuotePreviewInput {
    std::optional<QString> quoteState;
    std::optional<QString> contentPreview;
    std::optional<QString> messageType;
};
QString resolveQuotePreview(const QuotePreviewInput &quote, const std::function<QString(const QString &)> &translate);

// True for "#fff", "#ffffff" and "white" in any letter case: text in that colour gets white
// mentions, any other colour violet ones.
bool isLightTextColor(const QString &color);

// One run of a text: a mention (an at-sign and a known label) or plain text.
struct MentionSegment {
    QString text;
    bool mention = false;
    bool operator==(const MentionSegment &) const = default;
};
// Splits `text` into plain runs and mentions. At each at-sign the longest non-empty label that the
// following text begins with makes a mention; no word boundary is needed after it. No labels or no
// at-sign gives the whole text as one plain segment (an empty text gives one empty segment).
QList<MentionSegment> splitMentions(const QString &text, const QStringList &labels);

// 90 for a missing or non-positive duration, else round(90 + 126 * min(1, duration / 60000)).
int voiceBubbleWidth(std::optional<double> durationMs);
// Whole seconds rounded up, as "m:ss" (a missing or negative duration reads 0:00).
QString formatVoiceDuration(std::optional<double> durationMs);
// The cache file name of a voice clip: every character other than an ASCII letter, digit, ".", "_"
// or "-" becomes "_".
QString voiceCacheFileName(const QString &key);

// A ticket's founding date as shown, "2026.12.15": a timestamp shows its local calendar day, a date
// stands as it is; anything else is shown trimmed with every "-" as ".".
QString formatFoundedAt(const QString &foundedAt);
// Whether a ticket code is shown struck through with "used": unless `voided` is exactly false.
bool ticketCodeUsed(const std::optional<bool> &voided);

// Whether a remote picture or clip address may be fetched: http and https with a host only.
bool isRemoteMediaUrl(const QString &address);

} // namespace kelo::chat
