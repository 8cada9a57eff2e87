#!/usr/bin/env bash
# libraxis with its window, on the sample installation the run command uses:
# the sample builds and its bookshelves read back, the window starts in the
# offscreen platform, a second start only asks the running copy to come to
# the front and ends at once, and SIGTERM ends the window in order.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"
root=$(cd "$(dirname "$0")/../.." && pwd)

"$root/sample/make-sample.sh" "$work/sample" "$LXSTOOL" >"$work/make.log" 2>&1 ||
  { echo "FAIL: the sample installation did not build"; cat "$work/make.log"; exit 1; }
for shelf in "$work"/sample/data/*.lbs; do
  "$LXSTOOL" bookshelf tree "$shelf" >"$work/tree" 2>&1 ||
    { echo "FAIL: lxstool cannot read the sample bookshelf $shelf"; cat "$work/tree"; failures=$((failures + 1)); }
done

# A private temporary directory holds the single-instance socket, so that
# nothing outside this check is raised or raises this copy.
mkdir -p "$work/tmp" "$work/home"
export LIBRAXIS_HOME="$work/sample" LIBRAXIS_REGISTRY="$work/registry" TMPDIR="$work/tmp" HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

"$LIBRAXIS" U >"$work/first.out" 2>&1 &
first=$!
# The first copy is up once its socket exists (its first start-up message then waits for the user).
for _ in $(seq 100); do
  [ -n "$(find "$work/tmp" -type s 2>/dev/null)" ] && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$first" 2>/dev/null; then
  echo "FAIL: the window did not stay up"; cat "$work/first.out"; failures=$((failures + 1))
else
  timeout 20 "$LIBRAXIS" U >"$work/second.out" 2>&1
  rc=$?
  [ "$rc" = 0 ] || { echo "FAIL: a second start gave status $rc (want 0)"; cat "$work/second.out"; failures=$((failures + 1)); }
  kill -0 "$first" 2>/dev/null || { echo "FAIL: the running copy ended when a second one started"; failures=$((failures + 1)); }
  # Asked to stop (as at the end of a desktop session), the copy ends in order
  # with status 0 and keeps what the window was left with.
  kill -TERM "$first" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$first" 2>/dev/null; then
    echo "FAIL: the window did not end on SIGTERM"; kill -KILL "$first"; failures=$((failures + 1))
  else
    wait "$first"
    rc=$?
    [ "$rc" = 0 ] || { echo "FAIL: SIGTERM ended the window with status $rc (want 0)"; cat "$work/first.out"; failures=$((failures + 1)); }
    grep -q '^\[HKEY_CURRENT_USER\\Software\\.*\\Window\]$' "$work/registry" ||
      { echo "FAIL: the window state was not kept in the registry file"; cat "$work/registry"; failures=$((failures + 1)); }
    grep -q '^"Geometry"="' "$work/registry" ||
      { echo "FAIL: the window's place and size were not kept"; failures=$((failures + 1)); }
  fi
fi
wait "$first" 2>/dev/null
finish
