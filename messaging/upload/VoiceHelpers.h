#pragma once

#include <QString>
#include <optional>

// Constants and small helpers of voice messages (recorder, composer and voice bubble).
namespace kelo::messaging {

inline constexpr qint64 VOICE_MIN_DURATION_MS = 500; // shorter recordings are discarded
inline constexpr qint64 VOICE_MAX_DURATION_MS = 300000; // recording stops and is sent after 5 minutes
inline constexpr qint64 VOICE_COUNTDOWN_THRESHOLD_MS = 10000; // countdown in the last 10 s
inline constexpr int VOICE_CANCEL_DISTANCE_PX = 70; // sliding up further cancels
inline constexpr int VOICE_BUBBLE_MIN_W = 90; // bubble width for no or zero duration
inline constexpr int VOICE_BUBBLE_MAX_W = 216; // bubble width from the cap on
inline constexpr qint64 VOICE_BUBBLE_WIDTH_CAP_MS = 60000; // duration of the full width

// 90 for a missing or non-positive duration, else round(90 + 126 * min(1, duration / 60000)).
int voiceBubbleWidth(std::optional<double> durationMs);

// "m:ss" of ceil(duration / 1000) whole seconds (missing or negative counts as 0): 61500 -> "1:02".
QString formatVoiceDuration(std::optional<double> durationMs);

// A level 0..1 from a metering value in dB: (dB + 50) / 50 clamped; missing or not a number gives 0.
double meteringToLevel(std::optional<double> db);

// A file name for the playback cache: every character other than ASCII letters, digits, ".", "_"
// and "-" becomes "_".
QString voiceCacheFileName(const QString &text);

} // namespace kelo::messaging
