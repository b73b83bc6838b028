/*
 * Turns voice recording values into what the interface shows: a bubble width, an "m:ss" label, a
 * 0..1 meter level and a safe cache file name.
 */
#include "messaging/upload/VoiceHelpers.h"

#include <algorithm>
#include <cmath>

namespace kelo::messaging {

int voiceBubbleWidth(std::optional<double> durationMs)
{
    if (!durationMs || std::isnan(*durationMs) || *durationMs <= 0) {
        return VOICE_BUBBLE_MIN_W;
    }
    // A duration of 45000 gives share 0.75 and 90 + 94.5 + 0.5 = 185 after floor, so halves round
    // up. Anything from 60000 on gives 216.
    const double share = std::min(1.0, *durationMs / double(VOICE_BUBBLE_WIDTH_CAP_MS));
    // Halves round up, as the bubble layout always has.
    return int(std::floor(VOICE_BUBBLE_MIN_W + (VOICE_BUBBLE_MAX_W - VOICE_BUBBLE_MIN_W) * share + 0.5));
}

QString formatVoiceDuration(std::optional<double> durationMs)
{
    double ms = durationMs.value_or(0);
    if (std::isnan(ms) || ms < 0) {
        ms = 0;
    }
    // Far past any recording; keeps the arithmetic in range.
    const qint64 seconds = qint64(std::ceil(std::min(ms, 1e15) / 1000));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double meteringToLevel(std::optional<double> db)
{
    if (!db || std::isnan(*db)) {
        return 0;
    }
    // For example, -50 dB or lower gives 0, -25 dB gives 0.5, and 0 dB or higher gives 1.
    return std::clamp((*db + 50) / 50, 0.0, 1.0);
}

QString voiceCacheFileName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.'
            || u == u'_' || u == u'-';
        // The result has the same length as the input, one output character per UTF-16 unit.
        name.append(keep ? c : QChar(u'_'));
    }
    return name;
}

} // namespace kelo::messaging
