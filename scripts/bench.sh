#!/usr/bin/env bash
# Every benchmark program of a Release build in turn, each with its default
# arguments (further arguments are passed to each, such as --full), then the
# ratio tables of all of them together. The logs stay in <dir>/bench-logs.
set -uo pipefail
dir=${1:-build/release}
shift || true
logs="$dir/bench-logs"
mkdir -p "$logs"
failed=()
for b in "$dir"/bench/*_bench; do
  name=$(basename "$b")
  echo "== $name"
  start=$(date +%s)
  if ! "$b" "$@" 2>&1 | tee "$logs/$name.txt"; then
    failed+=("$name")
  fi
  echo "$(( $(date +%s) - start ))" > "$logs/$name.seconds"
done

echo
echo "Ratio tables (ours / baseline; below 1 is faster), seconds each program took:"
for b in "$dir"/bench/*_bench; do
  name=$(basename "$b")
  echo
  echo "== $name ($(cat "$logs/$name.seconds" 2>/dev/null || echo '?') s)"
  # From each table's heading to the end of the program's output.
  sed -n '/^ratio ours \/ baseline/,$p' "$logs/$name.txt" | sed '1d'
done
if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "failed: ${failed[*]}"
  exit 1
fi
