#!/usr/bin/env bash
# Installs the build into a temporary prefix, then runs the installed program headless from an
# unrelated working folder: a few frames, then a map script. Every file either run opens must
# lie in the prefix, the data folder, the working folder or the system's own folders; nothing
# from the source or build tree, nor a copy installed elsewhere.
#   installed_run.sh BUILD_DIR SOURCE_DIR MAP_SCRIPT
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) script=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix data=$tmp/data work=$tmp/work
mkdir -p "$data" "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$script" "$work/map.script"
cd "$work"

check_opened() {  # trace file, run name
  local bad=0 path
  while IFS= read -r path; do
    case "$path" in
      "$prefix"/* | "$data"/* | "$data" | "$work"/* | "$work") continue ;;
      "$source"/* | "$build"/* | /usr/share/hoprally* | /usr/lib/hoprally* | /usr/local/*) ;;
      /lib/* | /lib64/* | /usr/* | /etc/* | /proc/* | /sys/* | /dev/* | /run/*) continue ;;
    esac
    echo "$2: opened $path" >&2
    bad=1
  done < <(grep -oE '(open|openat|openat2)\([^"]*"[^"]+"' "$1" | sed -E 's/^[^"]*"//; s/"$//' |
           while IFS= read -r p; do realpath -m "$p"; done | sort -u)
  return $bad
}

# LeakSanitizer cannot run under ptrace; the sanitizer build's other tests look for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
strace -f -qq -e trace=open,openat,openat2 -e status=successful -o "$tmp/frames.trace" \
  "$prefix/bin/hoprally" --headless --frames 60 --data-dir "$data" >"$tmp/frames.log" 2>&1 ||
  { echo "installed program failed:"; cat "$tmp/frames.log"; exit 1; }
check_opened "$tmp/frames.trace" frames || status=1

strace -f -qq -e trace=open,openat,openat2 -e status=successful -o "$tmp/script.trace" \
  "$prefix/bin/hoprally" --headless --scene 1 --seed 7 --data-dir "$data" --script map.script \
  >"$tmp/script.log" 2>&1 || { echo "installed program failed the map script:"; cat "$tmp/script.log"; exit 1; }
check_opened "$tmp/script.trace" script || status=1
grep -q "MAPAS" "$tmp/script.log" || { echo "the map script printed no MAPAS"; status=1; }

[ $status -eq 0 ] && echo "installed run: $(grep -c . "$tmp/frames.trace") + $(grep -c . "$tmp/script.trace") opens, all inside the prefix, data folder or system"
exit $status
