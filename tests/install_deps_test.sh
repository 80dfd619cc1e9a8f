#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, id, sudo and
# apt-get: what it installs, and how, for a root and a plain user, with
# sudo that needs a password or none, and with RUOTA_NO_INSTALL=1. Without
# a terminal and with nothing on standard input it must never wait.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/scripts" "$scratch/bin"
cp "$source_dir/scripts/install-deps.sh" "$scratch/scripts/"
printf 'alpha\nbeta\n\ngamma\n' >"$scratch/scripts/list.txt"

# FAKE_INSTALLED: the packages installed; FAKE_UID: who runs it;
# FAKE_SUDO: "password" when sudo would ask for one. Every call of sudo and
# apt-get goes to $scratch/calls.
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
for package in $FAKE_INSTALLED; do
  if [ "$package" = "${!#}" ]; then printf 'install ok installed'; exit 0; fi
done
exit 1
EOF
cat >"$scratch/bin/id" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID"
EOF
cat >"$scratch/bin/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$FAKE_CALLS"
[ "$1" = -n ] || { echo "sudo without -n would wait for a password" >>"$FAKE_CALLS"; exit 1; }
shift
[ "$FAKE_SUDO" = password ] && { echo "sudo: a password is required" >&2; exit 1; }
"$@"
EOF
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_CALLS"
EOF
chmod +x "$scratch/bin/"*

failures=0
# check NAME INSTALLED UID SUDO NO_INSTALL STATUS OUTPUT CALLS
#   OUTPUT: a line the script must print (stdout and stderr), or "";
#   CALLS: the apt-get calls it must make, one a line, in order.
check() {
  local name=$1 installed=$2 uid=$3 sudo=$4 no_install=$5 want_status=$6 want_output=$7 want_calls=$8
  : >"$scratch/calls"
  set +e
  output=$(FAKE_INSTALLED=$installed FAKE_UID=$uid FAKE_SUDO=$sudo FAKE_CALLS="$scratch/calls" \
    RUOTA_NO_INSTALL=$no_install PATH="$scratch/bin:$PATH" \
    timeout 20 bash "$scratch/scripts/install-deps.sh" list.txt </dev/null 2>&1)
  status=$?
  set -e
  calls=$(grep '^apt-get ' "$scratch/calls" || true)
  local problem=""
  [ "$status" -eq "$want_status" ] || problem+=" status $status, not $want_status;"
  if [ -n "$want_output" ] && ! grep -qxF -- "$want_output" <<<"$output"; then problem+=" no line '$want_output';"; fi
  [ -n "$want_output" ] || [ -z "$output" ] || problem+=" printed something;"
  [ "$calls" = "$want_calls" ] || problem+=" apt-get calls [$calls], not [$want_calls];"
  if grep -q 'without -n' "$scratch/calls"; then problem+=" sudo was asked for a password;"; fi
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

line='apt-get install -y --no-install-recommends beta gamma'
updates=$'apt-get update -qq\napt-get install -y -qq --no-install-recommends beta gamma'
check "nothing missing" "alpha beta gamma" 1000 password 0 0 "" ""
check "root installs what is missing" "alpha" 0 password 0 0 "Installing: beta gamma" "$updates"
check "a user installs through sudo -n" "alpha" 1000 none 0 0 "Installing: beta gamma" "$updates"
check "RUOTA_NO_INSTALL=1 only reports, for a user" "alpha" 1000 password 1 0 \
  "To install them, as root: $line" ""
check "RUOTA_NO_INSTALL=1 only reports, for root" "alpha" 0 none 1 0 "To install them, as root: $line" ""
check "sudo wanting a password fails with the line" "alpha" 1000 password 0 1 "sudo $line" ""

[ "$failures" -eq 0 ] || exit 1
