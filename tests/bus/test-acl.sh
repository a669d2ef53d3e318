#!/bin/sh
# The users of `corvane-bus acl` on a running bus: each may do its job and
# nothing past it. A legacy client writes corvane.* nodes and the daemon
# acts on them, but cannot write native nodes, delete or trim the stream,
# flush the server, reconfigure it or replace the function library; a
# viewer writes nothing; the daemon writes only the nodes its tables name;
# the default user is off; a password never reaches a message.
#   test-acl.sh BUILD_DIR
set -u
set -f
build=$1
BUS=$build/corvane-bus
# shellcheck source-path=SCRIPTDIR source=redis.sh
. "$(dirname "$0")/redis.sh"
start_redis
"$BUS" load "$(dirname "$0")/../../sim/devices/default.dev" || fail "load"
start_daemon "$build"
wait_for daemon_started || fail "the daemon did not start"

# as USER ARGUMENTS...: redis-cli logged in as one of the bus's users.
as() {
    user=$1
    shift
    REDISCLI_AUTH=$(cat "$PASSWORDS/$user") redis-cli -s "$REDIS_SOCKET" --user "$user" "$@" 2>&1
}

# bus_as USER ARGUMENTS...: corvane-bus as that user; sets $status.
bus_as() {
    user=$1
    shift
    CORVANE_BUS_USER=$user CORVANE_BUS_PASSWORD_FILE=$PASSWORDS/$user "$BUS" "$@" \
        >"$REDIS_DIR/bus.out" 2>"$REDIS_DIR/bus.err"
    status=$?
}

# The legacy interface works as before.
bus_as legacy set corvane.ipv4mode manual
[ "$status" = 0 ] || fail "legacy could not write corvane.ipv4mode: $(cat "$REDIS_DIR/bus.err")"
wait_for node_is network.ipv4.mode manual || fail "the daemon did not act on the legacy write"
bus_as viewer get network.ipv4.mode
[ "$status" = 0 ] && [ "$(cat "$REDIS_DIR/bus.out")" = manual ] || fail "viewer could not read"

# Writes through the tool that the user's role does not allow: exit 4.
while read -r user name; do
    bus_as "$user" set "$name" 1
    [ "$status" = 4 ] || fail "$user set $name: status $status, not 4 (the bus refused)"
    grep -q "refused" "$REDIS_DIR/bus.err" || fail "$user set $name: no word of the refusal"
done <<EOF
legacy image.s0.exposure.mode
legacy secret.anything
viewer corvane.ipv4mode
viewer image.s0.exposure.mode
corvaned secret.anything
EOF
node_is corvane.ipv4mode manual || fail "a refused write changed corvane.ipv4mode"

# Commands straight to the server, each refused for the user named.
while read -r user command; do
    # shellcheck disable=SC2086
    answer=$(as "$user" $command)
    case $answer in
        *NOPERM*) ;;
        *) fail "$user may run '$command': $answer" ;;
    esac
done <<EOF
legacy DEL corvane:changes
legacy XTRIM corvane:changes MAXLEN 0
legacy FLUSHALL
legacy FLUSHDB
legacy CONFIG SET appendonly no
legacy FUNCTION FLUSH
legacy FUNCTION DELETE corvane
legacy SCRIPT FLUSH
legacy HSET corvane:native image.s0.exposure.mode 1
legacy SET corvane:readers x
legacy SHUTDOWN
legacy ACL SETUSER legacy ~*
legacy FCALL corvane_write 3 corvane:native corvane:native:ids corvane:changes image.s0.exposure.mode 1 cli
viewer HSET corvane:legacy corvane.ipv4mode dhcp
viewer XADD corvane:changes * name corvane.ipv4mode value dhcp
viewer FCALL corvane_write 3 corvane:legacy corvane:legacy:ids corvane:changes corvane.ipv4mode dhcp cli
corvaned FLUSHALL
corvaned DEL corvane:changes
corvaned FUNCTION FLUSH
corvaned CONFIG GET *
corvaned FCALL corvane_write 3 corvane:native corvane:native:ids corvane:changes secret.anything 1 cli
EOF
node_is corvane.ipv4mode manual || fail "a refused command changed corvane.ipv4mode"
[ "$(rcli xlen corvane:changes)" -gt 0 ] || fail "the stream was emptied"

# The default user is off: no password, no bus.
case $(redis-cli -s "$REDIS_SOCKET" ping 2>&1) in
    *NOAUTH* | *WRONGPASS* | *"not allowed"*) ;;
    *) fail "the default user can still reach the server" ;;
esac

# A wrong password is refused, and neither it nor one in the address is
# repeated in a message.
echo not-the-password >"$REDIS_DIR/wrong"
CORVANE_BUS_USER=legacy CORVANE_BUS_PASSWORD_FILE=$REDIS_DIR/wrong "$BUS" get corvane.ipv4mode \
    >"$REDIS_DIR/bus.out" 2>"$REDIS_DIR/bus.err"
status=$?
[ "$status" != 0 ] || fail "a wrong password was accepted"
grep -q not-the-password "$REDIS_DIR/bus.err" && fail "the wrong password was printed"
CORVANE_BUS="redis://legacy:hunter2secret@localhost:1" "$BUS" get corvane.ipv4mode \
    >"$REDIS_DIR/bus.out" 2>"$REDIS_DIR/bus.err"
[ "$?" != 0 ] || fail "an address with a password was used"
grep -q hunter2secret "$REDIS_DIR/bus.err" && fail "the password in the address was printed"

# The daemon still works after all of that.
bus_as legacy set corvane.ipv4mode dhcp
[ "$status" = 0 ] || fail "the second legacy write failed"
wait_for node_is network.ipv4.mode dhcp || fail "the daemon stopped acting on legacy writes"
echo "ok"
