#pragma once
// The per-user profile in place of the registry key of the class library: an INI file in
// the user's settings folder (sys::UserConfigFolder), one per program name, written
// atomically at every change. Sections, keys and values are GBK in the program and UTF-8
// in the file. Without a home for the user there is no profile: reads give the defaults
// and writes fail.

#include <string>
#include <string_view>

namespace win {

class CProfileStore
{
public:
    // The file of the program's profile; "profile" when no name is set. Empty without a home.
    static void SetProgramName(std::string_view name);
    static std::string FilePath();

    static int GetProfileInt(std::string_view section, std::string_view entry, int nDefault);
    static bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue);
    static std::string GetProfileString(std::string_view section, std::string_view entry,
                                        std::string_view defaultValue = {});
    static bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
};

} // namespace win
