#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class QIODevice;

// minisign signatures, checked with libsodium (Ed25519).
//
// A public key is the two-line minisign key file (a comment line, then Base64 of "Ed", an 8-byte key
// id and the 32-byte key); the build embeds it as Base64 of that whole file. A signature file has four
// lines: an untrusted comment; Base64 of the algorithm ("ED": the signed message is the BLAKE2b-512
// hash of the file; "Ed": the file itself), the key id and the 64-byte signature; the trusted
// comment; and Base64 of the global signature over the file signature followed by the trusted
// comment's text. A file is accepted only when both signatures verify with the key whose id the
// signature names.
namespace kelo::shell::minisign {

struct PublicKey {
    std::array<unsigned char, 8> keyId {};
    std::array<unsigned char, 32> key {};
};

struct Signature {
    bool prehashed = true; // "ED"
    std::array<unsigned char, 8> keyId {};
    std::array<unsigned char, 64> signature {};
    QByteArray trustedComment; // the text after "trusted comment: "
    std::array<unsigned char, 64> globalSignature {};
};

// Parses the two-line key file. Nothing for anything else.
std::optional<PublicKey> parsePublicKeyFile(const QByteArray &file);
// Parses Base64 of the key file (the embedded form: 152 characters for a standard key file).
std::optional<PublicKey> parsePublicKey(const QString &base64OfFile);
// Parses the four-line signature file.
std::optional<Signature> parseSignature(const QByteArray &file);

// Why a file was refused, or nothing when it verifies.
std::optional<QString> verifyData(const PublicKey &key, const Signature &signature, const QByteArray &data);
// The same for a file read from `device` from its current position to its end. The prehashed form
// streams; the legacy form reads the file into memory, so `maxLegacyBytes` bounds it.
std::optional<QString> verifyDevice(
    const PublicKey &key, const Signature &signature, QIODevice &device, qint64 maxLegacyBytes = 64 * 1024 * 1024);

// The key id as minisign prints it (16 upper-case hex digits of the little-endian number).
QString keyIdText(const std::array<unsigned char, 8> &keyId);

} // namespace kelo::shell::minisign
