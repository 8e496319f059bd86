#!/usr/bin/env bash
# The layer check must refuse each kind of violation: a copy of src/ gets one planted line at a
# time and the check has to fail naming it; the clean copy has to pass.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/check-layers.sh" "$work/scripts/"
fail=0

run_case() {   # file, planted line, expected start of the report
  local file="$1" line="$2" expect="$3"
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
  printf '%s\n' "$line" >> "$work/src/$file"
  local out
  if out="$("$work/scripts/check-layers.sh" 2>&1)"; then
    echo "NOT CAUGHT ($expect): $file: $line"
    fail=1
  elif ! grep -q "^$expect" <<<"$out"; then
    echo "CAUGHT WITH THE WRONG WORDS ($expect): $out"
    fail=1
  fi
}

rm -rf "$work/src"; cp -r "$root/src" "$work/src"
if ! "$work/scripts/check-layers.sh" >/dev/null; then
  echo "the clean tree does not pass"
  fail=1
fi

run_case core/bills/BillOps.cpp '#include "ui/widgets/DataGrid.h"' "core reaches up"
run_case core/bills/BillSession.cpp 'static void spin() { QCoreApplication::processEvents(); }' "core runs the event loop"
run_case core/sql/SqlText.cpp '#include "core/store/AppState.h"' "ground floor reaches up"
run_case print/ReportEngine.cpp '#include "core/store/UnitDm.h"' "print engine reaches out"
run_case ui/widgets/DataGrid.cpp '#include "ui/pickers/Unit_SelectSp.h"' "shared widgets reach into a subsystem"
run_case ui/pickers/Unit_QueryPrice.cpp '#include "ui/bills/BillGrid.h"' "pickers reach into a subsystem"
run_case ui/bills/BillGrid.cpp '#include "ui/masterdata/Unit_ZlSp.h"' "subsystem includes another"
run_case ui/reports/ReportPage.cpp '#include "ui/print/Unit_BillReport.h"' "subsystem includes another"
run_case ui/masterdata/Unit_ZlSp.cpp '#include "ui/shell/UnitMain.h"' "subsystem includes the shell"
run_case ui/shell/UnitMain.cpp '#include "ui/bills/BillGrid.h"' "shell includes a subsystem"
run_case ui/reports/ReportPage.cpp 'static const QString bad = u"SELECT * FROM ZLSPINFO WHERE SPCODE = "_s + QuotedStr(code);' "value quoted into SQL"
run_case core/bills/BillQueries.cpp 'static const QString bad = u" AND CUSCODE="_s + QuotedStr(code);' "value quoted into SQL"
run_case ui/bills/BillGrid.cpp 'static const char *bad = "DELETE FROM BUSBILL";' "window writes"

[ "$fail" -eq 0 ] && echo "every planted violation caught"
exit "$fail"
