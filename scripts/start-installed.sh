#!/usr/bin/env bash
# Starts the launcher of an installation laid out by install-layout.sh, in
# its program folder (where "data" and "..\data" name the standard database).
# Without a display it starts a virtual one (Xvfb) for the run and says so,
# with a small window manager (openbox) on it, so that windows have title
# bars to move and close them by; the programs still showing a window there
# when the launcher ends are ended before the display stops. The virtual display accepts only clients
# that show its cookie, kept in a file only this user may read (XAUTHORITY):
# no other account can watch it or type into it.
#
#   scripts/start-installed.sh PREFIX [LAUNCHER-ARGUMENTS...]
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 PREFIX [LAUNCHER-ARGUMENTS...]" >&2; exit 2; }
program_dir="$1/DOVRANE"
shift
if [ ! -x "$program_dir/dovrane" ]; then
  echo "$0: no launcher in $program_dir (build it, then run scripts/install-layout.sh)" >&2
  exit 1
fi

xvfb_pid=""
window_manager_pid=""
stop_pid() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
# Whether a process runs (one that ended and waits for its parent counts as
# ended).
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
# A process's process group.
process_group() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f3; }

# The programs' windows left on the virtual display when the launcher ends
# (a PDF viewer the search program opened, say) are closed before it stops,
# so that none breaks off with it and says so on the terminal: each window's
# program (_NET_WM_PID, one of this user's) is ended and waited for, at most
# five seconds. A program in a process group other than this script's is
# ended with its group: one the desktop's opener started is the child of a
# shell that waits for it, in the group the opener leads, and that shell
# would report it killed ("Terminated") on the terminal; ended together,
# the shell reports nothing.
end_display_programs() {
  local window pid group own_group targets="" programs="" left
  own_group=$(process_group $$)
  for window in $(xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
    pid=$(xprop -id "$window" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$') || continue
    [ "$(stat -c %u "/proc/$pid" 2>/dev/null)" = "$(id -u)" ] || continue
    if [ "$pid" = "$window_manager_pid" ] || [ "$pid" = "$$" ]; then continue; fi
    case " $programs " in *" $pid "*) continue ;; esac
    programs="$programs $pid"
    group=$(process_group "$pid")
    if [ -n "$group" ] && [ "$group" != "$own_group" ]; then
      case " $targets " in *" -$group "*) ;; *) targets="$targets -$group" ;; esac
    else
      targets="$targets $pid"
    fi
  done
  [ -n "$programs" ] || return 0
  # shellcheck disable=SC2086 # one argument per process or group
  kill -TERM -- $targets 2>/dev/null || true
  for _ in $(seq 50); do
    left=""
    for pid in $programs; do running "$pid" && left="$left $pid"; done
    [ -n "$left" ] || return 0
    programs=$left
    sleep 0.1
  done
  echo "$0: programs still on the virtual display as it stops:$programs" >&2
}

authority_dir=""
stop_xvfb() {
  [ -z "$xvfb_pid" ] || end_display_programs
  stop_pid "$window_manager_pid"
  stop_pid "$xvfb_pid"
  [ -z "$authority_dir" ] || rm -rf -- "$authority_dir"
}
trap stop_xvfb EXIT

# Starts openbox on $DISPLAY and waits until it manages the screen (it then
# names itself on the root window), at most thirty seconds: a loaded
# machine can take several to start it.
start_window_manager() {
  command -v openbox >/dev/null || { echo "$0: no window manager (scripts/install-deps.sh installs openbox)" >&2; return 0; }
  openbox --sm-disable >/dev/null 2>&1 &
  window_manager_pid=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$window_manager_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$0: the window manager did not start; windows have no title bars" >&2
}

# Writes an X authority file with a fresh MIT-MAGIC-COOKIE-1 for any display
# of any host (the "wild" family, no number).
make_authority_file() {
  {
    printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
    head -c 16 /dev/urandom
  } >"$1"
}

# Starts Xvfb on the first free display number, which it takes itself and
# writes out once it accepts clients (-displayfd), and waits for that number
# as long as Xvfb runs, at most two minutes (a loaded machine starts it
# late): the number, or nothing when Xvfb ended first (another server took
# the number it chose at the same moment) or did not answer.
start_xvfb() {
  local number_file number=""
  number_file=$(mktemp)
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1200); do
    [ "$(wc -l <"$number_file")" -gt 0 ] && break
    running "$xvfb_pid" || break
    sleep 0.1
  done
  number=$(tr -dc 0-9 <"$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    stop_pid "$xvfb_pid"
    xvfb_pid=""
  fi
  echo "$number"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "$0: no display and no Xvfb (scripts/install-deps.sh installs it)" >&2; exit 1; }
  # The cookie, in an authority file of this user's alone: one entry that
  # serves any display number, as the number is Xvfb's choice.
  authority_dir=$(mktemp -d)
  export XAUTHORITY="$authority_dir/Xauthority"
  (umask 077 && make_authority_file "$XAUTHORITY") || { echo "$0: no X authority file could be made" >&2; exit 1; }
  # Two servers starting at one moment may pick the same number, and the
  # later one ends ("server already active"): it tries again, on the next
  # free number.
  number=""
  for _ in 1 2 3 4 5; do
    start_xvfb >"$authority_dir/number"
    number=$(cat "$authority_dir/number")
    [ -z "$number" ] || break
  done
  [ -n "$number" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
  # The programs show their windows on this display whatever platform the
  # caller's Qt programs use (QT_QPA_PLATFORM=offscreen, say, for tests).
  export QT_QPA_PLATFORM=xcb
  echo "No display found: running on a virtual display (Xvfb $DISPLAY); its windows are not visible on this screen."
  start_window_manager
fi

cd "$program_dir"
status=0
./dovrane "$@" || status=$?
exit "$status"
