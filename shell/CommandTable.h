#pragma once
// The command vocabulary of the main program: the main menu, the navigation bar's folders
// and items, and what each command id does (an own view, a plug-in view or another
// action). Plain data and rules, so both the frame and the tests read the same table.

#include "shared/settings/Privilege.h"

#include <string>
#include <vector>

namespace cmd {

constexpr unsigned kLogin = 32818;
constexpr unsigned kBackup = 32842;
constexpr unsigned kRestore = 32843;
constexpr unsigned kExit = 57665;
constexpr unsigned kAbout = 57664;
constexpr unsigned kCustomerList = 32773;
constexpr unsigned kResellerList = 32802;
constexpr unsigned kProviderList = 32806;
constexpr unsigned kCustomerSearch = 32815;
constexpr unsigned kResellerSearch = 32804;
constexpr unsigned kProviderSearch = 32807;
constexpr unsigned kContactSearch = 32813;
constexpr unsigned kOrderList = 32786;
constexpr unsigned kPurchaseList = 32797;
constexpr unsigned kStockChanceList = 32805;
constexpr unsigned kTraceSearch = 32819;
constexpr unsigned kTrackPlanSearch = 32821;
constexpr unsigned kPayModeList = 32828;
constexpr unsigned kQuilletList = 32820;
constexpr unsigned kPlanCalendar = 32857;
constexpr unsigned kPayWage = 32855;
constexpr unsigned kHomePage = 32836;
constexpr unsigned kOnlineUpdate = 32837;
constexpr unsigned kDataSource = 32775;
constexpr unsigned kHtmlForm = 32839;

// The account that alone may use the reserved commands.
inline constexpr const char* kRodedAccount = "roded";
// The refusal of a right.
inline constexpr const char* kNoRightText = kNoPrivilegeText;

struct Entry
{
    const char* caption; // null for a separator
    unsigned id;
};

struct Popup
{
    const char* caption;
    std::vector<Entry> entries;
};

struct Folder
{
    const char* caption;
    std::vector<Entry> items;
};

const std::vector<Popup>& MainMenu();
const std::vector<Folder>& NavigationFolders();

enum class Check
{
    None,
    RodedOnly,
    Right, // a named right of the rights text
};

// What a command's own view receives besides the connection.
enum class FilterRule
{
    None, // m_strFilter stays empty
    Fixed, // m_strFilter = filter
    HandlerUnlessRoded, // m_strFilter = " Handler='name' " for users other than roded
};

struct ViewCommand
{
    unsigned id;
    Check check;
    const char* viewClass; // names the factory that builds the view
    bool setUserName;
    FilterRule filterRule;
    const char* filter;
    const char* key; // the view holder key
};

enum class TitleRule
{
    None,
    WhenShown,
    Always,
};

struct PluginCommand
{
    unsigned id;
    Check check;
    const char* right; // for Check::Right
    const char* library; // the system's library name ("Quillet.dll")
    const char* entry;
    bool userParam; // "UserName=..." or empty
    TitleRule titleRule;
    const char* title;
};

const ViewCommand* FindViewCommand(unsigned id);
const PluginCommand* FindPluginCommand(unsigned id);
const std::vector<ViewCommand>& ViewCommands();
const std::vector<PluginCommand>& PluginCommands();

bool IsRoded(const std::string& userName);
// "UserName=" + the name percent-encoded (an empty name gives "UserName=").
std::string UserParam(const std::string& userName);
// The condition that limits traces and track plans to one handler, quotes doubled.
std::string HandlerFilter(const std::string& userName);
// The base condition the view gets for this user (empty for FilterRule::None and for roded
// under HandlerUnlessRoded); *set tells whether the view's member is written at all.
std::string ViewFilter(const ViewCommand& command, const std::string& userName, bool* set);
// The library file of this platform for the system's name: "Appliance.dll" -> "Appliance.so".
std::string PluginLibraryFile(const std::string& systemName);

} // namespace cmd
