// The agent's Markdown as the block model the bubbles draw.
#include "chat/messages/MarkdownRenderer.h"

#include <QTest>
#include <QVariantMap>

using namespace kelo::chat;

namespace {

// Palette for dark text; its hex values reappear verbatim in the expected HTML below, such as the
// link colour in links() and the code colours in typography().
MarkdownColors darkText()
{
    MarkdownColors colors;
    colors.text = QStringLiteral("#15131f");
    colors.link = QStringLiteral("#5a50c0");
    colors.codeBackground = QStringLiteral("#f4f2f7");
    colors.codeText = QStringLiteral("#232030");
    colors.mention = QStringLiteral("#5a50c0");
    return colors;
}

// Light text keeps the link and mention colours but has white text and a translucent code
// background; the links and mentions tests expect links and mentions to follow the white text
// instead of these colours.
MarkdownColors lightText()
{
    MarkdownColors colors = darkText();
    colors.text = QStringLiteral("#ffffff");
    colors.codeBackground = QStringLiteral("rgba(255,255,255,0.18)");
    return colors;
}

// By default no mention labels are known and the dark palette is used.
QVariantList render(const QString &source, const QStringList &labels = {}, const MarkdownColors &colors = darkText())
{
    return renderMarkdown(source, colors, labels);
}

// Returns the single block, or an empty map with a warning when the count is not one, so a wrong
// count shows up as comparisons against empty values.
QVariantMap only(const QVariantList &blocks)
{
    if (blocks.size() != 1) {
        qWarning() << "expected one block, got" << blocks;
        return {};
    }
    return blocks.first().toMap();
}

// Joins each block's "kind" with commas, such as "heading,paragraph,list", so a block sequence can
// be compared in one line.
QString kinds(const QVariantList &blocks)
{
    QStringList out;
    for (const QVariant &block : blocks) {
        out << block.toMap().value(QStringLiteral("kind")).toString();
    }
    return out.join(QLatin1Char(','));
}

} // namespace

// Each test renders Markdown into a block list in which every block shown is a map with a "kind";
// text blocks carry an "html" string with the inline markup already converted and escaped.
class TestMarkdown : public QObject {
    Q_OBJECT

private slots:
    // The delimiter row sets each column's alignment (":--" left, ":-:" center, "--:" right), and
    // cells get the same inline rendering as paragraphs, so **shrimp** becomes <b> and "<" becomes
    // &lt;.
    void table()
    {
        const QVariantMap block = only(render(QStringLiteral("| Day | Snack | Cost |\n"
                                                             "|:----|:-----:|-----:|\n"
                                                             "| Mon | **shrimp** | 3 |\n"
                                                             "| Tue | a < b | 10 |\n")));
        QCOMPARE(block.value("kind").toString(), QStringLiteral("table"));
        QCOMPARE(block.value("columns").toInt(), 3);
        QCOMPARE(block.value("aligns").toStringList(), (QStringList {"left", "center", "right"}));
        QCOMPARE(block.value("header").toStringList(), (QStringList {"Day", "Snack", "Cost"}));
        const QVariantList rows = block.value("rows").toList();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toStringList(), (QStringList {"Mon", "<b>shrimp</b>", "3"}));
        QCOMPARE(rows[1].toStringList(), (QStringList {"Tue", "a &lt; b", "10"}));
    }

    // Code text stays raw: no entity escaping, no typography, and only one trailing line break
    // removed, so a fence holding "x" and an empty line gives "x" plus one newline. Indented code
    // loses its four-space indent on every line.
    void codeBlocks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("code");
        QTest::newRow("fenced, markup kept as text") << "```cpp\nint a = b < c && d;\n<b>not bold</b>\n```"
                                                     << "int a = b < c && d;\n<b>not bold</b>";
        QTest::newRow("only one trailing line break removed") << "```\nx\n\n```"
                                                              << "x\n";
        QTest::newRow("indented") << "    let x = 1;\n    x--;\n"
                                  << "let x = 1;\nx--;";
        QTest::newRow("no typography inside") << "```\n\"a\" -- b...\n```"
                                              << "\"a\" -- b...";
    }
    // Code blocks hold plain text under "text", not "html", which is why the angle brackets in
    // these rows are expected unescaped.
    void codeBlocks()
    {
        QFETCH(QString, source);
        QFETCH(QString, code);
        const QVariantMap block = only(render(source));
        QCOMPARE(block.value("kind").toString(), QStringLiteral("code"));
        QCOMPARE(block.value("text").toString(), code);
    }

    // The link address is escaped for an attribute, so "&" becomes &amp; and the double quotes
    // become &quot;, and each link gets an inline colour from the palette and an underline.
    void links()
    {
        const QString html = only(render(QStringLiteral("Open [the docs](https://example.com/?a=1&b=\"2\") now")))
                                 .value("html")
                                 .toString();
        QCOMPARE(html,
            QStringLiteral("Open <a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" "
                           "style=\"color:#5a50c0; text-decoration:underline\">the docs</a> now"));
        // On light text the link is white.
        const QString light
            = only(render(QStringLiteral("[x](https://a.example)"), {}, lightText())).value("html").toString();
        QVERIFY2(light.contains(QLatin1String("color:#ffffff")), qPrintable(light));
    }

    // Only bracketed links become anchors; bare https and www addresses stay as plain text.
    void bareAddressesStayText()
    {
        const QString html
            = only(render(QStringLiteral("see https://example.com and www.example.com"))).value("html").toString();
        QVERIFY2(!html.contains(QLatin1String("<a")), qPrintable(html));
        QVERIFY(html.contains(QLatin1String("https://example.com")));
    }

    // A picture goes with its alt text and title, leaving the spaces on either side, so "before "
    // and " after" join with two spaces.
    void picturesAreDropped()
    {
        const QString html = only(render(QStringLiteral("before ![a cat](https://x.example/cat.png \"t\") after")))
                                 .value("html")
                                 .toString();
        QCOMPARE(html, QStringLiteral("before  after"));
        // A paragraph with nothing but a picture leaves no block at all.
        QCOMPARE(
            kinds(render(QStringLiteral("![only](https://x.example/p.png)\n\ntext"))), QStringLiteral("paragraph"));
        // A linked picture leaves an empty link, nothing of the picture.
        const QString linked
            = only(render(QStringLiteral("x [![alt](a.png)](https://a.example)"))).value("html").toString();
        QVERIFY2(!linked.contains(QLatin1String("alt")) && !linked.contains(QLatin1String("img")), qPrintable(linked));
    }

    // Raw HTML is escaped rather than passed through. Going by the rows, the typography pass still
    // turns "--" into a dash inside a comment, and entities decode to characters that are escaped
    // again when they are markup-special.
    void rawHtmlIsText_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("html");
        QTest::newRow("inline tags") << "a <b>bold</b> <img src=x onerror=alert(1)>"
                                     << "a &lt;b&gt;bold&lt;/b&gt; &lt;img src=x onerror=alert(1)&gt;";
        // The lines of an HTML block join with spaces, as soft line breaks do in a paragraph.
        QTest::newRow("html block") << "<div>\n<script>alert(1)</script>\n</div>"
                                    << "&lt;div&gt; &lt;script&gt;alert(1)&lt;/script&gt; &lt;/div&gt;";
        QTest::newRow("comment") << "x <!-- hidden --> y"
                                 << "x &lt;!– hidden –&gt; y";
        QTest::newRow("entities decode to text, not markup") << "&lt;b&gt; &amp; &copy; &#60;i&#62;"
                                                             << "&lt;b&gt; &amp; \u00A9 &lt;i&gt;";
        QTest::newRow("plain specials") << "a < b & c > d"
                                        << "a &lt; b &amp; c &gt; d";
    }
    void rawHtmlIsText()
    {
        QFETCH(QString, source);
        QFETCH(QString, html);
        QCOMPARE(only(render(source)).value("html").toString(), html);
    }

    // Straight quotes become curly ones by position, "--" an en dash, "---" an em dash and "..."
    // an ellipsis. Inline code is exempt: its quotes stay &quot; and it is padded with &nbsp; on
    // both sides inside a monospace span using the palette's code colours.
    void typography_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("html");
        QTest::newRow("double quotes") << "say \"hi\" now"
                                       << "say \u201Chi\u201D now";
        QTest::newRow("apostrophe and single quotes") << "it's 'fine'"
                                                      << "it\u2019s \u2018fine\u2019";
        QTest::newRow("dashes") << "a -- b --- c"
                                << "a \u2013 b \u2014 c";
        QTest::newRow("ellipsis") << "wait..."
                                  << "wait\u2026";
        // A quote directly after closing emphasis is taken as a closing quote.
        QTest::newRow("quote after emphasis closes") << "*a*\""
                                                     << "<i>a</i>\u201D";
        QTest::newRow("not inside inline code") << "`\"--\"` ok"
                                                << "<span style=\"font-family:'DMMono-Regular',monospace; "
                                                   "font-size:13px; background-color:#f4f2f7; color:#232030\">"
                                                   "&nbsp;&quot;--&quot;&nbsp;</span> ok";
    }
    void typography()
    {
        QFETCH(QString, source);
        QFETCH(QString, html);
        QCOMPARE(only(render(source)).value("html").toString(), html);
    }

    // The longest matching label wins, so "Amy Lee" is chosen over "Amy" and the "!" stays outside
    // the mention.
    void mentions()
    {
        const QStringList labels {QStringLiteral("Amy"), QStringLiteral("Amy Lee")};
        QCOMPARE(only(render(QStringLiteral("hi @Amy Lee!"), labels)).value("html").toString(),
            QStringLiteral("hi <b><font color=\"#5a50c0\">@Amy Lee</font></b>!"));
        // Light text: white bold, no colour of its own.
        QCOMPARE(only(render(QStringLiteral("hi @Amy"), labels, lightText())).value("html").toString(),
            QStringLiteral("hi <b>@Amy</b>"));
        // A label with markup characters is escaped like any text.
        QCOMPARE(only(render(QStringLiteral("@<x> hi"), {QStringLiteral("<x>")})).value("html").toString(),
            QStringLiteral("<b><font color=\"#5a50c0\">@&lt;x&gt;</font></b> hi"));
    }

    // Six blocks of five kinds in one document. The ordered list keeps its start number, so the
    // markers read "3." and "4."; the nested bullet list sits inside the second item's own blocks
    // with a bullet marker; and the quote holds its own paragraph block.
    void structure()
    {
        const QVariantList blocks = render(QStringLiteral("# Title\n\n"
                                                          "Some *text* and ~~gone~~.\n\n"
                                                          "3. three\n4. four\n   - nested\n\n"
                                                          "> quoted **line**\n\n"
                                                          "---\n\n"
                                                          "###### small"));
        QCOMPARE(kinds(blocks), QStringLiteral("heading,paragraph,list,quote,rule,heading"));
        QCOMPARE(blocks[0].toMap().value("level").toInt(), 1);
        QCOMPARE(blocks[0].toMap().value("html").toString(), QStringLiteral("Title"));
        QCOMPARE(blocks[1].toMap().value("html").toString(), QStringLiteral("Some <i>text</i> and <s>gone</s>."));

        const QVariantMap list = blocks[2].toMap();
        QVERIFY(list.value("ordered").toBool());
        const QVariantList items = list.value("items").toList();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toMap().value("marker").toString(), QStringLiteral("3."));
        QCOMPARE(items[1].toMap().value("marker").toString(), QStringLiteral("4."));
        const QVariantList second = items[1].toMap().value("blocks").toList();
        QCOMPARE(kinds(second), QStringLiteral("paragraph,list"));
        QCOMPARE(second[0].toMap().value("html").toString(), QStringLiteral("four"));
        const QVariantMap nested = second[1].toMap();
        QVERIFY(!nested.value("ordered").toBool());
        QCOMPARE(nested.value("items").toList().first().toMap().value("marker").toString(), QStringLiteral("\u2022"));

        const QVariantList quoted = blocks[3].toMap().value("blocks").toList();
        QCOMPARE(kinds(quoted), QStringLiteral("paragraph"));
        QCOMPARE(quoted[0].toMap().value("html").toString(), QStringLiteral("quoted <b>line</b>"));
        // blocks[4] is the rule; the last heading gets level 6 from its six "#" marks.
        QCOMPARE(blocks[5].toMap().value("level").toInt(), 6);
    }

    // A single newline is a soft break that becomes a space, while two trailing spaces before a
    // newline make a <br/>.
    void lineBreaks()
    {
        QCOMPARE(only(render(QStringLiteral("one\ntwo  \nthree"))).value("html").toString(),
            QStringLiteral("one two<br/>three"));
    }

    // Empty or whitespace-only input gives no blocks at all, not an empty paragraph.
    void emptyAndWhitespace()
    {
        QVERIFY(render(QString()).isEmpty());
        QVERIFY(render(QStringLiteral("  \n\n ")).isEmpty());
    }

    // mentionRichText escapes the whole text, mentions included, and turns newlines into <br>.
    // With a text colour of "#FFF" the mention is bold without a colour of its own, so upper-case
    // short hex counts as white text here.
    void mentionRichTextEscapes()
    {
        QCOMPARE(mentionRichText(QStringLiteral("<b>@Rova</b> & co\nbye"), {QStringLiteral("Rova")},
                     QStringLiteral("#15131f"), QStringLiteral("#5a50c0")),
            QStringLiteral("&lt;b&gt;<b><font color=\"#5a50c0\">@Rova</font></b>&lt;/b&gt; &amp; co<br>bye"));
        QCOMPARE(mentionRichText(QStringLiteral("@Rova"), {QStringLiteral("Rova")}, QStringLiteral("#FFF"),
                     QStringLiteral("#5a50c0")),
            QStringLiteral("<b>@Rova</b>"));
    }
};

// QTEST_MAIN creates an application object before the slots run.
QTEST_MAIN(TestMarkdown)
#include "tst_markdown.moc"
