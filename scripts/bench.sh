#!/usr/bin/env bash
# Builds the benchmarks and prints one table: scenario, figure, raw figure, ratio, goal.
# VALTRIX_BENCH_TAMANHO: customers of the generated school (100000); 0 leaves out the scenarios
# that need it. Other arguments name the scenarios to run (all by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VALTRIX_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" --target valtrix-bench valtrix-db >&2
bin="$build/bin"
tamanho="${VALTRIX_BENCH_TAMANHO:-100000}"
escola=()
if [ "$tamanho" -gt 0 ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    echo "Gerando a escola de $tamanho clientes..." >&2
    "$bin/valtrix-db" create "$work/escola.db" --demo --tamanho "$tamanho" >&2
    escola=(--escola "$work/escola.db" "$tamanho")
fi
"$bin/valtrix-bench" "${escola[@]}" "$@"
