#!/usr/bin/env bash
# A server password given on the command line is used, and then shown nowhere: not in the
# process's argument list that every local user can read, not in the session log, the debug log
# or the client's output, not in the server listing.
# Usage: secrets.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
plain_mode_setup

password=Pw-4c7e1d9b
ngircd_global="Password = $password"$'\n'
start_ngircd
{
  printf 'set logfile %s/session.log\nset log on\n' "$dir"
  printf 'debuglog on\nxdebug outbound,inbound,server_connect\n'
} >"$dir/.zelkrc"
# ngircd closes a connection with a wrong password: the welcome says the password went through.
start_plain_client -n tester "127.0.0.1:$port:$password"
cmdline=$(tr '\0' ' ' <"/proc/$zelk_pid/cmdline")
case $cmdline in
  *"$password"*) fail "the password is in the argument list: $cmdline" ;;
  *"127.0.0.1:$port:"*) ;;
  *) fail "the server word is gone from the argument list: $cmdline" ;;
esac
typed /server '/window list' '/echo listed-all'
file_waits_for out.txt 'listed-all' || fail "the listings did not end: $(cat out.txt)"
grep -q "127.0.0.1" out.txt || fail "no server in the listing: $(cat out.txt)"
typed /quit
plain_client_ends
[ -s debug.log ] || fail "no debug log was written"
for file in $(find "$dir" -type f ! -name ngircd.conf); do
  grep -q -a -- "$password" "$file" && fail "the password is in $file: $(grep -a -- "$password" "$file")"
done
echo "secrets: passed"
