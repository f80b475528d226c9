#!/usr/bin/env bash
# The main job: the bundled sample imported through the stand-in host, whose
# dump of the host scene is printed. Nothing outside a scratch folder is
# written: the sample is copied there, and the log, temporary files and the
# registry store live there too.
set -euo pipefail
dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
sbhost="$dir/bin/sbhost"
plugin="$dir/plugins/scenebridge.so"
if [ ! -f "$sbhost" ]; then
  echo "demo: $sbhost is missing; the Release build did not make it" >&2
  exit 2
fi
if [ ! -f "$plugin" ]; then
  echo "demo: $plugin is missing; the Release build did not make it" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/scenebridge-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/temp"
cp "$root/samples/demo.mox" "$scratch/demo.mox"

echo "sbhost import demo.mox --suppress-prompts (scratch temp and registry):"
echo
status=0
"$sbhost" import "$scratch/demo.mox" --plugin "$plugin" --suppress-prompts \
  --temp "$scratch/temp" --registry "$scratch/registry" || status=$?
echo
case $status in
  0) echo "demo: imported, no fault" ;;
  1) echo "demo: the import answered failure (exit 1)" ;;
  3) echo "demo: the host listed faults (exit 3)" ;;
  *) echo "demo: sbhost refused the run (exit $status)" ;;
esac
exit $status
