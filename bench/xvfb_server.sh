# Sourced by the benchmark scripts: an Xvfb server of the script's own
# (1024 x 768 x 24, or XVFB_SCREEN, on a display number it picks itself), DISPLAY and
# QT_QPA_PLATFORM set for it, no session bus (tests/support/session_bus.h:
# libdbus would start one through dbus-launch and leave it running), and a
# scratch directory, $scratch; both gone when the script exits. Needs Xvfb
# (Debian package xvfb).
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$scratch/display")
export QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=disabled:
