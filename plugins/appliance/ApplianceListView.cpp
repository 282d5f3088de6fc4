/*
 * Gives the shared catalogue view the command ids, tables, columns and captions of the office
 * supplies, and the dialog that edits one item.
 */
#include "plugins/appliance/ApplianceListView.h"

#include "plugins/appliance/ApplianceEditDlg.h"

// The command ids are matched by position, so their order matters. The base class uses classTable
// twice: as the category table and as the column that holds an item's category key.
CApplianceListView::CApplianceListView()
    : CCatalogueListView({
        .commands = { ID_CLASS_MENU, ID_ADD, ID_EDIT, ID_RELOAD, ID_DELETE, ID_CHANGE_CLASS, ID_ADD_CLASS,
            ID_RENAME_CLASS, ID_DELETE_CLASS },
        .table = "Appliance",
        .columns = {
            { "KEYID", "编号" },
            { "Name", "用品名称" },
            { "Model", "规格型号" },
            { "Provider", "生产厂" },
            { "SerialCode", "序列号" },
            { "Claimer", "领用人" },
            { "ClassPath", "分类" },
        },
        .classTable = "ApplianceClass",
        .classTitle = "用品分类",
        .reloadCaption = "查找",
        .reloadBeforeDelete = false,
        .treeId = IDC_TREE,
        .gridId = IDC_GRID,
        .widthKey = "CApplianceListView",
        .noSelectionToDelete = "请选择要删除的信息",
        .noSelectionToMove = "请选择要变更分类的用品",
    })
{
}

CApplianceListView::~CApplianceListView() = default;

// Each call makes a fresh dialog, owned by the caller.
std::unique_ptr<CCatalogueEditDlg> CApplianceListView::NewRecordDialog()
{
    return std::make_unique<CApplianceEditDlg>();
}
