#!/usr/bin/env bash
# check-install.sh CMAKE BUILD_DIR APP_ID VERSION
set -euo pipefail
cmake=$1 build=$2 id=$3 version=$4

for tool in appstreamcli desktop-file-validate identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/install-deps.sh installs appstream, desktop-file-utils, imagemagick)"
    exit 77
  fi
done

dest=$(mktemp -d "${TMPDIR:-/tmp}/vek-install-XXXXXX")
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr >/dev/null
root=$dest/usr
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for f in bin/vek-camera \
         share/vek-camera/MainPage.xaml \
         share/vek-camera/Assets/Buttons/launcher_take_photo.png \
         share/vek-camera/Assets/$id.png \
         share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done
for size in 48 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -e "$png" ]; then
    fail "not installed: $png"
  elif [ "$(identify -format '%w x %h' "$png")" != "$size x $size" ]; then
    fail "$png is $(identify -format '%w x %h' "$png"), not $size x $size"
  fi
done

# The codec module, loaded by the program when it first records or shows a video.
codec=$(find "$root/lib" -name vek-codec.so -print -quit 2>/dev/null || true)
[ -n "$codec" ] || fail "not installed: lib/.../vek-camera/vek-codec.so"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The names that tie entry, metainfo, icon and window together.
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -qx "StartupWMClass=$id" "$root/share/applications/$id.desktop" || fail "StartupWMClass is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo launches another desktop entry"
grep -q "<binary>vek-camera</binary>" "$root/share/metainfo/$id.metainfo.xml" || fail "no provided binary"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"

# The installed program finds its package files in ../share/vek-camera.
[ "$("$root/bin/vek-camera" --version)" = "vek-camera $version" ] || fail "--version of the installed program"
out=$(printf 'dump\nquit\n' | HOME=$dest XDG_CONFIG_HOME=$dest/.config XDG_DATA_HOME=$dest/.local/share \
      ASAN_OPTIONS=detect_leaks=0 "$root/bin/vek-camera" --headless --script - --cameras none 2>&1) ||
  fail "the installed program failed: $out"
grep -q '"element":"TakeButton"' <<<"$out" || fail "the installed program shows no page: $out"

# ... and its codec module: a recording from the installed tree is a video.
printf 'click SwitchCameraVideoButton\nclick TakeButton\nwait 1000\nclick TakeButton\nquit\n' >"$dest/record.txt"
out=$(HOME=$dest XDG_CONFIG_HOME=$dest/.config XDG_DATA_HOME=$dest/.local/share XDG_VIDEOS_DIR= \
      ASAN_OPTIONS=detect_leaks=0 "$root/bin/vek-camera" --headless --script "$dest/record.txt" \
      --cameras rear,front 2>&1) || fail "the installed program failed to record: $out"
video=$(find "$dest" -name '*.mp4' -print -quit)
if [ -z "$video" ]; then
  fail "the installed program recorded no video: $out"
elif command -v ffprobe >/dev/null; then
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
           -of default=nw=1:nk=1 "$video")
  [ "$frames" = 30 ] || fail "the installed program's one-second video holds $frames frames, not 30"
fi

exit $failed
