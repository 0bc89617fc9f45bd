#!/bin/bash
# Runs every fuzz target of build-fuzz/ (make fuzz) for a while, a few at once,
# each from its seeds (fuzz/corpus/<name> and the folders of seed_folders.sh)
# and with its dictionary where
# fuzz/dict has one. New inputs go to a work folder, never into fuzz/corpus;
# findings (crash-*, leak-*, timeout-*, oom-*) are kept beside each log.
#   fuzz/run_fuzz.sh [seconds per target, 60] [targets at once, 4] [target names...]
# Environment: FUZZ_BUILD (build-fuzz), FUZZ_OUT ($FUZZ_BUILD/fuzz-out), FUZZ_CPUS (2-7).
set -u
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-4}
shift $(($# < 2 ? $# : 2))
build=${FUZZ_BUILD:-build-fuzz}
out=${FUZZ_OUT:-$build/fuzz-out}
cpus=${FUZZ_CPUS:-2-7}
mkdir -p "$out"
. fuzz/seed_folders.sh

# Targets that read a format with a dictionary of another name.
dict_of() {
  case $1 in
    render_convert | document_reader) echo document ;;
    own_files) echo chunk ;;
    picture) echo jpeg ;;
    *) echo "$1" ;;
  esac
}

run_one() {
  local target=$1 name=${1%_fuzz}
  local work="$out/$name"
  rm -rf "$work" && mkdir -p "$work/corpus"
  local args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
              -artifact_prefix="$work/")
  local dict="fuzz/dict/$(dict_of "$name").dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  local seeds=()
  mapfile -t seeds < <(seed_folders "$name")
  taskset -c "$cpus" "$build/bin/$target" "${args[@]}" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1
  local status=$?
  local start end
  start=$(grep -m1 -o 'INITED cov: [0-9]*' "$work/log" | grep -o '[0-9]*$')
  end=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$')
  local found
  found=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \
          -o -name 'slow-unit-*' \) | wc -l)
  printf '%-32s exit %-3s cov %6s -> %-6s findings %s\n' "$target" "$status" "${start:-?}" "${end:-?}" "$found"
}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$build/bin" && ls ./*_fuzz | sed 's|^\./||')
fi
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
