#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kelo::shell {

// A semantic version "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]" (build metadata is kept but never
// compared). A leading "v" is accepted.
struct Semver {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList prerelease;
    QString build;

    static std::optional<Semver> parse(const QString &text);
    QString toString() const;
};

// Semantic-version precedence: negative, zero or positive.
int compare(const Semver &a, const Semver &b);

inline bool operator<(const Semver &a, const Semver &b)
{
    return compare(a, b) < 0;
}

} // namespace kelo::shell
