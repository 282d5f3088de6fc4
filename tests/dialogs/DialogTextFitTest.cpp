// Every dialog the program registers, built from its table: each text control shows its
// whole text in the face the window layer gives the dialog's font. A picture of each
// dialog is left in BRINDO_SHOTS when that names a folder.
#include "platform/text/Gbk.h"
#include "platform/win/Dialog.h"
#include "tests/support/TextFit.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(DialogTextFit, EveryRegisteredDialogShowsWholeTexts)
{
    const auto templates = CDialog::RegisteredTemplates();
    // The login and customer dialogs at least: a registry that lost them checks nothing.
    ASSERT_GE(templates.size(), 2u);
    const char* shots = std::getenv("BRINDO_SHOTS");
    for (const auto& [id, tmpl] : templates) {
        const std::string name = text::ToUtf8Lenient(tmpl.caption) + " (" + std::to_string(id) + ")";
        SCOPED_TRACE(name);
        CDialog dlg;
        ASSERT_TRUE(dlg.CreateIndirect(tmpl, nullptr));
        dlg.ShowWindow(SW_SHOW);
        int checked = 0;
        for (QWidget* child : dlg.GetSafeHwnd()->findChildren<QWidget*>()) {
            testsupport::DrawnText drawn;
            if (!child->isVisible() || !testsupport::TextOf(child, drawn))
                continue;
            ++checked;
            EXPECT_EQ(testsupport::TextFitProblem(child), "");
        }
        EXPECT_GT(checked, 0);
        if (shots && *shots)
            dlg.GetSafeHwnd()->grab().save(QString::fromStdString(std::string(shots) + "/dialog-" + std::to_string(id)
                                                                  + ".png"));
        dlg.DestroyWindow();
    }
}
