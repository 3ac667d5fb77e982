#!/usr/bin/env bash
# Cross-builds Vantrelo for 64-bit Windows on Debian 12 and writes
# build/windows/vantrelo-<version>-windows-x64.zip.
#
#   packaging/windows/build.sh [QTSERIALPORT_SOURCE]
#
# QTSERIALPORT_SOURCE (argument or variable) is Qt Serial Port 6.4.2's release archive
# (qtserialport-everywhere-src-6.4.2.tar.xz from Qt's download archive). Debian's archive
# serves qtbase's source but not Qt Serial Port's.
#
# Variables:
#   VANTRELO_WINDOWS_CACHE  where the cross-built Qt lives and is reused
#                           (default ~/.cache/vantrelo-windows, outside the repository)
#   JOBS                    parallel compile jobs (default 6)
#   VANTRELO_WINDOWS_TESTS  ON also builds the portable tests as .exe files (default OFF)
#
# Run by hand, as root or with sudo available (it installs packages and, for the duration of
# the source download, adds one deb-src entry of its own under /etc/apt/sources.list.d/).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${VANTRELO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrelo-windows}
jobs=${JOBS:-6}
serialport_src=${1:-${QTSERIALPORT_SOURCE:-}}
qt_version=6.4.2
target=x86_64-w64-mingw32
qt_prefix=$cache/qt-$qt_version-$target
app_build=$repo/build/windows/app
out_dir=$repo/build/windows

say() { printf '== %s\n' "$*" >&2; }
die() {
    printf 'build.sh: %s\n' "$*" >&2
    exit 1
}
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

start=$(date +%s)

# --- Tools ---
# The posix-thread flavour of the MinGW-w64 compilers: Qt needs std::thread and friends.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev cmake ninja-build dpkg-dev xz-utils zip
    qt6-base-dev qt6-base-dev-tools)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
cc=$(command -v $target-gcc-posix) || die "$target-gcc-posix not found"
cxx=$(command -v $target-g++-posix) || die "$target-g++-posix not found"

# The host Qt runs moc, rcc and uic for the cross build; it must be the same release.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case $host_qt in
$qt_version*) ;;
*) die "the host Qt is $host_qt; the cross build needs the host tools of Qt $qt_version" ;;
esac

# --- Qt for Windows, built once into the cache ---
qt_features=(
    -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    # Only the modules the program and its tests use: Core, Gui, Widgets, Network, Test.
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF
    # OpenGL and Direct2D stay on: Qt 6.4's Windows platform plugin does not link without them.
    -DFEATURE_opengl=ON -DFEATURE_direct2d=ON
    -DFEATURE_openssl=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_zstd=OFF
    # Qt for Windows is commonly built without ICU; the program must not depend on it.
    -DFEATURE_icu=OFF
    # Debian's source tarball leaves out the wintab headers.
    -DFEATURE_tabletevent=OFF
    # Third-party libraries from qtbase's own 3rdparty folder, none from the build machine.
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
stamp=$qt_prefix/.vantrelo-qt-complete
want_stamp="$qt_version ${qt_features[*]}"

deb_src_list=/etc/apt/sources.list.d/vantrelo-windows-qtbase-src.sources
remove_deb_src() {
    if [ -e "$deb_src_list" ]; then
        as_root rm -f "$deb_src_list"
        as_root apt-get update -qq || true
    fi
}

fetch_qtbase_source() {
    local dir=$1
    # The deb-src entry names the archive and suite the installed qt6-base-dev came from.
    local line uri suite component
    line=$(apt-cache policy qt6-base-dev | awk '/^ \*\*\*/{mark=1; next} mark && $2 ~ /^(https?|file):/ {print; exit}')
    [ -n "$line" ] || die "cannot tell which archive qt6-base-dev comes from"
    uri=$(awk '{print $2}' <<<"$line")
    suite=$(awk '{split($3, s, "/"); print s[1]}' <<<"$line")
    component=$(awk '{split($3, s, "/"); print s[2]}' <<<"$line")
    say "adding deb-src $uri $suite $component in $deb_src_list"
    trap remove_deb_src EXIT
    {
        echo "Types: deb-src"
        echo "URIs: $uri"
        echo "Suites: $suite"
        echo "Components: $component"
        if [ -e /usr/share/keyrings/debian-archive-keyring.gpg ]; then
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        fi
    } | as_root tee "$deb_src_list" >/dev/null
    as_root apt-get update -qq
    mkdir -p "$dir"
    (cd "$dir" && apt-get source --only-source "qt6-base=$host_qt")
    remove_deb_src
    trap - EXIT
}

if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$want_stamp" ]; then
    say "reusing Qt $qt_version for Windows in $qt_prefix"
else
    [ -n "$serialport_src" ] || die "give Qt Serial Port $qt_version's source archive as argument or QTSERIALPORT_SOURCE"
    [ -f "$serialport_src" ] || die "no such file: $serialport_src"
    serialport_src=$(cd "$(dirname "$serialport_src")" && pwd)/$(basename "$serialport_src")

    # A build folder left by an unfinished run is picked up where it stopped.
    rm -rf "$qt_prefix"
    mkdir -p "$cache/src" "$cache/build"
    qtbase_dir=$(find "$cache/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    if [ -z "$qtbase_dir" ]; then
        fetch_qtbase_source "$cache/src"
        qtbase_dir=$(find "$cache/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    fi
    [ -n "$qtbase_dir" ] || die "apt-get source qt6-base left no source folder in $cache/src"

    cat >"$cache/toolchain-$target.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $(command -v $target-windres))
set(CMAKE_FIND_ROOT_PATH /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

    say "configuring qtbase ($qtbase_dir)"
    cmake -S "$qtbase_dir" -B "$cache/build/qtbase" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain-$target.cmake" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${qt_features[@]}" >"$cache/build/qtbase-configure.log" 2>&1 ||
        die "qtbase configure failed; see $cache/build/qtbase-configure.log"
    say "building qtbase with $jobs jobs"
    cmake --build "$cache/build/qtbase" --parallel "$jobs"
    cmake --install "$cache/build/qtbase" >/dev/null

    say "building Qt Serial Port"
    rm -rf "$cache/src/qtserialport"
    mkdir -p "$cache/src/qtserialport"
    tar -xf "$serialport_src" -C "$cache/src/qtserialport" --strip-components=1
    "$qt_prefix/bin/qt-cmake" -S "$cache/src/qtserialport" -B "$cache/build/qtserialport" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        >"$cache/build/qtserialport-configure.log" 2>&1 ||
        die "Qt Serial Port configure failed; see $cache/build/qtserialport-configure.log"
    cmake --build "$cache/build/qtserialport" --parallel "$jobs"
    cmake --install "$cache/build/qtserialport" >/dev/null

    # Licence texts travel with the zip.
    mkdir -p "$qt_prefix/vantrelo-licences/qtbase" "$qt_prefix/vantrelo-licences/qtserialport"
    cp "$qtbase_dir"/LICENSES/* "$qt_prefix/vantrelo-licences/qtbase/"
    cp "$cache/src/qtserialport"/LICENSES/* "$qt_prefix/vantrelo-licences/qtserialport/"
    echo "$want_stamp" >"$stamp"
    say "Qt for Windows ready after $(($(date +%s) - start)) s"
fi

# --- The program ---
say "building Vantrelo"
tests=${VANTRELO_WINDOWS_TESTS:-OFF}
"$qt_prefix/bin/qt-cmake" -S "$repo" -B "$app_build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DVANTRELO_WERROR=ON -DVANTRELO_BUILD_TESTS="$tests" >/dev/null
if [ "$tests" = ON ]; then
    cmake --build "$app_build" --parallel "$jobs"
else
    cmake --build "$app_build" --parallel "$jobs" --target vantrelo
fi

version=$(sed -n 's/^project(Vantrelo VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ -n "$version" ] || die "cannot read the version from CMakeLists.txt"
name=vantrelo-$version-windows-x64
stage=$out_dir/$name
rm -rf "$stage" "$out_dir/$name.zip"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licences"

cp "$app_build/src/app/vantrelo.exe" "$stage/"
for m in Core Gui Widgets Network SerialPort; do
    cp "$qt_prefix/bin/Qt6$m.dll" "$stage/"
done
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
gcc_dir=$(dirname "$($cxx -print-libgcc-file-name)")
cp "$gcc_dir/libgcc_s_seh-1.dll" "$gcc_dir/libstdc++-6.dll" "$stage/"
cp "/usr/$target/lib/libwinpthread-1.dll" "$stage/"

find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
    $target-strip --strip-unneeded "$f"
done

# Every DLL the program and its plugins load is either in the folder or part of Windows.
objdump_deps() { $target-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
missing_dll=
while read -r f; do
    for dll in $(objdump_deps "$f"); do
        [ -e "$stage/$dll" ] && continue
        case ${dll,,} in
        api-ms-win-* | advapi32.dll | comdlg32.dll | d3d9.dll | d3d11.dll | dwmapi.dll | \
            dwrite.dll | dxgi.dll | gdi32.dll | imm32.dll | iphlpapi.dll | kernel32.dll | \
            msvcrt.dll | netapi32.dll | ole32.dll | oleaut32.dll | setupapi.dll | shell32.dll | \
            shlwapi.dll | user32.dll | userenv.dll | uxtheme.dll | version.dll | winmm.dll | \
            ws2_32.dll | wtsapi32.dll | mpr.dll | dnsapi.dll | authz.dll | crypt32.dll | \
            secur32.dll | ncrypt.dll | bcrypt.dll | shcore.dll | winspool.drv | cfgmgr32.dll | \
            comctl32.dll | d2d1.dll | opengl32.dll | winhttp.dll | dxguid.dll | runtimeobject.dll) ;;
        *) missing_dll="$missing_dll $dll (needed by ${f#"$stage"/})" ;;
        esac
    done
done < <(find "$stage" -name '*.exe' -o -name '*.dll')
[ -z "$missing_dll" ] || die "not in the zip:$missing_dll"

cp "$repo/README.md" "$stage/README.md"
cp -r "$qt_prefix/vantrelo-licences/qtbase" "$stage/licences/Qt"
cp -r "$qt_prefix/vantrelo-licences/qtserialport" "$stage/licences/QtSerialPort"
mkdir -p "$stage/licences/MinGW-w64"
for p in gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev mingw-w64-common; do
    f=/usr/share/doc/$p/copyright
    [ -e "$f" ] && cp "$f" "$stage/licences/MinGW-w64/$p.copyright"
done
ls "$stage/licences/MinGW-w64"/*.copyright >/dev/null 2>&1 || die "no MinGW-w64 runtime licence found"

(cd "$out_dir" && zip -qr9 "$name.zip" "$name")
say "wrote $out_dir/$name.zip ($(du -h "$out_dir/$name.zip" | cut -f1)) in $(($(date +%s) - start)) s"
