/*
 * Pure helpers that derive what a message bubble shows: image and voice bubble sizes, quote states
 * and previews, mention runs, voice duration labels, cache file names, ticket dates and remote
 * address checks. None of them keeps state. `resolveQuotePreview` filters the quote's state
 * through `quoteStateOf` before choosing a text. `voiceCacheFileName` and `isRemoteMediaUrl` are
 * also used by the voice clip cache.
 */
#include "MessageRules.h"

#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace kelo::chat {

namespace {

bool positive(const std::optional<double> &value)
{
    // `isfinite` also rejects NaN and infinities, so those count as missing, just like zero and
    // negative values.
    return value.has_value() && std::isfinite(*value) && *value > 0;
}

} // namespace

BubbleSize computeBubbleSize(std::optional<double> width, std::optional<double> height)
{
    if (!positive(width) || !positive(height)) {
        return {IMAGE_BUBBLE_FALLBACK, IMAGE_BUBBLE_FALLBACK};
    }
    // The scale may exceed 1. For example, 400x300 gives min(0.5, 0.933) = 0.5, so 200x150. 50x50
    // gives 4, so 200x200. 100x1000 gives 0.28, so 28 is raised to 72 and the bubble is 72x280.
    const double scale = std::min(IMAGE_BUBBLE_MAX_W / *width, IMAGE_BUBBLE_MAX_H / *height);
    // Rounded as a JavaScript Math.round would (halves go up); the sides are bounded by the box.
    const auto side
        = [scale](double length) { return std::max(IMAGE_BUBBLE_MIN_EDGE, int(std::floor(length * scale + 0.5))); };
    return {side(*width), side(*height)};
}

QString quoteStateFromDisplayStatus(const QString &displayStatus)
{
    if (displayStatus == QLatin1String("RECALLED")) {
        return QStringLiteral("RECALLED");
    }
    if (displayStatus == QLatin1String("NORMAL") || displayStatus == QLatin1String("EDITED")) {
        return QStringLiteral("AVAILABLE");
    }
    // "DELETED", "REDACTED" and anything unknown.
    return QStringLiteral("UNAVAILABLE");
}

std::optional<QString> quoteStateOf(const std::optional<QString> &quoteState)
{
    if (!quoteState) {
        return std::nullopt;
    }
    static const QStringList states {
        QStringLiteral("AVAILABLE"), QStringLiteral("RECALLED"), QStringLiteral("UNAVAILABLE")};
    // The match is exact, so a lowercase or unknown state gives nothing.
    if (!states.contains(*quoteState)) {
        return std::nullopt;
    }
    return quoteState;
}

QString resolveQuotePreview(const QuotePreviewInput &quote, const std::function<QString(const QString &)> &translate)
{
    const std::optional<QString> state = quoteStateOf(quote.quoteState);
    // A missing state never equals either string, so it falls through to the preview text.
    if (state == QLatin1String("RECALLED")) {
        return translate(QStringLiteral("chat.quoteRecalled"));
    }
    if (state == QLatin1String("UNAVAILABLE")) {
        return translate(QStringLiteral("chat.quoteUnavailable"));
    }
    // An empty preview counts as absent. An unknown type with no preview gives an empty string.
    if (quote.contentPreview && !quote.contentPreview->isEmpty()) {
        return *quote.contentPreview;
    }
    const QString type = quote.messageType.value_or(QString());
    if (type == QLatin1String("IMAGE")) {
        return translate(QStringLiteral("chat.quotePreviewImage"));
    }
    if (type == QLatin1String("VOICE")) {
        return translate(QStringLiteral("chat.quotePreviewVoice"));
    }
    if (type == QLatin1String("CARD")) {
        return translate(QStringLiteral("chat.quotePreviewCard"));
    }
    return {};
}

bool isLightTextColor(const QString &color)
{
    // Only these three spellings pass; "#FFF" matches after lowering, but "#ffffffff" or
    // "rgb(255,255,255)" do not.
    const QString lower = color.toLower();
    return lower == QLatin1String("#fff") || lower == QLatin1String("#ffffff") || lower == QLatin1String("white");
}

QList<MentionSegment> splitMentions(const QString &text, const QStringList &labels)
{
    QStringList usable;
    for (const QString &label : labels) {
        // An empty label would match at every at-sign, because any text starts with an empty
        // string.
        if (!label.isEmpty()) {
            usable.append(label);
        }
    }
    if (usable.isEmpty() || !text.contains(QLatin1Char('@'))) {
        return {MentionSegment {text, false}};
    }
    // Longest first, so for labels "Ann" and "Anna", "@Anna" becomes one mention instead of "@Ann"
    // plus "a".
    std::stable_sort(
        usable.begin(), usable.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });

    QList<MentionSegment> segments;
    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('@')) {
            // Trace "hi @Ann!" with label "Ann": plain "hi ", then mention "@Ann", then plain "!".
            const QStringView rest = QStringView(text).mid(i + 1);
            const auto match = std::find_if(
                usable.cbegin(), usable.cend(), [rest](const QString &label) { return rest.startsWith(label); });
            if (match != usable.cend()) {
                if (!plain.isEmpty()) {
                    segments.append({plain, false});
                    plain.clear();
                }
                segments.append({QLatin1Char('@') + *match, true});
                i += 1 + match->size();
                continue;
            }
        }
        // An at-sign that no label follows stays in the plain run.
        plain.append(text.at(i));
        ++i;
    }
    // The final plain run is flushed; a text that ends in a mention gets no empty trailing
    // segment.
    if (!plain.isEmpty() || segments.isEmpty()) {
        segments.append({plain, false});
    }
    return segments;
}

int voiceBubbleWidth(std::optional<double> durationMs)
{
    if (!positive(durationMs)) {
        return VOICE_BUBBLE_MIN_W;
    }
    // 30000 ms gives share 0.5, so 90 + 63 = 153. Anything from 60000 ms up gives 216.
    const double share = std::min(1.0, *durationMs / VOICE_BUBBLE_WIDTH_CAP_MS);
    return int(std::floor(VOICE_BUBBLE_MIN_W + (VOICE_BUBBLE_MAX_W - VOICE_BUBBLE_MIN_W) * share + 0.5));
}

QString formatVoiceDuration(std::optional<double> durationMs)
{
    double ms = durationMs && std::isfinite(*durationMs) ? *durationMs : 0;
    if (ms < 0) {
        ms = 0;
    }
    // Seconds are rounded up: 1001 ms reads "0:02" and 61000 ms reads "1:01". Minutes are not
    // capped, so 3600 s reads "60:00".
    const qint64 seconds = qint64(std::ceil(ms / 1000));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString voiceCacheFileName(const QString &key)
{
    QString name = key;
    // Each UTF-16 unit is checked separately, so a character outside the basic plane becomes two
    // underscores. "a/b c" becomes "a_b_c", while dots survive, so ".." stays "..".
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.'
            || u == u'_' || u == u'-';
        if (!keep) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

QString formatFoundedAt(const QString &foundedAt)
{
    static const QString shownFormat = QStringLiteral("yyyy.MM.dd");
    const QString text = foundedAt.trimmed();
    // Only text with a "T" tries the timestamp parse. Converting to local time may move the shown
    // day across midnight.
    if (text.contains(QLatin1Char('T'))) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid()) {
            return at.toLocalTime().date().toString(shownFormat);
        }
    }
    // A timestamp that failed to parse also fails here and ends up shown with dots.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid()) {
        return day.toString(shownFormat);
    }
    QString shown = text;
    return shown.replace(QLatin1Char('-'), QLatin1Char('.'));
}

bool ticketCodeUsed(const std::optional<bool> &voided)
{
    // Only an explicit false gives false; a missing value or true gives true.
    return !(voided.has_value() && *voided == false);
}

bool isRemoteMediaUrl(const QString &address)
{
    // Strict mode makes malformed addresses invalid instead of repairing them. The scheme is
    // lowered so "HTTPS:" passes, and an address without a host fails.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace kelo::chat
