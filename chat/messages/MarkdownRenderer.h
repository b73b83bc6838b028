#pragma once

#include "chat/messages/MessageRules.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The agent's Markdown, turned into a small block model that QML draws.
//
// Every block is a map with a `kind`:
//   "paragraph" { html }                     "heading" { level (1..6), html }
//   "list" { ordered, items: [{ marker, blocks }] }
//   "quote" { blocks }                       "code" { text }   (plain text, never markup)
//   "table" { columns, aligns: ["left" | "center" | "right"], header: [html], rows: [[html]] }
//   "rule" {}
// `html` is Qt rich text built here from escaped text runs only: the message's own characters
// never become markup. Raw HTML in the source shows as text; pictures are dropped; bare addresses
// stay text. Text runs get typographic quotes and dashes, and mentions are highlighted.
namespace kelo::chat {

// The colours inline runs are drawn with, as colour names ("#RRGGBB" or "rgba(...)").
struct MarkdownColors {
    QString text;
    QString link;
    QString codeBackground;
    QString codeText;
    QString mention; // used only when `text` is not a light colour
    QString monoFamily = QStringLiteral("DMMono-Regular");
};

QVariantList renderMarkdown(const QString &source, const MarkdownColors &colors, const QStringList &mentionLabels);

// Escapes &, <, > and " for rich text (attributes are always written in double quotes).
QString escapeRichText(QStringView text);

// Smart quotes, dashes and the ellipsis for a run of prose. `previous` is the character before the
// run (a null QChar at the start of a block) and is updated to the run's last character.
QString applyTypography(QStringView text, QChar &previous);

// A text with its mentions in bold (and in `mentionColor` unless `textColor` is light), as rich
// text; the text is escaped and its line breaks kept.
QString mentionRichText(
    const QString &text, const QStringList &labels, const QString &textColor, const QString &mentionColor);

} // namespace kelo::chat
