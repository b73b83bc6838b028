#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The message rules for QML (singleton `MessageRules`). Values arrive as plain JS objects: a row's
// `image` { url, width, height, ... }, `voice` { durationMs, ... }, `quotedMessage` { quoteState,
// contentPreview, messageType, ... }.
namespace kelo::chat {

class MessageRulesQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MessageRules)
    QML_SINGLETON

    Q_PROPERTY(int imageFallback READ imageFallback CONSTANT)
    Q_PROPERTY(int voiceLoadTimeoutMs READ voiceLoadTimeoutMs CONSTANT)
    Q_PROPERTY(int voiceWaveStepMs READ voiceWaveStepMs CONSTANT)

public:
    using QObject::QObject;

    static int imageFallback();
    static int voiceLoadTimeoutMs();
    static int voiceWaveStepMs();

    // { width, height } of the image bubble; absent, null or non-numeric sizes count as missing.
    Q_INVOKABLE static QVariantMap computeBubbleSize(const QVariant &width, const QVariant &height);
    Q_INVOKABLE static QString quoteStateFromDisplayStatus(const QString &displayStatus);
    // The state or null.
    Q_INVOKABLE static QVariant quoteStateOf(const QVariant &quote);
    // `translate` is called with a dictionary key (I18n.t).
    Q_INVOKABLE static QString resolveQuotePreview(const QVariant &quote, const QJSValue &translate);
    Q_INVOKABLE static bool isLightTextColor(const QString &color);
    // The text escaped for styled or rich text.
    Q_INVOKABLE static QString escapeText(const QString &text);
    // [{ text, mention }]
    Q_INVOKABLE static QVariantList splitMentions(const QString &text, const QStringList &labels);
    // The styled text of a message with highlighted mentions (empty labels: the escaped text).
    Q_INVOKABLE static QString mentionStyledText(
        const QString &text, const QStringList &labels, const QString &textColor, const QString &mentionColor);
    // The blocks of an agent message. `colors`: { text, link, codeBackground, codeText, mention }.
    Q_INVOKABLE static QVariantList renderMarkdown(
        const QString &text, const QVariantMap &colors, const QStringList &mentionLabels);
    Q_INVOKABLE static int voiceBubbleWidth(const QVariant &durationMs);
    Q_INVOKABLE static QString formatVoiceDuration(const QVariant &durationMs);
    Q_INVOKABLE static QString formatFoundedAt(const QString &foundedAt);
    // `voided` as given by the ticket (undefined, null, true or false).
    Q_INVOKABLE static bool ticketCodeUsed(const QVariant &voided);
};

} // namespace kelo::chat
