#!/usr/bin/env bash
# Generates the template account set (vnSale.FDB) and the account-set list database
# (MUTILDB.FDB) from the SQL files beside this script.
#   build-templates.sh SCHEMA_DIR OUT_DIR
set -euo pipefail
schema=$1
out=$2
isql=${ISQL_FB:-isql-fb}
mkdir -p "$out"
tmp=$(mktemp -d "$out/.gen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

make_db() {  # file, then the scripts to run in order
  local file=$1; shift
  {
    echo "SET SQL DIALECT 3;"
    echo "CREATE DATABASE '$file' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UNICODE_FSS;"
    for f in "$@"; do cat "$f"; echo; done
  } > "$tmp/script.sql"
  # -b stops at the first error; -ch makes the client send the script as UTF-8.
  "$isql" -q -b -ch UTF8 -i "$tmp/script.sql"
}

make_db "$tmp/vnSale.FDB" $(ls "$schema"/*.sql | sort)
make_db "$tmp/MUTILDB.FDB" $(ls "$schema"/listdb/*.sql | sort)
mv -f "$tmp/vnSale.FDB" "$out/vnSale.FDB"
mv -f "$tmp/MUTILDB.FDB" "$out/MUTILDB.FDB"
echo "templates written to $out"
