/*
 * Turns an HTML text into a dialog with live controls and a key/value document. LoadForm is called
 * before the dialog opens, since OnInitDialog has BuildControls scan the loaded text, create the
 * controls and write one section of m_Doc per field tag. A section is named by the field's id in
 * digits, which ties SetValue and OnOK to the windows. Values set before the fields exist wait in
 * section "." and are applied at the end of OnInitDialog; OnOK copies the window texts back into
 * the sections before the dialog closes.
 */
#include "shared/ui/HtmlFormDlg.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"
#include "shared/settings/TagScanner.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/HoverButton.h"
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/PictureStatic.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr COLORREF kBlack = 0;

std::string Str(const char* p) { return p ? p : ""; }

} // namespace

CHtmlFormDlg::CHtmlFormDlg(CWnd* pParent)
{
    InitModalIndirect(pParent);
}

CHtmlFormDlg::~CHtmlFormDlg() = default;

bool CHtmlFormDlg::IsFolderName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    // Looks at each part between slashes: "a/../b" is refused while "a..b" passes, as only a whole
    // part of two dots counts.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool CHtmlFormDlg::ReadColor(const char* text, COLORREF& color)
{
    if (!text || *text != '#')
        return false;
    unsigned long value = 0;
    int digits = 0;
    for (const char* p = text + 1; text::HexDigitValue(*p) >= 0; ++p) {
        // More than eight digits are refused, so the value fits 32 bits. On a refusal the caller's
        // colour stays as it was, which lets BuildControls keep its defaults.
        if (++digits > 8)
            return false;
        // Digits shift in from the right: "#FF8000" ends as 0xFF8000, split below into red 255,
        // green 128 and blue 0.
        value = value * 16 + unsigned(text::HexDigitValue(*p));
    }
    if (digits == 0)
        return false;
    // Red first in the text, red lowest in a colour value.
    color = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
}

int CHtmlFormDlg::LoadForm(const std::string& file)
{
    m_strError.clear();
    std::string path = file;
    // A name with a colon is taken as a full path; any other has to pass IsFolderName and is
    // looked up under "res".
    if (file.find(':') == std::string::npos) {
        if (!IsFolderName(file)) {
            m_strError = "无法读取表单文件:" + file;
            return -1;
        }
        path = GetAppDir() + "res\\" + file;
    }
    std::string html, utf8;
    if (ReadTextFile(path, html) != 1) {
        m_strError = "无法读取表单文件:" + path;
        return -1;
    }
    // The conversion serves as a test only: its UTF-8 result is not used and the form stays GBK.
    // m_strHtml is replaced after the last test, so a failed load keeps the earlier form.
    if (!text::GbkToUtf8(html, utf8)) {
        m_strError = "表单文件不是 GBK 文本:" + path;
        return -1;
    }
    m_strHtml = std::move(html);
    return 1;
}

int CHtmlFormDlg::SetValue(const std::string& name, const std::string& value)
{
    std::vector<std::string> sections;
    m_Doc.GetSectionNames(sections);
    for (const std::string& section : sections) {
        if (section == "." || Str(m_Doc.GetString(section, "Name")) != name)
            continue;
        m_Doc.SetString(section, "Value", value);
        const int id = text::AtoiPrefix(section);
        if (CWnd* pWnd = GetSafeHwnd() ? GetDlgItem(id) : nullptr) {
            if (auto* pCombo = dynamic_cast<CComboBox*>(pWnd)) {
                const int index = pCombo->FindStringExact(-1, value);
                // A value that is not in the list leaves the selection alone, though the document
                // already holds it.
                if (index >= 0)
                    pCombo->SetCurSel(index);
            } else {
                pWnd->SetWindowText(value);
            }
        }
        return 1;
    }
    // No field has this name, or none is built yet: the value is kept in "." and the 0 tells the
    // caller that no field took it.
    m_Doc.SetString(".", name, value);
    return 0;
}

BOOL CHtmlFormDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    BuildControls();
    std::vector<std::string> keys;
    m_Doc.GetKeyNames(".", &keys);
    for (const std::string& key : keys) {
        // Copied because the pointer from GetString is valid only until SetValue changes the
        // document.
        const std::string value = Str(m_Doc.GetString(".", key));
        if (!value.empty())
            SetValue(key, value);
    }
    return TRUE;
}

void CHtmlFormDlg::BuildControls()
{
    m_Layout.m_pOwner = this;
    COLORREF back = GetSysColor(COLOR_BTNFACE);
    COLORREF textColor = kBlack;
    CLayoutRow* row = m_Layout.AddRow(20, kFixed);
    // Each field tag raises this before using it, so the first gets kFirstId and the ids follow
    // the order of the text.
    UINT nextId = kFirstId - 1;
    const CRect none(0, 0, 0, 0);

    CFormTagScanner scanner;
    scanner.m_strText = m_strHtml;
    // Reset already passes the first "<", so the loop starts with the second tag of the text.
    scanner.Reset();
    for (const char* tag = scanner.Next(); tag; tag = scanner.Next()) {
        const std::string name = Str(scanner.GetTagName(tag));
        // Copies the value, since the scanner's next answer overwrites it; the bool keeps a
        // missing attribute apart from an empty one.
        auto attribute = [&](const char* key) -> std::pair<bool, std::string> {
            const char* value = scanner.GetAttribute(tag, key);
            return { value != nullptr, Str(value) };
        };
        // Having a value counts, not what it says, so fixed="0" is fixed as well.
        auto flagsOf = [&] { return attribute("fixed").first ? kFixed : kStretch; };
        if (name == "title") {
            SetWindowText(Str(scanner.GetInnerText(tag)));
        } else if (name == "body") {
            // The colour reaches only controls made after this point, so the body tag has to come
            // before the fields.
            ReadColor(scanner.GetAttribute(tag, "bgcolor"), back);
            m_crBack = back;
        } else if (name == "font") {
            ReadColor(scanner.GetAttribute(tag, "color"), textColor);
        } else if (name == "/font") {
            // Fonts do not nest: an end tag goes back to black, not to the colour of an outer
            // font.
            textColor = kBlack;
        } else if (name == "br") {
            row = m_Layout.AddRow(24, kFixed);
        } else if (name == "span") {
            const UINT id = ++nextId;
            const std::string section = std::to_string(id);
            CLabelCtrl* label = m_Layout.AddLabel(row, Str(scanner.GetInnerText(tag)).c_str(), id, 80, kFixed);
            if (label) {
                label->SetTextColor(textColor);
                label->SetBackColor(back);
            }
            m_Doc.SetInt(section, "ControlId", int(id));
            if (auto n = attribute("name"); n.first)
                m_Doc.SetString(section, "Name", n.second);
        } else if (name == "img") {
            const UINT id = ++nextId;
            const std::string section = std::to_string(id);
            const std::string src = attribute("src").second;
            auto* picture = new CPictureStatic;
            picture->Create("", WS_CHILD | WS_VISIBLE, none, this, kPictureId);
            if (IsFolderName(src))
                picture->SetPicture((GetAppDir() + "res\\" + src).c_str());
            // The picture is set before this because its size gives the item's width and the row's
            // height.
            row->AddOwnedItem(picture, picture->m_picture.m_nWidth, flagsOf());
            row->m_nHeight = picture->m_picture.m_nHeight;
            m_Doc.SetInt(section, "ControlId", int(id));
            m_Doc.SetString(section, "ControlType", "Label");
            m_Doc.SetString(section, "Name", attribute("name").second);
        } else if (name == "input") {
            const UINT id = ++nextId;
            const std::string section = std::to_string(id);
            const std::string type = attribute("type").second;
            const std::string value = attribute("value").second;
            const auto size = attribute("size");
            // Eight pixels for each character: size="20" gives 160, no size gives 80, and the
            // clamp keeps the width between 8 and 800.
            const int width = size.first ? 8 * std::clamp(text::AtoiPrefix(size.second), 1, 100) : 80;
            const int flags = flagsOf();
            // "Edit" is the starting value, replaced below for buttons and check boxes; an input
            // of another type gets a section but no control.
            m_Doc.SetString(section, "ControlType", "Edit");
            m_Doc.SetInt(section, "ControlId", int(id));
            m_Doc.SetString(section, "Name", attribute("name").second);
            m_Doc.SetString(section, "Value", value);
            if (auto field = attribute("field"); field.first)
                m_Doc.SetString(section, "field", field.second);
            if (type.empty() || type == "text") {
                if (CEdit* edit = m_Layout.AddEdit(row, id, width, flags))
                    edit->SetWindowText(value);
            } else if (type == "submit" || type == "reset" || type == "button") {
                // IDOK makes a submit button run OnOK, and IDCANCEL makes a reset button cancel
                // the dialog rather than restore the fields.
                const UINT windowId = type == "submit" ? IDOK : type == "reset" ? IDCANCEL : id;
                m_Layout.AddButton(row, value.c_str(), windowId, width, flags);
                m_Doc.SetString(section, "ControlType", "Button");
            } else if (type == "checkbox") {
                auto* check = new CHoverButton;
                check->Create(attribute("title").second.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX,
                              none, this, id);
                check->SetTextColor(textColor);
                check->SetFaceColor(back);
                row->AddOwnedItem(check, width, flags);
                m_Doc.SetString(section, "ControlType", "CheckBox");
            }
        } else if (name == "textarea") {
            const UINT id = ++nextId;
            const std::string section = std::to_string(id);
            auto* edit = new CEdit;
            edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN |
                             ES_AUTOVSCROLL,
                         none, this, id);
            edit->SetWindowText(Str(scanner.GetInnerText(tag)));
            CLayoutItem* item = row->AddOwnedItem(edit, 100, flagsOf());
            const auto rows = attribute("rows");
            // rows="5" makes the row 100 pixels high and a missing attribute 20; the clamp keeps
            // it between 20 and 1000.
            row->m_nHeight = 20 * (rows.first ? std::clamp(text::AtoiPrefix(rows.second), 1, 50) : 1);
            item->m_nHeight = row->m_nHeight; // a fixed textarea fills its rows too
            m_Doc.SetInt(section, "ControlId", int(id));
            m_Doc.SetString(section, "Name", attribute("name").second);
            if (auto field = attribute("field"); field.first)
                m_Doc.SetString(section, "field", field.second);
        } else if (name == "select") {
            const UINT id = ++nextId;
            const std::string section = std::to_string(id);
            if (CComboBox* combo = m_Layout.AddCombo(row, nullptr, id, 80, flagsOf())) {
                std::vector<std::string> options;
                // GetOptions does not move the outer scan, so the loop meets the option tags next
                // and passes over them, as no branch takes them.
                scanner.GetOptions(tag, options);
                for (const std::string& option : options)
                    combo->AddString(option.c_str());
            }
            m_Doc.SetString(section, "ControlType", "ComboBox");
            m_Doc.SetInt(section, "ControlId", int(id));
            m_Doc.SetString(section, "Name", attribute("name").second);
            if (auto field = attribute("field"); field.first)
                m_Doc.SetString(section, "field", field.second);
        }
    }

    // The window follows the rows: the first row of 20 and two breaks of 24 make 68, so the window
    // becomes 118 high.
    m_nFormHeight = 0;
    for (int i = 0; i < m_Layout.GetRowCount(); ++i)
        m_nFormHeight += m_Layout.GetRow(i)->m_nHeight;
    SetWindowPos(nullptr, 0, 0, 500, 50 + m_nFormHeight, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    ShowWindow(SW_SHOW);
    CRect rc;
    // Measured after the resize, so the rows are laid out in the final client area.
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
}

void CHtmlFormDlg::OnOK()
{
    std::vector<std::string> sections;
    m_Doc.GetSectionNames(sections);
    for (const std::string& section : sections) {
        if (section == ".")
            continue;
        const int id = m_Doc.GetInt(section, "ControlId");
        // A section without a positive ControlId has no window to read, so its value stays as it
        // is.
        if (id < 1)
            continue;
        // Submit and reset carry the OK and Cancel ids and pictures one id of their own, so
        // their sections read an empty text.
        CWnd* pWnd = GetDlgItem(id);
        m_Doc.SetString(section, "Value", pWnd ? pWnd->GetWindowText() : std::string());
    }
    // Comes last because the texts have to be read while the control windows still exist.
    CTemplateDlg::OnOK();
}

void CHtmlFormDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
    Invalidate();
}
