#!/usr/bin/env python3
"""Signs update packages with the vendor's Ed25519 key (libsodium through ctypes).

  sign-release.py keygen SECRET_FILE      make a key pair; prints the public key
  sign-release.py pubkey SECRET_FILE      prints the public key of a secret key file
  sign-release.py sign SECRET_FILE PACKAGE writes PACKAGE.sig beside the package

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


def sign(path, package):
    lib = load_sodium()
    secret = read_secret(path)
    with open(package, "rb") as f:
        data = f.read()
    sig = ctypes.create_string_buffer(SIGNATURE_BYTES)
    if lib.crypto_sign_detached(sig, None, data, ctypes.c_ulonglong(len(data)), secret) != 0:
        sys.exit("sign-release: signing failed")
    with open(package + ".sig", "wb") as f:
        f.write(base64.b64encode(sig.raw) + b"\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "keygen":
        keygen(argv[2])
    elif len(argv) == 3 and argv[1] == "pubkey":
        pubkey(argv[2])
    elif len(argv) == 4 and argv[1] == "sign":
        sign(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
