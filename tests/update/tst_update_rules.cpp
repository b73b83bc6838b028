// Version order, the update manifest, and minisign verification against signatures made here.
#include "devserver/UpdateSigning.h"
#include "shell/update/Minisign.h"
#include "shell/update/Semver.h"
#include "shell/update/UpdateManifest.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sodium.h>

using namespace kelo::shell;
using kelo::devserver::UpdateKeyPair;

namespace {

// A trailing newline leaves an empty last element after split, which join restores, so the file
// keeps its ending; index must be a valid line index.
QByteArray replaceLine(const QByteArray &file, int index, const QByteArray &line)
{
    QList<QByteArray> lines = file.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

// The signature line with one byte of its decoded form changed at `offset`.
QByteArray flipInSignatureLine(const QByteArray &file, int lineIndex, int offset)
{
    // Decodes the Base64 line, flips the lowest bit of one byte and re-encodes it, so offset must
    // fall inside the decoded bytes.
    QByteArray raw = QByteArray::fromBase64(file.split('\n').at(lineIndex));
    raw[offset] = char(raw.at(offset) ^ 0x01);
    return replaceLine(file, lineIndex, raw.toBase64());
}

// minisign's legacy form: the file itself is signed ("Ed").
QByteArray legacySignature(const UpdateKeyPair &key, const QByteArray &data, const QByteArray &trusted)
{
    // Ed25519 detached signature over the whole data; crypto_sign_BYTES is 64.
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
        reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
        reinterpret_cast<const unsigned char *>(key.secretKey.constData()));
    // The global signature covers the file signature followed by the trusted comment text, so
    // changing either breaks it.
    QByteArray global(crypto_sign_BYTES, Qt::Uninitialized);
    const QByteArray globalMessage = sig + trusted;
    crypto_sign_detached(reinterpret_cast<unsigned char *>(global.data()), nullptr,
        reinterpret_cast<const unsigned char *>(globalMessage.constData()), quint64(globalMessage.size()),
        reinterpret_cast<const unsigned char *>(key.secretKey.constData()));
    return "untrusted comment: legacy\n" + ("Ed" + key.keyId + sig).toBase64() + "\ntrusted comment: " + trusted + '\n'
        + global.toBase64() + '\n';
}

} // namespace

class TestUpdateRules : public QObject {
    Q_OBJECT

private slots:
    // Any libsodium call in later tests needs sodium_init to have succeeded; it returns 0, or 1 if
    // already initialised, and -1 on failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("patch") << "0.3.6"
                               << "0.3.7" << -1;
        QTest::newRow("numbers, not text") << "0.3.10"
                                           << "0.3.9" << 1;
        QTest::newRow("minor beats patch") << "0.4.0"
                                           << "0.3.99" << 1;
        QTest::newRow("equal") << "0.3.6"
                               << "0.3.6" << 0;
        QTest::newRow("leading v") << "v1.2.3"
                                   << "1.2.3" << 0;
        QTest::newRow("build metadata ignored") << "1.0.0+20261215"
                                                << "1.0.0" << 0;
        // The pre-release rows follow semantic-version precedence: a pre-release ranks below its
        // release, numeric identifiers compare as numbers and below words, and a longer list of
        // identifiers wins when the shared ones are equal.
        QTest::newRow("pre-release below release") << "1.0.0-alpha"
                                                   << "1.0.0" << -1;
        QTest::newRow("numeric before word") << "1.0.0-alpha.1"
                                             << "1.0.0-alpha.beta" << -1;
        QTest::newRow("numeric identifiers by value") << "1.0.0-beta.11"
                                                      << "1.0.0-beta.2" << 1;
        QTest::newRow("more identifiers rank higher") << "1.0.0-alpha"
                                                      << "1.0.0-alpha.1" << -1;
        QTest::newRow("rc after beta") << "1.0.0-rc.1"
                                       << "1.0.0-beta.11" << 1;
    }

    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        const auto va = Semver::parse(a);
        const auto vb = Semver::parse(b);
        QVERIFY(va && vb);
        const int got = compare(*va, *vb);
        // compare may return any magnitude, so only its sign is kept.
        QCOMPARE((got > 0) - (got < 0), expected);
        // Swapping the arguments must give the opposite sign, so every row also checks the order
        // is antisymmetric.
        QCOMPARE(-((compare(*vb, *va) > 0) - (compare(*vb, *va) < 0)), expected);
    }

    void versionsThatAreNotSemantic_data()
    {
        QTest::addColumn<QString>("text");
        // Refused forms: empty, two or four parts, a leading zero, an empty pre-release or build
        // part, a leading-zero numeric pre-release, letters, surrounding spaces, and a part too
        // large for 32 bits.
        for (const char *text : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "x.y.z", " 1.2.3",
                 "1.2.3 ", "99999999999.0.0"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }

    void versionsThatAreNotSemantic()
    {
        QFETCH(QString, text);
        QVERIFY(!Semver::parse(text));
    }

    void manifest_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("allowLoopbackHttp");
        QTest::addColumn<QString>("error"); // empty: accepted
        // The parser only needs the signature to decode: this is Base64 of a four-line text and is
        // never verified here, while "%%%" does not decode and is refused as "no signature".
        const QByteArray sig = QByteArray("untrusted comment: x\nAA\ntrusted comment: y\nAA\n").toBase64();
        // Each manifest has a single platforms entry under updatePlatformKey(), the key the parser
        // is then asked for.
        const auto manifest = [&sig](const char *version, const char *url, const QByteArray &signature) {
            return QJsonDocument(
                QJsonObject {{"version", version}, {"notes", "n"},
                    {"platforms",
                        QJsonObject {{updatePlatformKey(),
                            QJsonObject {{"url", url}, {"signature", QString::fromLatin1(signature)}}}}}})
                .toJson();
        };
        // Address rules: https is always accepted; http only when allowLoopbackHttp is set and the
        // host is loopback; file addresses and embedded credentials are refused either way.
        QTest::newRow("https package") << manifest("0.3.7", "https://dl.example.com/kelo", sig) << false << "";
        QTest::newRow("http package in release")
            << manifest("0.3.7", "http://dl.example.com/kelo", sig) << false << "must be https";
        QTest::newRow("loopback http in release")
            << manifest("0.3.7", "http://127.0.0.1:8787/kelo", sig) << false << "must be https";
        QTest::newRow("loopback http in local") << manifest("0.3.7", "http://127.0.0.1:8787/kelo", sig) << true << "";
        QTest::newRow("remote http in local")
            << manifest("0.3.7", "http://dl.example.com/kelo", sig) << true << "must be https";
        QTest::newRow("file address") << manifest("0.3.7", "file:///tmp/kelo", sig) << true << "must be https";
        QTest::newRow("credentials in address")
            << manifest("0.3.7", "https://user:pw@dl.example.com/kelo", sig) << false << "must be https";
        QTest::newRow("no signature") << manifest("0.3.7", "https://dl.example.com/kelo", "") << false
                                      << "no signature";
        QTest::newRow("signature not base64")
            << manifest("0.3.7", "https://dl.example.com/kelo", "%%%") << false << "no signature";
        QTest::newRow("version not semantic")
            << manifest("0.3", "https://dl.example.com/kelo", sig) << false << "semantic version";
        // Only a key for another platform gives "no package", not a parse error.
        QTest::newRow("other platform only") << QByteArray(
            "{\"version\":\"0.3.7\",\"platforms\":{\"plan9-mips\":{\"url\":\"https://x/k\",\"signature\":\"AA==\"}}}")
                                             << false << "no package";
        QTest::newRow("not json") << QByteArray("<html>") << false << "not a JSON object";
    }

    void manifest()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, allowLoopbackHttp);
        QFETCH(QString, error);
        try {
            // Refusal comes as std::runtime_error, and each row's error only needs to be part of
            // its message.
            const UpdateRelease release = parseUpdateManifest(json, updatePlatformKey(), allowLoopbackHttp);
            QVERIFY2(error.isEmpty(), "accepted a manifest that should be refused");
            QCOMPARE(release.version.toString(), QStringLiteral("0.3.7"));
            QCOMPARE(release.notes, QStringLiteral("n"));
        } catch (const std::runtime_error &e) {
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    void publicKeyForm()
    {
        const UpdateKeyPair pair = UpdateKeyPair::generate();
        const QString embedded = QString::fromLatin1(pair.publicKeyFile().toBase64());
        QCOMPARE(embedded.size(), 152); // the two-line key file, as the build embeds it
        const auto key = minisign::parsePublicKey(embedded);
        QVERIFY(key);
        // The parsed key id (8 bytes) and key (32 bytes) must equal the generated pair's.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->keyId.data()), 8), pair.keyId);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->key.data()), 32), pair.publicKey);
        QVERIFY(!minisign::parsePublicKey(QStringLiteral("not base64!")));
        // A well-formed Base64 file whose key line decodes to only 3 bytes must still be refused.
        QVERIFY(!minisign::parsePublicKey(QString::fromLatin1(QByteArray("untrusted comment: x\nAAAA\n").toBase64())));
    }

    void verification_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("error"); // empty: verifies
        QTest::newRow("as signed") << "none"
                                   << "";
        QTest::newRow("legacy form as signed") << "legacy"
                                               << "";
        QTest::newRow("one flipped byte in the file") << "file"
                                                      << "signature does not verify";
        QTest::newRow("legacy form, flipped byte") << "legacy-file"
                                                   << "signature does not verify";
        QTest::newRow("flipped signature byte") << "signature"
                                                << "signature does not verify";
        QTest::newRow("wrong key id") << "keyid"
                                      << "signed with key";
        QTest::newRow("bad trusted comment") << "trusted"
                                             << "trusted comment";
        QTest::newRow("flipped global signature") << "global"
                                                  << "trusted comment";
        QTest::newRow("another key") << "otherkey"
                                     << "signed with key";
        QTest::newRow("another key with our key id") << "otherkey-sameid"
                                                     << "signature does not verify";
    }

    void verification()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, error);
        const UpdateKeyPair pair = UpdateKeyPair::generate();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelo-0.3.7"));
        // Random content, so any single flipped byte changes what is signed.
        QByteArray data(300 * 1024, Qt::Uninitialized);
        randombytes_buf(data.data(), size_t(data.size()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        }
        // The file is signed on disk, but both verifiers read data in memory, so the "file" tamper
        // only has to change data.
        QByteArray sigFile = *kelo::devserver::signFileMinisign(pair, path, 1765800000);
        QByteArray verifyKeyFile = pair.publicKeyFile();
        // The legacy rows replace the signature with one over the data itself; "legacy-file" then
        // also flips a data byte.
        if (tamper == "legacy" || tamper == "legacy-file") {
            sigFile = legacySignature(pair, data, "timestamp:1765800000");
        }
        if (tamper == "file" || tamper == "legacy-file") {
            data[12345] = char(data.at(12345) ^ 0x80);
        } else if (tamper == "signature") {
            // In the decoded line the algorithm takes 2 bytes and the key id 8, so offset 20 hits
            // the signature and offset 3 the key id.
            sigFile = flipInSignatureLine(sigFile, 1, 20);
        } else if (tamper == "keyid") {
            sigFile = flipInSignatureLine(sigFile, 1, 3);
        } else if (tamper == "trusted") {
            // The trusted comment names the file, so editing the name breaks the global signature
            // and the refusal cites the trusted comment.
            QByteArray line = sigFile.split('\n').at(2);
            line.replace("kelo-0.3.7", "kelo-0.3.8");
            sigFile = replaceLine(sigFile, 2, line);
        } else if (tamper == "global") {
            sigFile = flipInSignatureLine(sigFile, 3, 0);
        } else if (tamper == "otherkey") {
            verifyKeyFile = UpdateKeyPair::generate().publicKeyFile();
        } else if (tamper == "otherkey-sameid") {
            UpdateKeyPair other = UpdateKeyPair::generate();
            // Copying the key id makes the id check pass, so the failure must come from the
            // signature itself.
            other.keyId = pair.keyId;
            verifyKeyFile = other.publicKeyFile();
        }
        const auto key = minisign::parsePublicKeyFile(verifyKeyFile);
        const auto signature = minisign::parseSignature(sigFile);
        QVERIFY(key && signature);

        QBuffer device(&data);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const auto streamed = minisign::verifyDevice(*key, *signature, device);
        const auto whole = minisign::verifyData(*key, *signature, data);
        // Streaming and whole-buffer verification must agree: both verified, or the same error
        // text.
        QCOMPARE(streamed.value_or(QStringLiteral("verified")), whole.value_or(QStringLiteral("verified")));
        if (error.isEmpty()) {
            // An empty optional means verified; otherwise it holds the reason.
            QVERIFY2(!streamed, qPrintable(streamed.value_or(QString())));
        } else {
            QVERIFY2(streamed, "a tampered package verified");
            QVERIFY2(streamed->contains(error), qPrintable(*streamed));
        }
    }

    void malformedSignatures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        // Fewer than four lines, with the third line lacking its prefix.
        QTest::newRow("three lines") << QByteArray("untrusted comment: a\nAA\ntrusted comment: b\n");
        QTest::newRow("no trusted comment prefix") << QByteArray("untrusted comment: a\nAA\ncomment: b\nAA\n");
        // "XX" plus 72 bytes decodes to 74, the length "Ed" plus key id plus signature needs, so
        // only the algorithm is wrong; the "short signature" row has "ED" plus 40 bytes, too
        // short.
        QTest::newRow("unknown algorithm")
            << ("untrusted comment: a\n" + QByteArray("XX" + QByteArray(72, 'a')).toBase64() + "\ntrusted comment: b\n"
                   + QByteArray(64, 'g').toBase64() + '\n');
        QTest::newRow("short signature") << ("untrusted comment: a\n"
            + QByteArray("ED" + QByteArray(40, 'a')).toBase64() + "\ntrusted comment: b\n"
            + QByteArray(64, 'g').toBase64() + '\n');
    }

    void malformedSignatures()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!minisign::parseSignature(file));
    }
};

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_update_rules.moc"
