#include "plugins/appliance/ApplianceListView.h"

#include "platform/win/Styles.h"
#include "plugins/appliance/ApplianceEditDlg.h"

CApplianceListView::CApplianceListView()
    : CCatalogueListView({ ID_CLASS_MENU, ID_ADD, ID_EDIT, ID_RELOAD, ID_DELETE, ID_CHANGE_CLASS,
        ID_ADD_CLASS, ID_RENAME_CLASS, ID_DELETE_CLASS })
{
    m_desc.table = "Appliance";
    m_desc.columns = {
        { "KEYID", "编号" },
        { "Name", "用品名称" },
        { "Model", "规格型号" },
        { "Provider", "生产厂" },
        { "SerialCode", "序列号" },
        { "Claimer", "领用人" },
        { "ClassPath", "分类" },
    };
    m_desc.widthKey = "CApplianceListView";
    m_desc.gridId = IDC_GRID;
    m_desc.dblClickCommand = ID_EDIT;
    m_desc.buttons = {
        { "用品分类", ID_CLASS_MENU, 80 },
        { "添加", ID_ADD, 50 },
        { "编辑", ID_EDIT, 50 },
        { "删除", ID_DELETE, 50 },
        { "查找", ID_RELOAD, 50 },
        { "变更分类", ID_CHANGE_CLASS, 100 },
    };
    m_desc.spacerRow = true;
    m_desc.treeTable = "ApplianceClass";
    m_desc.treeRoot = "用品分类";
    m_desc.classField = "ApplianceClass";
    m_desc.treeId = IDC_TREE;
    m_desc.treeStyle |= WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS;
    m_desc.noSelectionToDelete = "请选择要删除的信息";
    m_desc.deleteQuestion = "确定要删除选择的职员信息吗?";
    m_desc.noSelectionToMove = "请选择要变更分类的用品";
    m_desc.moveTitle = "选择分类";
    m_desc.classHasRecords = "目录非空，请先删除用户资料";
}

CApplianceListView::~CApplianceListView() = default;

std::unique_ptr<CCatalogueEditDlg> CApplianceListView::NewRecordDialog()
{
    return std::make_unique<CApplianceEditDlg>();
}
