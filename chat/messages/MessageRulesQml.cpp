/*
 * Adapts the message rules and the markdown renderer for QML. Each static invokable unwraps JS
 * objects into QVariants and turns absent or mistyped fields into empty optionals. It then calls
 * the matching `kelo::chat` function and packs the result into a map, a list of maps, or null. The
 * constant properties expose the timing and fallback values from the rules header. The object
 * holds no state.
 */
#include "MessageRulesQml.h"

#include "MarkdownRenderer.h"
#include "MessageRules.h"

#include <QColor>

namespace kelo::chat {

namespace {

// What QML hands over: a JS object arrives wrapped as a QJSValue.
QVariant plainValue(const QVariant &value)
{
    // `toVariant` turns it into maps, lists and numbers, so the later `toMap` and type checks see
    // the real values.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        return value.value<QJSValue>().toVariant();
    }
    return value;
}

std::optional<double> number(const QVariant &input)
{
    const QVariant value = plainValue(input);
    // JS undefined arrives invalid and null arrives as a null variant; both count as missing.
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    // Only numeric types count, so a width sent as the string "120" is treated as missing and
    // gives the 160 fallback.
    const int type = value.typeId();
    const bool numeric = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
    if (!numeric) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // Only a real string is kept; a number or null becomes absent.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

int MessageRulesQml::imageFallback()
{
    return IMAGE_BUBBLE_FALLBACK;
}

int MessageRulesQml::voiceLoadTimeoutMs()
{
    return VOICE_LOAD_TIMEOUT_MS;
}

int MessageRulesQml::voiceWaveStepMs()
{
    return VOICE_WAVE_STEP_MS;
}

QVariantMap MessageRulesQml::computeBubbleSize(const QVariant &width, const QVariant &height)
{
    const BubbleSize size = chat::computeBubbleSize(number(width), number(height));
    return {{QStringLiteral("width"), size.width}, {QStringLiteral("height"), size.height}};
}

QString MessageRulesQml::quoteStateFromDisplayStatus(const QString &displayStatus)
{
    return chat::quoteStateFromDisplayStatus(displayStatus);
}

QVariant MessageRulesQml::quoteStateOf(const QVariant &quote)
{
    const std::optional<QString> state
        = chat::quoteStateOf(text(plainValue(quote).toMap(), QStringLiteral("quoteState")));
    // A QVariant holding nullptr reaches QML as JS null.
    return state ? QVariant(*state) : QVariant::fromValue(nullptr);
}

QString MessageRulesQml::resolveQuotePreview(const QVariant &quote, const QJSValue &translate)
{
    const QVariantMap map = plainValue(quote).toMap();
    QuotePreviewInput input;
    input.quoteState = text(map, QStringLiteral("quoteState"));
    input.contentPreview = text(map, QStringLiteral("contentPreview"));
    input.messageType = text(map, QStringLiteral("messageType"));
    return chat::resolveQuotePreview(input, [&translate](const QString &key) {
        // Without a callable translate, the key itself is shown, for example "chat.quoteRecalled".
        if (!translate.isCallable()) {
            return key;
        }
        return translate.call({QJSValue(key)}).toString();
    });
}

bool MessageRulesQml::isLightTextColor(const QString &color)
{
    return chat::isLightTextColor(color);
}

QString MessageRulesQml::escapeText(const QString &text)
{
    return escapeRichText(text);
}

QVariantList MessageRulesQml::splitMentions(const QString &text, const QStringList &labels)
{
    QVariantList out;
    for (const MentionSegment &segment : chat::splitMentions(text, labels)) {
        out.append(QVariantMap {{QStringLiteral("text"), segment.text}, {QStringLiteral("mention"), segment.mention}});
    }
    return out;
}

QString MessageRulesQml::mentionStyledText(
    const QString &text, const QStringList &labels, const QString &textColor, const QString &mentionColor)
{
    return mentionRichText(text, labels, textColor, mentionColor);
}

QVariantList MessageRulesQml::renderMarkdown(
    const QString &text, const QVariantMap &colors, const QStringList &mentionLabels)
{
    // Colours may arrive as QML colour values; rich text wants names, with alpha where there is one.
    const auto name = [&colors](const char *key) {
        // A value that is not a valid colour is passed on as its string form, unchanged.
        const QVariant value = colors.value(QLatin1String(key));
        const QColor color = value.value<QColor>();
        if (!color.isValid()) {
            return value.toString();
        }
        // Opaque red gives "#ff0000". Red at alpha 128 gives "rgba(255,0,0,0.502)", because alphaF
        // is 0.50196, printed to three significant digits.
        if (color.alpha() == 255) {
            return color.name(QColor::HexRgb);
        }
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alphaF(), 0, 'g', 3);
    };
    MarkdownColors palette;
    palette.text = name("text");
    palette.link = name("link");
    palette.codeBackground = name("codeBackground");
    palette.codeText = name("codeText");
    palette.mention = name("mention");
    // The palette carries names only, so every colour in `colors` is normalized here before
    // rendering.
    return chat::renderMarkdown(text, palette, mentionLabels);
}

int MessageRulesQml::voiceBubbleWidth(const QVariant &durationMs)
{
    return chat::voiceBubbleWidth(number(durationMs));
}

QString MessageRulesQml::formatVoiceDuration(const QVariant &durationMs)
{
    return chat::formatVoiceDuration(number(durationMs));
}

QString MessageRulesQml::formatFoundedAt(const QString &foundedAt)
{
    return chat::formatFoundedAt(foundedAt);
}

bool MessageRulesQml::ticketCodeUsed(const QVariant &voided)
{
    const QVariant value = plainValue(voided);
    // Only a real boolean is passed on. Undefined, null or the string "false" count as absent, so
    // the code shows as used.
    if (value.typeId() == QMetaType::Bool) {
        return chat::ticketCodeUsed(value.toBool());
    }
    return chat::ticketCodeUsed(std::nullopt);
}

} // namespace kelo::chat
