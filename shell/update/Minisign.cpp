/*
 * Parses minisign key and signature files into fixed-size arrays and checks files against them
 * with libsodium's Ed25519 and BLAKE2b. Parsing is strict: exact line counts, exact decoded sizes,
 * Base64 that fails on any bad character and a length cap on comment lines. Both verify functions
 * first require a started library and matching key ids, then check the file signature, over the
 * BLAKE2b-512 hash for the prehashed form or the bytes themselves otherwise, then the global
 * signature that binds the trusted comment. A refusal is returned as a reason; nothing means the
 * file verified.
 */
#include "Minisign.h"

#include <QIODevice>
#include <QList>
#include <sodium.h>

#include <cstring>

namespace kelo::shell::minisign {

namespace {

constexpr char kUntrusted[] = "untrusted comment:";
// The trusted prefix includes its trailing space, which parseSignature cuts off along with the
// prefix.
constexpr char kTrusted[] = "trusted comment: ";
constexpr qsizetype kMaxCommentBytes = 1024;

bool sodiumReady()
{
    // sodium_init runs once, on first use; a failed start is remembered and every later check
    // refuses.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Splits a key or signature file into its lines (LF or CRLF); a final newline is optional.
QList<QByteArray> lines(const QByteArray &file)
{
    // E.g. "a\r\nb\n" splits into "a\r", "b" and "", the empty last part is dropped and the CR
    // chopped, giving "a" and "b"; only one trailing empty part is dropped, so "a\n\n" keeps a
    // blank line and fails the line count.
    QList<QByteArray> out = file.split('\n');
    if (!out.isEmpty() && out.last().isEmpty()) {
        out.removeLast();
    }
    for (QByteArray &line : out) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return out;
}

std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    // AbortOnBase64DecodingErrors makes any character outside the Base64 alphabet a failure
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

template <std::size_t N> void copyInto(std::array<unsigned char, N> &out, const QByteArray &from, qsizetype at)
{
    // Copies exactly N bytes from offset `at`; callers check the decoded size first, so the bytes
    // exist.
    std::memcpy(out.data(), from.constData() + at, N);
}

bool verifyDetached(const PublicKey &key, const unsigned char *signature, const unsigned char *message, size_t length)
{
    return crypto_sign_verify_detached(signature, message, length, key.key.data()) == 0;
}

// The second step, shared by both forms: the trusted comment is bound to the file's signature.
std::optional<QString> verifyGlobal(const PublicKey &key, const Signature &signature)
{
    // The global message is the 64-byte file signature followed by the trusted comment's bytes.
    QByteArray global(reinterpret_cast<const char *>(signature.signature.data()), 64);
    global.append(signature.trustedComment);
    if (!verifyDetached(key, signature.globalSignature.data(), reinterpret_cast<const unsigned char *>(global.data()),
            size_t(global.size()))) {
        return QStringLiteral("the trusted comment's signature does not verify");
    }
    return std::nullopt;
}

std::optional<QString> checkKey(const PublicKey &key, const Signature &signature)
{
    if (!sodiumReady()) {
        return QStringLiteral("the signature library could not start");
    }
    // A signature from another key is refused before any cryptography, with both ids printed.
    if (key.keyId != signature.keyId) {
        return QStringLiteral("the package is signed with key %1, not with this program's key %2")
            .arg(keyIdText(signature.keyId), keyIdText(key.keyId));
    }
    return std::nullopt;
}

} // namespace

std::optional<PublicKey> parsePublicKeyFile(const QByteArray &file)
{
    const QList<QByteArray> parts = lines(file);
    // Exactly two lines: a comment line within the cap, then the Base64 key.
    if (parts.size() != 2 || !parts.at(0).startsWith(kUntrusted) || parts.at(0).size() > kMaxCommentBytes) {
        return std::nullopt;
    }
    const auto raw = strictBase64(parts.at(1));
    // 42 bytes: "Ed", the 8-byte key id at offset 2 and the 32-byte key at offset 10.
    if (!raw || raw->size() != 42 || !raw->startsWith("Ed")) {
        return std::nullopt;
    }
    PublicKey key;
    copyInto(key.keyId, *raw, 2);
    copyInto(key.key, *raw, 10);
    return key;
}

std::optional<PublicKey> parsePublicKey(const QString &base64OfFile)
{
    const auto file = strictBase64(base64OfFile.trimmed().toLatin1());
    if (!file) {
        return std::nullopt;
    }
    return parsePublicKeyFile(*file);
}

std::optional<Signature> parseSignature(const QByteArray &file)
{
    const QList<QByteArray> parts = lines(file);
    if (parts.size() != 4 || !parts.at(0).startsWith(kUntrusted) || !parts.at(2).startsWith(kTrusted)
        || parts.at(0).size() > kMaxCommentBytes || parts.at(2).size() > kMaxCommentBytes) {
        return std::nullopt;
    }
    const auto raw = strictBase64(parts.at(1));
    const auto global = strictBase64(parts.at(3));
    // 74 bytes: 2 algorithm bytes, the 8-byte key id at offset 2 and the 64-byte signature at
    // offset 10; the global signature is 64 bytes.
    if (!raw || raw->size() != 74 || !global || global->size() != 64) {
        return std::nullopt;
    }
    Signature signature;
    // "ED" marks the prehashed form and "Ed" the plain one; any other algorithm is refused.
    if (raw->startsWith("ED")) {
        signature.prehashed = true;
    } else if (raw->startsWith("Ed")) {
        signature.prehashed = false;
    } else {
        return std::nullopt;
    }
    copyInto(signature.keyId, *raw, 2);
    copyInto(signature.signature, *raw, 10);
    signature.trustedComment = parts.at(2).mid(qsizetype(std::strlen(kTrusted)));
    copyInto(signature.globalSignature, *global, 0);
    return signature;
}

std::optional<QString> verifyData(const PublicKey &key, const Signature &signature, const QByteArray &data)
{
    if (auto refused = checkKey(key, signature)) {
        return refused;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    bool ok = false;
    if (signature.prehashed) {
        // Unkeyed BLAKE2b with the 64-byte maximum output; verifyDevice produces the same hash
        // incrementally.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash {};
        crypto_generichash(hash.data(), hash.size(), bytes, size_t(data.size()), nullptr, 0);
        ok = verifyDetached(key, signature.signature.data(), hash.data(), hash.size());
    } else {
        ok = verifyDetached(key, signature.signature.data(), bytes, size_t(data.size()));
    }
    if (!ok) {
        return QStringLiteral("the package's signature does not verify");
    }
    return verifyGlobal(key, signature);
}

std::optional<QString> verifyDevice(
    const PublicKey &key, const Signature &signature, QIODevice &device, qint64 maxLegacyBytes)
{
    if (auto refused = checkKey(key, signature)) {
        return refused;
    }
    if (!signature.prehashed) {
        // Reading one byte more than the cap detects oversize: with a 64 MiB cap, a longer file
        // returns cap+1 bytes and is refused.
        const QByteArray data = device.read(maxLegacyBytes + 1);
        if (data.size() > maxLegacyBytes) {
            return QStringLiteral("the package is too large for its signature form");
        }
        return verifyData(key, signature, data);
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    // The prehashed form streams in 256 KiB chunks, so memory stays fixed for any package size.
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(chunk.data(), chunk.size());
        // A negative count is a read error; zero is the end of the device.
        if (n < 0) {
            return QStringLiteral("the package could not be read back");
        }
        if (n == 0) {
            break;
        }
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()), size_t(n));
    }
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash {};
    crypto_generichash_final(&state, hash.data(), hash.size());
    if (!verifyDetached(key, signature.signature.data(), hash.data(), hash.size())) {
        return QStringLiteral("the package's signature does not verify");
    }
    return verifyGlobal(key, signature);
}

QString keyIdText(const std::array<unsigned char, 8> &keyId)
{
    QString out;
    // The bytes are printed from the last to the first, two upper-case hex digits each: bytes 01
    // 02 03 04 05 06 07 08 give "0807060504030201".
    for (int i = 7; i >= 0; --i) {
        out += QStringLiteral("%1").arg(keyId[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace kelo::shell::minisign
