#!/usr/bin/env bash
# Builds Velna for 64-bit Windows on Debian 12 and makes build-windows/velna-windows-x64.zip.
#
#   scripts/windows-build.sh            Qt (once), Velna with its tests, the tests under Wine, the zip
#   scripts/windows-build.sh qt         only Qt for Windows (into the cache folder)
#   scripts/windows-build.sh --no-tests Qt, Velna and the zip, without the tests
#
# Qt for Windows is cross-built once from Debian's own qt6-base source with Debian's mingw-w64
# into ${VELNA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velna-windows}/qt-<version> and
# reused while that folder is there. Jobs: VELNA_JOBS (default: the number of processors).
# The tests run under Wine on an Xvfb display.
set -euo pipefail
. "$(dirname "$0")/common.sh"

mode=all
case "${1:-}" in
  qt) mode=qt ;;
  --no-tests) mode=notests ;;
  "") ;;
  *) echo "usage: $0 [qt|--no-tests]" >&2; exit 2 ;;
esac

jobs=${VELNA_JOBS:-$(nproc)}
cache=${VELNA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velna-windows}
qt_version=6.4.2
qt_prefix=$cache/qt-$qt_version
toolchain=$velna_root/cmake/mingw-w64-x86_64.cmake
build_dir=${VELNA_WINDOWS_BUILD_DIR:-$velna_root/build-windows}
triple=x86_64-w64-mingw32

velna_install_packages "${VELNA_WINDOWS_PACKAGES[@]}"

seconds() { date +%s; }

# --- Qt for Windows, once -------------------------------------------------------------------
build_qt() {
  local src_root=$cache/src apt_dir=$cache/apt
  mkdir -p "$src_root" "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
  local qtbase
  qtbase=$(find "$src_root" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
  if [ -z "$qtbase" ]; then
    # A private source list, so the system's own lists stay as they are.
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
    local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
      -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
      -o "Dir::State::Lists=$apt_dir/lists"
      -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
    mkdir -p "$apt_dir/cache/archives/partial"
    apt-get "${apt_opts[@]}" update -q
    (cd "$src_root" && apt-get "${apt_opts[@]}" source -q qt6-base)
    qtbase=$(find "$src_root" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    [ -n "$qtbase" ] || { echo "error: qt6-base source not unpacked in $src_root" >&2; return 1; }
  fi
  local qt_build=$cache/build-qtbase
  rm -rf "$qt_build" "$qt_prefix"
  local start
  start=$(seconds)
  # Tablet support is off: Debian's free source archive has no wintab.h. Without OpenGL
  # the run-time choice of an OpenGL library (dynamicgl) must be off too.
  cmake -S "$qtbase" -B "$qt_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_tabletevent=OFF
  cmake --build "$qt_build" -j "$jobs"
  cmake --install "$qt_build"
  echo "$(($(seconds) - start))" >"$qt_prefix/.velna-build-seconds"
  touch "$qt_prefix/.velna-complete"
  rm -rf "$qt_build"
  echo "Qt for Windows built in $(cat "$qt_prefix/.velna-build-seconds") s"
}

if [ -f "$qt_prefix/.velna-complete" ]; then
  echo "Qt for Windows: reusing $qt_prefix"
else
  echo "Qt for Windows: building into $qt_prefix"
  build_qt
fi
echo "Qt for Windows: $qt_prefix"
[ "$mode" = qt ] && exit 0

# --- Velna for Windows ------------------------------------------------------------------------
# qt-cmake puts the toolchain file above (named in Qt's own toolchain) before Qt's settings.
# Qt SVG's source is not served by Debian's archive: only a chart test uses it and leaves that
# comparison out. velna-basemap needs GDAL, which Debian has not built for Windows: not built.
tests=ON
[ "$mode" = notests ] && tests=OFF
wine_bin=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
start=$(seconds)
"$qt_prefix/bin/qt-cmake" -S "$velna_root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DVELNA_SVG=OFF -DVELNA_BASEMAP_BUILDER=OFF -DVELNA_BENCH=OFF -DVELNA_FUZZ=OFF \
  -DVELNA_TESTS=$tests \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_bin"
cmake --build "$build_dir" -j "$jobs"
velna_seconds=$(($(seconds) - start))
echo "Velna for Windows built in $velna_seconds s"

# --- The tests under Wine, on a virtual display -------------------------------------------
# The Wine prefix stands in for a Japanese Windows: Wine has no MS faces, so the faces the
# views name are replaced by their metric twins, the IPA fonts of the Linux system.
prepare_wine_prefix() {
  [ -f "$WINEPREFIX/.velna-fonts" ] && return 0
  echo "Making the Wine prefix $WINEPREFIX"
  # No .NET or browser engine installers: the tests need neither.
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine_bin" wineboot --init >/dev/null 2>&1 || true
  local reg=$WINEPREFIX/velna-fonts.reg
  {
    printf '\xFF\xFE'
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
      '"ＭＳ ゴシック"="IPAGothic"' '"ＭＳ 明朝"="IPAMincho"' \
      '"ＭＳ Ｐゴシック"="IPAPGothic"' '"ＭＳ Ｐ明朝"="IPAPMincho"' \
      '"MS Gothic"="IPAGothic"' '"MS Mincho"="IPAMincho"' \
      '"MS PGothic"="IPAPGothic"' '"MS PMincho"="IPAPMincho"' '' | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  "$wine_bin" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1
  "$wineserver_bin" -w || true
  touch "$WINEPREFIX/.velna-fonts"
}
winepath_of() { echo "Z:${1//\//\\}"; }
if [ "$tests" = ON ]; then
  prepare_wine_prefix
  start=$(seconds)
  xvfb-run -a -s '-screen 0 1280x1024x24' \
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
  echo "Tests under Wine ran in $(($(seconds) - start)) s"
fi

# --- The zip ---------------------------------------------------------------------------------
stage=$build_dir/velna-windows-x64
rm -rf "$stage" "$build_dir/velna-windows-x64.zip"
mkdir -p "$stage"/platforms "$stage"/styles "$stage"/imageformats
# Qt puts the programs of a Windows build at the top of the build folder.
for exe in velna.exe velna-cli.exe; do
  cp "$(find "$build_dir" -maxdepth 3 -name "$exe" -not -path "*/velna-windows-x64/*" | head -n1)" "$stage/"
done
for dll in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt_prefix/bin/$dll.dll" "$stage/"; done
# qwindows for the window, qminimal for the command line (velna --export) without one.
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$qt_prefix/plugins/platforms/qminimal.dll" \
  "$stage/platforms/"
cp "$qt_prefix/plugins/styles/"*.dll "$stage/styles/" 2>/dev/null || true
cp "$qt_prefix/plugins/imageformats/"*.dll "$stage/imageformats/" 2>/dev/null || true
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$("$triple-g++-posix" -print-file-name=$dll)" "$stage/"
done
# Debugging symbols stay in the build folder: the zip carries stripped copies.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +
cp -r "$velna_root/help" "$stage/help"
mkdir -p "$stage/examples"
cp "$velna_root/examples/Velna.ini" "$velna_root/examples/japan.mdt" \
  "$velna_root/examples/sample.grd" "$stage/examples/"
cp "$velna_root/packaging/windows/example.bat" "$stage/"
# The README in Japanese, with Windows line ends so Notepad of any age shows it.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$velna_root/packaging/windows/README-ja.txt"; } >"$stage/README.txt"
(cd "$build_dir" && zip -qr9 velna-windows-x64.zip velna-windows-x64)
echo "Made $build_dir/velna-windows-x64.zip ($(du -h "$build_dir/velna-windows-x64.zip" | cut -f1)," \
  "unpacked $(du -sh "$stage" | cut -f1))"
