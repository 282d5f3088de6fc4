#pragma once
// The start-up reading of "database.ini": which connection string opens the database, and
// keeping the mail receiver's copy of it equal to the string in use. A server's password
// is stored protected with the user's key (the key Password of the string); a clear one,
// written by hand, is read as it stands.

#include <string>

class CIniDocument;

namespace startup {

// The string of section "Brindo", key "Connect"; the default on the embedded database file
// of the program folder when the key is missing or empty (not written back).
std::string ConnectString(CIniDocument& doc, const std::string& appDir);
std::string DefaultConnectString(const std::string& appDir);
// The string to open from the stored one; false with a text to show when its password
// does not decrypt with this user's key.
bool RevealConnectString(const std::string& stored, std::string& connect, std::string& error);

// After a successful open: section "MailReceiver", key "Connect" is set to the string (its
// password protected) and the document saved to path, only when its value differs byte
// for byte once the password is read back. 1 when written, 0 when already equal, -1 when
// saving failed or the password could not be protected (ignored by the frame).
int KeepMailReceiver(CIniDocument& doc, const std::string& connect, const std::string& path);

// The data-source command's record of the string chosen: a new document with section
// "Database", key "Connect" (its password protected) saved to path. Nothing is written
// when the password cannot be protected. 1 when written.
int SaveDataSource(const std::string& connect, const std::string& path);

} // namespace startup
