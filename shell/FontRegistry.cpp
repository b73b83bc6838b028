/*
 * Loads the design's bundled fonts and registers each one under its own family name.
 * withFamilyName rewrites a font's sfnt data in memory: it finds the "name" and "OS/2" entries in
 * the table directory and appends a new naming table, built by buildNameTable, at the end of the
 * file. It then points the "name" directory entry at the new table. registerDesignFonts applies
 * this to each face from designFaces, hands the result to QFontDatabase, and adds emoji and CJK
 * fallbacks for the family.
 */
#include "FontRegistry.h"

#include "ShellLogging.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QtEndian>

namespace kelo::shell {

namespace {

// Per the sfnt format, the offset table is 12 bytes, and each directory record is 16: tag,
// checksum, offset, length.
constexpr int kOffsetTableSize = 12;
constexpr int kTableRecordSize = 16;

// The read helpers do no bounds checks, so callers must make sure at + 2 or at + 4 is within data.
quint16 read16(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 read32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put16(QByteArray &out, quint16 value)
{
    char buffer[2];
    qToBigEndian(value, buffer);
    out.append(buffer, 2);
}

// Overwrites four bytes in place; the array must already be long enough.
void write32(QByteArray &data, qsizetype at, quint32 value)
{
    qToBigEndian(value, data.data() + at);
}

// A naming table (format 0) with Windows Unicode records for the family, style, unique, full and
// PostScript names.
QByteArray buildNameTable(const QString &family, const QString &style)
{
    // The PostScript name is the family without spaces, so "DM Mono" would become "DMMono".
    QString postScript = family;
    postScript.remove(QLatin1Char(' '));
    const QList<QPair<quint16, QString>> names = {
        {1, family},
        {2, style},
        {3, family},
        {4, family},
        {6, postScript},
    };

    QByteArray strings;
    QByteArray records;
    // Each string is written as big-endian UTF-16. Each record is 12 bytes, and its offset is
    // counted from the start of the string storage, so the strings follow one another in record
    // order.
    for (const auto &[nameId, text] : names) {
        QByteArray encoded;
        for (const QChar c : text) {
            put16(encoded, c.unicode());
        }
        put16(records, 3); // platform: Windows
        put16(records, 1); // encoding: Unicode BMP
        put16(records, 0x0409); // language: en-US
        put16(records, nameId);
        // The length is in bytes, two per UTF-16 unit: a 10-character family has length 20.
        put16(records, quint16(encoded.size()));
        put16(records, quint16(strings.size()));
        strings.append(encoded);
    }

    QByteArray table;
    put16(table, 0);
    put16(table, quint16(names.size()));
    // The string storage begins after the 6-byte header and the records: with 5 records that is 6
    // + 60 = 66.
    put16(table, quint16(6 + records.size()));
    table.append(records);
    table.append(strings);
    return table;
}

} // namespace

QList<FontRegistry::Face> FontRegistry::designFaces()
{
    return {
        {QStringLiteral(":/kelo/fonts/Silkscreen-Regular.ttf"), QStringLiteral("Silkscreen")},
        {QStringLiteral(":/kelo/fonts/Silkscreen-Bold.ttf"), QStringLiteral("Silkscreen-Bold")},
        {QStringLiteral(":/kelo/fonts/DMMono-Regular.ttf"), QStringLiteral("DMMono-Regular")},
        {QStringLiteral(":/kelo/fonts/DMMono-Medium.ttf"), QStringLiteral("DMMono-Medium")},
    };
}

QByteArray FontRegistry::withFamilyName(const QByteArray &font, const QString &family)
{
    if (font.size() < kOffsetTableSize) {
        return {};
    }
    // The number of tables sits at byte 4 of the offset table.
    const quint16 tableCount = read16(font, 4);
    // For example, 10 tables end the directory at 12 + 160 = 172 bytes; a file shorter than that
    // is rejected.
    const qsizetype directoryEnd = kOffsetTableSize + qsizetype(tableCount) * kTableRecordSize;
    if (directoryEnd > font.size()) {
        return {};
    }
    qsizetype nameRecord = -1;
    QString style = QStringLiteral("Regular");
    for (quint16 i = 0; i < tableCount; ++i) {
        const qsizetype record = kOffsetTableSize + qsizetype(i) * kTableRecordSize;
        const QByteArray tag = font.mid(record, 4);
        if (tag == "name") {
            nameRecord = record;
        } else if (tag == "OS/2") {
            // Keep the face's weight in its style name: the weight class sits 4 bytes into OS/2.
            const qsizetype os2 = read32(font, record + 8);
            // Needs the two weight bytes at offsets 4 and 5 inside the file; otherwise the style
            // stays "Regular".
            if (os2 + 6 <= font.size()) {
                const quint16 weight = read16(font, os2 + 4);
                // A weight class of 700 gives "Bold", 500 gives "Medium", and 400 gives "Regular".
                style = weight >= 600 ? QStringLiteral("Bold")
                                      : (weight >= 500 ? QStringLiteral("Medium") : QStringLiteral("Regular"));
            }
        }
    }
    // Without a naming table there is nothing to redirect, so the font is refused.
    if (nameRecord < 0) {
        return {};
    }

    // The new naming table goes at the end of the file, four-byte aligned; the directory entry
    // points at it and the old table is left unreferenced.
    QByteArray out = font;
    // Tables must start on a four-byte boundary, so the copy is padded with zeros first.
    while (out.size() % 4 != 0) {
        out.append('\0');
    }
    const QByteArray table = buildNameTable(family, style);
    const auto offset = quint32(out.size());
    out.append(table);
    while (out.size() % 4 != 0) {
        out.append('\0');
    }
    // The table checksum is the sum of the table's big-endian 32-bit words, with wrap-around. It
    // includes the zero padding, which adds nothing to the sum.
    quint32 checksum = 0;
    for (qsizetype i = offset; i < out.size(); i += 4) {
        checksum += read32(out, i);
    }
    // Fills the name record's checksum, offset and length fields at +4, +8 and +12. The length is
    // the unpadded table size.
    write32(out, nameRecord + 4, checksum);
    write32(out, nameRecord + 8, offset);
    write32(out, nameRecord + 12, quint32(table.size()));
    return out;
}

QStringList FontRegistry::registerDesignFonts()
{
    QStringList registered;
    for (const Face &face : designFaces()) {
        QFile file(face.resource);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcShell) << "missing font" << face.resource;
            continue;
        }
        const QByteArray renamed = withFamilyName(file.readAll(), face.family);
        // A font that withFamilyName refused gets the same -1 as a failed registration and is
        // skipped with a warning.
        const int id = renamed.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(renamed);
        if (id < 0) {
            qCWarning(lcShell) << "could not register font" << face.resource;
            continue;
        }
        // Records the family names that the font database actually reports for the new font.
        registered.append(QFontDatabase::applicationFontFamilies(id));
        // Colour emoji and Chinese come from the system's Noto faces; only our own families get
        // this fallback so the default family is left alone.
        QFont::insertSubstitutions(
            face.family, {QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans CJK SC")});
    }
    return registered;
}

} // namespace kelo::shell
