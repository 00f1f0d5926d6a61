#!/usr/bin/env bash
# A PostgreSQL of the tests' own: `postgres.sh start DIR` makes a cluster in a temporary folder
# (initdb, as an unprivileged user when run as root, since PostgreSQL refuses to run
# as root) and starts it on a free port of 127.0.0.1; `postgres.sh stop DIR` stops it and removes
# the temporary folder. DIR (in the build) keeps where it is. On success DIR/url holds the connection string; when it cannot start, DIR/why says
# why and the tests that need it skip with that message. It always exits 0, so a machine without
# PostgreSQL still runs the rest of the suite.
set -u
cmd=$1 dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_user() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}
case $cmd in
start)
    bash "$0" stop "$dir"
    mkdir -p "$dir"
    why() { echo "$1" >"$dir/why"; echo "postgres.sh: $1"; exit 0; }
    [ -n "$bin" ] && [ -x "$bin/initdb" ] || why "no initdb (Debian's postgresql is not installed)"
    tmp=$(mktemp -d /tmp/zephyra-pg.XXXXXX) || why "no temporary folder"
    echo "$tmp" >"$dir/tmp"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$tmp"
    as_user "$bin/initdb" -D "$tmp/data" -U zephyra -A trust --no-sync -E UTF8 >"$tmp/initdb.log" 2>&1 ||
        why "initdb failed: $(tail -3 "$tmp/initdb.log" | tr '\n' ' ')"
    # A free port: the first of a few random ones that nothing on 127.0.0.1 answers on.
    for _ in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    done
    as_user "$bin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w -t 60 \
        -o "-p $port -k $tmp -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null 2>&1 ||
        why "pg_ctl could not start it: $(tail -3 "$tmp/server.log" 2>/dev/null | tr '\n' ' ')"
    echo "postgresql://zephyra@127.0.0.1:$port/postgres" >"$dir/url"
    echo "postgres.sh: PostgreSQL on 127.0.0.1:$port"
    ;;
stop)
    tmp=$(cat "$dir/tmp" 2>/dev/null)
    if [ -n "$tmp" ] && [ -n "$bin" ] && [ -f "$tmp/data/postmaster.pid" ]; then
        as_user "$bin/pg_ctl" -D "$tmp/data" -m fast -w stop >/dev/null 2>&1
    fi
    case $tmp in /tmp/zephyra-pg.*) rm -rf "$tmp" ;; esac
    rm -rf "$dir"
    ;;
esac
exit 0
