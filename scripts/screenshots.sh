#!/usr/bin/env bash
# Takes screenshots of the client against a demo server on a virtual screen:
# the login window, the main window after the sign-in, a file taken into work and a
# branch fetch in progress, the list after twenty reloads, the context menus for an
# administrator and for an ordinary user, the main window and its menus in English, the start-up update window asking about a
# newer version and downloading it. Writes build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-lib.sh
build_dir="${QIRA_BUILD_DIR:-build}"

if [ -z "${QIRA_ON_VIRTUAL_SCREEN:-}" ]; then
  QIRA_EXTRA_PACKAGES="xvfb xauth x11-utils imagemagick" bash scripts/deps.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j2 --target qira-server-app qira-client-app qira_shoot_main qira_shoot_update
  QIRA_ON_VIRTUAL_SCREEN=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0"
fi

start_demo_server
shots="$build_dir/screenshots"
mkdir -p "$shots"

# shoot NAME SETTINGS: starts the client, waits for it to settle, saves the screen.
shoot() {
  write_client_settings "$2"
  "$build_dir/src/apps/qira-client" >"$shots/$1.log" 2>&1 &
  local client=$!
  sleep "${QIRA_SHOT_DELAY:-4}"
  # The virtual screen has no window manager to draw title bars: the captions of the
  # client's windows, read from the X server, are written above the picture instead.
  local captions
  captions=$(xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "\(.*\)": (.*qira-client.*/\1/p' | sort -u | paste -sd '|' -)
  import -window root "$shots/$1.png"
  convert "$shots/$1.png" -background '#202020' -fill white -font DejaVu-Sans -pointsize 16 \
    label:"Window captions: ${captions:-none}" +swap -gravity center -append "$shots/$1.png"
  kill "$client" 2>/dev/null || true
  wait "$client" 2>/dev/null || true
}

shoot login forget
shoot main remember
# Commands run by a driver of the real window, which saves the window itself.
write_client_settings remember
"$build_dir/tests/e2e/qira_shoot_main" --settings "$build_dir/src/apps/qira-client.ini" --out "$shots" \
  >"$shots/driver.log" 2>&1 || { cat "$shots/driver.log"; exit 1; }
# The same menus as an ordinary user sees them.
write_client_settings remember user
"$build_dir/tests/e2e/qira_shoot_main" --settings "$build_dir/src/apps/qira-client.ini" --out "$shots" \
  --menus-only -user >"$shots/driver-user.log" 2>&1 || { cat "$shots/driver-user.log"; exit 1; }
# The sign-in window, the main window and its menus in English.
QIRA_LANG=En shoot login-en forget
QIRA_LANG=En write_client_settings remember
"$build_dir/tests/e2e/qira_shoot_main" --settings "$build_dir/src/apps/qira-client.ini" --out "$shots" \
  --menus-only -en >"$shots/driver-en.log" 2>&1 || { cat "$shots/driver-en.log"; exit 1; }
# The start-up update window: its question and a download in progress.
"$build_dir/tests/e2e/qira_shoot_update" --out "$shots" >"$shots/update-driver.log" 2>&1 || {
  cat "$shots/update-driver.log"; exit 1; }
echo "Screenshots in $shots"
