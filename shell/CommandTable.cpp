/*
 * Holds the program's commands as constant tables and answers questions about them. A command id
 * picked from MainMenu or NavigationFolders leads through FindViewCommand or FindPluginCommand to
 * the row that describes what to open; an id found in neither table, such as kLogin, is some other
 * action. ViewFilter, UserParam and PluginLibraryFile then turn fields of that row and the user
 * name into the filter, parameter and file name needed to open it. The tables are linked only by
 * the numeric id, so a changed id must change everywhere it occurs.
 */
#include "shell/CommandTable.h"

#include "shared/db/SqlText.h"
#include "shared/settings/UrlEncoder.h"

namespace cmd {

// The table is built on the first call and lives until the program ends, so callers may keep
// references and caption pointers into it. An entry with a null caption is a separator and carries
// id 0, so code that walks the entries must test the caption before using it. The ids are literals
// that repeat constants of the header, for example 32818 for kLogin.
const std::vector<Popup>& MainMenu()
{
    static const std::vector<Popup> menu = {
        { "文件(&F)", { { "登录(&1)", 32818 }, { "备份数据(&2)", 32842 }, { "恢复数据(&3)", 32843 }, { nullptr, 0 },
                        { "退出(&X)", 57665 } } },
        { "客户管理(&M)", { { "客户管理", 32773 }, { "查询客户资料", 32815 }, { "订单管理(&B)", 32786 },
                            { "查询联系人", 32813 }, { "跟踪计划(&4)", 32821 }, { "跟踪记录(&5)", 32819 } } },
        { "销售渠道(&G)", { { "销售渠道管理(&1)", 32802 }, { "销售渠道查询", 32804 } } },
        { "采购管理(&R)", { { "供应商管理", 32806 }, { "供应商查询", 32807 }, { "采购成本", 32797 },
                            { "采购机会管理", 32805 } } },
        { "沟通管理(&C)", { { "交办任务(&1)", 32854 }, { "计划日历(&2)", 32857 }, { "工作计划(&3)", 32832 },
                            { "工作日志(&4)", 32834 }, { "改进建议(&A)", 32831 }, { "通讯录", 32860 },
                            { "公告栏", 32833 }, { "发送邮件(&M)", 32847 }, { "接收邮件(&R)", 32858 },
                            { nullptr, 0 }, { "管理中心", 32853 }, { "写请假条", 32859 } } },
        { "手机短信(&S)", { { "短信帐号", 32852 }, { "群发短信", 32848 }, { "定时短信", 32849 },
                            { "Excel短信", 32850 }, { "超级群发", 32851 } } },
        { "人力资源(&R)", { { "职员管理", 32826 }, { "离职档案", 32846 }, { "发放工资(&W)", 32855 },
                            { "查询工资", 32856 } } },
        { "基础数据(&B)", { { "产品管理", 32827 }, { "办公用品", 32830 }, { "付款方式", 32828 } } },
        { "帮助(&H)", { { "产品主页", 32836 }, { "在线升级", 32837 }, { "关于(&A)...", 57664 } } },
    };
    return menu;
}

// Built once like the menu, but without separators, so each item here has a caption and an id. The
// caption does not decide what opens: 32832 leads to the plug-in entry listQuillet both as 工作计划 in
// the menu and as 工作日志 here.
const std::vector<Folder>& NavigationFolders()
{
    // Several items share an id with a menu entry under another caption; the captions
    // of 32832 and 32834 are crossed between menu and bar on purpose.
    static const std::vector<Folder> folders = {
        { "客户管理", { { "客户管理", 32815 }, { "客户分类", 32773 }, { "查询联系人", 32813 },
                        { "跟踪计划", 32821 }, { "沟通记录", 32819 }, { "订单管理", 32786 } } },
        { "销售渠道", { { "销售渠道管理", 32802 }, { "销售渠道查询", 32804 } } },
        { "采购管理", { { "供应商管理", 32806 }, { "供应商查询", 32807 }, { "采购管理", 32797 },
                        { "采购机会管理", 32805 } } },
        { "办公用品", { { "办公用品", 32830 } } },
        { "沟通管理", { { "交办任务", 32854 }, { "计划日历", 32857 }, { "工作计划", 32834 }, { "工作日志", 32832 },
                        { "改进建议", 32831 }, { "公告栏", 32833 }, { "发送邮件", 32847 }, { "接收邮件", 32858 },
                        { "管理中心", 32853 }, { "通讯录", 32860 }, { "写请假条", 32859 } } },
        { "手机短信", { { "短信帐号", 32852 }, { "群发短信", 32848 }, { "定时短信", 32849 },
                        { "Excel短信", 32850 }, { "超级群发", 32851 } } },
        { "人力资源", { { "职员管理", 32826 }, { "离职档案", 32846 }, { "发放工资", 32855 }, { "查询工资", 32856 } } },
        { "基础数据", { { "产品管理", 32827 }, { "付款方式", 32828 } } },
    };
    return folders;
}

// One row per command that opens a view of the program itself. Rows may share a view class and
// differ only in their condition: 32773, 32802 and 32806 all use CCustomerListView, and the filter
// alone separates customers, resellers and providers. The holder key is a field of its own because
// it need not equal the class name, as 32786 and 32828 show. A row with FilterRule::Fixed must
// have a non-null filter, since ViewFilter copies it without a test.
const std::vector<ViewCommand>& ViewCommands()
{
    static const std::vector<ViewCommand> commands = {
        { 32773, Check::None, "CCustomerListView", true, FilterRule::Fixed, " IsProvider<1 ", "CCustomerListView" },
        { 32802, Check::None, "CCustomerListView", true, FilterRule::Fixed, " (IsReseller=1 or Category='代理商')",
          "CCustomerListView" },
        { 32806, Check::RodedOnly, "CCustomerListView", false, FilterRule::Fixed, " IsProvider=1 ",
          "CCustomerListView" },
        { 32815, Check::None, "CCustomerSearchView", true, FilterRule::Fixed, " IsProvider < 1 ",
          "CCustomerSearchView" },
        { 32804, Check::None, "CCustomerSearchView", true, FilterRule::Fixed,
          " (IsReseller=1 or Category='代理商') ", "CCustomerSearchView" },
        { 32807, Check::RodedOnly, "CCustomerSearchView", false, FilterRule::Fixed, " IsProvider=1 ",
          "CCustomerSearchView" },
        { 32813, Check::None, "CContactSearchView", false, FilterRule::None, nullptr, "CContactSearchView" },
        { 32786, Check::None, "COrderListView", true, FilterRule::None, nullptr, "OrderListView" },
        { 32797, Check::RodedOnly, "CPurchaseListView", false, FilterRule::None, nullptr, "CPurchaseListView" },
        { 32805, Check::RodedOnly, "CStockChanceListView", false, FilterRule::None, nullptr, "CStockChanceListView" },
        { 32819, Check::None, "CTraceSearchView", false, FilterRule::HandlerUnlessRoded, nullptr, "CTraceSearchView" },
        { 32821, Check::None, "CTrackPlanSearchView", false, FilterRule::HandlerUnlessRoded, nullptr,
          "CTrackPlanSearchView" },
        { 32828, Check::None, "CDataListView", false, FilterRule::None, nullptr, "CDataListView_PayMode" },
        { 32820, Check::None, "CQuilletListView", false, FilterRule::None, nullptr, "CQuilletListView" },
    };
    return commands;
}

// One row per command served by a plug-in library. The fields depend on each other: right is
// filled only with Check::Right, as for 32855, and title is null exactly where the rule is
// TitleRule::None. Library names are written with ".dll" and have to go through PluginLibraryFile
// to give this platform's file. No id here also occurs in ViewCommands, so the order in which the
// two tables are searched does not matter; a new row should keep it so.
const std::vector<PluginCommand>& PluginCommands()
{
    static const std::vector<PluginCommand> commands = {
        { 32857, Check::None, nullptr, "Quillet.dll", "planCalendar", true, TitleRule::None, nullptr },
        { 32853, Check::None, nullptr, "Quillet.dll", "managerCenter", true, TitleRule::None, nullptr },
        { 32831, Check::None, nullptr, "Quillet.dll", "listAdvice", true, TitleRule::None, nullptr },
        { 32832, Check::None, nullptr, "Quillet.dll", "listQuillet", true, TitleRule::None, nullptr },
        { 32833, Check::None, nullptr, "Quillet.dll", "listBulletin", true, TitleRule::None, nullptr },
        { 32834, Check::None, nullptr, "Quillet.dll", "listDailyPlan", true, TitleRule::None, nullptr },
        { 32854, Check::None, nullptr, "Quillet.dll", "listWorkerTask", true, TitleRule::None, nullptr },
        { 32859, Check::None, nullptr, "Quillet.dll", "applyHoliday", true, TitleRule::WhenShown, "写请假条" },
        { 32826, Check::None, nullptr, "Marrowby.dll", "listUser", true, TitleRule::None, nullptr },
        { 32827, Check::None, nullptr, "Marrowby.dll", "listProduct", false, TitleRule::None, nullptr },
        { 32846, Check::RodedOnly, nullptr, "Marrowby.dll", "listDimission", true, TitleRule::None, nullptr },
        { 32860, Check::None, nullptr, "Marrowby.dll", "listWorkmate", true, TitleRule::WhenShown, "通讯录" },
        { 32847, Check::None, nullptr, "Pelliton.dll", "listMailTask", true, TitleRule::Always, "群发电子邮件" },
        { 32858, Check::None, nullptr, "Pelliton.dll", "listMailRecv", true, TitleRule::Always, "接收电子邮件" },
        { 32852, Check::None, nullptr, "Tessarine.dll", "setupAccount", false, TitleRule::Always, "短信帐号" },
        { 32848, Check::None, nullptr, "Tessarine.dll", "listSmsTask", false, TitleRule::Always, "群发短信" },
        { 32849, Check::None, nullptr, "Tessarine.dll", "listTimerTask", false, TitleRule::Always, "定时短信" },
        { 32850, Check::None, nullptr, "Tessarine.dll", "listExcelTask", false, TitleRule::Always, "Excel短信" },
        { 32851, Check::None, nullptr, "Tessarine.dll", "listSuperTask", false, TitleRule::Always, "超级群发" },
        { 32830, Check::None, nullptr, "Appliance.dll", "listAppliance", false, TitleRule::None, nullptr },
        { 32855, Check::Right, "发放工资", "Payrill.dll", "listWage", false, TitleRule::Always, "发放工资" },
        { 32856, Check::None, nullptr, "Payrill.dll", "searchWage", true, TitleRule::Always, "查询工资" },
    };
    return commands;
}

// Returns the first row with this id, so a second row with the same id would never be reached.
// Null means that the id opens no view of the program itself, for example kAbout. The pointer
// leads into the static table and stays valid.
const ViewCommand* FindViewCommand(unsigned id)
{
    for (const ViewCommand& c : ViewCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

// The plug-in counterpart of FindViewCommand, with the same first-match search; null for an id
// such as 32773, which has its row in the other table.
const PluginCommand* FindPluginCommand(unsigned id)
{
    for (const PluginCommand& c : PluginCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

// Compares the exact text, case included: "Roded" is an ordinary user.
bool IsRoded(const std::string& userName)
{
    return userName == kRodedAccount;
}

// The encoded text is copied into the result while the encoder still exists, and a null from
// Encode counts as an empty name.
std::string UserParam(const std::string& userName)
{
    CUrlEncoder encoder;
    const char* encoded = encoder.Encode(userName.c_str());
    return std::string("UserName=") + (encoded ? encoded : "");
}

// The blanks at both ends keep the condition apart from text joined to it. For the user li the
// result is " Handler='li' ".
std::string HandlerFilter(const std::string& userName)
{
    return " Handler=" + QuoteSqlText(userName) + " ";
}

// The returned text and *set answer different questions: an empty result with *set false means
// that the view's member is to be left alone. For 32819 the user li gets " Handler='li' " and
// true, while roded gets an empty string and false. Pass null for set when only the text matters.
std::string ViewFilter(const ViewCommand& command, const std::string& userName, bool* set)
{
    bool written = false;
    std::string filter;
    switch (command.filterRule) {
    case FilterRule::None:
        break;
    case FilterRule::Fixed:
        written = true;
        filter = command.filter;
        break;
    case FilterRule::HandlerUnlessRoded:
        if (!IsRoded(userName)) {
            written = true;
            filter = HandlerFilter(userName);
        }
        break;
    }
    if (set)
        *set = written;
    return filter;
}

// The ending is compared in lower case while the stem keeps its spelling, so "Quillet.DLL" becomes
// "Quillet.so". A name without that ending, or one that is nothing but ".dll", comes back
// unchanged.
std::string PluginLibraryFile(const std::string& systemName)
{
    const std::string dll = ".dll";
    if (systemName.size() > dll.size()) {
        std::string tail = systemName.substr(systemName.size() - dll.size());
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (tail == dll)
            return systemName.substr(0, systemName.size() - dll.size()) + ".so";
    }
    return systemName;
}

} // namespace cmd
