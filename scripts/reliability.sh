#!/usr/bin/env bash
# The long reliability run of VEK Camera (not part of `make test`, which holds a short version of
# each part): the release build killed at random instants while it takes photos and records, a
# full disk, a file-size limit, bursts of shots, and a soak of suspend/resume cycles. Every file
# left behind is read back with independent readers (ImageMagick's identify, ffprobe). Prints one
# line of figures per part and exits 1 when any promise was broken.
#
#   scripts/reliability.sh [BUILD_DIR]      (default build/release, built when missing)
#   KILLS=300 SOAK=1000 SEED=1 scripts/reliability.sh
# Full-disk parts need root and mount namespaces (unshare -m); they are skipped, and say so,
# elsewhere.
set -uo pipefail

build=${1:-build/release}
kills=${KILLS:-300}
soak=${SOAK:-1000}
seed=${SEED:-20170304}
RANDOM=$seed
if [ ! -x "$build/bin/vek-camera" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-6}" >/dev/null || exit 1
fi
vek=$(realpath "$build/bin/vek-camera")
work=$(mktemp -d /tmp/vek-reliability-XXXXXX)
trap 'rm -rf "$work"' EXIT
broken=0

say() { printf '%s\n' "$*"; }
fail() { say "BROKEN: $*"; broken=1; }

# Runs the camera headless in the home $1 with the script file $2 (more options after).
camera() {
  local home=$1 script=$2
  shift 2
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_PICTURES_DIR= XDG_VIDEOS_DIR= \
    "$vek" --cameras rear,front --headless --script "$script" "$@"
}
whole_jpeg() { [ "$(identify -regard-warnings -format %m "$1" 2>/dev/null)" = JPEG ]; }
video_frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1" 2>/dev/null |
    head -n 1 | tr -dc 0-9
}
# Checks what a start finds in the home $1 after whatever happened before: prints
# "photos videos frames empty leftovers cut-photos unreadable-videos" and the start's page line
# into $1/page.json.
inspect() {
  local home=$1 photos=0 videos=0 frames=0 empty=0 leftovers=0 bad=0 badVideos=0 f n
  printf 'dump\n' >"$home/dump.txt"
  camera "$home" "$home/dump.txt" 2>/dev/null | grep '^{"page"' >"$home/page.json"
  for f in "$home"/Pictures/VEK/* "$home"/Pictures/VEK/.[!.]* "$home"/Videos/VEK/* "$home"/Videos/VEK/.[!.]*; do
    [ -e "$f" ] || continue
    case "$(basename "$f")" in
    .*) leftovers=$((leftovers + 1)) ;;
    *.jpg)
      photos=$((photos + 1))
      [ -s "$f" ] || empty=$((empty + 1))
      whole_jpeg "$f" || bad=$((bad + 1))
      ;;
    *.mp4)
      videos=$((videos + 1))
      [ -s "$f" ] || empty=$((empty + 1))
      n=$(video_frames "$f")
      if [ -n "$n" ] && [ "$n" -gt 0 ] 2>/dev/null; then frames=$((frames + n)); else badVideos=$((badVideos + 1)); fi
      ;;
    esac
  done
  echo "$photos $videos $frames $empty $leftovers $bad $badVideos"
}

# 1. Killed at random instants: each run takes 20 photos and records 3 s, and is killed with
# SIGKILL at a random instant of its run; the next start must find only whole files, none of ours left
# over, and the gallery on the latest whole file.
{
  script=$work/shots.txt
  {
    echo "wait 100"
    for i in $(seq 10); do echo "click TakeButton"; echo "wait 1000"; done
    echo "click SwitchCameraVideoButton"; echo "click TakeButton"; echo "wait 3000"; echo "click TakeButton"
    echo "click SwitchCameraVideoButton"
    for i in $(seq 10); do echo "click TakeButton"; echo "wait 1000"; done
  } >"$script"
  # The instants fall anywhere in a whole run, start-up included: its length is measured first.
  mkdir -p "$work/timing"
  t0=$(date +%s%N)
  camera "$work/timing" "$script" >/dev/null 2>&1
  span=$(( ($(date +%s%N) - t0) / 1000000 ))
  [ "$span" -gt 0 ] || span=1
  rm -rf "$work/timing"
  kept=0 videos=0 frames=0 empty=0 leftovers=0 bad=0 badVideos=0 galleryWrong=0 killedRuns=0
  for run in $(seq "$kills"); do
    home=$work/kill-$run
    mkdir -p "$home"
    delay=$(( (RANDOM * 32768 + RANDOM) % span ))
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_PICTURES_DIR= XDG_VIDEOS_DIR= \
      "$vek" --cameras rear,front --headless --script "$script" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null && killedRuns=$((killedRuns + 1))
    wait "$pid" 2>/dev/null
    read -r p v f e l b bv < <(inspect "$home")
    kept=$((kept + p)) videos=$((videos + v)) frames=$((frames + f)) empty=$((empty + e))
    leftovers=$((leftovers + l)) bad=$((bad + b)) badVideos=$((badVideos + bv))
    last=$(grep -o '"LastFileCreated":"[^"]*"' "$home/page.json" | cut -d'"' -f4)
    if [ "$p" -gt 0 ] && { [ -z "$last" ] || ! whole_jpeg "$last"; }; then galleryWrong=$((galleryWrong + 1)); fi
    rm -rf "$home"
  done
  say "kill loop: $kills runs of ${span} ms ($killedRuns killed before their end, seed $seed): $kept photos kept, cut $bad; $videos videos, $badVideos of them unreadable, $frames frames in the others; empty files $empty, leftovers after restart $leftovers, starts without the latest whole photo $galleryWrong"
  [ $((empty + bad + leftovers + galleryWrong)) -eq 0 ] || fail "the kill loop left broken files"
}

# 2. A full disk: a 1 MiB disk for the pictures and videos, 12 photos and a recording.
{
  home=$work/full
  mkdir -p "$home/Pictures" "$home/Videos"
  script=$work/full.txt
  {
    echo "wait 100"
    for i in $(seq 12); do echo "click TakeButton"; echo "wait 1000"; done
    echo "click SwitchCameraVideoButton"; echo "click TakeButton"; echo "wait 2000"; echo "click TakeButton"
    echo "dump"
  } >"$script"
  if unshare -m true 2>/dev/null && unshare -m sh -c "mount -t tmpfs -o size=1m tmpfs '$home/Pictures'" 2>/dev/null; then
    out=$(unshare -m sh -c "mount -t tmpfs -o size=1m tmpfs '$home/Pictures' && mount -t tmpfs -o size=1m tmpfs '$home/Videos' &&
      HOME='$home' XDG_CONFIG_HOME='$home/config' XDG_DATA_HOME='$home/data' XDG_PICTURES_DIR= XDG_VIDEOS_DIR= \
        '$vek' --cameras rear,front --headless --script '$script' >'$work/full.out' 2>'$work/full.err'; echo status=\$?;
      mkdir -p '$work/full-copy'; cp -a '$home/Pictures/VEK/.' '$home/Videos/VEK/.' '$work/full-copy/' 2>/dev/null; true")
    status=${out##*status=}
    photos=0 bad=0 leftovers=0 videos=0 badVideos=0
    for f in "$work"/full-copy/* "$work"/full-copy/.[!.]*; do
      [ -e "$f" ] || continue
      case "$(basename "$f")" in
      .*) leftovers=$((leftovers + 1)) ;;
      *.jpg) photos=$((photos + 1)); whole_jpeg "$f" || bad=$((bad + 1)) ;;
      *.mp4) videos=$((videos + 1)); [ -n "$(video_frames "$f")" ] || badVideos=$((badVideos + 1)) ;;
      esac
    done
    say "full disk (1 MiB): exit $status; $photos of 12 photos kept, cut $bad, leftovers $leftovers; $videos video, $badVideos unreadable; reported as lost: $(grep -c 'was lost' "$work/full.err"), other messages: $(grep -v 'no real camera' "$work/full.err" | grep -vc 'was lost')"
    [ "$status" = 0 ] && [ "$bad" -eq 0 ] && [ "$leftovers" -eq 0 ] || fail "the full disk broke a file or the run"
  else
    say "full disk: SKIPPED (needs root and mount namespaces)"
  fi
}

# 3. A file-size limit far below a photo: the run goes on (no SIGXFSZ death, exit 153), nothing is
# left; then without the limit the same home saves again.
{
  home=$work/limit
  mkdir -p "$home"
  printf 'wait 100\nclick TakeButton\nwait 1000\nclick TakeButton\nwait 100\n' >"$work/limit.txt"
  (ulimit -f 64; camera "$home" "$work/limit.txt" >/dev/null 2>&1)
  status=$?
  left=$(find "$home/Pictures" -type f 2>/dev/null | wc -l)
  camera "$home" "$work/limit.txt" >/dev/null 2>&1
  after=$(find "$home/Pictures" -type f -name 'VEKPhoto_*' 2>/dev/null | wc -l)
  say "file limit (64 KiB): exit $status, files left $left; without the limit: $after photos saved"
  [ "$status" = 0 ] && [ "$left" -eq 0 ] && [ "$after" -eq 2 ] || fail "the file limit broke the run"
}

# 4. Bursts: 200 shots without a pause, the shutter and the camera key mixed.
{
  home=$work/burst
  mkdir -p "$home"
  { echo "wait 100"; for i in $(seq 200); do if [ $((i % 3)) = 0 ]; then echo "key camera"; else echo "click TakeButton"; fi; done; } >"$work/burst.txt"
  camera "$home" "$work/burst.txt" >/dev/null 2>&1
  status=$?
  read -r p v f e l b bv < <(inspect "$home")
  say "burst: exit $status, 200 shots gave $p photos under their own names; empty $e, cut $b, leftovers $l"
  [ "$status" = 0 ] && [ "$p" -eq 200 ] && [ $((e + b + l)) -eq 0 ] || fail "the burst lost or broke photos"
}

# 5. Soak: suspend/resume cycles with a photo each, fed through a pipe; descriptors, threads and
# resident size read from /proc at the start and every quarter.
{
  home=$work/soak
  mkdir -p "$home"
  fifo=$work/soak.fifo
  mkfifo "$fifo"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_PICTURES_DIR= XDG_VIDEOS_DIR= \
    "$vek" --cameras rear,front --headless --script - <"$fifo" >"$work/soak.out" 2>/dev/null &
  pid=$!
  exec 3>"$fifo"
  sample() {
    local want=$1
    printf 'dump\n' >&3
    while [ "$(grep -c '^{"page"' "$work/soak.out")" -lt "$want" ]; do sleep 0.05; done
    echo "$(ls /proc/$pid/fd | wc -l)/$(awk '/^Threads/{print $2}' /proc/$pid/status)/$(awk '/^VmRSS/{print $2}' /proc/$pid/status)"
  }
  printf 'wait 200\n' >&3
  figures="start $(sample 1)"
  quarter=$((soak / 4))
  for q in 1 2 3 4; do
    for i in $(seq "$quarter"); do printf 'suspend\nresume\nwait 40\nclick TakeButton\n' >&3; done
    figures="$figures, $((q * quarter)) cycles $(sample $((q + 1)))"
  done
  exec 3>&-
  wait "$pid"
  say "soak ($soak suspend/resume cycles, fds/threads/RSS kB): $figures; exit $?"
  first=${figures#start }; first=${first%%,*}
  last=${figures##* }
  [ "${first%/*}" = "${last%/*}" ] || fail "descriptors or threads grew in the soak"
}

exit $broken
