/*
 * Describes the table Appliance to the shared record dialog and builds its form in code. The base
 * class calls BuildLayout while the dialog opens, then finds the edits by the control ids in the
 * description to fill, read and save them. So each field id given to the constructor needs an edit
 * with the same id in BuildLayout.
 */
#include "plugins/appliance/ApplianceEditDlg.h"

#include "platform/win/Styles.h"
#include "shared/ui/ImageButton.h"

namespace {
constexpr int kFixed = 3;
constexpr UINT kLabelId = 60;
} // namespace

// The last two settings of the description keep their defaults: the database numbers new items,
// and no LastTime is written. No field is an amount, so the texts are stored as typed.
CApplianceEditDlg::CApplianceEditDlg()
    : CCatalogueEditDlg({
        "Appliance",
        "ApplianceClass",
        IDC_KEYID,
        IDC_CLASSPATH,
        IDC_NAME,
        "用品名称不能为空!",
        {
            { IDC_NAME, "Name", false, "名称" },
            { IDC_PROVIDER, "Provider", false, "厂家" },
            { IDC_MODEL, "Model", false, "型号" },
            { IDC_SERIAL, "SerialCode", false, "序列号" },
            { IDC_CLAIMER, "Claimer", false, "领用人" },
            { IDC_COMMENT, "Comment", false, "备注" },
        },
    })
{
}

CApplianceEditDlg::~CApplianceEditDlg() = default;

void CApplianceEditDlg::BuildLayout()
{
    SetWindowText("办公用品");
    CLayout& l = m_Layout;
    auto row = [&l] { return l.AddRow(20, kFixed); };
    auto label = [&l](CLayoutRow* r, const char* text) { l.AddLabel(r, text, kLabelId, 80, kFixed); };
    auto gap = [&l](CLayoutRow* r, int width) { l.AddLabel(r, "", 0, width, kFixed); };

    CLayoutRow* r = row();
    label(r, "编号");
    l.AddEdit(r, IDC_KEYID, 100, kFixed);
    gap(r, 20);
    label(r, "分类");
    l.AddEdit(r, IDC_CLASSPATH, 150, kFixed);

    r = row();
    label(r, "名称");
    l.AddEdit(r, IDC_NAME, 100, kFixed);
    gap(r, 20);
    label(r, "厂家");
    l.AddEdit(r, IDC_PROVIDER, 150, kFixed);

    r = row();
    label(r, "型号");
    l.AddEdit(r, IDC_MODEL, 100, kFixed);
    gap(r, 20);
    label(r, "领用人");
    l.AddEdit(r, IDC_CLAIMER, 150, kFixed);
    gap(r, 20);

    r = row();
    label(r, "序列号");
    l.AddEdit(r, IDC_SERIAL, 300, kFixed);

    r = row();
    label(r, "备注");
    l.AddEdit(r, IDC_COMMENT, 300, kFixed);

    // An empty row keeps the buttons apart from the edits.
    row();
    r = row();
    l.AddLabel(r, "", 200, 80, kFixed);
    l.AddButton(r, "确定", IDOK, 50, kFixed);
    gap(r, 100);
    l.AddButton(r, "取消", IDCANCEL, 50, kFixed);
    gap(r, 0);

    // This comes last because it lays out the rows added above.
    ShowForm(500, 250);
}
