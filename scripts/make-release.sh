#!/usr/bin/env bash
# Builds the client, packs it into a release archive and signs it, straight into an
# update centre's folder:
#   OUT/<product>/<system>/<type>-<version>.zip and .zip.sig
#
#   scripts/make-release.sh --key PRIVATE.pem --out UPDATE_DIR [--version V] [--from FOLDER]
#
# --key      the Ed25519 private key (scripts/release-key.sh makes a pair; a client
#            accepts the release only when built with the matching public key)
# --out      the update centre's folder (qira-server --update-dir)
# --version  the release's version; the built client's own by default
# --from     pack this folder as it is instead of building the client
# --product, --type, --system: "vazoded", "Client", "linux64" by default
#
# The signature covers a statement of what the release is and the SHA-512 of the
# archive, so that an archive cannot be published as another version than it was signed for.
set -euo pipefail
cd "$(dirname "$0")/.."

key="" out="" version="" from="" product="vazoded" type="Client" system="linux64"
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --from) from="$2"; shift 2 ;;
    --product) product="$2"; shift 2 ;;
    --type) type="$2"; shift 2 ;;
    --system) system="$2"; shift 2 ;;
    *) echo "make-release.sh: unknown argument \"$1\" (see the head of the script)" >&2; exit 2 ;;
  esac
done
[ -n "$key" ] && [ -n "$out" ] || { echo "make-release.sh: --key and --out are required" >&2; exit 2; }
[ -r "$key" ] || { echo "make-release.sh: cannot read the key \"$key\"" >&2; exit 2; }
word='^[A-Za-z0-9_][A-Za-z0-9_-]{0,63}$'
for value in "$product" "$type" "$system"; do
  [[ "$value" =~ $word ]] || { echo "make-release.sh: \"$value\" is not a plain word" >&2; exit 2; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if [ -z "$from" ]; then
  build_dir="${QIRA_BUILD_DIR:-build}"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j2 --target qira-client-app
  mkdir -p "$stage/program"
  cp "$build_dir/src/apps/qira-client" "$stage/program/"
  # The project's libraries the client links, beside it.
  for library in core remote client; do cp "$build_dir/src/$library/libqira-$library.so" "$stage/program/"; done
  from="$stage/program"
  if [ -z "$version" ]; then
    version=$("$build_dir/src/apps/qira-server" --version | awk '{print $NF}')
  fi
fi
[ -d "$from" ] || { echo "make-release.sh: \"$from\" is not a folder" >&2; exit 2; }
[[ "$version" =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,7}$ ]] || {
  echo "make-release.sh: the version \"$version\" is not numbers separated by dots (give --version)" >&2; exit 2; }

target="$out/$product/$system"
name="$type-$version.zip"
mkdir -p "$target"
archive="$stage/$name"
# -y keeps links as links, which the client refuses: a release must not contain any.
(cd "$from" && zip -q -r -y -X "$archive" .)
digest=$(sha512sum "$archive" | cut -d' ' -f1)
printf 'Qira release\nType: %s\nProduct: %s\nSystem: %s\nVersion: %s\nSHA-512: %s\n' \
  "$type" "$product" "$system" "$version" "$digest" >"$stage/statement"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$stage/statement" -out "$stage/$name.sig"
# The signature goes in place first: an update centre never serves the archive without it.
mv "$stage/$name.sig" "$target/$name.sig"
mv "$archive" "$target/$name"
echo "Published $target/$name ($(stat -c %s "$target/$name") bytes) and its signature."
