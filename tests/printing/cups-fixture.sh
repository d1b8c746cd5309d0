#!/usr/bin/env bash
# Private CUPS scheduler for the tests.
#   cups-fixture.sh start DIR full|empty   starts cupsd on DIR/run/cups.sock (tests set CUPS_SERVER to it)
#   cups-fixture.sh stop DIR               stops it by the PID in DIR/cupsd.pid
# "full" adds the queues Office, Label and Stopped (disabled); each writes one PDF per job into
# DIR/out/<queue>/<job-id>.pdf. "empty" has no queue at all.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
printers="$(cd "$here/../fixtures/printers" && pwd)"
cmd=${1:?usage: cups-fixture.sh start DIR full|empty | stop DIR}
dir=${2:?directory}
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
pidfile="$dir/cupsd.pid"
sock="$dir/run/cups.sock"

stop_server() {
    local pid
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile" 2>/dev/null || true)
    rm -f "$pidfile"
    [[ "$pid" =~ ^[0-9]+$ ]] || return 0
    # Only a cupsd of this folder is ours to stop.
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$dir/etc/cupsd.conf"; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 300); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.01
        done
        kill -9 "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.01
        done
    fi
}

wait_ready() {
    for _ in $(seq 1000); do
        if CUPS_SERVER="$sock" lpstat -r 2>/dev/null | grep -q 'is running'; then return 0; fi
        sleep 0.01
    done
    echo "cupsd did not come up; log follows" >&2
    cat "$dir/log/error_log" "$dir/log/cupsd.out" >&2 2>/dev/null || true
    return 1
}

start_server() {
    local kind=$1
    case "$kind" in full|empty) ;; *) echo "unknown kind: $kind" >&2; exit 2 ;; esac
    stop_server
    rm -rf "$dir"/{etc,spool,cache,state,tmp,log,run,out,serverbin}
    mkdir -p "$dir"/{etc,spool,cache,state,tmp,log,run,out}
    chown root:lp "$dir/tmp" 2>/dev/null || true
    chmod 1770 "$dir/tmp"

    # Our own ServerBin: the system's filters and helpers plus our per-job PDF backend.
    mkdir -p "$dir/serverbin/backend"
    for entry in /usr/lib/cups/*; do
        [ "$(basename "$entry")" = backend ] && continue
        ln -s "$entry" "$dir/serverbin/$(basename "$entry")"
    done
    install -m 0700 "$here/qm-pdf-backend" "$dir/serverbin/backend/qmpdf"
    chmod 0755 "$dir/serverbin" "$dir/serverbin/backend"

    cat >"$dir/etc/cups-files.conf" <<EOC
ServerRoot $dir/etc
ServerBin $dir/serverbin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
EOC
    cat >"$dir/etc/cupsd.conf" <<EOC
LogLevel warn
# Every request in access_log (tests count the server's requests), never rotated.
AccessLogLevel all
MaxLogSize 0
Listen $sock
Browsing No
WebInterface No
IdleExitTimeout 0
PreserveJobHistory Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOC
    # A session of its own, and no inherited descriptors, so the caller (CTest) is not held.
    setsid bash -c 'echo $$ >"$1"; exec /usr/sbin/cupsd -f -c "$2/etc/cupsd.conf" -s "$2/etc/cups-files.conf"' \
        _ "$pidfile" "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    wait_ready

    if [ "$kind" = full ]; then
        export CUPS_SERVER="$sock"
        local q
        for q in Office Label Stopped; do
            mkdir -p "$dir/out/$q"
            chmod 0777 "$dir/out/$q"
        done
        lpadmin -p Office -E -v "qmpdf:$dir/out/Office" -P "$printers/office.ppd" -D "Office printer" -L "Room 1"
        lpadmin -p Label -E -v "qmpdf:$dir/out/Label" -P "$printers/label.ppd" -D "Label printer"
        lpadmin -p Stopped -E -v "qmpdf:$dir/out/Stopped" -P "$printers/office.ppd" -D "Stopped printer"
        cupsdisable -r "stopped for tests" Stopped
        lpadmin -d Office
    fi
}

case "$cmd" in
    start) start_server "${3:?kind: full or empty}" ;;
    stop) stop_server ;;
    *) echo "unknown command: $cmd" >&2; exit 2 ;;
esac
