#pragma once

#include <QString>

namespace kelo::devserver {

class HttpRouter;
struct UpdateKeyPair;

// The update feed, from a folder holding release.json ({"version", "notes", "file", "pub_date"}) and
// the package file it names:
//  - GET /downloads/latest.json: the update manifest, with the package's address on this server
//    and the Base64 of "<file>.minisig" (an empty signature when there is none);
//  - GET /downloads/{name}: a file of the folder, by plain name.
// Without a folder both answer 404. The folder is read on every request, so a test can change it
// while the server runs.
void addUpdateRoutes(HttpRouter &router, const QString &updateDir, const QString &origin);

// Signs the package release.json names with `key`, writing "<file>.minisig" beside it. Throws
// std::runtime_error when release.json or the package is missing or unreadable.
void signPublishedPackage(const QString &updateDir, const UpdateKeyPair &key, qint64 timestamp);

} // namespace kelo::devserver
