#pragma once

#include <QString>
#include <functional>
#include <optional>

// Invitations: the invite link of a pending island's code, sharing it, and recognising a code in
// text a person pasted (a message, a link or the bare code). Pure functions; the facilities that
// share (a system share sheet, the clipboard) are passed in, so every screen that shares an invite
// (the boarding ticket, the waiting island's chat banner, island management) uses the same rules.
namespace kelo::core {

// What goes into an invite link; the build's values come from inviteLinkSettings().
struct InviteLinkSettings {
    QString host; // the product's web origin, e.g. "https://kelo.app"
    QString pathPrefix = QStringLiteral("/invite");
    bool overseas = false;
};

// The build's invite host and market region.
InviteLinkSettings inviteLinkSettings();

// Blanks trimmed, leading and trailing slashes removed, then one leading slash; "" for an empty or
// bare "/" prefix.
QString normalizeInvitePathPrefix(const QString &prefix);

// host + prefix + ("/ov" overseas) + "/" + the code encoded as a URI component.
QString buildInviteUrl(const QString &code, const InviteLinkSettings &settings);
QString buildInviteUrl(const QString &code);

// The share thumbnail on the invite host.
QString inviteShareThumbUrl(const InviteLinkSettings &settings);

enum class ShareOutcome { Shared, Copied, Dismissed, Fail };

// "shared", "copied", "dismissed" or "fail".
QString shareOutcomeName(ShareOutcome outcome);
// The analytics `outcome` of a share: "fail", "cancel" for a dismissed share, else "success".
QString shareOutcomeAnalyticsValue(ShareOutcome outcome);

// The platform's ways to share. Either may be empty (the platform has none); each throws when the
// person closed the sheet or the platform refused the write.
struct ShareFacilities {
    std::function<void(const QString &text, const QString &url)> shareSheet;
    std::function<void(const QString &text)> writeClipboard;
};

// The share sheet when there is one ("shared"; "dismissed" when closed), else the message, a blank
// and the link on the clipboard ("copied"), else "fail". A refused clipboard write is a failure
// ("fail"), not a choice of the person.
ShareOutcome shareInvite(const ShareFacilities &facilities, const QString &message, const QString &url);

// The WeChat session payload of a phone build (the desktop build never sends it).
struct WechatSharePayload {
    QString title;
    QString description;
    QString url;
    QString scene;
    QString thumbnailUrl;
};
WechatSharePayload buildWechatSharePayload(
    const QString &message, const QString &url, const InviteLinkSettings &settings);
// "ok" → shared, "cancel" → dismissed, anything else → nothing.
std::optional<ShareOutcome> wechatResultToOutcome(const QString &result);

// The invite code in a pasted message, a link (query `code=`, path invite/CODE or app/invite/CODE),
// after the marker "kelo-invite:", or a bare code; nothing when the text holds none.
std::optional<QString> parseDeferredInviteCode(const QString &text);

// The desktop has no clipboard prefill: nothing is read, nothing cleared.
inline std::optional<QString> readClipboardInviteCode()
{
    return std::nullopt;
}
inline void clearClipboard()
{
}

// Length of a pairing invite code.
inline constexpr int INVITE_CODE_LENGTH = 4;

// What the four code cells take from an edit of `text` (typed or pasted) while they hold
// `current`: capitals and digits, lower case folded. Text with at most four such characters is
// taken as it stands; a longer text (a pasted message or link) gives the four-character code the
// parser finds in it, and otherwise leaves the cells as they were, so the first four characters
// of something else never become a code.
QString inviteCodeFromInput(const QString &text, const QString &current);

} // namespace kelo::core
