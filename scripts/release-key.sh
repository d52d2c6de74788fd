#!/usr/bin/env bash
# Makes an Ed25519 key pair for signing release archives: DIR/release-private.pem and
# DIR/release-public.pem. Keeps a pair that is already there.
#
# A build without -DQIRA_RELEASE_PUBLIC_KEY gets a pair of its own in the build folder:
# good for the demo and the tests, which sign their releases with it, and worthless to
# anybody else. A site that ships releases makes its pair once on a protected machine,
# keeps the private key there (never in the repository), and builds the clients with
# -DQIRA_RELEASE_PUBLIC_KEY=/path/to/release-public.pem.
set -euo pipefail

dir=${1:?usage: release-key.sh DIR}
mkdir -p "$dir"
if [ ! -s "$dir/release-private.pem" ]; then
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$dir/release-private.pem")
  rm -f "$dir/release-public.pem"
fi
if [ ! -s "$dir/release-public.pem" ]; then
  openssl pkey -in "$dir/release-private.pem" -pubout -out "$dir/release-public.pem"
fi
