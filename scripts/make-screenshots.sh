#!/usr/bin/env bash
# Regenerates the screenshots under docs/ with the headless runner: the page at start, the live
# preview of the simulated camera turned by each preview rotation (0, 90, 180, 270) and mirrored,
# the page on a device turned each way, after a photo, during a countdown and while recording.
# Usage: scripts/make-screenshots.sh [BUILD_DIR]   (default build/release; builds vek-camera there)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
docs="$root/docs"

if [ ! -d "$build" ]; then
  cmake --preset release -S "$root" >/dev/null
fi
cmake --build "$build" --target vek-camera -j "$(nproc)" >/dev/null
binary="$build/bin/vek-camera"

# The application's folders go to a scratch home, so no photos land in the user's own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"

shoot() { # NAME [OPTION...], then script lines on standard input
  local name="$1"
  shift
  "$binary" --headless --script - --screenshot-on-exit "$scratch/$name.png" "$@" >/dev/null
  # Half size keeps the files small; the picture stays readable.
  if command -v convert >/dev/null 2>&1; then
    convert "$scratch/$name.png" -resize 50% -strip "$docs/$name.png"
  else
    cp "$scratch/$name.png" "$docs/$name.png"
  fi
  echo "docs/$name.png"
}

# The page as its markup lays it out, before any camera frame is shown.
shoot page-start <<'S'
S

# The rear camera on a phone held upright turns its picture by 90 degrees; each display orientation
# gives the page another preview rotation.
shoot preview-rotation-90 <<'S'
wait 300
S
shoot preview-rotation-0 <<'S'
display-orientation Landscape
wait 300
S
shoot preview-rotation-180 <<'S'
display-orientation LandscapeFlipped
wait 300
S
shoot preview-rotation-270 <<'S'
display-orientation PortraitFlipped
wait 300
S

# The front camera's preview is mirrored.
shoot preview-mirrored <<'S'
wait 300
click SwitchToFrontCameraButton
wait 300
S

# The device turned each way: every control turns in place, about its own centre.
for turn in 1 2 3; do
  shoot "page-turned-$((turn * 90))" <<S
wait 300
device-orientation $turn
wait 500
S
done

# The self-timer panel open on a device turned a quarter.
shoot timer-panel-turned-90 <<'S'
wait 300
device-orientation 1
wait 500
click TimerButton
wait 400
S

# After a photo: its thumbnail on the gallery button.
shoot after-photo <<'S'
wait 300
click TakeButton
wait 500
S

# During a five-second countdown, and the same on a device turned a quarter.
shoot countdown <<'S'
wait 300
click TimerButton
wait 400
click tag:5
click TakeButton
wait 2100
S
shoot countdown-turned-90 <<'S'
wait 300
device-orientation 1
click TimerButton
wait 400
click tag:5
click TakeButton
wait 2100
S

# While recording a video.
shoot recording <<'S'
wait 300
click SwitchCameraVideoButton
click TakeButton
wait 1000
S

# The line the window shows when no preview runs, one for each reason.
shoot state-no-camera --cameras none <<'S'
wait 300
S
shoot state-access-denied --camera-access denied <<'S'
wait 300
S
shoot state-paused <<'S'
wait 300
suspend
wait 100
S
shoot state-camera-stopped <<'S'
wait 300
camera rear raise-failed
wait 100
S
