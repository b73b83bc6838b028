#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelo::i18n::testing {

// One place where source code names a dictionary key with a literal.
struct KeyUse {
    enum class Kind {
        Key, // t("a.b"), I18n.t("a.b"), i18nKey: "a.b"
        PluralStem, // tp("a.b", n): needs "a.b_one" and "a.b_other"
        Prefix, // t("a." + name): needs at least one key starting with "a."
    };
    QString file;
    int line = 0;
    QString key;
    Kind kind = Kind::Key;
};

// The key uses in one source text.
QList<KeyUse> scanSource(const QString &text, const QString &file);

// The key uses in every C++, QML and script file under `root`, skipping hidden folders, build trees
// and the folders in `skippedDirs` (paths relative to `root`). `filesScanned`, when given, receives
// the relative path of every file read.
QList<KeyUse> scanTree(const QString &root, const QStringList &skippedDirs, QStringList *filesScanned = nullptr);

// The keys of a flat JSON object in the order they are written, repeats included (a JSON reader
// keeps only one of two equal keys).
QStringList keysAsWritten(const QString &jsonText);

} // namespace kelo::i18n::testing
