#!/usr/bin/env bash
# The main job. Until the import road exists it reports what the Release build made.
set -euo pipefail
dir=${1:-build/release}
echo "Release build in $dir:"
find "$dir" -maxdepth 3 \( -name '*.a' -o -name '*.so' -o -path '*/bench/*_bench' -o -path '*/tools/*' -type f -perm -u+x \) \
  -not -name '*.cmake' | sort | sed 's/^/  /'
