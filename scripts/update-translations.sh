#!/usr/bin/env bash
# Gathers the program's Russian texts into the English translation files under
# translations/ (one file per area, so that work on one area never touches another's).
#   scripts/update-translations.sh           update the files in place
#   scripts/update-translations.sh --check   change nothing; fail when a file is out of date
#                                             with the sources or a text has no English yet
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="${LUPDATE:-}"
if [ -z "$lupdate" ]; then
  for candidate in /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)" "$(command -v lupdate || true)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { lupdate="$candidate"; break; }
  done
fi
[ -n "$lupdate" ] || { echo "lupdate not found (Debian package qt6-l10n-tools)" >&2; exit 2; }

# The server's side of the remote protocol: what it says goes to clients of every
# language, so its texts are the server's (QiraServer), not the client's.
remote_server_side=(src/remote/zxdispatcher.cpp src/remote/zxtcpserverconnection.cpp src/remote/zxhttpserverconnection.cpp)
remote_client_side=$(cd "$root" && find src/remote -name '*.cpp' -o -name '*.h' | sort | grep -vxF -f <(printf '%s\n' "${remote_server_side[@]}") | tr '\n' ' ')

# area  sources (relative to the repository)
areas=(
  "core:src/core $remote_client_side"
  "app:src/client/app src/client/admin src/client/session src/client/update src/apps/qira-client"
  "store:src/client/store"
  "ui:src/client/ui src/client/tree"
  "server:src/server ${remote_server_side[*]}"
)

# Every source folder is searched for headers, so that a member defined away from its
# class still gets the class's context.
includes=()
while IFS= read -r dir; do includes+=("-I$dir"); done < <(cd "$root" && find src -type d | sort)

check=0
[ "${1:-}" = "--check" ] && check=1
out_dir="$root/translations"
if [ $check -eq 1 ]; then
  out_dir="$(mktemp -d)"
  trap 'rm -rf "$out_dir"' EXIT
  cp "$root"/translations/*.ts "$out_dir"/ 2>/dev/null || true
fi

status=0
for area in "${areas[@]}"; do
  name="${area%%:*}"
  read -r -a sources <<<"${area#*:}"
  ts="$out_dir/qira_en_$name.ts"
  (cd "$root" && "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h "${includes[@]}" \
      -source-language ru_RU -target-language en_GB "${sources[@]}" -ts "$ts")
  if [ $check -eq 1 ]; then
    if ! cmp -s "$ts" "$root/translations/qira_en_$name.ts"; then
      echo "translations/qira_en_$name.ts is out of date with the sources: run scripts/update-translations.sh" >&2
      diff -u "$root/translations/qira_en_$name.ts" "$ts" | head -40 >&2 || true
      status=1
    fi
  fi
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  if [ "$unfinished" -gt 0 ]; then
    echo "qira_en_$name.ts: $unfinished text(s) without English:" >&2
    grep -B2 'type="unfinished"' "$ts" | grep '<source>' | head -20 >&2
    status=1
  fi
done
exit $status
