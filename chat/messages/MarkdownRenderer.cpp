/*
 * Turns Markdown into the block model by feeding md4c's callbacks to a Builder. enterBlock pushes
 * a Frame onto a stack; span and text callbacks append escaped rich text, or raw code, to the top
 * frame. leaveBlock pops the frame and adds it as a map to its parent, or to the enclosing list or
 * table for items, rows and cells. The bottom DOC frame's blocks are the result. Typography state
 * (the previous character) carries across the runs of a block and is reset at each new block and
 * at hard breaks.
 */
#include "MarkdownRenderer.h"

#include <QTextDocumentFragment>
#include <QVariantMap>
#include <md4c.h>

namespace kelo::chat {

QString escapeRichText(QStringView text)
{
    QString out;
    // Reserves an extra eighth for the entities, which are longer than the characters they
    // replace.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        // Of the quotes, only the double quote is escaped, because attributes are written in
        // double quotes; the apostrophe passes through.
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

bool opensQuote(QChar previous)
{
    // A quote opens at the start of a block or after white space.
    if (previous.isNull() || previous.isSpace()) {
        return true;
    }
    // After an opening bracket, a hyphen, an en or em dash, a slash or an opening curly quote, a
    // quote also opens; after anything else it closes.
    static const QString openers = QStringLiteral("([{<\u2013\u2014\u201C\u2018-/");
    return openers.contains(previous);
}

} // namespace

QString applyTypography(QStringView text, QChar &previous)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Three hyphens are tested before two, so "---" becomes one em dash. Example: "a--b" gives
        // a, en dash, b; "----" gives an em dash followed by a lone hyphen.
        if (c == QLatin1Char('-') && text.mid(i).startsWith(QLatin1String("---"))) {
            out += QChar(0x2014);
            i += 3;
        } else if (c == QLatin1Char('-') && text.mid(i).startsWith(QLatin1String("--"))) {
            out += QChar(0x2013);
            i += 2;
        } else if (c == QLatin1Char('.') && text.mid(i).startsWith(QLatin1String("..."))) {
            out += QChar(0x2026);
            i += 3;
        } else if (c == QLatin1Char('"')) {
            // Example: in say "hi" the first quote follows a space and opens, and the second
            // follows i and closes.
            out += opensQuote(previous) ? QChar(0x201C) : QChar(0x201D);
            ++i;
        } else if (c == QLatin1Char('\'')) {
            out += opensQuote(previous) ? QChar(0x2018) : QChar(0x2019);
            ++i;
        } else {
            out += c;
            ++i;
        }
        // previous tracks the output, not the input, so a quote after a converted dash sees the
        // dash, which is an opener.
        previous = out.back();
    }
    return out;
}

namespace {

QString mentionOpenTag(bool light, const QString &mentionColor)
{
    if (light) {
        return QStringLiteral("<b>");
    }
    // The colour is escaped because it is placed inside an attribute.
    return QStringLiteral("<b><font color=\"%1\">").arg(escapeRichText(mentionColor));
}

QString mentionCloseTag(bool light)
{
    return light ? QStringLiteral("</b>") : QStringLiteral("</font></b>");
}

// One block being built. Blocks that hold inline content collect rich text in `html`.
struct Frame {
    MD_BLOCKTYPE type = MD_BLOCK_DOC;
    QVariantList blocks; // DOC, QUOTE, LI: child blocks
    QVariantList items; // UL, OL: finished items
    QString html; // P, H, TH, TD, LI (text of a tight item)
    QString code; // CODE
    int level = 0; // H
    bool ordered = false; // OL
    unsigned start = 1; // OL
    QChar delimiter = QLatin1Char('.'); // OL
    // TABLE
    int columns = 0;
    QVariantList aligns;
    QVariantList header;
    QVariantList rows;
    bool inHead = false;
    QVariantList cells; // TR
    QString align; // TH, TD
};

class Builder {
public:
    // m_colors and m_labels are references, so a Builder must not outlive its arguments;
    // renderMarkdown keeps both alive for the whole parse.
    Builder(const MarkdownColors &colors, const QStringList &labels)
        : m_colors(colors)
        , m_labels(labels)
        , m_light(isLightTextColor(colors.text))
    {
        // This is the bottom DOC frame. No frame is pushed for MD_BLOCK_DOC and leaveBlock never
        // pops this one.
        m_stack.append(Frame {});
    }

    QVariantList result() const { return m_stack.isEmpty() ? QVariantList() : m_stack.first().blocks; }

    int enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        // Text already gathered in a tight list item becomes a paragraph before any nested block,
        // so the item's blocks keep their order.
        flushItemText();
        Frame frame;
        frame.type = type;
        switch (type) {
        case MD_BLOCK_H:
            frame.level = int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_OL: {
            const auto *ol = static_cast<MD_BLOCK_OL_DETAIL *>(detail);
            frame.ordered = true;
            frame.start = ol->start;
            // Any delimiter other than ')' is shown as '.'.
            frame.delimiter = QLatin1Char(ol->mark_delimiter == ')' ? ')' : '.');
            break;
        }
        case MD_BLOCK_TABLE:
            frame.columns = int(static_cast<MD_BLOCK_TABLE_DETAIL *>(detail)->col_count);
            break;
        // THEAD and TBODY get no frame. They only switch the innermost table between header and
        // body rows, and leaveBlock ignores them.
        case MD_BLOCK_THEAD:
            if (Frame *table = find(MD_BLOCK_TABLE)) {
                table->inHead = true;
            }
            return 0;
        case MD_BLOCK_TBODY:
            if (Frame *table = find(MD_BLOCK_TABLE)) {
                table->inHead = false;
            }
            return 0;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            frame.align = alignName(static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align);
            break;
        case MD_BLOCK_DOC:
            return 0;
        default:
            break;
        }
        // Each new block starts typography afresh, as at the start of a line.
        m_previous = QChar();
        m_stack.append(frame);
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type)
    {
        // Requiring at least two frames keeps the DOC frame from ever being popped.
        if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY || m_stack.size() < 2) {
            return 0;
        }
        flushItemText();
        Frame frame = m_stack.takeLast();
        Frame &parent = m_stack.last();
        switch (frame.type) {
        case MD_BLOCK_P:
        case MD_BLOCK_HTML:
            // Blank paragraphs are dropped.
            if (!frame.html.trimmed().isEmpty()) {
                addBlock(parent,
                    QVariantMap {{QStringLiteral("kind"), QStringLiteral("paragraph")},
                        {QStringLiteral("html"), frame.html.trimmed()}});
            }
            break;
        case MD_BLOCK_H:
            addBlock(parent,
                QVariantMap {{QStringLiteral("kind"), QStringLiteral("heading")},
                    {QStringLiteral("level"), frame.level}, {QStringLiteral("html"), frame.html.trimmed()}});
            break;
        case MD_BLOCK_HR:
            addBlock(parent, QVariantMap {{QStringLiteral("kind"), QStringLiteral("rule")}});
            break;
        case MD_BLOCK_CODE: {
            QString code = frame.code;
            // Only one trailing newline is removed from the code text.
            if (code.endsWith(QLatin1Char('\n'))) {
                code.chop(1);
            }
            addBlock(
                parent, QVariantMap {{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("text"), code}});
            break;
        }
        case MD_BLOCK_QUOTE:
            addBlock(parent,
                QVariantMap {
                    {QStringLiteral("kind"), QStringLiteral("quote")}, {QStringLiteral("blocks"), frame.blocks}});
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            addBlock(parent,
                QVariantMap {{QStringLiteral("kind"), QStringLiteral("list")},
                    {QStringLiteral("ordered"), frame.ordered}, {QStringLiteral("items"), frame.items}});
            break;
        case MD_BLOCK_LI:
            // An item whose parent is not a list is dropped.
            if (parent.type == MD_BLOCK_UL || parent.type == MD_BLOCK_OL) {
                // Ordered markers count on from the list's start. Example: start 3 with ')' gives
                // "3)", "4)", "5)" as items are appended. Unordered items get a bullet.
                const QString marker = parent.ordered
                    ? QString::number(parent.start + unsigned(parent.items.size())) + parent.delimiter
                    : QStringLiteral("\u2022");
                parent.items.append(
                    QVariantMap {{QStringLiteral("marker"), marker}, {QStringLiteral("blocks"), frame.blocks}});
            }
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            // Cells go into the enclosing row. Alignments are taken only from header cells, which
            // gives one per column.
            parent.cells.append(frame.html.trimmed());
            if (Frame *table = find(MD_BLOCK_TABLE); table && table->inHead) {
                table->aligns.append(frame.align);
            }
            break;
        case MD_BLOCK_TR:
            if (Frame *table = find(MD_BLOCK_TABLE)) {
                if (table->inHead) {
                    // A header row replaces any earlier one; body rows are appended.
                    table->header = frame.cells;
                } else {
                    table->rows.append(QVariant(frame.cells));
                }
            }
            break;
        case MD_BLOCK_TABLE:
            addBlock(parent,
                QVariantMap {{QStringLiteral("kind"), QStringLiteral("table")},
                    {QStringLiteral("columns"), frame.columns}, {QStringLiteral("aligns"), frame.aligns},
                    {QStringLiteral("header"), frame.header}, {QStringLiteral("rows"), frame.rows}});
            break;
        default:
            break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void *detail)
    {
        // m_dropDepth counts spans inside a picture, so every span in the alt text is skipped and
        // its leave is matched.
        if (m_dropDepth > 0 || type == MD_SPAN_IMG) {
            ++m_dropDepth; // a picture and everything inside it (its alt text) is dropped
            return 0;
        }
        switch (type) {
        case MD_SPAN_EM:
            appendHtml(QStringLiteral("<i>"));
            break;
        case MD_SPAN_STRONG:
            appendHtml(QStringLiteral("<b>"));
            break;
        case MD_SPAN_DEL:
            appendHtml(QStringLiteral("<s>"));
            break;
        case MD_SPAN_CODE:
            // No-break spaces pad the code on both sides. On a light text colour the code keeps
            // the text colour instead of codeText.
            appendHtml(QStringLiteral("<span style=\"font-family:'%1',monospace; font-size:13px; "
                                      "background-color:%2; color:%3\">&nbsp;")
                           .arg(escapeRichText(m_colors.monoFamily), escapeRichText(m_colors.codeBackground),
                               escapeRichText(m_light ? m_colors.text : m_colors.codeText)));
            // While m_codeDepth is above zero, prose skips mentions and typography and is only
            // escaped.
            ++m_codeDepth;
            break;
        case MD_SPAN_A: {
            const auto *a = static_cast<MD_SPAN_A_DETAIL *>(detail);
            // The link address is rebuilt from its parts with entities decoded, then escaped into
            // the href. On a light text colour links are white.
            const QString href = attributeText(a->href);
            appendHtml(
                QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">")
                    .arg(escapeRichText(href), escapeRichText(m_light ? QStringLiteral("#ffffff") : m_colors.link)));
            // While m_linkDepth is above zero, mentions are not highlighted.
            ++m_linkDepth;
            break;
        }
        default:
            break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type)
    {
        if (m_dropDepth > 0) {
            --m_dropDepth;
            return 0;
        }
        switch (type) {
        case MD_SPAN_EM:
            appendHtml(QStringLiteral("</i>"));
            break;
        case MD_SPAN_STRONG:
            appendHtml(QStringLiteral("</b>"));
            break;
        case MD_SPAN_DEL:
            appendHtml(QStringLiteral("</s>"));
            break;
        case MD_SPAN_CODE:
            appendHtml(QStringLiteral("&nbsp;</span>"));
            --m_codeDepth;
            break;
        case MD_SPAN_A:
            appendHtml(QStringLiteral("</a>"));
            --m_linkDepth;
            break;
        default:
            break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const MD_CHAR *data, MD_SIZE size)
    {
        if (m_dropDepth > 0) {
            return 0;
        }
        const QString run = QString::fromUtf8(data, qsizetype(size));
        Frame &top = m_stack.last();
        // Inside a code block every text type is kept raw in code, with NUL characters shown as
        // U+FFFD.
        if (top.type == MD_BLOCK_CODE) {
            top.code += type == MD_TEXT_NULLCHAR ? QString(QChar(0xFFFD)) : run;
            return 0;
        }
        switch (type) {
        case MD_TEXT_NULLCHAR:
            appendHtml(QString(QChar(0xFFFD)));
            break;
        case MD_TEXT_BR:
            appendHtml(QStringLiteral("<br/>"));
            // After a hard break a quote opens again, as at block start. A soft break becomes a
            // space and counts as one.
            m_previous = QChar();
            break;
        case MD_TEXT_SOFTBR:
            appendHtml(QStringLiteral(" "));
            m_previous = QLatin1Char(' ');
            break;
        case MD_TEXT_ENTITY:
            // Entities are decoded and then handled as prose, so a decoded quote gets typography
            // and the result is escaped again.
            appendProse(decodeEntity(run));
            break;
        case MD_TEXT_CODE:
            // Spaces in inline code become no-break spaces, so rich text neither collapses nor
            // wraps them.
            appendHtml(escapeRichText(run).replace(QLatin1Char(' '), QLatin1String("&nbsp;")));
            break;
        default: // normal text; raw HTML (never enabled) would be shown as text too
            appendProse(run);
            break;
        }
        return 0;
    }

private:
    static QString alignName(MD_ALIGN align)
    {
        switch (align) {
        case MD_ALIGN_CENTER:
            return QStringLiteral("center");
        case MD_ALIGN_RIGHT:
            return QStringLiteral("right");
        default:
            return QStringLiteral("left");
        }
    }

    static QString decodeEntity(const QString &entity)
    {
        // md4c hands over only well-formed entity references ("&name;", "&#123;", "&#x1F;").
        const QString decoded = QTextDocumentFragment::fromHtml(entity).toPlainText();
        // When Qt yields nothing, the reference is kept as written.
        return decoded.isEmpty() ? entity : decoded;
    }

    QString attributeText(const MD_ATTRIBUTE &attribute) const
    {
        QString out;
        // The offsets end with one equal to size. The loop stops there, and each part runs from
        // its offset to the next.
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_OFFSET begin = attribute.substr_offsets[i];
            const MD_OFFSET end = attribute.substr_offsets[i + 1];
            const QString part = QString::fromUtf8(attribute.text + begin, qsizetype(end - begin));
            out += attribute.substr_types[i] == MD_TEXT_ENTITY ? decodeEntity(part) : part;
        }
        return out;
    }

    Frame *find(MD_BLOCKTYPE type)
    {
        // Searches from the top, so the innermost table is found.
        for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
            if (m_stack[i].type == type) {
                return &m_stack[i];
            }
        }
        return nullptr;
    }

    // The text of a tight list item becomes a paragraph of its own before a nested block starts.
    void flushItemText()
    {
        Frame &top = m_stack.last();
        if (top.type == MD_BLOCK_LI && !top.html.trimmed().isEmpty()) {
            top.blocks.append(QVariantMap {
                {QStringLiteral("kind"), QStringLiteral("paragraph")}, {QStringLiteral("html"), top.html.trimmed()}});
            top.html.clear();
        }
    }

    static void addBlock(Frame &parent, const QVariantMap &block) { parent.blocks.append(block); }

    void appendHtml(const QString &html) { m_stack.last().html += html; }

    void appendProse(const QString &run)
    {
        if (m_codeDepth > 0) {
            appendHtml(escapeRichText(run));
            return;
        }
        // Inside a link the run is one plain segment; elsewhere splitMentions separates mentions
        // from prose using the labels.
        const QList<MentionSegment> segments
            = m_linkDepth > 0 ? QList<MentionSegment> {{run, false}} : splitMentions(run, m_labels);
        for (const MentionSegment &segment : segments) {
            if (segment.mention) {
                appendHtml(mentionOpenTag(m_light, m_colors.mention) + escapeRichText(segment.text)
                    + mentionCloseTag(m_light));
                // A mention skips typography but becomes the previous character for the text after
                // it.
                m_previous = segment.text.back();
            } else {
                appendHtml(escapeRichText(applyTypography(segment.text, m_previous)));
            }
        }
    }

    const MarkdownColors &m_colors;
    const QStringList &m_labels;
    const bool m_light;
    QList<Frame> m_stack;
    QChar m_previous;
    int m_dropDepth = 0;
    int m_codeDepth = 0;
    int m_linkDepth = 0;
};

} // namespace

QVariantList renderMarkdown(const QString &source, const MarkdownColors &colors, const QStringList &mentionLabels)
{
    Builder builder(colors, mentionLabels);
    MD_PARSER parser {};
    // md4c expects abi_version 0 for this parser structure.
    parser.abi_version = 0;
    // Tables and strikethrough are enabled; MD_FLAG_NOHTML makes md4c treat raw HTML as text.
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOHTML;
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
        return static_cast<Builder *>(self)->enterBlock(type, detail);
    };
    parser.leave_block
        = [](MD_BLOCKTYPE type, void *, void *self) { return static_cast<Builder *>(self)->leaveBlock(type); };
    parser.enter_span = [](MD_SPANTYPE type, void *detail, void *self) {
        return static_cast<Builder *>(self)->enterSpan(type, detail);
    };
    parser.leave_span
        = [](MD_SPANTYPE type, void *, void *self) { return static_cast<Builder *>(self)->leaveSpan(type); };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *self) {
        return static_cast<Builder *>(self)->text(type, text, size);
    };
    // md4c parses UTF-8, and text runs are converted back with fromUtf8.
    const QByteArray utf8 = source.toUtf8();
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &builder) != 0) {
        // The parser gave up (out of memory): show the message as one plain paragraph.
        QChar previous;
        // The fallback applies typography and escaping, but no mentions and no Markdown.
        return {QVariantMap {{QStringLiteral("kind"), QStringLiteral("paragraph")},
            {QStringLiteral("html"),
                escapeRichText(applyTypography(source, previous)).replace(QLatin1Char('\n'), QLatin1String("<br/>"))}}};
    }
    return builder.result();
}

QString mentionRichText(
    const QString &text, const QStringList &labels, const QString &textColor, const QString &mentionColor)
{
    // Whether the text colour is light decides the mention tags, as in the Markdown path.
    const bool light = isLightTextColor(textColor);
    QString out;
    for (const MentionSegment &segment : splitMentions(text, labels)) {
        // Each segment is escaped before its newlines become <br>, so no markup from the text
        // survives. No typography is applied here.
        const QString escaped = escapeRichText(segment.text).replace(QLatin1Char('\n'), QLatin1String("<br>"));
        out += segment.mention ? mentionOpenTag(light, mentionColor) + escaped + mentionCloseTag(light) : escaped;
    }
    return out;
}

} // namespace kelo::chat
