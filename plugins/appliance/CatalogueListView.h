#pragma once
// The shape both catalogues of this library share (office supplies and products): a
// category tree beside a grid of the filed items, a category menu built under its
// button, add and edit through the catalogue's record dialog, delete, move to another
// category and reload. A catalogue names its command ids and its record dialog; the rest
// is the list skeleton's.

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
    explicit CCatalogueListView(const Commands& commands);

    // The catalogue's record dialog, not yet prepared; the view sets it up for adding or
    // editing, runs it and takes the row from its result document.
    virtual std::unique_ptr<CCatalogueEditDlg> NewRecordDialog() = 0;

    void OnClassMenu();
    void OnAdd();
    void OnEdit();
    void Reload();

    Commands m_commands;
};
