/*
 * Describes the product catalogue to the shared list view: ids, table, columns and texts go to the
 * base constructor, and NewRecordDialog supplies the dialog for one row.
 */
#include "plugins/appliance/ProductListView.h"

#include "plugins/appliance/ProductEditDlg.h"

CProductListView::CProductListView()
    : CCatalogueListView({
        .commands = { ID_CLASS_MENU, ID_ADD, ID_EDIT, ID_RELOAD, ID_DELETE, ID_CHANGE_CLASS, ID_ADD_CLASS,
            ID_RENAME_CLASS, ID_DELETE_CLASS },
        .table = "ProductData",
        .columns = {
            { "KeyId", "编号" },
            { "Name", "产品名称" },
            { "Provider", "供应商" },
            { "Model", "规格型号" },
            { "Price", "价格" },
            { "ClassPath", "产品分类" },
        },
        .classTable = "ProductClass",
        .classTitle = "产品分类",
        .reloadCaption = "查询",
        .reloadBeforeDelete = true,
        .treeId = IDC_TREE,
        .gridId = IDC_GRID,
        .widthKey = "CProductListView",
        .noSelectionToDelete = "请选择要删除的职员信息",
        .noSelectionToMove = "请选择要变更分类的产品",
    })
{
}

CProductListView::~CProductListView() = default;

std::unique_ptr<CCatalogueEditDlg> CProductListView::NewRecordDialog()
{
    // Each call makes a fresh dialog owned by the caller, so nothing typed for one product carries
    // over to the next.
    return std::make_unique<CProductEditDlg>();
}
