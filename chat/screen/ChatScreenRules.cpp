/*
 * Adapts the chat screen's pure rules to QML. Each invokable converts QML values (maps, ints,
 * doubles, null) into the C++ types the rule functions take, calls the function and converts the
 * result back. Nothing is stored between calls. A missing result reaches QML as null from anchorTo
 * and handleMentionBackspace, and as -1 from detectTypedAt, voiceCountdownSeconds and the composer
 * baseline.
 */
#include "chat/screen/ChatScreenRules.h"

#include "chat/screen/ComposerRules.h"
#include "chat/screen/MentionRules.h"
#include "chat/screen/MenuPlacement.h"
#include "chat/screen/MessageActions.h"
#include "chat/screen/VoiceRules.h"
#include "messaging/upload/VoiceHelpers.h"

#include <QUrl>
#include <cmath>

namespace kelo::chat {

// A parameter is added only when its value is non-empty and the text does not already contain its
// name followed by '='. The separator is '?' when the text has none yet and '&' after that.
// Example: href "/page", spaceNo "a b" and conversationId "c1" give
// "/page?spaceNo=a%20b&conversationId=c1".
QString cardPageHref(const QString &href, const QString &spaceNo, const QString &conversationId)
{
    QString out = href;
    const auto append = [&out](const QString &name, const QString &value) {
        out += out.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        out += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    if (!spaceNo.isEmpty() && !out.contains(QLatin1String("spaceNo="))) {
        append(QStringLiteral("spaceNo"), spaceNo);
    }
    if (!conversationId.isEmpty() && !out.contains(QLatin1String("conversationId="))) {
        append(QStringLiteral("conversationId"), conversationId);
    }
    return out;
}

QString ChatScreenRules::cardPageHref(const QString &href, const QString &spaceNo, const QString &conversationId) const
{
    return chat::cardPageHref(href, spaceNo, conversationId);
}

namespace {

// Null or invalid input gives none. Otherwise any of x, y, width and height that is missing or not
// numeric comes out as NaN, so a partial map still yields a rect.
std::optional<AnchorRect> anchorFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    const auto number = [&map](const char *key) {
        const QVariant field = map.value(QLatin1String(key));
        bool ok = false;
        const double result = field.toDouble(&ok);
        return ok ? result : std::nan("");
    };
    return AnchorRect {number("x"), number("y"), number("width"), number("height")};
}

// None becomes a QVariant holding nullptr, which QML reads as null.
QVariant anchorTo(const std::optional<AnchorRect> &anchor)
{
    if (!anchor) {
        return QVariant::fromValue(nullptr);
    }
    return QVariantMap {{QStringLiteral("x"), anchor->x}, {QStringLiteral("y"), anchor->y},
        {QStringLiteral("width"), anchor->width}, {QStringLiteral("height"), anchor->height}};
}

// Missing, non-numeric, NaN or infinite values give none, so the caller's default applies.
std::optional<double> optionalNumber(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

QVariant ChatScreenRules::visibleAnchorFromPress(
    double pageX, double pageY, double locationX, double locationY, double width, double height) const
{
    return anchorTo(computeVisibleAnchorFromTouch(pageX, pageY, locationX, locationY, width, height));
}

QVariant ChatScreenRules::measuredAnchor(const QVariant &measured, const QVariant &fallback) const
{
    return anchorTo(resolveMeasuredAnchor(anchorFrom(measured), anchorFrom(fallback)));
}

QVariantMap ChatScreenRules::menuPosition(const QVariantMap &anchor, double menuWidth, double menuHeight,
    double windowWidth, double windowHeight, const QVariantMap &options) const
{
    MenuPlacementOptions placement;
    // gap, sideMargin, safeTop and safeBottom keep MenuPlacementOptions' defaults when unset or
    // unusable; safeLeft and safeRight stay empty instead.
    placement.gap = optionalNumber(options, "gap").value_or(placement.gap);
    placement.sideMargin = optionalNumber(options, "sideMargin").value_or(placement.sideMargin);
    placement.safeTop = optionalNumber(options, "safeTop").value_or(placement.safeTop);
    placement.safeBottom = optionalNumber(options, "safeBottom").value_or(placement.safeBottom);
    placement.safeLeft = optionalNumber(options, "safeLeft");
    placement.safeRight = optionalNumber(options, "safeRight");
    // When anchorFrom yields none, a default-constructed AnchorRect is used.
    const AnchorRect rect = anchorFrom(anchor).value_or(AnchorRect {});
    const MenuPosition position = computeMessageActionMenuPosition(
        rect, QSizeF(menuWidth, menuHeight), QSizeF(windowWidth, windowHeight), placement);
    return {{QStringLiteral("left"), position.left}, {QStringLiteral("top"), position.top},
        {QStringLiteral("placement"), position.placement}, {QStringLiteral("pointerX"), position.pointerX}};
}

bool ChatScreenRules::isPlainEnterToSend(int key, int modifiers, bool composing) const
{
    // QML passes the modifiers as a plain int, which is turned back into flags here.
    return chat::isPlainEnterToSend(key, Qt::KeyboardModifiers(modifiers), composing);
}

QVariant ChatScreenRules::composerHeight(const QString &text, double contentHeight, double baseline) const
{
    // Any negative baseline means none yet, and none comes back as -1, so QML can pass the
    // returned baseline straight into the next call.
    const ComposerHeight next
        = nextComposerHeight(text, contentHeight, baseline >= 0 ? std::optional<double>(baseline) : std::nullopt);
    return QVariantMap {
        {QStringLiteral("height"), next.height}, {QStringLiteral("baseline"), next.baseline.value_or(-1)}};
}

bool ChatScreenRules::canSend(const QString &text, int imageCount, bool anyUploading, bool disabled) const
{
    return composerCanSend(text, imageCount, anyUploading, disabled);
}

QStringList ChatScreenRules::menuActions(const QVariantMap &target) const
{
    const QVariant quote = target.value(QStringLiteral("quote"));
    // Text counts as present only when non-empty, and a quote only when it is valid and not null.
    return messageMenuActions(!target.value(QStringLiteral("text")).toString().isEmpty(),
        target.value(QStringLiteral("canQuote")).toBool(), quote.isValid() && !quote.isNull(),
        target.value(QStringLiteral("canRecall")).toBool());
}

int ChatScreenRules::detectTypedAt(const QString &previous, const QString &next) const
{
    const auto at = chat::detectTypedAt(previous, next);
    // -1 when no at-sign was just typed.
    return at ? int(*at) : -1;
}

QVariantMap ChatScreenRules::insertMentionName(const QString &text, int atIndex, const QString &label) const
{
    const MentionEdit edit = chat::insertMentionName(text, atIndex, label);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), int(edit.cursor)}};
}

QVariant ChatScreenRules::handleMentionBackspace(
    const QString &previous, const QString &next, const QStringList &labels) const
{
    const auto edit = chat::handleMentionBackspace(previous, next, labels);
    if (!edit) {
        // Null when the backspace touched no mention.
        return QVariant::fromValue(nullptr);
    }
    return QVariantMap {{QStringLiteral("text"), edit->text}, {QStringLiteral("cursor"), int(edit->cursor)}};
}

bool ChatScreenRules::isVoiceCancelZone(double startY, double y) const
{
    return chat::isVoiceCancelZone(startY, y);
}

bool ChatScreenRules::isWithinVoicePressZone(double x, double y, double width, double height) const
{
    return chat::isWithinVoicePressZone(x, y, width, height);
}

double ChatScreenRules::meteringToLevel(double decibels) const
{
    return messaging::meteringToLevel(decibels);
}

double ChatScreenRules::smoothVoiceLevel(double shown, double target) const
{
    return chat::smoothVoiceLevel(shown, target);
}

int ChatScreenRules::voiceBarHeight(int index, double level, double elapsedMs) const
{
    return chat::voiceBarHeight(index, level, elapsedMs);
}

int ChatScreenRules::voiceCountdownSeconds(double elapsedMs, double maxMs) const
{
    // Both times are truncated to whole milliseconds before the rule runs; no countdown comes back
    // as -1.
    const auto seconds = chat::voiceCountdownSeconds(qint64(elapsedMs), qint64(maxMs));
    return seconds ? *seconds : -1;
}

QString ChatScreenRules::formatVoiceDuration(double durationMs) const
{
    return messaging::formatVoiceDuration(durationMs);
}

} // namespace kelo::chat
