#!/usr/bin/env bash
# Runs every benchmark program of the build and prints their tables.
set -euo pipefail
build=${1:-build}
for bench in "$build"/bin/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_counters_tabular=true
done
