#pragma once
// The field rows the two contact dialogs share: "联系人资料" (CContactEditDlg) edits them,
// "查询联系人" (CContactSearchDlg) searches on all but the mobile number. Each row is a caption
// beside a box, in dialog units, with the box's top in each dialog.

#include "platform/win/DialogTemplate.h"

#include <span>
#include <vector>

struct ContactField
{
    const char* caption;
    UINT id;
    const char* field; // the ContactData column and the m_Params key
    int boxX; // the caption ends 10 units before, the box at 163
    int editTop; // in "联系人资料"
    int searchTop; // in "查询联系人"; 0 when not searched on
};

std::span<const ContactField> ContactFields();

// The dialog with the rows that have a top in the member given: captions first, then the
// boxes (so the tab order runs down the boxes), then OK and Cancel. The edit dialog's
// rows start with the read-only key box "编号" (1005).
win::DialogTemplate ContactDialogTemplate(const char* caption, int ContactField::*top);
