#!/usr/bin/env bash
# The layering rules of src/, checked on every test run:
#   src/core            includes nothing from src/ui or src/app, and never runs the event loop
#                       (the windows keep themselves painted; progress goes through its seam)
#   src/core/base, sql  (the ground floor) include nothing else of the project
#   src/print           (the print engine) includes nothing outside src/print; core never includes it
#   src/ui/widgets      (shared widgets and the page family bases) include no other folder of src/ui
#   src/ui/pickers      (the choosers every window uses) include only src/ui/widgets besides themselves
#   src/ui/<subsystem>  include only themselves, widgets and pickers: no subsystem includes another
#                       (one opens another's window through ui/widgets/WindowHooks or a command);
#                       the shell includes no subsystem
#   src/ui              holds no statement that writes
#   src/                no value quoted into SQL where a parameter can be bound
set -uo pipefail
cd "$(dirname "$0")/../src"
fail=0
report() { echo "$1"; fail=1; }

while IFS= read -r line; do report "core reaches up: $line"; done \
  < <(grep -rn '#include "\(ui\|app\)/' core)
while IFS= read -r line; do report "core runs the event loop: $line"; done \
  < <(grep -rn 'processEvents' core)
while IFS= read -r line; do report "ground floor reaches up: $line"; done \
  < <(grep -rn '#include "' core/base core/sql | grep -v '#include "core/\(base\|sql\)/')
while IFS= read -r line; do report "print engine reaches out: $line"; done \
  < <(grep -rn '#include "' print | grep -v '#include "print/' | grep -v '\.moc"')
while IFS= read -r line; do report "core includes the print engine: $line"; done \
  < <(grep -rn '#include "print/' core)
while IFS= read -r line; do report "subsystem includes the shell: $line"; done \
  < <(grep -rn '#include "ui/shell/' ui | grep -v '^ui/shell/')
while IFS= read -r line; do report "shared widgets reach into a subsystem: $line"; done \
  < <(grep -rn '#include "ui/' ui/widgets | grep -v '#include "ui/widgets/')
while IFS= read -r line; do report "pickers reach into a subsystem: $line"; done \
  < <(grep -rn '#include "ui/' ui/pickers | grep -v '#include "ui/\(pickers\|widgets\)/')
for dir in ui/*/; do
  sub=$(basename "$dir")
  case "$sub" in widgets|pickers|shell) continue ;; esac
  while IFS= read -r line; do report "subsystem includes another: $line"; done \
    < <(grep -rn '#include "ui/' "$dir" | grep -v "#include \"ui/\($sub\|widgets\|pickers\)/")
done
while IFS= read -r line; do report "shell includes a subsystem: $line"; done \
  < <(grep -rn '#include "ui/' ui/shell | grep -v '#include "ui/\(shell\|widgets\)/')
while IFS= read -r line; do report "window writes: $line"; done \
  < <(grep -rniE '"[^"]*\b(INSERT[[:space:]]+INTO|UPDATE[[:space:]]+[A-Za-z_"]+[[:space:]]+SET|DELETE[[:space:]]+FROM|EXECUTE[[:space:]]+(PROCEDURE|BLOCK))' ui)
while IFS= read -r line; do report "window runs a statement: $line"; done \
  < <(grep -rnE '\b(ExecSql|ExecBatch|execSql)\(|(->|\.)(post|del)\(\)' ui)
while IFS= read -r line; do report "window builds a statement that writes: $line"; done \
  < <(grep -rniE '"(INSERT|UPDATE|DELETE)[[:space:]]*"|"[[:space:]]*SET[[:space:]]' ui)
# A value goes into SQL as a bound parameter. The few places that cannot bind one say why on
# the same line ("// literal: …").
while IFS= read -r line; do report "value quoted into SQL where a parameter can be bound: $line"; done \
  < <(grep -rn 'QuotedStr(' core ui app print | grep -v '^core/base/Common\.\(h\|cpp\):' | grep -v '// literal: ')
while IFS= read -r line; do report "include without its folder: $line"; done \
  < <(grep -rnE '#include "[^/"]+\.h"' core ui app print | grep -v '\.moc"')

[ "$fail" -eq 0 ] && echo "layers ok"
exit "$fail"
