/*
 * Finds dictionary keys written as string literals in source text and records each with its file,
 * its 1-based line and how it must be checked. Two regular expressions do the matching: one for
 * t/tp calls and one for i18nKey properties. scanTree walks a folder tree by hand, passes each
 * readable source file to scanSource and gathers the results. keysAsWritten takes object keys out
 * of JSON text in written order without parsing it, so repeated keys stay visible.
 */
#include "KeyUsageScanner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kelo::i18n::testing {

namespace {

// t( / tp( as a whole word (so at(), format() and the like never match), an optional Qt string
// wrapper or literal prefix, then the literal and whether it continues with "+".
const QRegularExpression &callPattern()
{
    // Built once as a function-local static. Group 1 is the function name, group 2 the literal's
    // text and group 3 a trailing plus. A literal holding a backslash or a quote does not match,
    // so such a call is not recorded at all.
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?<![\w$])(tp|t)\s*\(\s*(?:QStringLiteral\s*\(\s*|QLatin1String(?:View)?\s*\(\s*|u8?)?)re"
                       R"re("([^"\\\n]*)"(?:\s*\)|_s|_L1)?(\s*\+)?)re"));
    return pattern;
}

const QRegularExpression &elementPattern()
{
    // \b before i18nKey keeps names such as myi18nKey from matching. Group 2 marks a literal
    // continued with "+".
    static const QRegularExpression pattern(QStringLiteral(R"re(\bi18nKey\s*:\s*"([^"\\\n]*)"(\s*\+)?)re"));
    return pattern;
}

int lineOf(const QString &text, qsizetype offset)
{
    // Counts the newlines before the match start, so an offset on the first line gives 1. A match
    // after two lines of text gives 3.
    return static_cast<int>(QStringView(text).left(offset).count(u'\n')) + 1;
}

bool isSkippedDir(const QString &name, const QString &relative, const QStringList &skippedDirs)
{
    // `name` is the folder's own name and `relative` its path under the root. A skippedDirs entry
    // must equal that path exactly, e.g. "tests/i18n" with no trailing slash.
    return name.startsWith(u'.') || name == u"build" || name.startsWith(u"build-") || skippedDirs.contains(relative);
}

} // namespace

QList<KeyUse> scanSource(const QString &text, const QString &file)
{
    QList<KeyUse> uses;
    // All calls are collected before any i18nKey use, so the result is not in text order.
    for (auto it = callPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        KeyUse use {file, lineOf(text, match.capturedStart(0)), match.captured(2), KeyUse::Kind::Key};
        // A trailing plus takes precedence over tp, so tp("a." + x) is recorded as a Prefix.
        if (match.capturedLength(3) > 0) {
            use.kind = KeyUse::Kind::Prefix;
        } else if (match.captured(1) == u"tp") {
            use.kind = KeyUse::Kind::PluralStem;
        }
        uses.append(use);
    }
    for (auto it = elementPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        uses.append({file, lineOf(text, match.capturedStart(0)), match.captured(1),
            match.capturedLength(2) > 0 ? KeyUse::Kind::Prefix : KeyUse::Kind::Key});
    }
    return uses;
}

QList<KeyUse> scanTree(const QString &root, const QStringList &skippedDirs, QStringList *filesScanned)
{
    static const QStringList sourceFilters {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
        QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.mjs")};
    const QDir rootDir(root);
    QList<KeyUse> uses;
    // Folders are walked by hand so that build trees are never entered at all.
    QStringList pending {rootDir.absolutePath()};
    while (!pending.isEmpty()) {
        // Taking the last pending folder makes the walk depth-first, so the results are not in
        // alphabetical order across folders.
        const QDir dir(pending.takeLast());
        const QFileInfoList subdirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &subdir : subdirs) {
            // Symbolic-link folders are never followed, which also keeps link cycles from looping
            // the walk.
            if (!subdir.isSymLink()
                && !isSkippedDir(subdir.fileName(), rootDir.relativeFilePath(subdir.filePath()), skippedDirs)) {
                pending.append(subdir.filePath());
            }
        }
        for (const QFileInfo &info : dir.entryInfoList(sourceFilters, QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            // An unreadable file is skipped silently and is not added to filesScanned.
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString relative = rootDir.relativeFilePath(info.filePath());
            if (filesScanned != nullptr) {
                filesScanned->append(relative);
            }
            uses.append(scanSource(QString::fromUtf8(file.readAll()), relative));
        }
    }
    return uses;
}

QStringList keysAsWritten(const QString &jsonText)
{
    // JSON strings in order (an escaped quote never ends one); a string followed by a colon is a key.
    static const QRegularExpression string(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"(\s*:)?)re"));
    QStringList keys;
    for (auto it = string.globalMatch(jsonText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(2) > 0) {
            keys.append(match.captured(1));
        }
    }
    return keys;
}

} // namespace kelo::i18n::testing
