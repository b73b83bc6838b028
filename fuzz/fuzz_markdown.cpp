// The agent's Markdown, as the chat renders it into blocks, and mention highlighting.
#include "chat/messages/MarkdownRenderer.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The offscreen platform lets the QGuiApplication start without a display, and the app must
    // exist before rendering. Being static, it lives for the whole fuzzing process.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The colours and mention names are fixed, so only the source text varies between runs.
    const kelo::chat::MarkdownColors colors {QStringLiteral("#1B1530"), QStringLiteral("#7C5CFF"),
        QStringLiteral("#F1EEF8"), QStringLiteral("#3A2F66"), QStringLiteral("#7C5CFF")};
    const QStringList mentions {QStringLiteral("@Rova"), QStringLiteral("@Mika")};
    (void)kelo::chat::renderMarkdown(source, colors, mentions);
    (void)kelo::chat::mentionRichText(source, mentions, colors.text, colors.mention);
    return 0;
}
