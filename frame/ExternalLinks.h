#pragma once

#include "frame/Router.h"

#include <QString>

// Links from outside the app (the command line, another instance, the OS opening a "kelo:" link)
// are untrusted: they may open only the screens meant for them, and carry only what those screens
// read.
//
// The contract with the screens they open:
// - An invitation ("/invite/{code}", "/app/invite/{code}", "/onboarding/join?code=...") opens
//   "/onboarding/join" with only its `code` (the first one) and the parameter `external` set to the
//   boolean true. The join screen then asks the user to confirm before it joins anything. Only this
//   function sets `external`: the router drops that key from every address's query, so no link or
//   in-app address can set it, or clear it, by itself.
// - A claim link opens "/onboarding/claim" with only `g`, `a`, `avatarId`, `inviter` and `nick`
//   (the first of each, in that order), marked `external` as well.
// - The tabs ("/", "/missions", "/me", "/space") and a chat ("/chat/group/{id}", "/chat/dm/{id}")
//   open without any query.
// - Anything else opens "/".
namespace kelo::frame {

// The parameter only links from outside carry (see above).
inline constexpr char EXTERNAL_LINK_PARAM[] = "external";

// The address inside the app that an outside link names: "kelo://path?query" (any number of
// slashes after the scheme), or an address on `inviteHost` (same scheme, host and port). Empty when
// the link is neither.
QString externalLinkAddress(const QString &link, const QString &inviteHost);

// The screen an outside link's address may open, per the rules above (redirects followed).
RouteEntry admitExternalAddress(const QString &address);

} // namespace kelo::frame
