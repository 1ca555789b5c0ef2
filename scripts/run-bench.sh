#!/usr/bin/env bash
# Runs every benchmark binary of a build tree, then repeats the verdict of every stated target
# (the "TARGET name: value <= target PASS|FAIL" lines) together at the end.
set -euo pipefail
build=${1:-build/release}
found=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in $(find "$build/bench" -type f -executable -name 'bench_*' | sort); do
  found=1
  echo "== $b"
  "$b" 2>&1 | tee -a "$log"
done
if [ "$found" = 0 ]; then
  echo "no benchmarks built under $build/bench"
  exit 0
fi
echo "== targets"
grep '^TARGET ' "$log" || echo "no targets checked"
echo "passed: $(grep -c '^TARGET .* PASS$' "$log" || true), failed: $(grep -c '^TARGET .* FAIL$' "$log" || true)"
