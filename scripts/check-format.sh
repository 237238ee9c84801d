#!/usr/bin/env bash
# Fails when a C++ file of src, tests, bench, demo or fuzz differs from the
# project's .clang-format under clang-format 14, and names the files.
# With --fix, formats them in place instead.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
format=clang-format-14
fix=0
[[ ${1:-} == --fix ]] && fix=1

mapfile -t files < <(git ls-files -co --exclude-standard -- src tests bench demo fuzz |
                     grep -E '\.(cpp|h)$' || true)
different=()
for file in "${files[@]}"; do
    [[ -f $file ]] || continue
    if ((fix)); then
        "$format" -i "$file"
    elif ! "$format" "$file" | cmp -s - "$file"; then
        different+=("$file")
    fi
done
if ((${#different[@]})); then
    echo "== these files differ from .clang-format (bash scripts/check-format.sh --fix):"
    printf '   %s\n' "${different[@]}"
    exit 1
fi
