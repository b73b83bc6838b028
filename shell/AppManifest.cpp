/*
 * Supplies AppManifest's build-time values by turning the UTF-8 constants of the build settings
 * into QStrings; marketRegion narrows its value to two choices.
 */
#include "AppManifest.h"

#include <kelo/BuildSettings.h>

namespace kelo::shell {

QString AppManifest::name()
{
    return QString::fromUtf8(build::kAppName);
}

QString AppManifest::identifier()
{
    return QString::fromUtf8(build::kAppIdentifier);
}

QString AppManifest::frontendVersion()
{
    return QString::fromUtf8(build::kFrontendVersion);
}

QString AppManifest::buildNumber()
{
    return QString::fromUtf8(build::kBuildNumber);
}

QString AppManifest::marketRegion()
{
    const QString region = QString::fromUtf8(build::kMarketRegion);
    // Only the exact text "overseas" passes through; every other value becomes "cn".
    return region == u"overseas" ? region : QStringLiteral("cn");
}

} // namespace kelo::shell
