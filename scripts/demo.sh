#!/usr/bin/env bash
# The main job, end to end: starts the stand-in Voxwell app on the sample library, pairs the
# bundled voxwell-mcp helper with a one-time setup ticket, and runs the MCP session a Claude app
# would (initialize, tools/list, list_recordings, get_transcript), printing every reply.
# Everything lives in a fresh temporary folder; the real home folder is never touched.
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bundle="$build/Voxwell.app"
app="$bundle/Contents/MacOS/voxwell-app"
helper="$bundle/Contents/Helpers/voxwell-mcp"
for f in "$app" "$helper"; do
  [ -x "$f" ] || { echo "demo: $f is missing; build it first (make demo does)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/voxwell-demo.XXXXXX")
app_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"
unset VOXWELL_MCP_PORT XDG_DATA_HOME
# The helper finds its home folder in the user database, not in $HOME: point it here.
export VOXWELL_MCP_STATE_DIR="$work/helper-state"

section() { printf '\n\033[1m== %s\033[0m\n' "$1"; }

# Waits until the app's console output has a line matching the pattern, and prints it.
await_line() {
  local pattern=$1 after=${2:-0}
  for _ in $(seq 1 100); do
    if line=$(tail -n +"$((after + 1))" "$work/app.out" | grep -m1 -E "$pattern"); then
      printf '%s\n' "$line"
      return 0
    fi
    sleep 0.1
  done
  echo "demo: the app did not answer (looked for: $pattern)" >&2
  cat "$work/app.out" "$work/app.err" >&2
  return 1
}

# Tool results carry their text as a JSON string; show its line breaks as lines, and only the
# first lines of a long reply.
show() {
  sed -e 's/\\n/\n    /g' -e 's/\\"/"/g' |
    awk -v max=45 'NR <= max { print } END { if (NR > max) printf "    … (%d more lines)\n", NR - max }'
}

section "Starting the Voxwell app (stand-in) with the sample library"
mkfifo "$work/console"
"$app" --library "$root/samples/library" --state "$work/app-state" --port 0 \
  <"$work/console" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
exec 3>"$work/console"
listening=$(await_line '^listening on 127\.0\.0\.1:[0-9]+$')
echo "$listening"
port=${listening##*:}
export VOXWELL_MCP_PORT=$port

section "Asking the app for a one-time setup ticket (Settings → Claude)"
echo ticket >&3
ticket=$(await_line '^[A-Za-z0-9_-]{43}$' 1)
echo "ticket: $ticket"

section "Pairing the helper with the ticket: voxwell-mcp pair --client claude-code --ticket …"
"$helper" pair --client claude-code --ticket "$ticket"
echo clients >&3
await_line 'Claude Code  allowed' 3 >/dev/null
tail -n 1 "$work/app.out"

section "An MCP session, as Claude Code runs it"
long_id=0B9E7F5A-1C2D-4E3F-9A8B-7C6D5E4F3A2B
requests=(
  '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"claude-code","version":"2.0"}}}'
  '{"jsonrpc":"2.0","method":"notifications/initialized"}'
  '{"jsonrpc":"2.0","id":2,"method":"tools/list"}'
  '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_recordings","arguments":{}}}'
  "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"get_transcript\",\"arguments\":{\"recording_id\":\"$long_id\"}}}"
)
for request in "${requests[@]}"; do printf '> %s\n' "$request"; done
echo
# One helper process for the whole session; the replies come as each request completes.
printf '%s\n' "${requests[@]}" | "$helper" --client claude-code | while IFS= read -r reply; do
  printf '< %s\n\n' "$reply" | show
done

section "The app's log of the signed calls"
grep -E '\[mcp\]' "$work/app.err" || true

section "Stopping the app"
echo quit >&3
exec 3>&-
wait "$app_pid" && echo "the app stopped"
app_pid=
