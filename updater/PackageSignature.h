#pragma once
// The vendor's signature on an update package. A release is signed with the vendor's
// Ed25519 secret key (scripts/sign-release.py); the signature travels beside the package
// as "<package>.sig", the base64 text of the 64-byte detached signature over the package's
// bytes. The public half is the setting "UpdateKey" of section "Application" in
// "settings.ini", as base64 text.

#include <string>

// The name of the signature file that belongs to a package file name or address.
std::string SignatureNameFor(const std::string& packageName);

// True when the signature file holds a valid signature of the package by the key. False
// otherwise, with the reason in error (GBK, for the user): no key, a key or signature that
// is not well-formed, a file that cannot be read, or a signature that does not match.
// Paths are in the system's form.
bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            const std::string& publicKeyText, std::string& error);
