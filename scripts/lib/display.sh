# Sourced by scripts that draw: gives them a display. Uses the one in DISPLAY when set, else
# starts a private Xvfb on a free display number and stops it when the script exits.
# Mesa's software renderer and the dummy audio driver are the defaults either way. XVFB_SCREEN
# sets the private display's size (default 1280x1024x24).
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    if ! command -v Xvfb >/dev/null; then
      echo "$(basename "$0"): no DISPLAY and no Xvfb to draw on (scripts/setup installs it)" >&2
      return 1
    fi
    local n
    for n in $(seq 90 490); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break; done
    Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

stop_display() {
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
