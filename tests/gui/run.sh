#!/usr/bin/env bash
# The built program on a real X server, driven as a user drives it: a wrong password with
# Escape and Enter on the message, the login, the customer list, a customer whose Chinese
# name is pasted through the clipboard (with Escape on the empty-name message first), a wage
# cell typed into (what was typed is stored), a row typed along with Tab and a refused cell
# mended in place or given up with Escape, the grid's
# right-click menu at the pointer, and SIGTERM while that menu is open (the update
# program closes the program this way).
#
# Usage: tests/gui/run.sh [build dir]   (default: build)
# Screenshots, the program's output and summary.txt land in <build dir>/gui-artifacts/.
# Needs Xvfb, openbox, xdotool, xwininfo, xclip, ImageMagick and sqlite3 (scripts/setup.sh
# installs them).
#
# Every check is reported. A failed step that leaves the program in an unknown state starts
# it again and walks back to where the next step begins, so one fault does not hide the
# checks after it. The exit status is non-zero when any check failed.
set -uo pipefail

SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$SOURCE_DIR/build}" && pwd)
APP_SOURCE=$BUILD_DIR/app
ARTIFACTS=$BUILD_DIR/gui-artifacts
SCREEN_W=1280
SCREEN_H=1024

APP_TITLE="业务跟踪管理系统" # the frame's, and every message box's
LOGIN_TITLE="登录系统"
RECORD_TITLE="客户资料"
CATEGORY="华北"
CUSTOMER_NAME="北京华夏商贸有限公司"

# Places in the frame's client area, in pixels: the list view's toolbar buttons and tree have
# fixed pixel sizes, right of the navigation bar and under the menu bar.
TREE_ROOT_AT="190 57"  # 客户分类, the root of the category tree
ADD_BUTTON_AT="237 34" # 添加, the second toolbar button
FIRST_ROW_AT="330 68"  # the 客户名称 cell of the grid's first row (in the frame window: menu bar, toolbar, heading row above it)
HR_MENU_AT="497 8"     # the menu bar's 人力资源(&R)
WAGE_BASE_AT="313 68"  # the 基本工资 cell of the wage sheet's first row (six narrow columns from the left)
WAGE_DEPARTMENT_AT="236 68" # its 部门 cell, two columns left of it

for tool in Xvfb openbox xdotool xwininfo xclip import identify compare sqlite3; do
  command -v "$tool" >/dev/null || { echo "gui: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$APP_SOURCE/orvane" ] || { echo "gui: $APP_SOURCE/orvane is not built"; exit 1; }

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d /tmp/brindo-gui.XXXXXX)
APP=$WORK/app
XVFB_PID=""
WM_PID=""
PROGRAM_PID=""
FAILURES=0
SHOT_NO=0
LAST_SHOT=""

cleanup() {
  [ -n "$PROGRAM_PID" ] && kill -KILL "$PROGRAM_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null # xclip ends with the server
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

log() { printf '%s\n' "$*" | tee -a "$ARTIFACTS/summary.txt"; }
pass() { log "PASS: $*"; }
fail() {
  log "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}
check() { # check "what" command...: reports; the status is the command's
  local what=$1
  shift
  if "$@"; then
    pass "$what"
  else
    fail "$what"
    return 1
  fi
}

# --- the X server and the window manager -------------------------------------------------

mkdir -p "$WORK/home" "$WORK/runtime" "$WORK/config" "$WORK/cache"
chmod 700 "$WORK/runtime"
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# In a sanitizer build, memory errors still end the program; the leak check at exit is left
# to the suites, since the X and font libraries keep caches they never free.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset BRINDO_TEST_LOGIN BRINDO_TEST_SCREENSHOT BRINDO_BENCH_STARTUP QT_QPA_PLATFORM WAYLAND_DISPLAY

Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
  3>"$WORK/display" >"$ARTIFACTS/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || { echo "gui: Xvfb did not start"; cat "$ARTIFACTS/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$WORK/display")
openbox --sm-disable >"$ARTIFACTS/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do # the manager is up once it names the active window
  xdotool getactivewindow >/dev/null 2>&1 && break
  sleep 0.1
done

# --- windows, input and pictures ---------------------------------------------------------

program_running() { [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; }

# Visible windows of the program, "id title" per line.
program_windows() {
  program_running || return 0
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '' 2>/dev/null); do
    printf '%s %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# Ids of the program's visible windows titled exactly $1, except those in $2.
windows_named() {
  local name=$1 except=" ${2:-} " id title
  program_windows | while read -r id title; do
    [ "$title" = "$name" ] || continue
    case "$except" in *" $id "*) continue ;; esac
    echo "$id"
  done
}

# The message boxes: windows titled like the frame that are not the frame.
message_boxes() { windows_named "$APP_TITLE" "$FRAME_ID"; }

# Waits up to $3 seconds (default 10) for a window titled $1 (not one of $2); prints its id.
wait_window() {
  local name=$1 except=${2:-} limit=${3:-10} id i
  for ((i = 0; i < limit * 10; i++)); do
    id=$(windows_named "$name" "$except" | head -n1)
    if [ -n "$id" ]; then
      sleep 0.3 # let it paint
      echo "$id"
      return 0
    fi
    program_running || return 1
    sleep 0.1
  done
  return 1
}

# Whether window $1 exists and is mapped (xwininfo without an id would wait for a click).
shown() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits up to $2 seconds (default 5) for window $1 to be gone.
wait_gone() {
  local id=$1 limit=${2:-5} i
  for ((i = 0; i < limit * 10; i++)); do
    shown "$id" || return 0
    sleep 0.1
  done
  return 1
}

# geometry <id>: sets X Y WIDTH HEIGHT, the window's client area in screen pixels (from
# xwininfo: xdotool's position of a window the manager decorates is off by the frame).
geometry() {
  local info
  [ -n "$1" ] || return 1
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  [ -n "$WIDTH" ]
}

keys() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}
type_text() {
  xdotool type --delay 40 "$1"
  sleep 0.3
}
# Gives window $1 the keyboard, as a click on its title would.
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  sleep 0.2
}
# click_on <window> <x> <y> [button]: a click at a point of the window's client area.
click_on() {
  xdotool mousemove --sync --window "$1" "$2" "$3" && sleep 0.2 && xdotool click "${4:-1}"
  sleep 0.5
}
# click_in <window> <x> <y> <cx> <cy>: a click on the centre x,y (dialog units) of a control
# in a cx by cy dialog template. Dialog units scale both ways alike, so the fraction of the
# window holds whatever font the layer measures.
click_in() {
  geometry "$1" || return 1
  click_on "$1" $((WIDTH * $2 / $4)) $((HEIGHT * $3 / $5))
}
# click_frame "<x> <y>" [button]
click_frame() {
  # shellcheck disable=SC2086 # the point is two words
  click_on "$FRAME_ID" $1 "${2:-1}"
}

# shot <name> [window id]: a PNG of the screen or of one window, checked to be a whole,
# drawn picture of the expected size.
shot() {
  local name=$1 id=${2:-} w h colours expect_w=$SCREEN_W expect_h=$SCREEN_H
  SHOT_NO=$((SHOT_NO + 1))
  LAST_SHOT=$ARTIFACTS/$(printf '%02d' "$SHOT_NO")-$name.png
  if [ -n "$id" ]; then
    geometry "$id" || {
      fail "screenshot $name: window $id is gone"
      return 1
    }
    expect_w=$WIDTH expect_h=$HEIGHT
    import -window "$id" "$LAST_SHOT" 2>>"$ARTIFACTS/import.log"
  else
    import -window root "$LAST_SHOT" 2>>"$ARTIFACTS/import.log"
  fi
  read -r w h colours < <(identify -format '%w %h %k\n' "$LAST_SHOT" 2>/dev/null | head -n1)
  check "screenshot $(basename "$LAST_SHOT") is ${w:-?}x${h:-?} (expected ${expect_w}x${expect_h}) with ${colours:-no} colours" \
    test "${w:-0}" = "$expect_w" -a "${h:-0}" = "$expect_h" -a "${colours:-0}" -gt 8
}

db() { sqlite3 -batch -noheader "$APP/brindo.mdb" "$1"; }

# --- the program -------------------------------------------------------------------------

# A copy of the program folder with a fresh database: roded / roded, one customer category.
prepare_folder() {
  local entry
  mkdir -p "$APP"
  for entry in "$APP_SOURCE"/*; do
    case "$(basename "$entry")" in brindo.mdb* | data | mailrecv) continue ;; esac
    cp -a "$entry" "$APP/"
  done
  mkdir -p "$APP/data" "$APP/mailrecv"
  BRINDO_INITIAL_PASSWORD=roded "$BUILD_DIR/tools/brindo-initdb" "$SOURCE_DIR/resources/schema.sql" \
    "$APP/brindo.mdb" >/dev/null || { echo "gui: cannot create the database"; exit 1; }
  db "insert into CustomerClass(KeyId, ParentId, Name, ClassPath) values (1, 0, '$CATEGORY', '/$CATEGORY')"
}

FRAME_ID=""
LOGIN_ID=""
RECORD_ID=""
LOGIN_BOX_SHOT=""
START_NO=0

# Starts the program and waits for its login dialog.
start_program() {
  START_NO=$((START_NO + 1))
  (cd "$APP" && exec ./orvane) >"$ARTIFACTS/program-$START_NO.out" 2>"$ARTIFACTS/program-$START_NO.err" &
  PROGRAM_PID=$!
  if ! LOGIN_ID=$(wait_window "$LOGIN_TITLE" "" 30); then
    fail "start $START_NO: the login dialog \"$LOGIN_TITLE\" appears"
    return 1
  fi
  pass "start $START_NO: the login dialog \"$LOGIN_TITLE\" appears"
  FRAME_ID=$(windows_named "$APP_TITLE" | head -n1)
}

# Starts the program again after a failed step; $1 says up to where to walk back.
restart_program() {
  log "      (starting the program again to go on with the next steps)"
  if program_running; then
    kill -KILL "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
  fi
  PROGRAM_PID=""
  start_program || return 1
  case "${1:-}" in
  list) log_in && open_customer_list ;;
  esac
}

# The login dialog's template is 167 x 137 units; its two boxes are centred at these points.
type_login() { # type_login <name> <password>
  click_in "$LOGIN_ID" 95 14 167 137
  keys ctrl+a
  type_text "$1"
  click_in "$LOGIN_ID" 96 30 167 137
  keys ctrl+a
  type_text "$2"
  keys Return
}

wrong_password_box() {
  type_login roded wrong
  BOX_ID=$(wait_window "$APP_TITLE" "$FRAME_ID" 10)
}

log_in() {
  type_login roded roded
  wait_gone "$LOGIN_ID" 10 || return 1
  # Every login opens the plan calendar, whose plug-in library this program folder lacks:
  # one message says so, and Enter closes it.
  local box
  if box=$(wait_window "$APP_TITLE" "$FRAME_ID" 5); then
    [ -n "$LOGIN_BOX_SHOT" ] || shot after-login-box "$box"
    LOGIN_BOX_SHOT=$LAST_SHOT
    activate "$box"
    keys Return
    wait_gone "$box" 5 || return 1
  fi
  sleep 1
  [ -z "$(message_boxes)" ]
}

open_customer_list() {
  activate "$FRAME_ID"
  keys alt+m
  sleep 0.5
  keys Return # 客户管理, the first entry of 客户管理(&M)
  sleep 1.5
}

# Selects the seeded category (the root's first child) and clicks 添加; sets RECORD_ID.
open_record_dialog() {
  click_frame "$TREE_ROOT_AT"
  keys Right Down
  click_frame "$ADD_BUTTON_AT"
  RECORD_ID=$(wait_window "$RECORD_TITLE" "" 10)
}

prepare_folder
start_program || exit 1
activate "$LOGIN_ID"
shot login "$LOGIN_ID"
check "the frame \"$APP_TITLE\" is open behind the login dialog" test -n "$FRAME_ID"

# --- a wrong password, then Escape on the message ----------------------------------------

if check "a wrong password shows a message box" wrong_password_box; then
  shot wrong-password-box "$BOX_ID"
  activate "$BOX_ID"
  keys Escape
  check "Escape closes the message box" wait_gone "$BOX_ID" 5
  sleep 1
  if check "the login dialog is still open after Escape on the message box" shown "$LOGIN_ID"; then
    shot login-after-escape "$LOGIN_ID"
  else
    shot after-escape
    restart_program
  fi
else
  restart_program
fi

# --- the same, then Enter on the message -------------------------------------------------

if check "a second wrong password shows a message box" wrong_password_box; then
  activate "$BOX_ID"
  keys Return
  check "Enter closes the message box" wait_gone "$BOX_ID" 5
  sleep 1.5
  left=$(message_boxes | wc -l)
  if ! check "no message box is open after Enter on it (found $left)" test "$left" -eq 0; then
    shot boxes-after-enter
    restart_program
  elif ! check "the login dialog is still open after Enter on the message box" shown "$LOGIN_ID"; then
    restart_program
  fi
else
  restart_program
fi

# --- the login and the customer list -----------------------------------------------------

if ! check "roded logs in; the one message after the login closes with Enter" log_in; then
  shot login-failed
  restart_program && log_in
fi
shot frame "$FRAME_ID"
frame_shot=$LAST_SHOT
open_customer_list
shot customer-list "$FRAME_ID"
check "the frame keeps its title \"$APP_TITLE\" with a list of its own" \
  test "$(xdotool getwindowname "$FRAME_ID" 2>/dev/null)" = "$APP_TITLE"
changed=$(compare -metric AE "$frame_shot" "$LAST_SHOT" null: 2>&1 | awk '{ printf "%d", $1 }')
check "the customer list fills the frame ($changed pixels changed)" test "${changed:-0}" -gt 100000

# --- a customer whose name is pasted -----------------------------------------------------

if check "添加 opens the record dialog \"$RECORD_TITLE\"" open_record_dialog; then
  # An empty name is refused with a message; Escape on it leaves the dialog as it was.
  activate "$RECORD_ID"
  keys Return
  if check "an empty customer name shows a message box" eval 'BOX_ID=$(wait_window "$APP_TITLE" "$FRAME_ID" 10)'; then
    shot empty-name-box "$BOX_ID"
    activate "$BOX_ID"
    keys Escape
    check "Escape closes the empty-name message" wait_gone "$BOX_ID" 5
    sleep 1
  fi
  if ! check "the record dialog is still open after Escape on the message" shown "$RECORD_ID" ||
    [ -n "$(message_boxes)" ]; then
    shot after-empty-name-escape
    restart_program list && open_record_dialog
  fi
fi
if [ -n "$RECORD_ID" ]; then
  # xclip serves the clipboard until the X server goes away.
  printf '%s' "$CUSTOMER_NAME" >"$WORK/clipboard"
  xclip -selection clipboard -in "$WORK/clipboard" </dev/null >/dev/null 2>&1 &
  sleep 0.5
  activate "$RECORD_ID"
  click_in "$RECORD_ID" 169 34 291 327 # the 客户名称 box
  keys ctrl+a ctrl+v
  sleep 0.5
  shot record-dialog "$RECORD_ID"
  keys Return
  check "Enter saves the record and closes the dialog" wait_gone "$RECORD_ID" 10
  sleep 1
fi
rows=$(db "select CustomerName || '|' || Handler || '|' || CustomerClass || '|' || ClassPath || '|' || IsProvider from CustomerData")
check "the database holds the pasted customer: \"$rows\"" test "$rows" = "$CUSTOMER_NAME|roded|1|/$CATEGORY/|0"
shot customer-added "$FRAME_ID"

# --- Qt's own dialogs in Chinese: the backup file dialog ---------------------------------
# 文件(&F) > 备份数据(&2) opens Qt's save dialog, which must speak Chinese as the program does
# whatever the desktop's language (LANG is C.UTF-8 here). Escape closes it without a backup.

activate "$FRAME_ID"
keys alt+f 2
if check "备份数据 opens the save dialog titled \"另存为\"" eval 'SAVE_ID=$(wait_window "另存为" "" 10)'; then
  shot backup-save-dialog "$SAVE_ID"
  activate "$SAVE_ID"
  keys Escape
  check "Escape closes the save dialog" wait_gone "$SAVE_ID" 5
  sleep 0.5
  check "no message follows a cancelled backup" test -z "$(message_boxes)"
else
  shot backup-no-save-dialog
  program_windows | while read -r id title; do log "      window $id: $title"; done
  keys Escape
fi

# --- a key typed into a wage cell is kept -------------------------------------------------

# The wage sheet (人力资源 → 发放工资) with one row of this month; its 基本工资 cell is clicked
# and the keys typed with Enter are stored as typed, the first one too.
open_wage_sheet() {
  activate "$FRAME_ID"
  click_frame "$HR_MENU_AT" # alt+r is also 采购管理(&R)'s
  keys w                    # 发放工资(&W)
  sleep 1.5
}
db "insert into WageData(KeyId, WageTerm, StaffName) values (1, strftime('%Y-%m', 'now', 'localtime'), '张三')"
open_wage_sheet
shot wage-sheet "$FRAME_ID"
click_frame "$WAGE_BASE_AT"
type_text "1234.5"
keys Return
sleep 0.5
shot wage-typed "$FRAME_ID"
wage=$(db "select BaseWage from WageData where KeyId=1")
check "\"1234.5\" typed into a wage cell and Enter store 1234.5 (stored: \"$wage\")" test "$wage" = "1234.5"
# Filled along the row as staff do, Tab after each cell, each cell keeping its own text:
# Chinese pasted into the cell F2 opens (xdotool's typing of characters outside the keymap
# loses one now and then on a busy machine), then typed text and a number.
printf '%s' "销售部" >"$WORK/clipboard"
xclip -selection clipboard -in "$WORK/clipboard" </dev/null >/dev/null 2>&1 &
sleep 0.5
click_frame "$WAGE_DEPARTMENT_AT"
keys F2 ctrl+v Tab
type_text "Manager"
keys Tab
type_text "2000"
keys Return
sleep 0.5
row=$(db "select Department || '|' || JobTitle || '|' || BaseWage from WageData where KeyId=1")
check "\"销售部\" pasted, Tab, \"Manager\", Tab, \"2000\", Enter fill three wage cells (stored: \"$row\")" \
  test "$row" = "销售部|Manager|2000.0"
# A refused cell keeps what was typed: after the message it is in edit with the text selected,
# so Right and BackSpace mend it in place; Escape after another refusal brings back the value
# stored, which F2 then opens.
refused_wage() { # refused_wage <keys typed into the 基本工资 cell>: the message shows and is closed
  click_frame "$WAGE_BASE_AT"
  type_text "$1"
  keys Return
  local box
  box=$(wait_window "$APP_TITLE" "$FRAME_ID" 5)
  check "\"$1\" in 基本工资 is refused with a message" test -n "$box" || return 1
  shot "wage-refused-$1"
  keys Return
  wait_gone "$box"
  activate "$FRAME_ID"
}
if refused_wage "12x"; then
  shot wage-refused-in-edit "$FRAME_ID"
  keys Right BackSpace Return
  wage=$(db "select BaseWage from WageData where KeyId=1")
  check "after the message the cell is in edit on \"12x\": Right, BackSpace, Enter store 12 (stored: \"$wage\")" \
    test "$wage" = "12.0"
fi
if refused_wage "abc"; then
  keys Escape F2 End
  type_text "5"
  keys Return
  wage=$(db "select BaseWage from WageData where KeyId=1")
  check "Escape in the refused cell brings back 12: F2, End, \"5\", Enter store 125 (stored: \"$wage\")" \
    test "$wage" = "125.0"
fi
if [ -n "$(message_boxes)" ]; then
  fail "a message box is open after the wage edit"
  shot wage-message
  restart_program list
else
  open_customer_list
fi

# --- the grid's menu at the pointer, and SIGTERM while it is open ------------------------

before=" $(program_windows | cut -d' ' -f1 | tr '\n' ' ') "
click_frame "$FIRST_ROW_AT" 1
click_frame "$FIRST_ROW_AT" 3
sleep 1
eval "$(xdotool getmouselocation --shell)"
POINTER_X=$X POINTER_Y=$Y
MENU_ID=""
for id in $(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '' 2>/dev/null); do
  case "$before" in *" $id "*) continue ;; esac
  geometry "$id" && [ "$WIDTH" -gt 20 ] && MENU_ID=$id
done
shot row-menu
if check "a right click on a row opens a menu" test -n "$MENU_ID"; then
  geometry "$MENU_ID"
  check "the menu opens at the pointer ($POINTER_X,$POINTER_Y): its corner is at ($X,$Y)" \
    test $((X - POINTER_X)) -ge -2 -a $((X - POINTER_X)) -le 8 -a $((Y - POINTER_Y)) -ge -2 -a $((Y - POINTER_Y)) -le 8
fi
kill -TERM "$PROGRAM_PID"
status=timeout
for _ in $(seq 150); do
  if ! program_running; then
    wait "$PROGRAM_PID"
    status=$?
    break
  fi
  sleep 0.1
done
[ "$status" = timeout ] && kill -KILL "$PROGRAM_PID" 2>/dev/null
PROGRAM_PID=""
check "SIGTERM with the menu open ends the program with status 0 (status $status)" test "$status" = 0
check "the database is whole after the close" test "$(db 'pragma integrity_check')" = ok

log ""
if [ "$FAILURES" -eq 0 ]; then
  log "gui: every check passed; screenshots in $ARTIFACTS"
else
  log "gui: $FAILURES check(s) failed; screenshots in $ARTIFACTS"
fi
[ "$FAILURES" -eq 0 ]
