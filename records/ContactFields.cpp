/*
 * Describes the contact rows once and builds two dialog layouts from them. The caller picks a
 * layout by passing a pointer to the member that holds the box tops, and a row whose top is 0 is
 * left out. Passing editTop also adds the read-only key row.
 */
#include "records/ContactFields.h"

#include "platform/win/Styles.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_MOBILE = 1003,
    IDC_KEYID = 1005,
    IDC_ICQ = 1006,
    IDC_NETCODE = 1007,
    IDC_NETCODECLASS = 1009,
    IDC_NAME = 1012,
    IDC_EMAIL = 1125,
    IDC_PHONE = 1126,
};

// The order of the rows is the tab order of the boxes. The last two numbers are the tops in the
// two dialogs; the mobile row has 0 as its second, so searching omits it.
const ContactField kFields[] = {
    { "联系人", IDC_NAME, "Name", 55, 25, 25 },
    { "客户名称", IDC_CUSTOMERNAME, "CustomerName", 55, 45, 45 },
    { "手机", IDC_MOBILE, "Mobile", 55, 62, 0 },
    { "电话", IDC_PHONE, "Phone", 55, 80, 61 },
    { "电子邮件", IDC_EMAIL, "Email", 55, 97, 79 },
    { "QQ", IDC_ICQ, "ICQ", 55, 113, 95 },
    { "在线沟通方式", IDC_NETCODECLASS, "NetCodeClass", 72, 130, 111 },
    { "在线沟通号码", IDC_NETCODE, "NetCode", 72, 149, 131 },
};

// Boxes share this right edge, so the width follows from boxX: 163 - 55 = 108, or 163 - 72 = 91
// beside the longer captions.
constexpr int kBoxRight = 163;

} // namespace

std::span<const ContactField> ContactFields() { return kFields; }

win::DialogTemplate ContactDialogTemplate(const char* caption, int ContactField::*top)
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const bool withKey = top == &ContactField::editTop;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 184;
    t.cy = 208;
    t.caption = caption;
    t.fontFace = "宋体";
    t.fontPoints = 9;
    if (withKey)
        t.items.push_back({ "Static", IDC_STATIC, "编号", 7, 10, 45, 8, WS_VISIBLE, 0 });
    // The caption sits 3 units below the box's top to line up with its text.
    for (const ContactField& f : kFields)
        if (f.*top)
            t.items.push_back({ "Static", IDC_STATIC, f.caption, 7, f.*top + 3, f.boxX - 10, 8, WS_VISIBLE, 0 });
    if (withKey)
        t.items.push_back({ "Edit", IDC_KEYID, "", 55, 7, 108, 14, edit | ES_READONLY, 0 });
    for (const ContactField& f : kFields) {
        if (f.*top == 0)
            continue;
        // For a combo box the height of 104 includes the list that drops down, not just the closed
        // box.
        if (f.id == IDC_NETCODECLASS)
            t.items.push_back({ "ComboBox", f.id, "", f.boxX, f.*top, kBoxRight - f.boxX, 104,
                WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0 });
        else
            t.items.push_back({ "Edit", f.id, "", f.boxX, f.*top, kBoxRight - f.boxX, 14, edit, 0 });
    }
    t.items.push_back({ "Button", IDOK, "确定", 26, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 });
    t.items.push_back({ "Button", IDCANCEL, "取消", 102, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 });
    return t;
}
