/*
 * Stateless hold-to-talk helpers shared by the voice overlay and VoiceRecorder, which calls
 * voiceOutcome when a take settles. They cover pointer-zone tests, outcome classification, level
 * smoothing, bar heights and the closing countdown.
 */
#include "chat/screen/VoiceRules.h"

#include "messaging/upload/VoiceHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelo::chat {

bool isVoiceCancelZone(double startY, double y)
{
    // Moving up lowers y, so the distance is startY minus y and must exceed the threshold
    // strictly.
    return startY - y > messaging::VOICE_CANCEL_DISTANCE_PX;
}

bool isWithinVoicePressZone(double x, double y, double width, double height)
{
    // Only the top edge gets the larger upward slop; the bottom uses the side slop.
    return x >= -VOICE_PRESS_SLOP_SIDE && x <= width + VOICE_PRESS_SLOP_SIDE && y >= -VOICE_PRESS_SLOP_UP
        && y <= height + VOICE_PRESS_SLOP_SIDE;
}

QString voiceOutcome(bool cancelled, qint64 heldMs, bool hasFile, qint64 recordedMs)
{
    // The order sets precedence: a cancel beats too short, and too short beats a missing file.
    if (cancelled) {
        return QString::fromLatin1(VOICE_OUTCOME_CANCEL);
    }
    if (heldMs < messaging::VOICE_MIN_DURATION_MS) {
        return QString::fromLatin1(VOICE_OUTCOME_TOO_SHORT);
    }
    if (!hasFile || recordedMs <= 0) {
        return QString::fromLatin1(VOICE_OUTCOME_ERROR);
    }
    return QString::fromLatin1(VOICE_OUTCOME_SEND);
}

double smoothVoiceLevel(double shown, double target)
{
    const double rate = target > shown ? 0.45 : 0.18;
    return shown + (target - shown) * rate;
}

int voiceBarHeight(int index, double level, double elapsedMs)
{
    // The envelope makes the middle bars tallest: bar 0 is about 0.065 and bars 11 and 12 about
    // 0.998. With level 1 and wobble 1, bar 0 is round(2.35) = 2, so the floor of 5 applies.
    const double envelope = std::sin(std::numbers::pi * (index + 0.5) / VOICE_BAR_COUNT);
    const double wobble = 0.6 + 0.4 * std::sin(elapsedMs / 160 + 0.9 * index);
    return std::max(5, int(std::lround(36 * level * envelope * wobble)));
}

std::optional<int> voiceCountdownSeconds(qint64 elapsedMs, qint64 maxMs)
{
    const qint64 remaining = std::max<qint64>(0, maxMs - elapsedMs);
    if (remaining > messaging::VOICE_COUNTDOWN_THRESHOLD_MS) {
        return std::nullopt;
    }
    // Rounds up: 9001 ms remaining shows 10, and 0 shows 0.
    return int((remaining + 999) / 1000);
}

} // namespace kelo::chat
