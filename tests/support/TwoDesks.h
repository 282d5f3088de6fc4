#pragma once
// Two desks on one database (the file, or the server database of the test): the test's connection is desk A, m_other desk B. A record
// dialog's test runs A's dialog, lets B save the same record through its own dialog while
// A's is open, and watches what A's save does.

#include "platform/win/Dialog.h"
#include "tests/support/DatabaseTest.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

class TwoDesks
{
public:
    static constexpr const char* kChangedQuestion = "此记录已被其他用户修改。\r\n是否重新读取？";
    static constexpr int kStillOpen = 4242; // what the hook returns when the dialog did not end

    // One desk's typing: the text into the box.
    struct Edit
    {
        UINT box;
        std::string text;
    };
    // Makes a dialog on a desk's connection, ready for DoModal on the record.
    using MakeDialog = std::function<std::unique_ptr<CDialog>(CDbConnection*)>;

    // What the desks saw.
    struct Outcome
    {
        int resultA = 0;
        int resultB = 0;
        std::string ownAfterNo; // A's box after answering No to the question
        std::string otherAfterReload; // B's box in A's dialog after answering Yes
    };

    explicit TwoDesks(DatabaseTest& test)
        : m_test(test)
    {
    }
    // After the test's own SetUp made the database.
    void Open()
    {
        ASSERT_EQ(m_other.Open(m_test.m_strConnect), 1) << m_other.m_strError;
    }

    static void Type(CDialog& d, const Edit& edit) { d.GetDlgItem(edit.box)->SetWindowText(edit.text); }
    static void Ok(CDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton); }

    // Runs A's dialog. While it is open, B's dialog (the same record, on m_other) saves b;
    // then A types a and presses OK, answers No, presses OK again and answers Yes (the
    // dialog reads the record again), types a once more and presses OK.
    Outcome EditOnBoth(const MakeDialog& make, const Edit& b, const Edit& a)
    {
        Outcome out;
        m_test.m_answers = { IDNO, IDYES };
        int depth = 0;
        m_test.m_hooks->modalDialog = [&](CDialog& d) {
            if (depth++ > 0) {
                Type(d, b);
                Ok(d);
            } else {
                std::unique_ptr<CDialog> other = make(&m_other);
                out.resultB = int(other->DoModal());
                Type(d, a);
                Ok(d);
                out.ownAfterNo = d.GetDlgItemText(a.box);
                Ok(d);
                out.otherAfterReload = d.GetDlgItemText(b.box);
                Type(d, a);
                Ok(d);
            }
            --depth;
            return kStillOpen;
        };
        out.resultA = int(make(&m_test.m_db)->DoModal());
        return out;
    }

    CDbConnection m_other;

private:
    DatabaseTest& m_test;
};
