/*
 * Checks the two built-in dictionaries against each other, against fixed expectations and against
 * the source tree. The dictionary checks cover equal key sets, per-namespace counts, known
 * namespaces, a single plural pair, no repeated or empty entries and matching placeholders. The
 * scanner is tested on snippets and on a temporary folder tree. Then the real tree under
 * KELO_SOURCE_DIR is scanned and every literal key use is checked against the Chinese dictionary.
 * That dictionary can stand for both because sameKeysInBothLanguages requires equal key sets.
 */
#include "KeyUsageScanner.h"

#include "core/i18n/Dictionary.h"
#include "core/i18n/Interpolate.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using kelo::i18n::Dictionary;
using kelo::i18n::testing::KeyUse;

// Registers the enum so it can be used as a QTest data column type.
Q_DECLARE_METATYPE(KeyUse::Kind)

namespace {

const Dictionary &chinese()
{
    // Loaded once on first use and shared by every test function.
    static const Dictionary dictionary = kelo::i18n::RESOURCES().value(QStringLiteral("zh-CN"));
    return dictionary;
}

const Dictionary &english()
{
    static const Dictionary dictionary = kelo::i18n::RESOURCES().value(QStringLiteral("en-US"));
    return dictionary;
}

QString nameSpaceOf(const QString &key)
{
    // "chat.typing" gives "chat". A key without a dot gives the whole key.
    return key.section(u'.', 0, 0);
}

QStringList sortedKeys(const Dictionary &dictionary)
{
    QStringList keys = dictionary.keys();
    keys.sort();
    return keys;
}

// Comparing these names, rather than the enum values, makes a failed comparison print a readable
// kind.
QString kindName(KeyUse::Kind kind)
{
    switch (kind) {
    case KeyUse::Kind::Key:
        return QStringLiteral("key");
    case KeyUse::Kind::PluralStem:
        return QStringLiteral("plural");
    case KeyUse::Kind::Prefix:
        return QStringLiteral("prefix");
    }
    return {};
}

// What a use needs of the reference dictionary; empty when it is satisfied.
QString missingFor(const KeyUse &use, const Dictionary &dictionary)
{
    // Returns the text to report: the key itself, the missing plural forms joined by ", ", or the
    // prefix followed by "…".
    switch (use.kind) {
    case KeyUse::Kind::Key:
        return dictionary.contains(use.key) ? QString() : use.key;
    case KeyUse::Kind::PluralStem: {
        QStringList missing;
        for (const QString &suffix : {QStringLiteral("_one"), QStringLiteral("_other")}) {
            if (!dictionary.contains(use.key + suffix)) {
                missing.append(use.key + suffix);
            }
        }
        return missing.join(QStringLiteral(", "));
    }
    case KeyUse::Kind::Prefix:
        // Linear search over all keys. The first key starting with the prefix satisfies the use.
        for (auto it = dictionary.keyBegin(); it != dictionary.keyEnd(); ++it) {
            if (it->startsWith(use.key)) {
                return {};
            }
        }
        return use.key + QStringLiteral("…");
    }
    // Reached only for a value outside the three kinds.
    return use.key;
}

} // namespace

class TestDictionaries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Exactly two locales must be built in.
        QCOMPARE(kelo::i18n::RESOURCES().keys().size(), 2);
    }

    void sameKeysInBothLanguages()
    {
        const QSet<QString> zh(chinese().keyBegin(), chinese().keyEnd());
        const QSet<QString> en(english().keyBegin(), english().keyEnd());
        // Set differences in both directions, sorted so the failure message is stable.
        QStringList onlyZh = (zh - en).values();
        QStringList onlyEn = (en - zh).values();
        onlyZh.sort();
        onlyEn.sort();
        QVERIFY2(onlyZh.isEmpty(), qPrintable(QStringLiteral("only in zh-CN: ") + onlyZh.join(u' ')));
        QVERIFY2(onlyEn.isEmpty(), qPrintable(QStringLiteral("only in en-US: ") + onlyEn.join(u' ')));
    }

    void keyCountPerNameSpace_data()
    {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<int>("count");
        // Expected key counts for the 22 namespaces. Adding or removing a key means updating its
        // count here. The counts add up to 486, which is the "(all)" row.
        const QList<std::pair<const char *, int>> expected {{"aiConsent", 4}, {"chat", 85}, {"common", 10},
            {"conversations", 15}, {"costume", 29}, {"desktop", 9}, {"desktopNotify", 1}, {"desktopUpdate", 8},
            {"gift", 23}, {"group", 36}, {"home", 2}, {"login", 25}, {"me", 39}, {"missions", 20}, {"zizu", 7},
            {"onboarding", 108}, {"privacy", 9}, {"push", 3}, {"reminder", 38}, {"scaffold", 7}, {"space", 4},
            {"tabs", 4}};
        int total = 0;
        for (const auto &[nameSpace, count] : expected) {
            QTest::newRow(nameSpace) << QString::fromLatin1(nameSpace) << count;
            total += count;
        }
        // An empty namespace selects every key. Together with onlyKnownNameSpaces, the total of
        // 486 catches keys outside the listed namespaces.
        QTest::newRow("(all)") << QString() << total;
    }

    void keyCountPerNameSpace()
    {
        QFETCH(QString, nameSpace);
        QFETCH(int, count);
        // Both locales must meet the same count.
        for (const Dictionary *dictionary : {&chinese(), &english()}) {
            const QStringList keys = sortedKeys(*dictionary);
            const qsizetype inSpace
                = nameSpace.isEmpty() ? keys.size() : std::count_if(keys.cbegin(), keys.cend(), [&](const QString &k) {
                      return nameSpaceOf(k) == nameSpace;
                  });
            QCOMPARE(inSpace, qsizetype(count));
        }
        QCOMPARE(english().size(), chinese().size());
    }

    void onlyKnownNameSpaces()
    {
        static const QSet<QString> known {"aiConsent", "chat", "common", "conversations", "costume", "desktop",
            "desktopNotify", "desktopUpdate", "gift", "group", "home", "login", "me", "missions", "zizu", "onboarding",
            "privacy", "push", "reminder", "scaffold", "space", "tabs"};
        for (const QString &key : sortedKeys(chinese())) {
            // The dot check also rejects a key that is only a namespace name such as "chat", since
            // its section would still be known.
            QVERIFY2(known.contains(nameSpaceOf(key)) && key.contains(u'.'), qPrintable(key));
        }
    }

    void onlyPluralPairIsItemCount()
    {
        QStringList plural;
        for (const QString &key : sortedKeys(chinese())) {
            if (key.endsWith(u"_one") || key.endsWith(u"_other")) {
                plural.append(key);
            }
        }
        // Any other key ending in _one or _other fails this test. The list is sorted, so the order
        // is fixed.
        QCOMPARE(plural, (QStringList {"common.itemCount_one", "common.itemCount_other"}));
    }

    // The JSON reader keeps one of two equal keys without a word, so a second entry would silently
    // replace a text. Read the files as written and look for repeats.
    void noKeyWrittenTwice_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("zh-CN") << "zh-CN";
        QTest::newRow("en-US") << "en-US";
    }

    void noKeyWrittenTwice()
    {
        QFETCH(QString, locale);
        // The dictionaries are read here from the resource files themselves, not through
        // RESOURCES().
        QFile file(QStringLiteral(":/kelo/i18n/%1.json").arg(locale));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList written = kelo::i18n::testing::keysAsWritten(QString::fromUtf8(file.readAll()));
        QStringList repeated;
        QSet<QString> keys;
        // Each repeat after the first occurrence is listed, so a key written three times appears
        // twice.
        for (const QString &key : written) {
            if (keys.contains(key)) {
                repeated.append(key);
            }
            keys.insert(key);
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(u' ')));
        // Every key the reader saw was found here, so the scan above covered the whole file.
        QCOMPARE(written.size(), kelo::i18n::RESOURCES().value(locale).size());
    }

    void noEmptyText()
    {
        for (const auto &[locale, dictionary] : {std::pair {"zh-CN", &chinese()}, std::pair {"en-US", &english()}}) {
            for (const QString &key : sortedKeys(*dictionary)) {
                // Text made only of whitespace also fails, because it is trimmed before the check.
                QVERIFY2(
                    !dictionary->value(key).trimmed().isEmpty(), qPrintable(QString::fromLatin1(locale) + u' ' + key));
            }
        }
    }

    void placeholdersMatchBetweenLanguages()
    {
        QStringList mismatched;
        // Only the sets of names are compared, so order and repeat counts of a placeholder may
        // differ between languages.
        for (const QString &key : sortedKeys(chinese())) {
            const QSet<QString> zh = kelo::i18n::placeholderNames(chinese().value(key));
            const QSet<QString> en = kelo::i18n::placeholderNames(english().value(key));
            if (zh != en) {
                QStringList zhNames = zh.values();
                QStringList enNames = en.values();
                zhNames.sort();
                enNames.sort();
                mismatched.append(
                    QStringLiteral("%1: zh {%2} en {%3}").arg(key, zhNames.join(u','), enNames.join(u',')));
            }
        }
        QVERIFY2(mismatched.isEmpty(), qPrintable(mismatched.join(u'\n')));
    }

    void scannerFindsKeyUses_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyUse::Kind>("kind");

        // Rows with an empty key expect no use to be found at all.
        QTest::newRow("QML singleton") << "text: I18n.t(\"chat.typing\")"
                                       << "chat.typing" << KeyUse::Kind::Key;
        QTest::newRow("QML with values") << "I18n.t(\"gift.recordLine\", { name: n })"
                                         << "gift.recordLine" << KeyUse::Kind::Key;
        QTest::newRow("C++ member, QStringLiteral") << "i18n->t(QStringLiteral(\"desktopNotify.newMessage\"))"
                                                    << "desktopNotify.newMessage" << KeyUse::Kind::Key;
        QTest::newRow("C++ u literal") << "m_i18n.t(u\"me.title\"_s)"
                                       << "me.title" << KeyUse::Kind::Key;
        QTest::newRow("spaces before the literal") << "t( \"tabs.me\" )"
                                                   << "tabs.me" << KeyUse::Kind::Key;
        QTest::newRow("plural") << "I18n.tp(\"common.itemCount\", n)"
                                << "common.itemCount" << KeyUse::Kind::PluralStem;
        QTest::newRow("composed key") << "I18n.t(\"costume.slot.\" + slot)"
                                      << "costume.slot." << KeyUse::Kind::Prefix;
        QTest::newRow("I18nText") << "I18nText { i18nKey: \"chat.empty\" }"
                                  << "chat.empty" << KeyUse::Kind::Key;
        QTest::newRow("not a call: at()") << "list.at(\"x\")"
                                          << "" << KeyUse::Kind::Key;
        QTest::newRow("not a call: format()") << "format(\"x\")"
                                              << "" << KeyUse::Kind::Key;
        QTest::newRow("not a call: tp_x()") << "tp_x(\"x\")"
                                            << "" << KeyUse::Kind::Key;
        QTest::newRow("not a literal") << "I18n.t(keyName)"
                                       << "" << KeyUse::Kind::Key;
    }

    void scannerFindsKeyUses()
    {
        QFETCH(QString, source);
        QFETCH(QString, key);
        QFETCH(KeyUse::Kind, kind);
        // Two lines before the use, so that the reported line is checked too.
        const QList<KeyUse> uses
            = kelo::i18n::testing::scanSource(QStringLiteral("// one\n// two\n") + source, "f.qml");
        if (key.isEmpty()) {
            // On failure, prints the first key found. value(0) gives a default KeyUse when the
            // list is empty.
            QVERIFY2(uses.isEmpty(), qPrintable(uses.value(0).key));
            return;
        }
        QCOMPARE(uses.size(), 1);
        QCOMPARE(uses[0].key, key);
        QCOMPARE(kindName(uses[0].kind), kindName(kind));
        QCOMPARE(uses[0].line, 3);
        QCOMPARE(uses[0].file, QStringLiteral("f.qml"));
    }

    // A tree with a bad key reports it with its file and line; build trees and hidden folders are not read.
    void scannerWalksTree()
    {
        // Only chat/, core/ and top.h should be read. build/ is a build tree, .git is hidden,
        // tests/i18n is in the skip list and notes.txt fails the name filters.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto write = [&root](const QString &relative, const QByteArray &content) {
            // For top.h the folder path is ".", so mkpath succeeds without creating anything.
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(relative).path()));
            QFile file(root.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when the QFile goes out of scope at the end of the lambda, before
            // the scan reads it.
            file.write(content);
        };
        write(QStringLiteral("chat/ChatScreen.qml"), "Item {\n  Text { text: I18n.t(\"chat.nope\") }\n}\n");
        write(QStringLiteral("core/Store.cpp"), "auto s = i18n.t(QStringLiteral(\"common.ok\"));\n");
        // The use sits inside a comment, yet it is still found, because the scanner does not skip
        // comments.
        write(QStringLiteral("top.h"), "// t(\"top.level\")\n");
        write(QStringLiteral("build/local/gen.cpp"), "t(\"in.build\");\n");
        write(QStringLiteral(".git/x.js"), "t(\"in.hidden\");\n");
        write(QStringLiteral("tests/i18n/tst.cpp"), "t(\"in.skipped\");\n");
        write(QStringLiteral("docs/notes.txt"), "t(\"not.source\");\n");

        QStringList files;
        const QList<KeyUse> uses = kelo::i18n::testing::scanTree(root.path(), {QStringLiteral("tests/i18n")}, &files);
        // Sorted because the depth-first walk does not list files in alphabetical order.
        files.sort();
        QCOMPARE(files, (QStringList {"chat/ChatScreen.qml", "core/Store.cpp", "top.h"}));
        QStringList seen;
        for (const KeyUse &use : uses) {
            seen.append(QStringLiteral("%1:%2 %3").arg(use.file).arg(use.line).arg(use.key));
        }
        seen.sort();
        QCOMPARE(
            seen, (QStringList {"chat/ChatScreen.qml:2 chat.nope", "core/Store.cpp:1 common.ok", "top.h:1 top.level"}));
    }

    void usesAreCheckedByKind_data()
    {
        QTest::addColumn<KeyUse::Kind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("missing");
        QTest::newRow("key present") << KeyUse::Kind::Key << "chat.typing"
                                     << "";
        QTest::newRow("key absent") << KeyUse::Kind::Key << "chat.nope"
                                    << "chat.nope";
        QTest::newRow("stem is not a key") << KeyUse::Kind::Key << "common.itemCount"
                                           << "common.itemCount";
        QTest::newRow("plural present") << KeyUse::Kind::PluralStem << "common.itemCount"
                                        << "";
        QTest::newRow("plural absent") << KeyUse::Kind::PluralStem << "chat.typing"
                                       << "chat.typing_one, chat.typing_other";
        QTest::newRow("prefix present") << KeyUse::Kind::Prefix << "costume.slot."
                                        << "";
        QTest::newRow("prefix absent") << KeyUse::Kind::Prefix << "costume.slots."
                                       << "costume.slots.…";
    }

    void usesAreCheckedByKind()
    {
        QFETCH(KeyUse::Kind, kind);
        QFETCH(QString, key);
        QFETCH(QString, missing);
        // Runs against the real Chinese dictionary, so the rows depend on keys such as chat.typing
        // and costume.slot.* existing in it.
        QCOMPARE(missingFor(KeyUse {QStringLiteral("f.qml"), 1, key, kind}, chinese()), missing);
    }

    void everyKeyUsedInSourcesExists()
    {
        QStringList files;
        const QList<KeyUse> uses
            = kelo::i18n::testing::scanTree(QStringLiteral(KELO_SOURCE_DIR), {QStringLiteral("tests/i18n")}, &files);
        // The scan must really have read the tree, or this test would pass on nothing.
        QVERIFY2(files.contains(QStringLiteral("core/i18n/I18nText.qml")), qPrintable(files.join(u' ')));
        QStringList problems;
        for (const KeyUse &use : uses) {
            const QString missing = missingFor(use, chinese());
            if (!missing.isEmpty()) {
                // Each problem names file, line and what is missing, e.g. "chat/X.qml:2: no
                // dictionary key chat.nope".
                problems.append(QStringLiteral("%1:%2: no dictionary key %3").arg(use.file).arg(use.line).arg(missing));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
