#pragma once
// The folders of the user running the program: the account's home and the program's
// per-user settings folder (the window profile, the secret key). Never a shared folder
// such as /tmp, where another user could have put files of his own in their place.

#include <string>

namespace sys {

// $HOME when it is an absolute path, else the password database's entry for this user;
// empty when neither names one.
std::string HomeFolder();
// $XDG_CONFIG_HOME/Quorvel/Brindo when XDG_CONFIG_HOME is an absolute path, else
// <home>/.config/Quorvel/Brindo; no '/' at the end. Empty without a home.
std::string UserConfigFolder();
// $XDG_CACHE_HOME/Quorvel/Brindo when XDG_CACHE_HOME is an absolute path, else
// <home>/.cache/Quorvel/Brindo; no '/' at the end. Empty without a home. Work files that
// may grow large (a database copy) go there: on the account's own disk, not in memory.
std::string UserWorkFolder();

} // namespace sys
