#pragma once

#include "Semver.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace kelo::shell {

// The update manifest published at the update endpoint:
//
//     {"version": "0.3.7", "notes": "…", "pub_date": "2026-12-15T10:00:00Z",
//      "platforms": {"linux-x86_64": {"url": "https://…/kelo-0.3.7-linux-x86_64",
//                                     "signature": "<Base64 of the .minisig file>"}}}
//
// Only the entry of this program's platform is read.
struct UpdateRelease {
    Semver version;
    QString notes;
    QString pubDate;
    QUrl url;
    QByteArray signatureFile; // the decoded .minisig text
};

// Where an address may be fetched from: https always; plain http only for a loopback host, and only
// when `allowLoopbackHttp` (the local profile).
bool isAllowedUpdateAddress(const QUrl &url, bool allowLoopbackHttp);

// This build's platform key in the manifest ("linux-x86_64", "darwin-aarch64", ...).
QString updatePlatformKey();

// Parses the manifest; throws std::runtime_error naming what is wrong.
UpdateRelease parseUpdateManifest(const QByteArray &json, const QString &platform, bool allowLoopbackHttp);

} // namespace kelo::shell
