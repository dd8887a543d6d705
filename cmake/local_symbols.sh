#!/bin/sh
# local_symbols.sh MAP MODULE_OBJECTS... -- PROGRAM_INPUTS... -- NEIGHBOUR_OBJECTS...
#   Writes the version script MAP for a module made of MODULE_OBJECTS: every
#   global symbol they define that no PROGRAM_INPUT defines and no
#   NEIGHBOUR_OBJECT defines or uses is made local to the module, so its own
#   references to it are bound when it is linked, not looked up at each
#   opening. What the program or a neighbour module shares with it stays
#   global, so every shared object still exists once.
# local_symbols.sh --check MAP PROGRAM
#   Fails if PROGRAM defines a symbol that MAP makes local: the module would
#   then hold a copy of its own.
set -eu
export LC_ALL=C

names() {  # the symbols in the MAP's local list
    sed -n 's/^ *"\(.*\)";$/\1/p' "$1"
}

if [ "$1" = "--check" ]; then
    map=$2 program=$3
    listed=$(mktemp)
    trap 'rm -f "$listed"' EXIT
    names "$map" | sort -u >"$listed"
    shared=$(nm -D --defined-only --format=posix "$program" | awk 'NF >= 2 { print $1 }' | sort -u | comm -12 - "$listed")
    if [ -n "$shared" ]; then
        echo "$program defines symbols that $map makes local to the module:" >&2
        echo "$shared" | head -20 >&2
        exit 1
    fi
    exit 0
fi

map=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
group=module
: >"$work/module"
: >"$work/program"
: >"$work/neighbour"
for arg in "$@"; do
    if [ "$arg" = "--" ]; then
        case $group in module) group=program ;; program) group=neighbour ;; esac
        continue
    fi
    echo "$arg" >>"$work/$group"
done

# Global symbols, one per line; archives' member headers have one field.
defined() { [ -s "$1" ] && xargs nm -g --defined-only --format=posix <"$1" | awk 'NF >= 2 { print $1 }'; true; }
any() { [ -s "$1" ] && xargs nm -g --format=posix <"$1" | awk 'NF >= 2 { print $1 }'; true; }

defined "$work/module" | sort -u >"$work/module.syms"
{ defined "$work/program"; any "$work/neighbour"; } | sort -u >"$work/kept.syms"
comm -23 "$work/module.syms" "$work/kept.syms" >"$work/local.syms"

{
    echo "{"
    echo "  global: *;"
    echo "  local:"
    # Quoted: a name is itself, not a pattern.
    sed 's/.*/    "&";/' "$work/local.syms"
    echo "};"
} >"$work/map"
# Rewritten only when it changes, so an unchanged list relinks nothing.
if ! cmp -s "$work/map" "$map" 2>/dev/null; then
    mv "$work/map" "$map"
fi
