#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelo::devserver {

// The update-signing key pair and minisign signatures, made with libsodium (Ed25519).
//
// The public key is written as a minisign public-key file: "untrusted comment: minisign public key:
// <KEYID>", then Base64 of "Ed", the 8-byte key id and the 32-byte key. The secret key file is this
// service's own: a comment line, then Base64 of "Ed", the key id and the 64-byte secret key. It is
// written readable by its owner only and never leaves the machine.
struct UpdateKeyPair {
    QByteArray keyId; // 8 bytes
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes

    static UpdateKeyPair generate();
    QByteArray publicKeyFile() const;
    QByteArray secretKeyFile() const;
    // Reads a secret key file; nothing when it is not one.
    static std::optional<UpdateKeyPair> fromSecretKeyFile(const QByteArray &file);
};

// Signs `path` in minisign's prehashed form ("ED": the BLAKE2b-512 hash of the file is signed) with a
// trusted comment naming the file and the time; returns the four-line .minisig text, or nothing when
// the file cannot be read.
std::optional<QByteArray> signFileMinisign(const UpdateKeyPair &key, const QString &path, qint64 timestamp);

} // namespace kelo::devserver
