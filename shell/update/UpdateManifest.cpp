/*
 * Validates a downloaded update manifest and turns it into an UpdateRelease. parseUpdateManifest
 * reads the JSON root and passes each field through text(), which rejects a missing required key,
 * a non-string value or an over-long one. It then takes the entry for the given platform key, in
 * the form updatePlatformKey builds, and checks the package address with isAllowedUpdateAddress.
 * Every rejection goes through refuse, so callers see one std::runtime_error type with a common
 * prefix and the reason.
 */
#include "UpdateManifest.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <stdexcept>

namespace kelo::shell {

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw std::runtime_error(("the update manifest is not valid: " + why).toStdString());
}

// A null value counts as absent, so an optional key set to null gives an empty string rather than
// an error. The length limit counts QString units, which are UTF-16 code units.
QString text(const QJsonObject &object, const char *key, qsizetype maxLength, bool required)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        if (required) {
            refuse(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        }
        return {};
    }
    if (!value.isString() || value.toString().size() > maxLength) {
        refuse(QStringLiteral("\"%1\" must be a text of at most %2 characters").arg(QLatin1String(key)).arg(maxLength));
    }
    return value.toString();
}

// "localhost" is matched by name and never resolved. Any other host must be an IP literal: a name
// that is not an address gives a null QHostAddress and therefore false.
bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedUpdateAddress(const QUrl &url, bool allowLoopbackHttp)
{
    // Relative addresses, addresses without a host and addresses carrying user info are refused
    // before the scheme is looked at.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    // Any scheme other than https or http, such as file or ftp, ends here as false.
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

QString updatePlatformKey()
{
    // Kernels other than linux, darwin and winnt keep the product type as the OS part. For
    // example, on Apple silicon the kernel "darwin" and the architecture "arm64" give
    // "darwin-aarch64".
    QString os = QSysInfo::productType();
    if (QSysInfo::kernelType() == QLatin1String("linux")) {
        os = QStringLiteral("linux");
    } else if (QSysInfo::kernelType() == QLatin1String("darwin")) {
        os = QStringLiteral("darwin");
    } else if (QSysInfo::kernelType() == QLatin1String("winnt")) {
        os = QStringLiteral("windows");
    }
    QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("arm64")) {
        arch = QStringLiteral("aarch64");
    }
    return os + QLatin1Char('-') + arch;
}

UpdateRelease parseUpdateManifest(const QByteArray &json, const QString &platform, bool allowLoopbackHttp)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        refuse(QStringLiteral("it is not a JSON object"));
    }
    const QJsonObject root = doc.object();
    UpdateRelease release;
    const QString version = text(root, "version", 256, true);
    const auto parsed = Semver::parse(version);
    if (!parsed) {
        refuse(QStringLiteral("\"version\" is not a semantic version"));
    }
    release.version = *parsed;
    release.notes = text(root, "notes", 20000, false);
    release.pubDate = text(root, "pub_date", 64, false);

    // toObject() yields an empty object for a missing or non-object value. A missing "platforms"
    // key, a missing platform entry, a non-object entry and an empty {} therefore all end in the
    // same refusal.
    const QJsonObject entry = root.value(QLatin1String("platforms")).toObject().value(platform).toObject();
    if (entry.isEmpty()) {
        refuse(QStringLiteral("there is no package for %1").arg(platform));
    }
    // StrictMode leaves a malformed address invalid instead of correcting it, so
    // isAllowedUpdateAddress then rejects it.
    release.url = QUrl(text(entry, "url", 2048, true), QUrl::StrictMode);
    if (!isAllowedUpdateAddress(release.url, allowLoopbackHttp)) {
        refuse(QStringLiteral("the package address must be https"));
    }
    // Decoding aborts on any character outside the Base64 alphabet. An empty decoded result is
    // refused as well, so an empty "signature" string cannot pass.
    const auto signature = QByteArray::fromBase64Encoding(
        text(entry, "signature", 4096, true).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.isEmpty()) {
        refuse(QStringLiteral("the package has no signature"));
    }
    release.signatureFile = *signature;
    return release;
}

} // namespace kelo::shell
