#!/usr/bin/env bash
# Runs every fuzz target side by side on a copy of its seed corpus; fails on any crash or sanitizer report.
# FUZZ_SECONDS sets how long each runs (default 60).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for f in "$build"/fuzz_*; do
  [ -x "$f" ] || continue
  n=${f##*/fuzz_}
  mkdir -p "$work/$n/corpus" "$work/$n/artifacts"
  if [ -d "$root/fuzz/corpus/$n" ]; then cp -r "$root/fuzz/corpus/$n/." "$work/$n/corpus/"; fi
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$work/$n/artifacts/" "$work/$n/corpus" >"$work/$n/log" 2>&1 &
  pids+=($!)
  names+=("$n")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok ($(grep -c '' "$work/${names[$i]}/log") log lines)"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -60 "$work/${names[$i]}/log"; status=1
  fi
done
exit $status
