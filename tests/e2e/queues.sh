#!/usr/bin/env bash
# The WHO, ISON and USERHOST queues in one session against ngircd: the real program (plain
# standard-output mode) runs every form of WHO and of the USERHOST family one after another,
# refused commands and requests without a target of their own among them; each is answered in
# turn, and at the end every queue is empty and a new request of each kind is answered.
# Usage: queues.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
plain_mode_setup

# Without its penalty ngircd answers a burst of commands at once.
ngircd_limits=$'MaxPenaltyTime = 0\n'
start_ngircd
friend_connect
start_plain_client
shows() { file_waits_for out.txt "$1" 150 || fail "not shown: $1: $(cat out.txt)"; }

typed '/who *'
shows 'You are not on a channel.  Use /WHO \*\* to see everybody.'
typed '/join #test'
shows 'has joined channel #test'

# Every form, typed in one go: the queues take them in turn.
typed '/who #test' '/who #test' '/who -chops #test' '/who -o' \
  '/who -ux #test %nuhr' '/who -o -ux #test %nuhr' '/who #test,#other' '/who -literal #test o' \
  '/who -ux friend' '/who -here' '/who -dx two #test' \
  '/who -line {echo L $1} -end {echo E $1} #test' '/join #other' \
  '/userhost friend' '/userhost friend -cmd {echo C $*}' \
  '/userhost n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 friend' \
  '/userip friend' '/usrip friend' '/notify friend' \
  '/userhost -direct friend -cmd {echo D $0 $3}' \
  '/ison friend nobody' '/ison -oncmd {echo ON $*} -offcmd {echo OFF $*} friend nobody'
for line in '\*\.\* End of WHO list' 'friend End of WHO list' '#test,#other End of WHO list' \
  ' \* End of WHO list' '^E two$' 'Channel #other was created' \
  '^C friend - - ~friend 127.0.0.1' 'USERIP Unknown command' 'USRIP Unknown command' \
  '^D friend ~friend$' 'Signon by friend!~friend@127.0.0.1 detected' '^ON friend$' '^OFF nobody$'; do
  shows "$line"
done
# Three requests for twelve nicks, one of them on.
[ "$(grep -c 'friend is ~friend@127.0.0.1' out.txt)" -eq 2 ] || fail "USERHOST answers: $(cat out.txt)"

# New requests after all of them are sent and answered; then nothing is left queued.
typed '/who -end {echo WHOLAST $1} #test' '/userhost -direct friend -cmd {echo UHLAST $0}'
shows '^WHOLAST #test$'
shows '^UHLAST friend$'
typed '/echo QUEUES:' '/who -diagnose' '/ison -d' \
  '/eval echo SYNCING:$chansyncing(#test)$chansyncing(#other)' '/echo :QUEUES'
shows '^:QUEUES$'
queued=$(sed -n '/^QUEUES:$/,/^:QUEUES$/p' out.txt)
[ "$queued" = $'QUEUES:\nSYNCING:00\n:QUEUES' ] || fail "left in the queues: $queued"

typed '/quit done'
friend_waits_for ':tester!.* QUIT :.*done' || fail "the second client did not see the quit"
plain_client_ends
sanitizer_report out.txt && fail "sanitizer: $(cat out.txt)"
sanitizer_report err.txt && fail "sanitizer: $(cat err.txt)"
echo "queues: passed"
