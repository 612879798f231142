# Sourced by the tests that run the real program on a real X server without a window manager.
#   start_xvfb WxH   starts Xvfb on a free display of that size, sets xvfb_pid, exports DISPLAY
#   wait_window NAME waits (60 s at most) for a visible window of exactly that title, prints its id
#   window_gone NAME waits (30 s at most) until no window of that title is visible
#   answer_if_shown, dismiss_first_start: below
# The caller's exit trap stops Xvfb: kill "$xvfb_pid".
xvfb_pid=""

start_xvfb() {
    local number_file
    number_file=$(mktemp)
    # Xvfb picks the display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
    [ -s "$number_file" ] || { echo "Xvfb did not start"; return 1; }
    export DISPLAY=:$(cat "$number_file") QT_QPA_PLATFORM=xcb
    rm -f "$number_file"
}

wait_window() {
    timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}

window_gone() {
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0
        sleep 0.2
    done
    return 1
}

# answer_if_shown NAME KEY: when a window of that title shows, gives it the focus and the key.
answer_if_shown() {
    local window
    window=$(xdotool search --onlyvisible --name "^$1\$" | head -1) || return 0
    [ -z "$window" ] || xdotool windowfocus --sync "$window" key "$2"
}

# A first start on a fresh profile opens the New Event Wizard and, with no pcscd to reach, says
# so in an error box a second after start: both are put away so the main window has the focus.
dismiss_first_start() {
    wait_window "New Event Wizard" >/dev/null
    sleep 2
    answer_if_shown "Error" Return
    answer_if_shown "New Event Wizard" Escape
    window_gone "New Event Wizard"
}
