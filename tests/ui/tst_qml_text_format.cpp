// A source check over the product's QML: every Text states its textFormat, and markup formats are
// used only where the markup is built from escaped runs. A Text left at its default (AutoText) draws
// a name or a message that happens to contain a tag as rich text, with links and remote pictures.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Files whose markup Texts build their text from escaped pieces (MessageRules.escapeText, the
// Markdown renderer, escaped dictionary texts). A new file on this list needs the same care.
const QStringList kMarkupAllowed = {
    QStringLiteral("chat/manage/qml/DmCreateConfirmSheet.qml"),
    QStringLiteral("chat/messages/qml/MarkdownBlocks.qml"),
    QStringLiteral("chat/messages/qml/MarkdownTable.qml"),
    QStringLiteral("chat/messages/qml/MentionText.qml"),
    QStringLiteral("chat/messages/qml/MessageBubble.qml"),
    QStringLiteral("chat/messages/qml/QuotedMessageBlock.qml"),
    QStringLiteral("frame/qml/PhoneLoginScreen.qml"),
    QStringLiteral("frame/qml/PrivacyConsentModal.qml"),
};

struct TextBlock {
    int line = 0;
    QString format; // empty: not stated
};

QString withoutComment(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String("//"));
    return at < 0 ? line : line.left(at);
}

// The Text elements of a QML file ("Text {", "component X: Text {", "name: Text {") with the
// textFormat each states at its own level.
QList<TextBlock> textBlocks(const QString &source)
{
    static const QRegularExpression opener(
        QStringLiteral(R"(^\s*(?:component\s+\w+\s*:\s*|[\w.]+\s*:\s*)?Text\s*\{\s*$)"));
    static const QRegularExpression format(QStringLiteral(R"(^\s*textFormat\s*:\s*(.+?)\s*$)"));
    const QStringList lines = source.split(QLatin1Char('\n'));
    QList<TextBlock> blocks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!opener.match(lines.at(i)).hasMatch()) {
            continue;
        }
        TextBlock block;
        block.line = int(i + 1);
        int depth = 0;
        for (qsizetype j = i; j < lines.size(); ++j) {
            const QString code = withoutComment(lines.at(j));
            if (j > i && depth == 1) {
                const QRegularExpressionMatch m = format.match(code);
                if (m.hasMatch()) {
                    block.format = m.captured(1);
                }
            }
            depth += int(code.count(QLatin1Char('{')) - code.count(QLatin1Char('}')));
            if (depth <= 0) {
                break;
            }
        }
        blocks.append(block);
    }
    return blocks;
}

QStringList productQmlFiles(const QDir &root)
{
    static const QStringList skipped
        = {QStringLiteral("tests"), QStringLiteral("build"), QStringLiteral("bench"), QStringLiteral("tools")};
    QStringList files;
    QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!skipped.contains(relative.section(QLatin1Char('/'), 0, 0)) && !relative.startsWith(QLatin1Char('.'))) {
            files << relative;
        }
    }
    files.sort();
    return files;
}

} // namespace

class TestQmlTextFormat : public QObject {
    Q_OBJECT

private slots:
    void theScannerSeesEveryKindOfText()
    {
        const QList<TextBlock> blocks = textBlocks(QStringLiteral("Item {\n"
                                                                  "    Text {\n"
                                                                  "        text: name\n"
                                                                  "        Text {\n"
                                                                  "            textFormat: Text.RichText\n"
                                                                  "        }\n"
                                                                  "    }\n"
                                                                  "    component Line: Text {\n"
                                                                  "        textFormat: Text.PlainText // why\n"
                                                                  "    }\n"
                                                                  "    contentItem: Text {\n"
                                                                  "    }\n"
                                                                  "}\n"));
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(blocks.at(0).line, 2);
        QCOMPARE(blocks.at(0).format, QString()); // the nested Text's format is its own
        QCOMPARE(blocks.at(1).format, QStringLiteral("Text.RichText"));
        QCOMPARE(blocks.at(2).format, QStringLiteral("Text.PlainText"));
        QCOMPARE(blocks.at(3).format, QString());
    }

    void everyTextStatesItsFormat()
    {
        const QDir root(QStringLiteral(KELO_SOURCE_DIR));
        const QStringList files = productQmlFiles(root);
        QVERIFY2(files.size() > 20, qPrintable(root.path())); // the scan found the sources
        QStringList faults;
        for (const QString &relative : files) {
            QFile file(root.filePath(relative));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            for (const TextBlock &block : textBlocks(source)) {
                const QString where = relative + QLatin1Char(':') + QString::number(block.line);
                if (block.format.isEmpty()) {
                    faults << where + QStringLiteral(": no textFormat (use Text.PlainText)");
                } else if (block.format != QLatin1String("Text.PlainText") && !kMarkupAllowed.contains(relative)) {
                    faults << where + QStringLiteral(": ") + block.format
                            + QStringLiteral(" outside the files that escape their markup");
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlTextFormat)
#include "tst_qml_text_format.moc"
