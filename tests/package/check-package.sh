#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks what it
# holds: the programs, the templates, the desktop entry and icons, the service unit and its
# config (a conffile), and the run-time dependencies that no linker sees.
#   check-package.sh BUILD_DIR
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/varnok_*.deb)"
fail=0
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/varnok ./usr/bin/vn_accountset_service \
         ./usr/share/varnok/data/vnSale.FDB ./usr/share/varnok/data/MUTILDB.FDB \
         ./usr/share/varnok/Excel/商品资料模板.xls ./usr/share/varnok/Excel/往来单位模板.xls ./usr/share/varnok/Excel/职员模板.xls \
         ./usr/share/applications/varnok.desktop ./usr/share/icons/hicolor/scalable/apps/varnok.svg \
         ./usr/share/icons/hicolor/16x16/apps/varnok.png ./usr/share/icons/hicolor/256x256/apps/varnok.png \
         ./usr/lib/systemd/system/varnok-accountset.service ./etc/varnok/accountset-service.conf; do
  grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; fail=1; }
done
# Nothing of a user's: no settings file, no account set but the templates, no test programs.
if grep -E 'SysSet\.ini|/tst_|/Backup/|/GridDB/' <<<"$contents"; then echo "files that do not belong"; fail=1; fi
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libqt6sql6-ibase libqt6svg6 qt6-qpa-plugins firebird3.0-server-core fonts-noto-cjk fonts-droid-fallback libfbclient2 libqt6widgets6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || { echo "not a dependency: $p"; fail=1; }
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qxF /etc/varnok/accountset-service.conf \
  || { echo "the service config is not a conffile"; fail=1; }
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/varnok.desktop" || fail=1
grep -qx 'Name\[zh_CN\]=Varnok出入库管理软件' "$out/root/usr/share/applications/varnok.desktop" || { echo "no Chinese name"; fail=1; }
# The unit names only programs and files the package brings or the admin writes.
grep -q '^ExecStart=/usr/bin/vn_accountset_service ' "$out/root/usr/lib/systemd/system/varnok-accountset.service" || fail=1
[ "$fail" -eq 0 ] && echo "package ok: $(basename "$deb")"
exit "$fail"
