#!/usr/bin/env bash
# The developer tools never ship: configuring a release build with KELO_DEBUG_TOOLS=ON fails and says
# why, while the same release configuration without the option configures.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A well-formed public key (Base64 of a two-line minisign key file); nothing is signed with it.
pubkey=$(printf 'untrusted comment: test key\nRWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n' | base64 -w0)
release=(-S "$src" -G Ninja -DKELO_PROFILE=release
  -DKELO_API_ORIGIN_DEV=https://api-dev.example.com -DKELO_API_ORIGIN_PROD=https://api.example.com
  -DKELO_UPDATE_ENDPOINT=https://downloads.example.com/downloads/latest.json -DKELO_UPDATE_PUBKEY="$pubkey"
  -DKELO_INVITE_HOST=https://kelo.example.com -DKELO_LEGAL_HOST=https://kelo.example.com)

if out=$(cmake "${release[@]}" -B "$work/with-tools" -DKELO_DEBUG_TOOLS=ON 2>&1); then
  fail "a release build configured with KELO_DEBUG_TOOLS=ON"
fi
grep -q "KELO_DEBUG_TOOLS cannot be on in a release build" <<<"$out" || fail "refused for another reason: $out"

out=$(cmake "${release[@]}" -B "$work/without-tools" 2>&1) || fail "the release configuration itself failed: $out"
grep -q "constexpr bool kDebugToolsEnabled = false;" "$work/without-tools/generated/kelo/BuildSettings.h" \
  || fail "the release build's settings do not turn the developer tools off"
echo "release refuses the developer tools"
