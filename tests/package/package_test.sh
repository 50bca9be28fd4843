#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR VERSION MULTIARCH
#
# Builds quira-statement_<VERSION>_amd64.deb with cpack into a temporary folder, checks its
# contents, control fields and lintian's verdict, unpacks it with dpkg-deb -x into a clean
# folder and runs the unpacked statement-print: --help, then statements against a database
# whose catalogue comes from the unpacked sql/server.
set -euo pipefail
build=$1 source=$2 version=$3 multiarch=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/quira-package.XXXXXX")
cluster=""
cleanup() {
  [ -n "$cluster" ] && "$source/scripts/pg-throwaway" stop "$cluster"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pack" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/pack/quira-statement_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/pack" >&2; fail "no $(basename "$deb")"; }

# Dependencies come from the binaries: the libraries statement-print and the plug-in link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libpq5 libqt6widgets6 libqt6printsupport6 libxlsxwriter; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/statement-print "usr/lib/$multiarch/quira/libquira_statement.so" \
         usr/share/quira-statement/sql/server/install.sql usr/share/man/man1/statement-print.1.gz \
         usr/share/doc/quira-statement/copyright usr/share/doc/quira-statement/changelog.gz \
         usr/share/doc/quira-statement/statements-on-a-standby.md usr/share/doc/quira-statement/delivery.md \
         usr/share/quira-statement/deliver-statements \
         usr/share/doc/quira-statement/examples/quira-statement-delivery.service \
         usr/share/doc/quira-statement/examples/quira-statement-delivery.timer \
         usr/share/doc/quira-statement/examples/quira-statement-failure@.service; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# The plug-in keeps its three exports (a stripped .so still has its dynamic symbols).
for symbol in DBSync Ex_F_RDemonstrativoResultadoVendaFaturamento LibExit; do
  nm -D --defined-only "$root/usr/lib/$multiarch/quira/libquira_statement.so" | grep -qw "$symbol" \
    || fail "the packaged plug-in does not export $symbol"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
else
  fail "lintian is not installed (scripts/setup installs it)"
fi

print="$root/usr/bin/statement-print"
"$print" --help >"$work/help.txt" || fail "statement-print --help failed"
grep -q -- '--conninfo' "$work/help.txt" || fail "--help does not list --conninfo"

# A database of its own, its catalogue from the package.
if [ -z "${QUIRA_TEST_CONNINFO:-}" ]; then
  out=$("$source/scripts/pg-throwaway" start)
  cluster=$(sed -n 1p <<<"$out")
  QUIRA_TEST_CONNINFO=$(sed -n 2p <<<"$out")
fi
name="package_$$"
psql -X -q -v ON_ERROR_STOP=1 -d "$QUIRA_TEST_CONNINFO" -c "CREATE DATABASE $name TEMPLATE template0" >/dev/null
conninfo="$QUIRA_TEST_CONNINFO dbname=$name"
drop_database() { psql -X -q -d "$QUIRA_TEST_CONNINFO" -c "DROP DATABASE IF EXISTS $name" >/dev/null 2>&1 || true; }
trap 'drop_database; cleanup' EXIT
(cd "$work" && psql -X -q -v ON_ERROR_STOP=1 -d "$conninfo" \
   -f "$root/usr/share/quira-statement/sql/server/install.sql" >"$work/install.log" 2>&1) \
  || { cat "$work/install.log" >&2; fail "the packaged catalogue does not install"; }
"$source/scripts/load-demo-data" --conninfo "$conninfo" --items 400 2>/dev/null

# From a folder that holds nothing of the build, with no runtime folder set: the file is
# written and standard error stays empty.
cd "$work"
status=0
env -u XDG_RUNTIME_DIR "$print" --conninfo "$conninfo" --from 2025-07-01 --to 2025-08-31 --warehouse 1 \
  --variant analitico --pdf "$work/statement.pdf" 2>"$work/print.err" || status=$?
[ "$status" = 0 ] || { cat "$work/print.err" >&2; fail "statement-print exited $status"; }
[ ! -s "$work/print.err" ] || { cat "$work/print.err" >&2; fail "statement-print wrote on standard error"; }
[ "$(head -c 5 "$work/statement.pdf")" = "%PDF-" ] || fail "statement.pdf is no PDF"

# One file per agent, from the installed binary.
"$print" --conninfo "$conninfo" --from 2025-07-01 --to 2025-08-31 --warehouse 1 \
  --split-by agent --out-dir "$work/split" --format pdf 2>"$work/split.err" \
  || { cat "$work/split.err" >&2; fail "the split failed"; }
[ -f "$work/split/index.csv" ] || fail "the split wrote no index.csv"
agents=$(tail -n +2 "$work/split/index.csv" | cut -d, -f1)
[ "$(wc -l <<<"$agents")" -ge 2 ] || fail "the split wrote fewer than two agents: $agents"

# The delivery recipe: each agent's file mailed to its address (mail(1) stands in as a
# recorder); a mapping line without an address sends nothing.
mkdir "$work/bin"
cat >"$work/bin/mail" <<'MAIL'
#!/bin/sh
printf '%s\n' "$*" >>"$MAIL_LOG"
cat >/dev/null
MAIL
chmod +x "$work/bin/mail"
export MAIL_LOG="$work/mail.log"
map="$work/agents.map"
: >"$map"
for a in $agents; do echo "$a agent$a@example.com  # agent $a" >>"$map"; done
deliver() {
  PATH="$work/bin:$PATH" STATEMENT_PRINT="$print" \
    "$root/usr/share/quira-statement/deliver-statements" --conninfo "$conninfo" --saved "Julho e agosto" \
    --saved-file "$work/saved.json" --mapping "$1"
}
cat >"$work/saved.json" <<'JSON'
{"version": 1, "statements": [{"name": "Julho e agosto", "period": {"rule": "fixed", "from": "01/07/2025", "to": "31/08/2025"}, "options": {"warehouse": 1, "companies": ["1"], "currency-mode": "filtrar", "currency": 1}}]}
JSON
status=0
deliver "$map" 2>"$work/deliver.err" || status=$?
[ "$status" = 0 ] || { cat "$work/deliver.err" >&2; fail "deliver-statements exited $status"; }
[ "$(wc -l <"$MAIL_LOG")" = "$(wc -l <<<"$agents")" ] || { cat "$MAIL_LOG" >&2; fail "not one mail per agent"; }
for a in $agents; do
  grep -q -- "-A .*/$a-[^ ]*\.pdf agent$a@example.com\$" "$MAIL_LOG" || { cat "$MAIL_LOG" >&2; fail "agent $a got no mail"; }
done
rm "$MAIL_LOG"
first=$(head -1 <<<"$agents")
sed "s/^$first .*/$first/" "$map" >"$work/bad.map"
status=0
deliver "$work/bad.map" 2>"$work/deliver.err" || status=$?
[ "$status" = 2 ] || fail "a mapping line without an address exited $status, not 2"
grep -q "agent $first has no mail address" "$work/deliver.err" || { cat "$work/deliver.err" >&2; fail "no clear message"; }
[ ! -e "$MAIL_LOG" ] || fail "mail sent although an address is missing"
last=$(tail -1 <<<"$agents")
grep -v "^$last " "$map" >"$work/short.map"
status=0
deliver "$work/short.map" 2>"$work/deliver.err" || status=$?
[ "$status" = 2 ] || fail "an agent without a mapping line exited $status, not 2"
grep -q "no mail address in .* for agent $last: nothing sent" "$work/deliver.err" \
  || { cat "$work/deliver.err" >&2; fail "no clear message for an agent without a line"; }
[ ! -e "$MAIL_LOG" ] || fail "mail sent although an agent has no line"

# The example units, their command pointed at the unpacked script (verify checks that it can
# be run), where systemd-analyze exists.
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/units"
  cp "$root"/usr/share/doc/quira-statement/examples/* "$work/units/"
  sed -i "s|/usr/share/quira-statement/|$root/usr/share/quira-statement/|" "$work/units/quira-statement-delivery.service"
  systemd-analyze verify "$work"/units/quira-statement-delivery.{service,timer} "$work/units/quira-statement-failure@.service" \
    >"$work/verify.log" 2>&1 || { cat "$work/verify.log" >&2; fail "systemd-analyze verify failed"; }
else
  echo "package_test: no systemd-analyze here, the example units are not verified" >&2
fi
echo "package_test: $(basename "$deb") $(stat -c %s "$deb") bytes"
