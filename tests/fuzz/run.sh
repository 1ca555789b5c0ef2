#!/usr/bin/env bash
# Builds the imaging fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) straight from the
# imaging sources into build/fuzz and runs it on the committed corpus for a bounded time. (UBSan's
# "function" check is off: with coverage instrumentation clang 14 cannot compile coroutines with it.)
# Usage: tests/fuzz/run.sh [seconds]   (default 60). Exits non-zero when an input crashes.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build/fuzz"
src="$root/src"
mkdir -p "$out/found"

sources=(
  "$root/tests/fuzz/ImagingFuzzer.cpp"
  "$src/platform/imaging/BitmapDecoder.cpp"
  "$src/platform/imaging/ExifMetadata.cpp"
  "$src/platform/imaging/ImageDecoder.cpp"
  "$src/platform/imaging/JpegLayout.cpp"
  "$src/platform/imaging/RgbImage.cpp"
  "$src/platform/imaging/Thumbnailer.cpp"
  "$src/platform/imaging/TurboJpeg.cpp"
  "$src/platform/storage/RandomAccessStream.cpp"
  "$src/platform/foundation/DateTime.cpp"
  "$src/platform/foundation/Executor.cpp"
  "$src/platform/foundation/PlatformError.cpp"
  "$src/platform/foundation/Scheduler.cpp"
)

binary="$out/imaging_fuzzer"
# Rebuild only when a source is newer than the binary.
rebuild=1
if [[ -x "$binary" ]]; then
  rebuild=0
  for f in "${sources[@]}" "$src"/platform/imaging/*.h "$src"/platform/foundation/*.h "$src"/platform/storage/RandomAccessStream.h; do
    if [[ "$f" -nt "$binary" ]]; then rebuild=1; break; fi
  done
fi
if [[ "$rebuild" == 1 ]]; then
  echo "fuzz: building $binary"
  clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-sanitize=function \
    -Wno-deprecated-declarations -I"$src" "${sources[@]}" \
    -lturbojpeg -lexiv2 -lpthread -o "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

echo "fuzz: running for ${seconds}s on tests/fuzz/corpus"
# New inputs go to build/fuzz/found; the committed corpus is only read. A crash leaves its input
# in build/fuzz as crash-*.
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/found" "$root/tests/fuzz/corpus"
