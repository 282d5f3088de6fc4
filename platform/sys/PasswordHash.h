#pragma once
// Login passwords are stored as Argon2id hashes ("$argon2id$..."). A stored value without
// the "$argon2" prefix is a legacy clear password written by another program; it is still
// accepted, compared in constant time, and left as it is.

#include <string>
#include <string_view>

namespace sys {

// The hash of the password bytes (GBK as typed); false when hashing fails (out of memory).
bool HashPassword(std::string_view password, std::string& hash);
// True when the password matches the stored value (hash or legacy clear text).
bool VerifyPassword(std::string_view stored, std::string_view password);
// True when the stored value is a hash rather than a legacy clear password.
bool IsPasswordHash(std::string_view stored);

} // namespace sys
