#!/usr/bin/env bash
# Sets up and builds what is missing, then starts the client.
#
#   ./scripts/run.sh               the client on the bundled sample application, served
#                                  from 127.0.0.1; without a display it runs on a virtual
#                                  one, greets once, saves a screenshot and prints both
#   ./scripts/run.sh --production  the client on the hosted application's origin
set -euo pipefail
cd "$(dirname "$0")/.."

mode=sample
case "${1:-}" in
  "") ;;
  --production) mode=production ;;
  *) echo "usage: $0 [--production]" >&2; exit 2 ;;
esac

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target corvane corvane-e2e

build=build/default
if [[ $mode == production ]]; then
  exec "$build/src/corvane"
fi

# The sample is served on the loopback origin compiled into corvane-e2e.
url=$(sed -n 's/^CORVANE_E2E_FRONTEND_URL:STRING=//p' "$build/CMakeCache.txt")
port=$(sed -E 's#^[a-z]+://[^:/]+:([0-9]+).*#\1#' <<<"$url")
[[ $port =~ ^[0-9]+$ ]] || port=80

have_display() {
  [[ -n ${WAYLAND_DISPLAY:-} ]] && return 0
  [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1
}

if ! have_display; then
  exec /usr/bin/python3 samples/run_headless.py "$build/src/corvane-e2e" \
    "$build/sample/corvane-sample.png" --port "$port"
fi

/usr/bin/python3 samples/serve.py --port "$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
status=0
"$build/src/corvane-e2e" || status=$?
exit "$status"
