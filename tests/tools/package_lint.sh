#!/usr/bin/env bash
# The Debian package as a user would get it: built with cpack from this build folder, then
# checked by lintian (no error, no warning), desktop-file-validate, and for its contents:
# both manual pages, the copyright file, the changelog, nothing outside /usr, and the
# dependencies computed from the linked libraries besides the font and Qt's translations.
# Usage: package_lint.sh <build folder>. Exit 77 (skipped) when a tool is missing.
set -uo pipefail
build="$1"
for tool in cpack lintian desktop-file-validate dpkg-deb dpkg-shlibdeps help2man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps --test installs it)"
    exit 77
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -1)
[[ -n "$deb" ]] || fail "cpack made no .deb"

# Errors and warnings only; informational tags (hardening hints) are printed, not judged.
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v '^running with root' \
  | tee "$out/lintian.log"
status=${PIPESTATUS[0]}
((status == 0)) || fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/vantrelo.desktop" \
  || fail "desktop-file-validate"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/vantrelo ./usr/bin/vantrelo-vmatrix \
         ./usr/share/man/man1/vantrelo.1.gz ./usr/share/man/man1/vantrelo-vmatrix.1.gz \
         ./usr/share/doc/vantrelo/copyright ./usr/share/doc/vantrelo/changelog.gz \
         ./usr/share/applications/vantrelo.desktop; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
outside=$(grep -v '^\./usr/' <<<"$files" | grep -vx '\./' || true)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"
zcat "$out/root/usr/share/man/man1/vantrelo.1.gz" | grep -q '^\.SH NAME' \
  || fail "vantrelo.1 has no NAME section"

depends=$(dpkg-deb -f "$deb" Depends)
for d in "libqt6widgets6" "libqt6serialport6" "libc6" "qt6-translations-l10n" \
         "fonts-wqy-zenhei | fonts-noto-cjk"; do
  grep -qF "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
echo "package clean: $(basename "$deb")"
