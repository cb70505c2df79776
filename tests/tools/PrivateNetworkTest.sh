#!/usr/bin/env bash
# PrivateNetworkTest.sh HELPER: the helper's namespace holds lo alone with the camera addresses,
# its fake cameras answer inside it and are gone when the command ends, the command's status and
# standard input pass through, bad arguments and a namespace with another interface are refused.
set -uo pipefail
helper=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect STATUS DESCRIPTION COMMAND...: runs COMMAND (output in $out) and checks its status.
expect() {
    local want=$1 what=$2
    shift 2
    out=$("$@" </dev/null 2>&1)
    local got=$?
    [ "$got" -eq "$want" ] || fail "$what: exit $got, expected $want; output: $out"
}

# Inside: only lo, up, holding the camera addresses; both cameras answer discovery with their
# serials; the environment names them.
expect 0 "two cameras" "$helper" --camera 127.0.0.2=PN-A --camera 127.0.0.3=PN-B --address 127.0.0.4 sh -c '
    ip -o link show | awk -F": " "{print \$2}"
    ip -o -4 addr show dev lo | awk "{print \$4}"
    echo "env=$CORVANE2_PRIVATE_NETWORK [$CORVANE2_FAKE_CAMERAS]"
    arv-tool-0.8'
[ "$(grep -c '^lo$' <<<"$out")" -eq 1 ] || fail "interfaces inside: $out"
for a in 127.0.0.1/8 127.0.0.2/8 127.0.0.3/8 127.0.0.4/8; do
    grep -qx "$a" <<<"$out" || fail "address $a missing inside: $out"
done
grep -qF "env=1 [127.0.0.2=PN-A 127.0.0.3=PN-B]" <<<"$out" || fail "environment: $out"
grep -qF "Aravis-Fake-PN-A (127.0.0.2)" <<<"$out" || fail "camera A not discovered: $out"
grep -qF "Aravis-Fake-PN-B (127.0.0.3)" <<<"$out" || fail "camera B not discovered: $out"

# The cameras are stopped when the command ends, also when it fails or is killed.
expect 0 "camera pid" "$helper" --camera 127.0.0.2=PN-C sh -c 'pgrep -P $PPID -x arv-fake-gv-cam'
pid=$(tail -n1 <<<"$out")
[ -n "$pid" ] || fail "no camera process seen inside: $out"
sleep 0.2
[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && fail "camera $pid still runs after the helper ended"
expect 7 "status passes through" "$helper" --camera 127.0.0.2=PN-D sh -c 'exit 7'
expect 143 "killed command" "$helper" --camera 127.0.0.2=PN-E sh -c 'kill -TERM $$'
pgrep -f "arv-fake-gv-camera-0.8 -i 127.0.0.2 -s PN-[DE]" >/dev/null && fail "camera left running"

# Standard input reaches the command.
got=$(echo through | "$helper" cat)
[ "$got" = through ] || fail "standard input: '$got'"

# Bad arguments: a clear message and status 2, nothing run.
expect 2 "no command" "$helper"
expect 2 "outside address" "$helper" --camera 10.0.0.2=X true
grep -q "127.0.0.2 ... 127.0.0.254" <<<"$out" || fail "message for an outside address: $out"
expect 2 "no serial" "$helper" --camera 127.0.0.2 true
expect 2 "bad serial" "$helper" --camera '127.0.0.2=a;b' true
expect 2 "address twice" "$helper" --camera 127.0.0.2=A --camera 127.0.0.2=B true
expect 2 "address and camera" "$helper" --address 127.0.0.2 --camera 127.0.0.2=B true
expect 2 "bad address" "$helper" --address 127.0.0.255 true
expect 2 "unknown option" "$helper" --wide true

# A namespace that can see another interface is refused before anything runs (the helper's
# inside stage, run in a namespace that holds a tun interface besides lo).
expect 3 "other interface" unshare -n sh -c '
    ip tuntap add corvane2t0 mode tun || exit 99
    _CORVANE2_PRIVATE_NETWORK_STAGE=inside "$0" --camera 127.0.0.2=X touch /nonexistent/ran' "$helper"
grep -qF "interfaces other than lo are visible: corvane2t0" <<<"$out" || fail "refusal message: $out"

[ "$failures" -eq 0 ] && echo "all private network checks passed"
exit $((failures > 0))
