#pragma once
// Whole-file writes that never leave a half-written file behind, and private folders.

#include <string>

namespace sys {

enum class NewFileMode { Normal, Secret };

// Writes the bytes to a temporary file beside the target, flushes it to disk and renames
// it over the target. A symbolic link is followed: its target is written and the link
// stays. An existing target keeps its mode; a new one is 0600 when it may hold a secret,
// else 0666 less the umask. When the folder takes no new file but the existing file may
// be written, the file is rewritten in place. False (target untouched, except for a
// failure halfway through an in-place write) on any failure; *error (when given) says why.
bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes,
                         NewFileMode mode = NewFileMode::Normal, std::string* error = nullptr);

// The folder and its missing parents, each one made new closed to others (0700); one
// there already is left as it is. False with errno set when one cannot be made.
bool MakePrivateDirs(const std::string& nativeDir);

} // namespace sys
