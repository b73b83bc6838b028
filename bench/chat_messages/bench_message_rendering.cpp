// What a chat of many messages costs before anything is drawn: the agent's Markdown as blocks,
// people's texts with mentions, and the image bubble sizes.
#include "chat/messages/MarkdownRenderer.h"
#include "chat/messages/MessageRules.h"

#include <QTest>

using namespace kelo::chat;

namespace {

// One reply covers a heading, a table with left, centre and right aligned columns, a numbered list
// with a nested bullet, a quote, struck text, inline and fenced code, a link and a mention of a
// given label.
const QString kAgentReply
    = QStringLiteral("## Snack plan\n\nHey @Amy, here's the \"plan\" -- short...\n\n"
                     "| Day | Snack | Shells |\n|:--|:--:|--:|\n| Mon | shrimp | 3 |\n| Tue | crab & fish | 10 |\n\n"
                     "1. Buy **shrimp**\n2. Feed *Rova*\n   - twice\n\n> Octopi love ~~salad~~ fish.\n\n"
                     "Run `feed --now` or:\n\n```\nfor (const snack of basket) feed(snack);\n```\n\nMore at [the "
                     "guide](https://example.com).");

MarkdownColors colors()
{
    MarkdownColors c;
    c.text = QStringLiteral("#15131f");
    c.link = QStringLiteral("#5a50c0");
    c.codeBackground = QStringLiteral("#f4f2f7");
    c.codeText = QStringLiteral("#232030");
    c.mention = QStringLiteral("#5a50c0");
    return c;
}

} // namespace

class BenchMessageRendering : public QObject {
    Q_OBJECT

private slots:
    // One agent reply with every block kind.
    void markdownReply()
    {
        // Built before QBENCHMARK so the palette and labels are not part of the timed repeats.
        const MarkdownColors palette = colors();
        const QStringList labels {QStringLiteral("Amy"), QStringLiteral("Bo Lee")};
        QVariantList blocks;
        QBENCHMARK
        {
            blocks = renderMarkdown(kAgentReply, palette, labels);
        }
        // Checked after the loop so the result is used and the reply is known to give several
        // blocks.
        QVERIFY(blocks.size() > 5);
    }

    // 5,000 short people's texts with mentions, as a long chat's rows would need them.
    void mentionTexts5000()
    {
        QStringList texts;
        for (int i = 0; i < 5000; ++i) {
            // Each text differs by its number and holds two mentions, one label with a space, and
            // the characters < > & around them.
            texts << QStringLiteral("message %1 for @Amy and @Bo Lee <ok> & more").arg(i);
        }
        // Rova is never mentioned, so one label always goes unmatched.
        const QStringList labels {QStringLiteral("Amy"), QStringLiteral("Bo Lee"), QStringLiteral("Rova")};
        qsizetype total = 0;
        QBENCHMARK
        {
            total = 0;
            for (const QString &text : texts) {
                total += mentionRichText(text, labels, QStringLiteral("#15131f"), QStringLiteral("#5a50c0")).size();
            }
        }
        QVERIFY(total > 0);
    }

    void bubbleSizes5000()
    {
        int sum = 0;
        QBENCHMARK
        {
            sum = 0;
            for (int i = 1; i <= 5000; ++i) {
                // Width and height move in opposite ways: i = 1 gives 1 by 5000, i = 2500 gives
                // 2500 by 2501, i = 5000 gives 5000 by 1, so tall, square and wide images are all
                // measured.
                sum += computeBubbleSize(double(i), double(5001 - i)).width;
            }
        }
        QVERIFY(sum > 0);
    }
};

QTEST_MAIN(BenchMessageRendering)
#include "bench_message_rendering.moc"
