/*
 * Turns a catalogue's description into the settings of the general record list and routes its
 * commands. Toolbar buttons and the category menu end in OnCommand, which compares the id with
 * those the catalogue supplied and calls the matching action. Adding and editing use the dialog
 * that the derived class makes in NewRecordDialog, so this class needs no knowledge of the table's
 * fields.
 */
#include "plugins/appliance/CatalogueListView.h"

#include "platform/win/Menu.h"
#include "platform/win/Styles.h"
#include "plugins/appliance/CatalogueEditDlg.h"

CCatalogueListView::CCatalogueListView(const Catalogue& catalogue)
    : m_commands(catalogue.commands)
{
    m_desc.table = catalogue.table;
    m_desc.columns = catalogue.columns;
    m_desc.widthKey = catalogue.widthKey;
    m_desc.gridId = catalogue.gridId;
    // A double click on a row sends the same command as the edit button.
    m_desc.dblClickCommand = m_commands.edit;
    const ToolButton reload { catalogue.reloadCaption, m_commands.reload, 50 };
    const ToolButton remove { "删除", m_commands.remove, 50 };
    // reloadBeforeDelete only swaps the fourth and fifth buttons. With false, as for the office
    // supplies, delete comes before reload.
    m_desc.buttons = {
        { catalogue.classTitle, m_commands.classMenu, 80 },
        { "添加", m_commands.add, 50 },
        { "编辑", m_commands.edit, 50 },
        catalogue.reloadBeforeDelete ? reload : remove,
        catalogue.reloadBeforeDelete ? remove : reload,
        { "变更分类", m_commands.move, 100 },
    };
    m_desc.spacerRow = true;
    m_desc.treeTable = catalogue.classTable;
    m_desc.treeRoot = catalogue.classTitle;
    // The records' category column bears the name of the category table, so one setting serves
    // both.
    m_desc.classField = catalogue.classTable;
    m_desc.treeId = catalogue.treeId;
    // The styles are added to the defaults already in m_desc, not put in their place.
    m_desc.treeStyle |= WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS;
    m_desc.noSelectionToDelete = catalogue.noSelectionToDelete;
    m_desc.deleteQuestion = "确定要删除选择的职员信息吗?";
    m_desc.noSelectionToMove = catalogue.noSelectionToMove;
    m_desc.moveTitle = "选择分类";
    m_desc.classHasRecords = "目录非空，请先删除用户资料";
}

CCatalogueListView::~CCatalogueListView() = default;

BOOL CCatalogueListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Lets through menu choices, accelerators and button clicks: a click has notification code 0,
    // and the other two have no control in lParam. Other control notifications go to the base
    // class, even if their control id equals a command id.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        // The ids are known only at run time, so a switch could not be used here.
        const UINT id = LOWORD(wParam);
        if (id == m_commands.classMenu)
            OnClassMenu();
        else if (id == m_commands.add)
            OnAdd();
        else if (id == m_commands.edit)
            OnEdit();
        else if (id == m_commands.reload)
            Reload();
        else if (id == m_commands.remove)
            DeleteSelected();
        else if (id == m_commands.move)
            MoveSelected();
        else if (id == m_commands.classAdd)
            AddCategory();
        else if (id == m_commands.classRename)
            RenameCategory();
        else if (id == m_commands.classDelete)
            DeleteCategory();
        else
            return CRecordListView::OnCommand(wParam, lParam);
        return TRUE;
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

void CCatalogueListView::OnClassMenu()
{
    // Built here rather than registered: this library runs in the main program's resource
    // module, where a menu id of its own could clash with one of the program's.
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, m_commands.classAdd, "添加分类");
    menu.AppendMenu(MF_STRING, m_commands.classRename, "修改分类名称");
    menu.AppendMenu(MF_STRING, m_commands.classDelete, "删除分类");
    // The menu opens under the left edge of its toolbar button, in screen coordinates. If the
    // button is not found, the empty rectangle puts it at the screen's origin.
    CRect rc(0, 0, 0, 0);
    if (CWnd* pButton = m_wndToolbar.GetDlgItem(int(m_commands.classMenu)))
        pButton->GetWindowRect(&rc);
    // With TPM_RETURNCMD the chosen id is returned instead of being sent; 0 means the menu was
    // dismissed.
    UINT chosen
        = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, rc.left, rc.bottom, this));
    menu.DestroyMenu();
    // Posted, so the command runs after this handler has returned. Its high word and lParam are 0,
    // which passes the test in OnCommand.
    if (chosen)
        PostMessage(WM_COMMAND, chosen, 0);
}

void CCatalogueListView::OnAdd()
{
    HTREEITEM hItem = m_wndTree.GetSelectedItem();
    if (!hItem)
        return;
    int classId = int(m_wndTree.GetItemData(hItem));
    // Tree items whose data is below 1 are no category an item can be filed under.
    if (classId < 1) {
        MessageBox("请选择分类!");
        return;
    }
    std::unique_ptr<CCatalogueEditDlg> dlg = NewRecordDialog();
    // The connection and category must be set before the dialog opens, because it shows the path
    // at once and inserts with both on OK.
    dlg->m_pConnection = m_pConnection;
    dlg->m_nClassId = classId;
    m_wndTree.GetItemPath(hItem, dlg->m_strClassPath);
    dlg->InitModalIndirect(this);
    // m_Params holds the saved values and the new key, enough to add the row without reloading the
    // page.
    if (dlg->DoModal() == IDOK)
        AddRowFromDocument(dlg->m_Params);
}

void CCatalogueListView::OnEdit()
{
    int row = 0;
    // Without a usable selection the key is below 1 and no dialog is made.
    const int key = SelectedRowKey("请选择要修改的信息!", &row);
    if (key < 1)
        return;
    std::unique_ptr<CCatalogueEditDlg> dlg = NewRecordDialog();
    dlg->InitModalIndirect(this);
    // Unlike in OnAdd, the connection and the record's key are not set here; EditInDialog gets the
    // dialog, row and key to work with.
    EditInDialog(*dlg, row, key);
}

void CCatalogueListView::Reload()
{
    LoadCurrentPage();
}
