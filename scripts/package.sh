#!/usr/bin/env bash
# Builds the Debian packages qira-client and qira-server from a release build of their
# own, then checks what they install: the desktop entry, the AppStream data and the
# server's service unit. Install them with: apt install ./build-package/qira-*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

QIRA_EXTRA_PACKAGES="dpkg-dev file desktop-file-utils appstream systemd" bash scripts/deps.sh
build_dir="${QIRA_PACKAGE_BUILD_DIR:-build-package}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQIRA_BUILD_TESTS=OFF -DQIRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j2
rm -f "$build_dir"/qira-client_*.deb "$build_dir"/qira-server_*.deb
(cd "$build_dir" && cpack -G DEB)

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for deb in "$build_dir"/qira-client_*.deb "$build_dir"/qira-server_*.deb; do
  dpkg-deb -x "$deb" "$stage"
done
desktop-file-validate "$stage/usr/share/applications/org.qira.QiraClient.desktop"
echo "Desktop entry: valid"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.qira.QiraClient.metainfo.xml"
# The unit is checked in the packages' own tree, beside this machine's systemd units, so
# that it needs neither the server installed nor systemd running.
cp -an /usr/lib/systemd/system/. "$stage/usr/lib/systemd/system/"
systemd-analyze verify --root="$stage" /usr/lib/systemd/system/qira-server.service
echo "Service unit: verified"
systemd-analyze security --offline=yes --root="$stage" qira-server.service | tail -1

for deb in "$build_dir"/qira-client_*.deb "$build_dir"/qira-server_*.deb; do
  echo "$deb ($(du -h "$deb" | cut -f1)):"
  dpkg-deb -f "$deb" Depends Recommends | sed 's/^/  /'
done
