/*
 * Builds invite links from host settings, shares them through injected share facilities, names
 * share results, and finds an invite code in pasted text. parseDeferredInviteCode tries the
 * "kelo-invite:" marker, a "code=" query, an invite path and finally a bare code, in that order,
 * and returns the first that passes. Each candidate except the bare one goes through
 * decodeEscapes, then stripWrapping, then a character and length check. inviteCodeFromInput calls
 * the parser only for long edits, and keeps a found code only when it is exactly the cell length.
 */
#include "core/invite/Invitations.h"

#include "core/BuildIdentity.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <kelo/BuildSettings.h>

namespace kelo::core {

namespace {

// Opening brackets and quotes are stripped from the front only. Closing brackets, quotes and
// sentence punctuation are stripped from the back only.
const QString kLeadingWrap = QStringLiteral("<([{\"'");
const QString kTrailingPunctuation = QStringLiteral(">),.;:!?}]\"'");

QString encodeUriComponent(const QString &text)
{
    // Besides letters, digits and "-._~", the characters "!*'()" also stay unescaped, so "a b!"
    // gives "a%20b!".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString stripWrapping(QString text)
{
    text = text.trimmed();
    qsizetype start = 0;
    while (start < text.size() && kLeadingWrap.contains(text.at(start))) {
        ++start;
    }
    qsizetype end = text.size();
    while (end > start && kTrailingPunctuation.contains(text.at(end - 1))) {
        --end;
    }
    // Trimmed again so that blanks inside the wrapping also go: "( ABCD )." gives "ABCD".
    return text.mid(start, end - start).trimmed();
}

// URL escapes decoded ("+" is a blank); text whose escapes do not decode to UTF-8 stays as it was.
QString decodeEscapes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // '+' becomes a blank before decoding, so a literal "%2B" still decodes to '+'.
    bytes.replace('+', ' ');
    const QByteArray decoded = QByteArray::fromPercentEncoding(bytes);
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString out = toUtf16(decoded);
    // Bytes that are not valid UTF-8, such as a lone "%FF", make the decoder report an error, and
    // the raw text is returned instead.
    return toUtf16.hasError() ? text : out;
}

std::optional<QString> acceptedCandidate(const QString &raw)
{
    static const QRegularExpression accepted(QStringLiteral("^[A-Za-z0-9_-]{3,128}$"));
    // Decoding comes before stripping, so "%22ABCD%22" decodes to "\"ABCD\"" and is then stripped
    // to "ABCD".
    const QString candidate = stripWrapping(decodeEscapes(raw));
    if (accepted.match(candidate).hasMatch()) {
        return candidate;
    }
    return std::nullopt;
}

QString upperAlphanumeric(const QString &text)
{
    QString out;
    // Folds to upper case first, then drops everything that is not A-Z or 0-9, including '_' and
    // '-'.
    for (const QChar c : text.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            out.append(c);
        }
    }
    return out;
}

} // namespace

InviteLinkSettings inviteLinkSettings()
{
    return {QString::fromUtf8(kelo::build::kInviteHost), QStringLiteral("/invite"), isOverseas()};
}

QString normalizeInvitePathPrefix(const QString &prefix)
{
    QString p = prefix.trimmed();
    // For example, "  /invite/ " gives "/invite", and "/" gives "".
    while (p.startsWith(QLatin1Char('/'))) {
        p.remove(0, 1);
    }
    while (p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p.isEmpty() ? QString() : QLatin1Char('/') + p;
}

QString buildInviteUrl(const QString &code, const InviteLinkSettings &settings)
{
    QString host = settings.host.trimmed();
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host + normalizeInvitePathPrefix(settings.pathPrefix)
        + (settings.overseas ? QStringLiteral("/ov") : QString()) + QLatin1Char('/') + encodeUriComponent(code);
}

QString buildInviteUrl(const QString &code)
{
    return buildInviteUrl(code, inviteLinkSettings());
}

QString inviteShareThumbUrl(const InviteLinkSettings &settings)
{
    QString host = settings.host.trimmed();
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host + QStringLiteral("/app/assets/mascot.png");
}

QString shareOutcomeName(ShareOutcome outcome)
{
    switch (outcome) {
    case ShareOutcome::Shared:
        return QStringLiteral("shared");
    case ShareOutcome::Copied:
        return QStringLiteral("copied");
    case ShareOutcome::Dismissed:
        return QStringLiteral("dismissed");
    case ShareOutcome::Fail:
        break;
    }
    // Fail, and any value outside the listed cases, give "fail".
    return QStringLiteral("fail");
}

QString shareOutcomeAnalyticsValue(ShareOutcome outcome)
{
    switch (outcome) {
    case ShareOutcome::Fail:
        return QStringLiteral("fail");
    case ShareOutcome::Dismissed:
        return QStringLiteral("cancel");
    case ShareOutcome::Shared:
    case ShareOutcome::Copied:
        break;
    }
    return QStringLiteral("success");
}

ShareOutcome shareInvite(const ShareFacilities &facilities, const QString &message, const QString &url)
{
    // When a share sheet exists, the clipboard is never tried, even if the sheet throws. A throw
    // from the sheet counts as the person closing it.
    if (facilities.shareSheet) {
        try {
            facilities.shareSheet(message, url);
            return ShareOutcome::Shared;
        } catch (...) {
            return ShareOutcome::Dismissed;
        }
    }
    if (facilities.writeClipboard) {
        try {
            facilities.writeClipboard(message + QLatin1Char(' ') + url);
            return ShareOutcome::Copied;
        } catch (...) {
            return ShareOutcome::Fail;
        }
    }
    return ShareOutcome::Fail;
}

WechatSharePayload buildWechatSharePayload(
    const QString &message, const QString &url, const InviteLinkSettings &settings)
{
    return {QStringLiteral("Kelo"), message, url, QStringLiteral("session"), inviteShareThumbUrl(settings)};
}

std::optional<ShareOutcome> wechatResultToOutcome(const QString &result)
{
    if (result == QLatin1String("ok")) {
        return ShareOutcome::Shared;
    }
    if (result == QLatin1String("cancel")) {
        return ShareOutcome::Dismissed;
    }
    // Empty strings and any other result give nothing, and the caller decides what that means.
    return std::nullopt;
}

std::optional<QString> parseDeferredInviteCode(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }

    static const QString marker = QStringLiteral("kelo-invite:");
    // The marker may sit anywhere and in any case. The code runs from after the marker to the
    // first whitespace. If that candidate fails, the query and path forms are still tried.
    if (const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0) {
        const QString rest = text.mid(at + marker.size()).trimmed();
        static const QRegularExpression whitespace(QStringLiteral("\\s"));
        const qsizetype end = rest.indexOf(whitespace);
        if (auto code = acceptedCandidate(end < 0 ? rest : rest.left(end))) {
            return code;
        }
    }

    static const QRegularExpression query(
        QStringLiteral("[?&]code=([^&#\\s]*)"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = query.match(text); m.hasMatch()) {
        if (auto code = acceptedCandidate(m.captured(1))) {
            return code;
        }
    }

    // Our own overseas links carry "ov/" between "invite/" and the code.
    static const QRegularExpression path(QStringLiteral("(?:^|/)(?:app/)?invite/(?:ov/)?([^/?#\\s]*)"));
    if (const auto m = path.match(text); m.hasMatch()) {
        if (auto code = acceptedCandidate(m.captured(1))) {
            return code;
        }
    }

    // The bare text is only stripped, not unescaped. It may be 16 characters that leave out l, I,
    // O, 0 and 1, or 4 to 32 characters led by a capital or digit.
    static const QRegularExpression unambiguous(QStringLiteral("^[a-km-zA-HJ-NP-Z2-9]{16}$"));
    static const QRegularExpression capitalLed(QStringLiteral("^[A-Z0-9][A-Z0-9_-]{3,31}$"));
    const QString bare = stripWrapping(text);
    if (unambiguous.match(bare).hasMatch() || capitalLed.match(bare).hasMatch()) {
        return bare;
    }
    return std::nullopt;
}

QString inviteCodeFromInput(const QString &text, const QString &current)
{
    const QString typed = upperAlphanumeric(text);
    // Short edits pass through even when partial, so typing "ab" gives "AB".
    if (typed.size() <= INVITE_CODE_LENGTH) {
        return typed;
    }
    if (const auto found = parseDeferredInviteCode(text)) {
        const QString code = upperAlphanumeric(*found);
        // The equal-size check rejects a found code that contained characters the folding dropped,
        // e.g. "AB-CD" folds to four characters but was five.
        if (code.size() == INVITE_CODE_LENGTH && code.size() == found->size()) {
            return code;
        }
    }
    // A long edit with no acceptable code leaves the cells as they were.
    return current;
}

} // namespace kelo::core
