#pragma once
// The start-up reading of "database.ini": which connection string opens the database, and
// keeping the mail receiver's copy of it equal to the string in use.

#include <string>

class CIniDocument;

namespace startup {

// The string of section "Brindo", key "Connect"; the default on the embedded database file
// of the program folder when the key is missing or empty (not written back).
std::string ConnectString(CIniDocument& doc, const std::string& appDir);
std::string DefaultConnectString(const std::string& appDir);

// After a successful open: section "MailReceiver", key "Connect" is set to the string and
// the document saved to path, only when it differs byte for byte. 1 when written, 0 when
// already equal, -1 when saving failed (ignored by the frame).
int KeepMailReceiver(CIniDocument& doc, const std::string& connect, const std::string& path);

} // namespace startup
