#!/usr/bin/env python3
"""Signs update packages with the vendor's Ed25519 key (libsodium through ctypes).

  sign-release.py keygen SECRET_FILE               make a key pair; prints the public key
  sign-release.py pubkey SECRET_FILE               prints the public key of a secret key file
  sign-release.py sign SECRET_FILE PACKAGE VERSION writes PACKAGE.sig beside the package

The signature binds the release's version to the package, so the updater can refuse an
older release served again: VERSION must be the <version> of the update description
(1 to 64 printable ASCII characters, no blank). PACKAGE.sig holds three lines:

  brindo-release-signature 2
  version VERSION
  signature BASE64

where BASE64 is the Ed25519ph signature (libsodium crypto_sign_init/update/final_create)
of "brindo-release 2\nversion " + VERSION + "\n" followed by the package's bytes.

The secret key file holds the base64 text of libsodium's 64-byte secret key and is
created readable by its owner only; keep it off the update server. The public key goes
into settings.ini, section [Application], key UpdateKey.
"""
import base64
import ctypes
import ctypes.util
import os
import sys


def load_sodium():
    name = ctypes.util.find_library("sodium") or "libsodium.so.23"
    lib = ctypes.CDLL(name)
    if lib.sodium_init() < 0:
        sys.exit("sign-release: libsodium failed to start")
    return lib


PUBLIC_BYTES = 32
SECRET_BYTES = 64
SIGNATURE_BYTES = 64


def read_secret(path):
    with open(path, "rb") as f:
        secret = base64.b64decode(f.read().strip(), validate=True)
    if len(secret) != SECRET_BYTES:
        sys.exit("sign-release: %s does not hold a secret key" % path)
    return secret


def keygen(path):
    lib = load_sodium()
    pk = ctypes.create_string_buffer(PUBLIC_BYTES)
    sk = ctypes.create_string_buffer(SECRET_BYTES)
    if lib.crypto_sign_keypair(pk, sk) != 0:
        sys.exit("sign-release: key generation failed")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(base64.b64encode(sk.raw) + b"\n")
    print(base64.b64encode(pk.raw).decode())


def pubkey(path):
    print(base64.b64encode(read_secret(path)[32:]).decode())


def check_version(version):
    if not 1 <= len(version) <= 64 or any(not 0x21 <= ord(c) <= 0x7E for c in version):
        sys.exit("sign-release: a version is 1 to 64 printable ASCII characters without blanks")
    return version.encode("ascii")


def sign(path, package, version):
    lib = load_sodium()
    secret = read_secret(path)
    state = ctypes.create_string_buffer(lib.crypto_sign_statebytes())
    lib.crypto_sign_init(state)
    prefix = b"brindo-release 2\nversion " + check_version(version) + b"\n"
    lib.crypto_sign_update(state, prefix, ctypes.c_ulonglong(len(prefix)))
    with open(package, "rb") as f:
        while True:
            block = f.read(65536)
            if not block:
                break
            lib.crypto_sign_update(state, block, ctypes.c_ulonglong(len(block)))
    sig = ctypes.create_string_buffer(SIGNATURE_BYTES)
    if lib.crypto_sign_final_create(state, sig, None, secret) != 0:
        sys.exit("sign-release: signing failed")
    text = "brindo-release-signature 2\nversion %s\nsignature %s\n" % (version, base64.b64encode(sig.raw).decode())
    with open(package + ".sig", "w", encoding="ascii") as f:
        f.write(text)


def main(argv):
    if len(argv) == 3 and argv[1] == "keygen":
        keygen(argv[2])
    elif len(argv) == 3 and argv[1] == "pubkey":
        pubkey(argv[2])
    elif len(argv) == 5 and argv[1] == "sign":
        sign(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
