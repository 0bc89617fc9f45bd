#!/bin/sh
# Seconds per frame of the sphere-grid scene: our RenderPicture (perfect
# spheres, antialiasing None and "1.5 Edge") beside POV-Ray 3.7 (no
# antialiasing and +A0.3) with 1, 2, 4 and all threads. Run from the project
# folder after `make bench` built build/bin/render_bench.
set -eu
here=$(dirname "$0")
bench=${BUILD:-build}/bin/render_bench
all=$(nproc)
if ! command -v povray >/dev/null 2>&1; then
  echo "povray is missing: scripts/install-deps bench installs it" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Wall-clock seconds of one POV-Ray render with the given options.
pov_seconds() {
  start=$(date +%s.%N)
  povray +I"$here/sphere_grid.pov" +O"$out/grid.png" +W640 +H480 -D -GA "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

"$bench" --benchmark_filter='BM_RenderPicture/mesh:0/' --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_RenderPicture/ { split($1, n, "[/:]"); printf "%s %s %s\n", n[5], n[7], $3 / 1000 }' >"$out/ours.txt"

printf '%-8s %-8s %12s %12s %8s\n' antialias threads vorlan_s povray_s ratio
for aa in 0 1; do
  for w in 1 2 4 "$all"; do
    key=$w
    [ "$w" = "$all" ] && key=0
    ours=$(awk -v a="$aa" -v w="$key" '$1 == a && $2 == w { print $3 }' "$out/ours.txt")
    if [ "$aa" = 0 ]; then pov=$(pov_seconds +WT"$w" -A); else pov=$(pov_seconds +WT"$w" +A0.3); fi
    ratio=$(echo "${ours:-0} / $pov" | bc -l)
    printf '%-8s %-8s %12.3f %12.3f %8.2f\n' "$aa" "$w" "${ours:-0}" "$pov" "$ratio"
  done
done
