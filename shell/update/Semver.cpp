/*
 * Parses semantic versions with one anchored regular expression and orders them by
 * semantic-version precedence. Core numbers have no leading zeros and at most ten digits,
 * pre-release identifiers are kept as a list for comparison, and build metadata is stored and
 * printed but never compared.
 */
#include "Semver.h"

#include <QRegularExpression>

namespace kelo::shell {

namespace {

const QRegularExpression &pattern()
{
    // Ten digits at most keeps every core number within quint64; numeric pre-release identifiers
    // have no leading zeros, and the others must contain a letter or hyphen.
    static const QRegularExpression re(QStringLiteral(
        R"(^v?(0|[1-9]\d{0,9})\.(0|[1-9]\d{0,9})\.(0|[1-9]\d{0,9}))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
        R"((?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)"));
    return re;
}

bool isNumeric(const QString &identifier)
{
    for (const QChar c : identifier) {
        if (!c.isDigit()) {
            return false;
        }
    }
    return true;
}

int compareIdentifiers(const QString &a, const QString &b)
{
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an && bn) {
        // No leading zeros: the longer number is the larger one.
        if (a.size() != b.size()) {
            // E.g. "10" and "9": lengths 2 and 1, so "10" is larger.
            return a.size() < b.size() ? -1 : 1;
        }
        // Digit strings of equal length compare lexically in numeric order; only the sign of the
        // result is used.
        return a.compare(b);
    }
    if (an != bn) {
        // E.g. "1" ranks below "alpha".
        return an ? -1 : 1; // numbers sort before words
    }
    return a.compare(b);
}

template <typename T> int cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::optional<Semver> Semver::parse(const QString &text)
{
    // Overlong text is refused before the regular expression runs.
    if (text.size() > 256) {
        return std::nullopt;
    }
    const auto m = pattern().match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    Semver v;
    v.major = m.captured(1).toULongLong();
    v.minor = m.captured(2).toULongLong();
    v.patch = m.captured(3).toULongLong();
    // Without a pre-release part the list stays empty, which compare treats as a release.
    if (m.capturedLength(4) > 0) {
        v.prerelease = m.captured(4).split(QLatin1Char('.'));
    }
    v.build = m.captured(5);
    return v;
}

QString Semver::toString() const
{
    QString out = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!prerelease.isEmpty()) {
        out += QLatin1Char('-') + prerelease.join(QLatin1Char('.'));
    }
    if (!build.isEmpty()) {
        out += QLatin1Char('+') + build;
    }
    return out;
}

int compare(const Semver &a, const Semver &b)
{
    if (int c = cmp(a.major, b.major)) {
        return c;
    }
    if (int c = cmp(a.minor, b.minor)) {
        return c;
    }
    if (int c = cmp(a.patch, b.patch)) {
        return c;
    }
    // A version without pre-release identifiers ranks above any pre-release of it.
    if (a.prerelease.isEmpty() || b.prerelease.isEmpty()) {
        // A release has an empty list (true), so it ranks higher: 1.0.0 against 1.0.0-rc.1 gives
        // cmp(true, false), which is 1; two releases give 0.
        return cmp(a.prerelease.isEmpty(), b.prerelease.isEmpty());
    }
    for (qsizetype i = 0; i < qMin(a.prerelease.size(), b.prerelease.size()); ++i) {
        if (int c = compareIdentifiers(a.prerelease.at(i), b.prerelease.at(i))) {
            return c;
        }
    }
    // Equal leading identifiers leave the shorter list lower: 1.0.0-alpha ranks below
    // 1.0.0-alpha.1.
    return cmp(a.prerelease.size(), b.prerelease.size());
}

} // namespace kelo::shell
