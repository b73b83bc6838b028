#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The chat screen's plain rules as QML sees them: the message menu's anchor and placement, and the
// text composer's Enter, height and send rules. Stateless.
namespace kelo::chat {

// The in-app address a card's "newPage" entry opens: `href` with `spaceNo` (when known and the link
// names none yet) and then `conversationId` (when the link names none) appended as query
// parameters, both URL-encoded.
QString cardPageHref(const QString &href, const QString &spaceNo, const QString &conversationId);

class ChatScreenRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {x, y, width, height} of the pressed bubble, or null.
    Q_INVOKABLE QVariant visibleAnchorFromPress(
        double pageX, double pageY, double locationX, double locationY, double width, double height) const;
    // The fallback when given, else the measurement when usable, else null.
    Q_INVOKABLE QVariant measuredAnchor(const QVariant &measured, const QVariant &fallback) const;
    // {left, top, placement, pointerX} for a menu of the given size over `anchor` ({x, y, width,
    // height}); `options` may hold gap, sideMargin, safeTop, safeBottom, safeLeft, safeRight.
    Q_INVOKABLE QVariantMap menuPosition(const QVariantMap &anchor, double menuWidth, double menuHeight,
        double windowWidth, double windowHeight, const QVariantMap &options = {}) const;

    Q_INVOKABLE bool isPlainEnterToSend(int key, int modifiers, bool composing) const;
    // {height, baseline}; a baseline of -1 means none yet.
    Q_INVOKABLE QVariant composerHeight(const QString &text, double contentHeight, double baseline) const;
    Q_INVOKABLE QString cardPageHref(const QString &href, const QString &spaceNo, const QString &conversationId) const;
    Q_INVOKABLE bool canSend(const QString &text, int imageCount, bool anyUploading, bool disabled) const;

    // The message menu's actions for an action target ({text, quote, canQuote, canRecall}).
    Q_INVOKABLE QStringList menuActions(const QVariantMap &target) const;

    // Typed mentions: the index of a just-typed at-sign or -1; {text, cursor} of a chosen name; the
    // text without a mention that one backspace touched, as {text, cursor}, or null.
    Q_INVOKABLE int detectTypedAt(const QString &previous, const QString &next) const;
    Q_INVOKABLE QVariantMap insertMentionName(const QString &text, int atIndex, const QString &label) const;
    Q_INVOKABLE QVariant handleMentionBackspace(
        const QString &previous, const QString &next, const QStringList &labels) const;

    // Hold to talk: the cancel zone, the zone that keeps a press, and the overlay's level drawing.
    Q_INVOKABLE bool isVoiceCancelZone(double startY, double y) const;
    Q_INVOKABLE bool isWithinVoicePressZone(double x, double y, double width, double height) const;
    Q_INVOKABLE double meteringToLevel(double decibels) const;
    Q_INVOKABLE double smoothVoiceLevel(double shown, double target) const;
    Q_INVOKABLE int voiceBarHeight(int index, double level, double elapsedMs) const;
    // Seconds left in the last ten, or -1 (the elapsed time shows).
    Q_INVOKABLE int voiceCountdownSeconds(double elapsedMs, double maxMs) const;
    Q_INVOKABLE QString formatVoiceDuration(double durationMs) const;
};

} // namespace kelo::chat
