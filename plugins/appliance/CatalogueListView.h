#pragma once
// The shape both catalogues of this library share (office supplies and products): a
// category tree beside a grid of the filed items, a category menu built under its
// button, add and edit through the catalogue's record dialog, delete, move to another
// category and reload. A catalogue describes its table, columns, texts and command ids
// and names its record dialog; the rest is the list skeleton's.

#include "shared/views/RecordListView.h"

#include <memory>

class CCatalogueEditDlg;

class CCatalogueListView : public CRecordListView
{
public:
    ~CCatalogueListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The catalogue's toolbar and category-menu commands.
    struct Commands
    {
        UINT classMenu;
        UINT add;
        UINT edit;
        UINT reload;
        UINT remove;
        UINT move;
        UINT classAdd;
        UINT classRename;
        UINT classDelete;
    };

protected:
    // What sets one catalogue apart; the rest of the list is the same for both.
    struct Catalogue
    {
        Commands commands;
        const char* table;
        std::vector<Column> columns;
        const char* classTable; // also the items' category key column
        const char* classTitle; // the category button and the tree's root
        const char* reloadCaption;
        bool reloadBeforeDelete; // the order of those two buttons
        UINT treeId;
        UINT gridId;
        const char* widthKey;
        const char* noSelectionToDelete;
        const char* noSelectionToMove;
    };
    explicit CCatalogueListView(const Catalogue& catalogue);

    // The catalogue's record dialog, not yet prepared; the view sets it up for adding or
    // editing, runs it and takes the row from its result document.
    virtual std::unique_ptr<CCatalogueEditDlg> NewRecordDialog() = 0;

    void OnClassMenu();
    void OnAdd();
    void OnEdit();
    void Reload();

    Commands m_commands;
};
