#!/usr/bin/env bash
# Runs every benchmark binary of a build tree, then repeats the verdict of every stated target
# (the "TARGET name: value <= target PASS|FAIL" lines) together at the end.
set -euo pipefail
build=${1:-build/release}
found=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
broken=()
for b in $(find "$build/bench" -type f -executable -name 'bench_*' | sort); do
  found=1
  echo "== $b"
  # One benchmark that breaks does not hide the figures of the others.
  if ! "$b" 2>&1 | tee -a "$log"; then
    broken+=("$b")
  fi
done
if [ "$found" = 0 ]; then
  echo "no benchmarks built under $build/bench"
  exit 0
fi
echo "== targets"
grep '^TARGET ' "$log" || echo "no targets checked"
echo "passed: $(grep -c '^TARGET .* PASS$' "$log" || true), failed: $(grep -c '^TARGET .* FAIL$' "$log" || true)"
if [ ${#broken[@]} -gt 0 ]; then
  echo "benchmarks that ended with an error: ${broken[*]}"
  exit 1
fi
