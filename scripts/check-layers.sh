#!/bin/bash
# Fails when a source folder includes one that is not below it. The folders stand on each other
# in floors, from the ground up; a folder includes only folders on lower floors, so no two
# folders ever reach into each other, not even through a third.
#   check-layers.sh [SRC_DIR]   (default: the src folder beside this script's folder)
set -euo pipefail

src=${1:-$(dirname "$0")/../src}

FLOORS=(
    "core ui"
    "store"
    "tracking"
    "cardreader server appearance"
    "events reports photos update"
    "app"
)

declare -A floor
for i in "${!FLOORS[@]}"; do
    for dir in ${FLOORS[$i]}; do
        floor[$dir]=$i
    done
done

status=0
for path in "$src"/*/; do
    dir=$(basename "$path")
    if [[ -z ${floor[$dir]+set} ]]; then
        echo "src/$dir/ stands on no floor: add it to FLOORS in $0"
        status=1
    fi
done

# Every '#include "folder/..."' whose folder is ours, as: file, line, folder.
while IFS=: read -r file line text; do
    rel=${file#"$src"/}
    from=${rel%%/*}
    to=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' <<<"$text")
    if [[ $to == .* ]]; then
        echo "src/$rel:$line: a relative include hides which folder it reaches: name the folder"
        status=1
        continue
    fi
    [[ -z $to || $to == "$from" || -z ${floor[$to]+set} || -z ${floor[$from]+set} ]] && continue
    if ((floor[$to] >= floor[$from])); then
        echo "src/$rel:$line: $from includes $to, which is not below it"
        status=1
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.in' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src")

exit $status
