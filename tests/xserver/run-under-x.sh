#!/usr/bin/env bash
# Runs a test program on a private X server (xvfb-run -a). Without one (no xvfb-run, or the
# server does not start) the program runs offscreen, where its X tests skip themselves.
set -u
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a true >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
fi
echo "run-under-x: no X server could be started; the X tests skip"
exec env QT_QPA_PLATFORM=offscreen "$@"
