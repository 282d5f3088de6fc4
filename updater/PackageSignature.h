#pragma once
// The vendor's signature on an update package. A release is signed with the vendor's
// Ed25519 secret key (scripts/sign-release.py); the signature binds the release's version
// to the package's bytes, so an older signed release cannot be passed off as a new one.
// It travels beside the package as "<package>.sig", three lines of text:
//
//   brindo-release-signature 2
//   version <the version text>
//   signature <base64 of the 64-byte signature>
//
// The signature is Ed25519ph (libsodium's multi-part crypto_sign_init/update/final) over
// "brindo-release 2\nversion " + version + "\n" followed by the package's bytes. A version
// text is 1 to 64 printable ASCII characters without blanks. The public half of the key is
// the setting "UpdateKey" of section "Application" in "settings.ini", as base64 text.

#include <string>

// The name of the signature file that belongs to a package file name or address.
std::string SignatureNameFor(const std::string& packageName);

// True when the signature file holds a valid signature of the package by the key; the
// version it binds is then in signedVersion. False otherwise, with the reason in error
// (GBK, for the user): no key, a key or signature file that is not well-formed, a file that
// cannot be read, or a signature that does not match. Paths are in the system's form.
bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            const std::string& publicKeyText, std::string& signedVersion, std::string& error);

// 1-64 printable ASCII characters, no blank.
bool IsValidVersionText(const std::string& version);

// Orders two version texts: runs of digits compare as numbers ("2.10" after "2.9"), other
// runs byte by byte, and a version that goes on where the other ends is the later one.
// Negative, 0 or positive as a is older than, the same as or newer than b.
int CompareVersions(const std::string& a, const std::string& b);
