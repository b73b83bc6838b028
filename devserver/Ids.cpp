/*
 * Builds random identifiers and tokens from the system random generator and compares secrets; the
 * id helpers only prefix hex strings of fixed byte counts.
 */
#include "devserver/Ids.h"

#include <QRandomGenerator>

namespace kelo::devserver::ids {

namespace {
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *gen = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(gen->bounded(256));
    return bytes;
}
} // namespace

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString conversationId()
{
    return randomHex(10); // 20 hexadecimal digits
}

QString messageId()
{
    // "m" plus 24 hex digits; participant and endpoint ids carry 16 digits after their prefix.
    return QStringLiteral("m") + randomHex(12);
}

QString participantId()
{
    return QStringLiteral("p") + randomHex(8);
}

QString endpointId()
{
    return QStringLiteral("ep") + randomHex(8);
}

QString inviteCode()
{
    // 31 symbols, so a four-character code has 31^4 = 923,521 possible values.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString code;
    auto *gen = QRandomGenerator::system();
    for (int i = 0; i < 4; ++i)
        code.append(alphabet.at(gen->bounded(static_cast<int>(alphabet.size()))));
    return code;
}

QString urlToken(int bytes)
{
    // Four characters per three bytes, rounded up without padding: 16 bytes give 22 characters.
    return QString::fromLatin1(
        randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool secretsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Every byte pair is folded in without early exit, so the time depends only on the length.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace kelo::devserver::ids
