#pragma once

#include <QString>
#include <optional>

// The plain rules of hold-to-talk: when a press records, when it cancels, what a finished
// recording becomes, and how the recording overlay draws the level.
namespace kelo::chat {

inline constexpr int VOICE_HOLD_DELAY_MS = 120; // a press must last this long before recording starts
inline constexpr double VOICE_PRESS_SLOP_UP = 260; // the press stays active this far above the button
inline constexpr double VOICE_PRESS_SLOP_SIDE = 80; // ... and this far to the sides or below
inline constexpr int VOICE_BAR_COUNT = 24;

// Whether a press that started at `startY` and is now at `y` lies in the cancel zone (more than 70
// points above where it started).
bool isVoiceCancelZone(double startY, double y);

// Whether a point (relative to the button's rectangle of `width` x `height`) keeps the press active.
bool isWithinVoicePressZone(double x, double y, double width, double height);

inline constexpr char VOICE_OUTCOME_SEND[] = "send";
inline constexpr char VOICE_OUTCOME_CANCEL[] = "cancel";
inline constexpr char VOICE_OUTCOME_TOO_SHORT[] = "too_short";
inline constexpr char VOICE_OUTCOME_ERROR[] = "error";

// What a finished recording becomes: cancelled, too short (held under 500 ms), an error (no file,
// or a file without audio), else sent.
QString voiceOutcome(bool cancelled, qint64 heldMs, bool hasFile, qint64 recordedMs);

// The overlay's shown level moves 45 percent of the way towards a louder value and 18 percent
// towards a quieter one on each update.
double smoothVoiceLevel(double shown, double target);

// The height of bar `index` (0..23) for the shown level at `elapsedMs`:
// max(5, round(36 * level * sin(pi * (i + 0.5) / 24) * (0.6 + 0.4 * sin(elapsed / 160 + 0.9 i)))).
int voiceBarHeight(int index, double level, double elapsedMs);

// The overlay's centre text input: the seconds left when at most 10 s of the five minutes remain
// (rounded up), else nothing (the elapsed time shows).
std::optional<int> voiceCountdownSeconds(qint64 elapsedMs, qint64 maxMs);

} // namespace kelo::chat
