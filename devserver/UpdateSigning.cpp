/*
 * Produces Ed25519 key pairs, minisign public-key text and minisign signatures with libsodium.
 * Pairs come from generate or are restored by fromSecretKeyFile, which re-derives the public key
 * from the secret half. signFileMinisign streams a file through BLAKE2b, signs the hash, then
 * signs that signature together with the trusted comment. generate, fromSecretKeyFile and
 * signFileMinisign each run ensureSodium before using libsodium.
 */
#include "devserver/UpdateSigning.h"

#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <stdexcept>

namespace kelo::devserver {

namespace {

void ensureSodium()
{
    // sodium_init returns 1 when already initialised, so repeated calls are harmless and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

QString keyIdHex(const QByteArray &keyId)
{
    QString out;
    // Writes the bytes last to first in upper-case hex: key id bytes 01 02 03 04 05 06 07 08 give
    // "0807060504030201".
    for (qsizetype i = keyId.size() - 1; i >= 0; --i)
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(keyId.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QByteArray detached(const UpdateKeyPair &key, const QByteArray &message)
{
    // The nullptr skips reporting the length, since a detached signature always fills all
    // crypto_sign_BYTES.
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char *>(message.constData()), static_cast<unsigned long long>(message.size()),
        reinterpret_cast<const unsigned char *>(key.secretKey.constData()));
    return signature;
}

} // namespace

UpdateKeyPair UpdateKeyPair::generate()
{
    ensureSodium();
    UpdateKeyPair pair;
    // The key id is 8 random bytes unrelated to the key; it is written into both key files and
    // every signature.
    pair.keyId.resize(8);
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    randombytes_buf(pair.keyId.data(), 8);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray UpdateKeyPair::publicKeyFile() const
{
    // Before encoding, the key line is 2 + 8 + 32 = 42 bytes: the "Ed" tag, the key id, then the
    // public key.
    return "untrusted comment: minisign public key: " + keyIdHex(keyId).toLatin1() + '\n'
        + ("Ed" + keyId + publicKey).toBase64() + '\n';
}

QByteArray UpdateKeyPair::secretKeyFile() const
{
    return "untrusted comment: kelo-devserver update signing key " + keyIdHex(keyId).toLatin1()
        + " (secret: keep it on this machine)\n" + ("Ed" + keyId + secretKey).toBase64() + '\n';
}

std::optional<UpdateKeyPair> UpdateKeyPair::fromSecretKeyFile(const QByteArray &file)
{
    // trimmed drops the final newline, so text from secretKeyFile splits into exactly two lines; a
    // CRLF ending leaves "\r" on the first line, which startsWith still accepts, and the second
    // line is trimmed again.
    const QList<QByteArray> lines = file.trimmed().split('\n');
    if (lines.size() != 2 || !lines.at(0).startsWith("untrusted comment:"))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(lines.at(1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &raw = decoded.decoded;
    // The decoded line must be 2 + 8 + 64 = 74 bytes beginning with "Ed"; anything else, including
    // bad Base64, gives nothing.
    if (!decoded || raw.size() != 2 + 8 + crypto_sign_SECRETKEYBYTES || !raw.startsWith("Ed"))
        return std::nullopt;
    ensureSodium();
    UpdateKeyPair pair;
    pair.keyId = raw.mid(2, 8);
    pair.secretKey = raw.mid(10);
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    // The public key is not stored in the file; it is recovered from the secret key, whose
    // libsodium layout carries it.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
        reinterpret_cast<const unsigned char *>(pair.secretKey.constData()));
    return pair;
}

std::optional<QByteArray> signFileMinisign(const UpdateKeyPair &key, const QString &path, qint64 timestamp)
{
    ensureSodium();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    crypto_generichash_state state;
    // Unkeyed BLAKE2b with the 64-byte maximum output is the hash that minisign's prehashed form
    // signs.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        // Reading in 256 KiB chunks hashes large packages without loading them whole; a read error
        // gives nothing, like a file that cannot be opened.
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()), size_t(n));
    }
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(hash.data()), size_t(hash.size()));

    const QByteArray signature = detached(key, hash);
    // Only the base name goes into the comment, e.g. "timestamp:12345\tfile:app.zip\thashed" for
    // /tmp/app.zip at timestamp 12345.
    const QByteArray trusted
        = "timestamp:" + QByteArray::number(timestamp) + "\tfile:" + QFileInfo(path).fileName().toUtf8() + "\thashed";
    // The global signature covers the file signature followed by the trusted comment, so changing
    // the comment makes it invalid.
    const QByteArray global = detached(key, signature + trusted);
    return "untrusted comment: signature from kelo-devserver secret key\n" + ("ED" + key.keyId + signature).toBase64()
        + "\ntrusted comment: " + trusted + '\n' + global.toBase64() + '\n';
}

} // namespace kelo::devserver
