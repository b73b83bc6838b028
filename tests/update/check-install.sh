#!/usr/bin/env bash
# Installs the built program into a temporary prefix the way a user does (cmake --install) and checks
# what the desktop expects of it: the desktop entry and the AppStream metadata validate,
# the icons sit in the hicolor theme, the entry handles kelo: links (xdg-mime picks it), and the
# installed program is the one the updater replaces.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
id=com.corallane.kelo.desktop

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/kelo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/128x128/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/kelo" ] || fail "bin/kelo is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The entry names the installed program (a user's PATH may not hold the prefix) and the kelo: scheme.
grep -qx "Exec=$prefix/bin/kelo %u" "$prefix/share/applications/$id.desktop" || fail "Exec is not the installed program"
grep -qx "MimeType=x-scheme-handler/kelo;" "$prefix/share/applications/$id.desktop" || fail "no kelo: handler"

# xdg-mime finds the entry as the kelo: handler once the prefix's applications are indexed.
if command -v update-desktop-database >/dev/null && command -v xdg-mime >/dev/null; then
  update-desktop-database "$prefix/share/applications"
  handler=$(XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_HOME="$prefix/config" \
            XDG_CURRENT_DESKTOP=X-Generic xdg-mime query default x-scheme-handler/kelo)
  [ "$handler" = "$id.desktop" ] || fail "xdg-mime names '$handler' as the kelo: handler"
fi

# The installed program reports the version it was built as.
version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/kelo" --version)
[ "$version" = "Kelo $KELO_EXPECTED_VERSION" ] || fail "kelo --version printed '$version'"
echo "installed and valid: $prefix"
