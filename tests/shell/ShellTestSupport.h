#pragma once
// A temporary program folder with a database of the delivered schema and test users.

#include "tests/support/TestSupport.h"

#include <string>

namespace shelltest {

// Creates <dir>brindo.mdb with users roded/roded (hashed), zhang/Pw1 (clear, with the
// wage right) and li/li (no rights); false on failure.
bool MakeProgramDatabase(const std::string& dir);

} // namespace shelltest
