#!/bin/bash
# Shows how far each target's seeds reach: the coverage and features libFuzzer
# counts after running the seeds once, beside those of an empty corpus.
#   fuzz/seed_coverage.sh [target names...]   (default: every target of build-fuzz)
set -u
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
inited() {
  # The whole output first: a reader that stops early would end the target
  # before it removes its temporary folder.
  local log
  log=$(taskset -c "${FUZZ_CPUS:-2-7}" "$build/bin/$1" -runs=0 "${@:2}" 2>&1)
  grep -m1 -o 'INITED cov: [0-9]* ft: [0-9]*' <<<"$log" | sed 's/INITED //'
}
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(cd "$build/bin" && ls ./*_fuzz | sed 's|^\./||'); fi
. fuzz/seed_folders.sh
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mapfile -t folders < <(seed_folders "$name")
  seeds=0
  for folder in "${folders[@]}"; do seeds=$((seeds + $(ls "$folder" | wc -l))); done
  printf '%-32s empty: %-22s seeds (%2s): %s\n' "$target" "$(inited "$target" "$empty")" "$seeds" \
    "$( [ "$seeds" -gt 0 ] && inited "$target" "${folders[@]}")"
done
