#!/usr/bin/env bash
# Signs the update descriptor so that a build with TESSALY_UPDATE_PUBLIC_KEY accepts it.
#
#   sign-descriptor.sh new-key KEY.pem          make an Ed25519 key (keep it off the update
#                                               server) and print its public key
#   sign-descriptor.sh public-key KEY.pem       print the public key again
#   sign-descriptor.sh sign KEY.pem DESCRIPTOR  write DESCRIPTOR.sig beside DESCRIPTOR
#
# The public key is printed as the base64 text of its 32 bytes, the value of the CMake cache
# variable TESSALY_UPDATE_PUBLIC_KEY. DESCRIPTOR.sig holds the base64 text of the 64-byte
# Ed25519 signature of DESCRIPTOR's exact bytes; publish it at the descriptor's address plus
# ".sig", and sign again after every change to the descriptor.
set -euo pipefail

usage() { sed -n '4,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# The raw 32-byte key is the end of its DER SubjectPublicKeyInfo.
public_key() { openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0; echo; }

case "${1:-}" in
new-key)
  [ $# -eq 2 ] || usage
  [ ! -e "$2" ] || { echo "$2 exists already; not overwritten" >&2; exit 1; }
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
  public_key "$2"
  ;;
public-key)
  [ $# -eq 2 ] || usage
  public_key "$2"
  ;;
sign)
  [ $# -eq 3 ] || usage
  key=$2 descriptor=$3
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  openssl pkeyutl -sign -rawin -inkey "$key" -in "$descriptor" -out "$work/sig"
  # Check the signature with the public key alone before publishing it.
  openssl pkey -in "$key" -pubout -out "$work/pub.pem"
  openssl pkeyutl -verify -rawin -pubin -inkey "$work/pub.pem" -in "$descriptor" -sigfile "$work/sig" >/dev/null
  { base64 -w0 "$work/sig"; echo; } > "$descriptor.sig.tmp"
  mv "$descriptor.sig.tmp" "$descriptor.sig"
  echo "$descriptor.sig"
  ;;
*)
  usage
  ;;
esac
