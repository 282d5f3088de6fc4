#include "plugins/appliance/ProductListView.h"

#include "platform/win/Styles.h"
#include "plugins/appliance/ProductEditDlg.h"

CProductListView::CProductListView()
    : CCatalogueListView({ ID_CLASS_MENU, ID_ADD, ID_EDIT, ID_RELOAD, ID_DELETE, ID_CHANGE_CLASS,
        ID_ADD_CLASS, ID_RENAME_CLASS, ID_DELETE_CLASS })
{
    m_desc.table = "ProductData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Name", "产品名称" },
        { "Provider", "供应商" },
        { "Model", "规格型号" },
        { "Price", "价格" },
        { "ClassPath", "产品分类" },
    };
    m_desc.widthKey = "CProductListView";
    m_desc.gridId = IDC_GRID;
    m_desc.dblClickCommand = ID_EDIT;
    m_desc.buttons = {
        { "产品分类", ID_CLASS_MENU, 80 },
        { "添加", ID_ADD, 50 },
        { "编辑", ID_EDIT, 50 },
        { "查询", ID_RELOAD, 50 },
        { "删除", ID_DELETE, 50 },
        { "变更分类", ID_CHANGE_CLASS, 100 },
    };
    m_desc.spacerRow = true;
    m_desc.treeTable = "ProductClass";
    m_desc.treeRoot = "产品分类";
    m_desc.classField = "ProductClass";
    m_desc.treeId = IDC_TREE;
    m_desc.treeStyle |= WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS;
    m_desc.noSelectionToDelete = "请选择要删除的职员信息";
    m_desc.deleteQuestion = "确定要删除选择的职员信息吗?";
    m_desc.noSelectionToMove = "请选择要变更分类的产品";
    m_desc.moveTitle = "选择分类";
    m_desc.classHasRecords = "目录非空，请先删除用户资料";
}

CProductListView::~CProductListView() = default;

std::unique_ptr<CCatalogueEditDlg> CProductListView::NewRecordDialog()
{
    return std::make_unique<CProductEditDlg>();
}
