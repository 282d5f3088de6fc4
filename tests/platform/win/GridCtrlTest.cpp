// The grid kit driven as the lists drive it: fixed rows and columns, row insertion, cell
// attributes, list-mode selection with the mouse, notifications with their cells, in-cell
// editing with the begin/end notifications, combo cells and hidden columns.
#include "platform/text/Gbk.h"
#include "platform/win/Button.h"
#include "platform/win/GdiConst.h"
#include "platform/win/GridCtrl.h"
#include "platform/win/Hooks.h"

#include <QTableView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One notification as the host saw it: its code and the cell it names. The values are copied out,
// so a test can still read them after the grid's own structure is gone.
struct Note
{
    UINT code;
    int row;
    int col;
};

// A parent that records the grid's notifications and may answer them.
class Host : public CWnd
{
public:
    // The cast is made for each notification, so a child of this parent has to notify with an
    // NM_GRIDVIEW. The note is stored before a handler runs, which keeps the notes in sending
    // order even if the handler causes further ones. Without a handler *pResult stays as the grid
    // set it.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NM_GRIDVIEW*>(lParam);
        m_notes.push_back({ nm->hdr.code, nm->iRow, nm->iColumn });
        if (nm->hdr.code == GVN_BEGINLABELEDIT && m_onBegin)
            *pResult = m_onBegin(nm->iRow, nm->iColumn);
        if (nm->hdr.code == GVN_ENDLABELEDIT && m_onEnd)
            *pResult = m_onEnd(nm->iRow, nm->iColumn);
        return TRUE;
    }
    // Command 1 comes from the button of the click-outside test. The cell is read at the moment
    // the command arrives, so the stored text shows whether an open editor had been committed by
    // then.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == 1)
            m_textAtOk = m_pGrid->GetItemText(1, 1);
        return TRUE;
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Note& n : m_notes)
            codes.push_back(n.code);
        return codes;
    }
    std::vector<Note> m_notes;
    // Answers the begin notification for a cell: 0 lets the edit go on, -1 refuses it. The handler
    // may also change the cell's type before the editor opens.
    std::function<LRESULT(int, int)> m_onBegin;
    // Answers the end notification: 0 takes the text, -1 puts the old one back, GVN_EDITAGAIN
    // keeps the cell in editing on the refused text.
    std::function<LRESULT(int, int)> m_onEnd;
    // Not owned. SetUp points it at the fixture's grid, which has to happen before a command with
    // id 1 arrives, as OnCommand uses it without a check.
    CGridCtrl* m_pGrid = nullptr;
    std::string m_textAtOk;
};

// Each test starts from the same grid of 6 rows and 3 columns: heading row 0, fixed column 0 with
// the numbers 1 to 5, and in row r the texts "客户r" and "555-r". The expected values in the tests
// below rest on these texts.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400),
                                    nullptr, 0));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 480, 360), &m_host, 8001));
        m_host.m_pGrid = &m_grid;
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        // The count includes the fixed column, so columns 1 and 2 are the ones that can be
        // selected and edited.
        m_grid.SetColumnCount(3);
        m_grid.SetItemText(0, 0, "编号");
        m_grid.SetItemText(0, 1, "客户名称");
        m_grid.SetItemText(0, 2, "电话");
        for (int i = 1; i <= 5; ++i) {
            // Without an index the row goes to the end and its number is returned. The "X" lands
            // in column 0 and is overwritten by the next line.
            int row = m_grid.InsertRow("X");
            m_grid.SetItemText(row, 0, std::to_string(i));
            m_grid.SetItemText(row, 1, "客户" + std::to_string(i));
            m_grid.SetItemText(row, 2, "555-" + std::to_string(i));
        }
        m_grid.AutoSizeColumns();
        // Works off the pending show and layout events, so that cell rectangles are settled before
        // a test aims a click at one.
        QApplication::processEvents();
    }

    // GetCellRect answers in the grid window's coordinates, while the mouse events go to the
    // widget that draws the cells, so the centre is mapped from one to the other. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QPoint CellCentre(int row, int col)
    {
        CRect r;
        EXPECT_TRUE(m_grid.GetCellRect(row, col, &r));
        QPoint p(r.CenterPoint().x, r.CenterPoint().y);
        return m_grid.GetCellWidget()->mapFrom(m_grid.GetSafeHwnd(), p);
    }
    void Click(int row, int col, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_grid.GetCellWidget(), button, mods, CellCentre(row, col));
    }

    // Declared before the grid on purpose of lifetime: members are destroyed in reverse order, so
    // the grid goes while its parent still exists.
    Host m_host;
    CGridCtrl m_grid;
};

} // namespace

TEST_F(GridTest, RowsAreInsertedAtAnIndexWithTheHeadingInColumnZero)
{
    EXPECT_EQ(m_grid.GetRowCount(), 6);
    EXPECT_EQ(m_grid.InsertRow("X", 1), 1);
    EXPECT_EQ(m_grid.GetItemText(1, 0), "X");
    // The old row 1 has moved down by one; the deletion below moves it back up.
    EXPECT_EQ(m_grid.GetItemText(2, 1), "客户1");
    EXPECT_EQ(m_grid.InsertRow("X", 0), -1) << "rows never go among the heading rows";
    EXPECT_EQ(m_grid.InsertRow("X", 99), -1);
    EXPECT_TRUE(m_grid.DeleteRow(1));
    EXPECT_EQ(m_grid.GetItemText(1, 1), "客户1");
    m_grid.DeleteNonFixedRows();
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_grid.GetItemText(0, 1), "客户名称") << "the heading row stays";
    // With one row left, cell (7, 7) lies outside the grid: reading gives an empty text and
    // writing returns FALSE, without the grid growing to fit.
    EXPECT_EQ(m_grid.GetItemText(7, 7), "");
    EXPECT_FALSE(m_grid.SetItemText(7, 7, "x"));
}

TEST_F(GridTest, CellAttributesAndDefaults)
{
    EXPECT_EQ(m_grid.GetItemState(1, 1) & GVIS_READONLY, 0u);
    // The bit is or-ed into the state read back, so the cell's other bits survive. The next line
    // shows that 8 covers GVIS_READONLY.
    m_grid.SetItemState(1, 1, m_grid.GetItemState(1, 1) | 8);
    EXPECT_NE(m_grid.GetItemState(1, 1) & GVIS_READONLY, 0u);
    EXPECT_FALSE(m_grid.IsCellEditable(1, 1));
    EXPECT_TRUE(m_grid.IsCellEditable(1, 2));
    EXPECT_FALSE(m_grid.IsCellEditable(1, 0)) << "fixed column";
    EXPECT_NE(m_grid.GetItemState(0, 1) & GVIS_FIXED, 0u);

    m_grid.SetFixedBkColor(14730375);
    // The fixed colour reaches the heading row and the fixed column alike, while the plain cell
    // (2, 1) further down falls back to the text background colour.
    EXPECT_EQ(m_grid.GetItemBkColour(0, 1), 14730375u);
    EXPECT_EQ(m_grid.GetItemBkColour(2, 0), 14730375u);
    m_grid.SetItemBkColour(2, 2, 0xE0E0F0);
    EXPECT_EQ(m_grid.GetItemBkColour(2, 2), 0xE0E0F0u);
    EXPECT_EQ(m_grid.GetItemBkColour(2, 1), m_grid.GetTextBkColor());

    // The two flags pick a default cell by fixed row and fixed column, giving four combinations.
    // Each must exist, since the result is used without a null check.
    for (int fr = 0; fr < 2; ++fr)
        for (int fc = 0; fc < 2; ++fc)
            m_grid.GetDefaultCell(fr, fc)->SetMargin(2);
    // The format belongs to the single cell: (3, 1) goes to 0 while its neighbour (3, 2) keeps a
    // format other than 0.
    m_grid.SetItemFormat(3, 1, 0);
    EXPECT_EQ(m_grid.GetItemFormat(3, 1), 0u);
    EXPECT_NE(m_grid.GetItemFormat(3, 2), 0u);

    m_grid.SetColumnWidth(0, 0);
    EXPECT_EQ(m_grid.GetColumnWidth(0), 0) << "a hidden column reports width 0";
    m_grid.SetColumnWidth(0, 55);
    EXPECT_EQ(m_grid.GetColumnWidth(0), 55);
    m_grid.SetRowHeight(2, 40);
    EXPECT_EQ(m_grid.GetRowHeight(2), 40);
}

TEST_F(GridTest, ACellTypeChangeKeepsTheText)
{
    ASSERT_TRUE(m_grid.SetCellType<CGridCellCombo>(2, 2));
    // The cell is fetched again after each change of type, because another dynamic type means
    // another object. A pointer taken before SetCellType must not be used after it.
    auto* combo = dynamic_cast<CGridCellCombo*>(m_grid.GetCell(2, 2));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(m_grid.GetItemText(2, 2), "555-2");
    ASSERT_TRUE(m_grid.SetCellType<CGridCell>(2, 2));
    EXPECT_EQ(dynamic_cast<CGridCellCombo*>(m_grid.GetCell(2, 2)), nullptr);
    EXPECT_EQ(m_grid.GetItemText(2, 2), "555-2");
}

TEST_F(GridTest, ListModeClickSelectsTheRowFromTheFirstNonFixedColumn)
{
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
    EXPECT_EQ(m_grid.GetSelectedCellRange().GetMinRow(), -1);

    Click(3, 2);
    CCellRange range = m_grid.GetSelectedCellRange();
    // The click was in column 2, yet the range runs over columns 1 to 2 of row 3: list mode widens
    // the selection to the whole row except the fixed column.
    EXPECT_EQ(range, CCellRange(3, 1, 3, 2));
    EXPECT_TRUE(m_grid.IsCellSelected(3, 1));
    EXPECT_FALSE(m_grid.IsCellSelected(3, 0)) << "fixed cells are never selected";
    std::vector<UINT> codes = m_host.Codes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], GVN_SELCHANGING);
    EXPECT_EQ(codes[1], GVN_SELCHANGED);
    EXPECT_EQ(codes[2], NM_CLICK);
    EXPECT_EQ(m_host.m_notes[2].row, 3);
    EXPECT_EQ(m_host.m_notes[2].col, 2);

    // Ctrl adds a row: the range is the bounding box, the row between stays unselected.
    Click(5, 1, Qt::ControlModifier);
    // Rows 3 and 5 are selected, so the box spans 3 to 5 and includes row 4. Code that walks the
    // range therefore has to ask IsCellSelected for each row.
    EXPECT_EQ(m_grid.GetSelectedCellRange(), CCellRange(3, 1, 5, 2));
    EXPECT_FALSE(m_grid.IsCellSelected(4, 1));
    EXPECT_TRUE(m_grid.IsCellSelected(5, 1));

    // A click on the same selection again changes nothing: no selection notification.
    m_host.m_notes.clear();
    Click(5, 1, Qt::ControlModifier);
    Click(5, 1, Qt::ControlModifier);
    m_host.m_notes.clear();
    Click(2, 1);
    m_host.m_notes.clear();
    // Row 2 is already the whole selection after the click before, so GVN_SELCHANGED is missing
    // here. GVN_SELCHANGING is still sent, and the owner cannot take it as proof of a change.
    Click(2, 1);
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT> { GVN_SELCHANGING, NM_CLICK }));

    // Code selects without notifying.
    m_host.m_notes.clear();
    // The focus moves along to the first cell of the range, (4, 1). Four times -1 clears the
    // selection, as the last check shows.
    m_grid.SetSelectedRange(4, 1, 4, 2);
    EXPECT_EQ(m_grid.GetSelectedCellRange(), CCellRange(4, 1, 4, 2));
    EXPECT_EQ(m_grid.GetFocusCell(), CCellID(4, 1));
    EXPECT_TRUE(m_host.m_notes.empty());
    m_grid.SetSelectedRange(-1, -1, -1, -1);
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
}

TEST_F(GridTest, DoubleAndRightClicksCarryTheirCell)
{
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    QTest::mouseDClick(m_grid.GetCellWidget(), Qt::LeftButton, {}, CellCentre(4, 1));
    Click(2, 2, {}, Qt::RightButton);
    bool sawDbl = false, sawR = false;
    // The simulated double click also produces ordinary clicks and selection changes, so the notes
    // are searched by code instead of being compared as one exact list.
    for (const Note& n : m_host.m_notes) {
        if (n.code == NM_DBLCLK) {
            sawDbl = true;
            EXPECT_EQ(n.row, 4);
        }
        if (n.code == NM_RCLICK) {
            sawR = true;
            EXPECT_EQ(n.row, 2);
            EXPECT_EQ(n.col, 2);
        }
    }
    EXPECT_TRUE(sawDbl);
    EXPECT_TRUE(sawR);
    EXPECT_FALSE(m_grid.IsEditing()) << "editing is off";
}

TEST_F(GridTest, ScrollingOrMovingToTheLastRowTellsTheOwner)
{
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    // Brings the grid to 60 rows under the heading, far more than fit in its 360 pixels of height,
    // so there is something to scroll.
    for (int i = 6; i <= 60; ++i)
        m_grid.SetItemText(m_grid.InsertRow("X"), 0, std::to_string(i));
    QApplication::processEvents();
    // Counts the end notifications since the last call and then empties the list, so each check
    // below covers just the step before it. Each note must name the last row, which is the row
    // count less one because the heading is row 0.
    auto reachedEnd = [this] {
        int n = 0;
        for (const Note& note : m_host.m_notes)
            if (note.code == GVN_REACHEDEND) {
                EXPECT_EQ(note.row, m_grid.GetRowCount() - 1);
                ++n;
            }
        m_host.m_notes.clear();
        return n;
    };
    // The cells are drawn on the viewport of a Qt scroll area, so its parent is the view that owns
    // the scroll bar and takes the keys.
    auto* view = qobject_cast<QAbstractScrollArea*>(m_grid.GetCellWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // triggerAction raises the bar's actionTriggered signal as a user's action does; setValue,
    // used below, changes the value without it. The two steps hold the grid to telling them apart.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(reachedEnd(), 0) << "a page down in the middle";
    bar->setValue(bar->maximum());
    EXPECT_EQ(reachedEnd(), 0) << "code moving the bar is not the user";
    bar->setValue(0);
    // A wheel turn scrolls a page at most: the user turns it until the end shows.
    for (int turn = 0; turn < 20 && bar->value() < bar->maximum(); ++turn) {
        EXPECT_EQ(reachedEnd(), 0) << "turn " << turn;
        QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(reachedEnd(), 1) << "the wheel down to the end";

    Click(2, 1);
    m_host.m_notes.clear();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(reachedEnd(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(reachedEnd(), 1) << "the keys down to the last row";
    // The focus cannot move any further, but the key still has to notify, so an owner that loads
    // more rows at the end can be asked again from the keyboard.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(reachedEnd(), 1) << "down again on the last row";
}

TEST_F(GridTest, KeysThatMoveInAListKeepARowSelectedOffTheFixedColumn)
{
    // The fixed column (the key) cannot be selected: a key that went into it left no row
    // selected, and the list's detail and commands had nothing to act on.
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    for (int i = 6; i <= 40; ++i)
        m_grid.SetItemText(m_grid.InsertRow("X"), 0, std::to_string(i));
    QApplication::processEvents();
    auto* view = m_grid.GetCellWidget()->parentWidget();
    Click(3, 2);
    // Each step starts where the one before it ended, so the order matters: from (3, 2) Home goes
    // to (3, 1), Left stays there, Down goes to (4, 1), and so on. A row of -1 is not checked,
    // because the length of a page depends on the height of the view.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row;
        int col;
    } steps[] = {
        { Qt::Key_Home, {}, 3, 1 },
        { Qt::Key_Left, {}, 3, 1 },
        { Qt::Key_Down, {}, 4, 1 },
        { Qt::Key_End, Qt::ControlModifier, 40, 2 },
        { Qt::Key_Home, Qt::ControlModifier, 1, 1 },
        { Qt::Key_PageDown, {}, -1, 1 },
        { Qt::Key_Up, {}, -1, 1 },
    };
    for (const auto& step : steps) {
        QTest::keyClick(view, step.key, step.mods);
        CCellID focus = m_grid.GetFocusCell();
        const std::string what = QKeySequence(step.key | step.mods).toString().toStdString();
        if (step.row > 0) {
            EXPECT_EQ(focus.row, step.row) << what;
        }
        EXPECT_EQ(focus.col, step.col) << what;
        // The count is in cells, not rows: one selected row gives columns 1 and 2.
        EXPECT_EQ(m_grid.GetSelectedCount(), 2) << what << ": the focused row's two columns";
        EXPECT_TRUE(m_grid.IsCellSelected(focus.row, 1)) << what;
    }
}

TEST_F(GridTest, EndEditIsSentAlsoWhenTheTextDidNotChange)
{
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(TRUE);
    ASSERT_TRUE(m_grid.EditCell(2, 1));
    ASSERT_TRUE(m_grid.IsEditing());
    // The open editor holds the keyboard focus, so the key is sent to whatever widget has it
    // instead of to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(m_grid.IsEditing());
    std::vector<UINT> codes = m_host.Codes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], GVN_BEGINLABELEDIT);
    EXPECT_EQ(codes[1], GVN_ENDLABELEDIT);
    EXPECT_EQ(m_host.m_notes[1].row, 2);
    EXPECT_EQ(m_host.m_notes[1].col, 1);
    EXPECT_EQ(m_grid.GetItemText(2, 1), "客户2");

    // Typed text is committed; Escape reverts without an end notification.
    m_host.m_notes.clear();
    ASSERT_TRUE(m_grid.EditCell(2, 2));
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("新值"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_grid.GetItemText(2, 2), "新值");
    ASSERT_TRUE(m_grid.EditCell(2, 2));
    edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("dropped"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(m_grid.GetItemText(2, 2), "新值");
    // Two edits give three notes: begin and end for the committed one, a lone begin for the one
    // left by Escape. An owner that prepares something at the begin cannot count on an end to undo
    // it.
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT> { GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT, GVN_BEGINLABELEDIT }));
}

TEST_F(GridTest, AnEditAnsweredEditAgainStaysOnTheTextTypedUntilEscape)
{
    m_grid.SetEditable(TRUE);
    // The handler reads the typed text from the cell itself, so the grid has to store it before it
    // sends the end notification and must remember the old text in case of a refusal.
    m_host.m_onEnd = [this](int row, int col) {
        return m_grid.GetItemText(row, col).starts_with("bad") ? GVN_EDITAGAIN : LRESULT(0);
    };
    // Looked up anew at each use, since an edit that is opened again may have another widget than
    // the one before.
    auto editor = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
    // Events are run after the key so that work the commit has queued is done before the next
    // check. A failed ASSERT in here leaves just the lambda, which is why the test checks again
    // after calling it.
    auto commitTyped = [&](const char* typed, Qt::Key key) {
        ASSERT_NE(editor(), nullptr);
        editor()->setText(text::ToQString(typed));
        QTest::keyClick(editor(), key);
        QApplication::processEvents();
    };
    ASSERT_TRUE(m_grid.EditCell(2, 1));
    commitTyped("bad1", Qt::Key_Return);
    ASSERT_TRUE(m_grid.IsEditing());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("bad1"));
    // The refused text comes back fully selected, so the next character typed replaces it.
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("bad1"));
    // Neither Tab nor a click elsewhere leaves the cell while its text is refused.
    commitTyped("bad2", Qt::Key_Tab);
    EXPECT_EQ(m_grid.GetFocusCell().row, 2);
    EXPECT_EQ(m_grid.GetFocusCell().col, 1);
    Click(4, 2);
    QApplication::processEvents();
    ASSERT_TRUE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.GetFocusCell().row, 2);
    EXPECT_EQ(editor()->text(), QStringLiteral("bad2"));
    // Escape brings back the text before the first refusal, and nothing else.
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.GetItemText(2, 1), "客户2");

    // A text taken ends the edit; rows read again meanwhile drop the refused one.
    ASSERT_TRUE(m_grid.EditCell(2, 1));
    commitTyped("bad", Qt::Key_Return);
    commitTyped("好", Qt::Key_Return);
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.GetItemText(2, 1), "好");
    ASSERT_TRUE(m_grid.EditCell(3, 1));
    editor()->setText(QStringLiteral("bad"));
    // The end handler answers edit again, and the rows are deleted before any event runs. An
    // editor due to be opened again must then be dropped, because its cell (3, 1) no longer
    // exists.
    m_grid.EndEditing();
    m_grid.DeleteNonFixedRows();
    QApplication::processEvents();
    EXPECT_FALSE(m_grid.IsEditing());
}

TEST_F(GridTest, TypingIntoASelectedCellStartsTheEditWithThatKey)
{
    // Each grid kind: a plain editable grid and one in list mode, as the wage sheet is.
    for (BOOL listMode : { FALSE, TRUE }) {
        m_grid.SetEditable(TRUE);
        m_grid.SetListMode(listMode);
        m_grid.SetFocusCell(2, 2);
        m_grid.GetCellWidget()->setFocus();
        // The first key reaches the grid and opens the editor, the others go to the editor.
        // Looking up the focus for each key is what would show a lost or doubled "1".
        for (QChar c : QStringLiteral("1234.5")) // each key where the keyboard is, as a person types
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        ASSERT_TRUE(m_grid.IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(m_grid.IsEditing());
        EXPECT_EQ(m_grid.GetItemText(2, 2), "1234.5") << "list mode " << listMode;
    }
}

TEST_F(GridTest, TheFirstCharacterTypedIntoACellReplacesItsTextInEveryCellKind)
{
    // Column 2 is a combo cell while it is edited, as the definition editor's type column.
    m_grid.SetEditable(TRUE);
    m_host.m_onBegin = [this](int row, int col) {
        if (col == 2) {
            m_grid.SetCellType<CGridCellCombo>(row, col);
            static_cast<CGridCellCombo*>(m_grid.GetCell(row, col))->SetOptions({ "文字", "整数", "浮点数" });
        }
        return LRESULT(0);
    };
    // Turns the cell back into a plain one once the edit is over. The change of type keeps the
    // text, so the committed value survives it.
    m_host.m_onEnd = [this](int row, int col) {
        if (col == 2)
            m_grid.SetCellType<CGridCell>(row, col);
        return LRESULT(0);
    };
    // The first character opens the editor and the "7" follows inside it. From "文字" a key must
    // give "87": "文字87" would mean that the old text stayed, a bare "7" that the first character
    // was left selected and typed over.
    auto typeInto = [this](int row, int col, auto&& typeFirst) {
        m_grid.SetItemText(row, col, "文字");
        m_grid.SetFocusCell(row, col);
        m_grid.GetCellWidget()->setFocus();
        typeFirst();
        EXPECT_TRUE(m_grid.IsEditing());
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return m_grid.GetItemText(row, col);
    };
    auto key = [] { QTest::keyClicks(QApplication::focusWidget(), "8"); };
    // A character from an input method, as Chinese is typed.
    auto inputMethod = [] {
        QInputMethodEvent commit;
        commit.setCommitString(text::ToQString("张"));
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    };
    // Column 1 uses rows 2 and 3, column 2 uses rows 3 and 4. Row 1 stays untouched for the Escape
    // check below, which expects its first text "555-1".
    for (int col : { 1, 2 }) {
        EXPECT_EQ(typeInto(col + 1, col, key), "87") << "a key, column " << col;
        EXPECT_EQ(typeInto(col + 2, col, inputMethod), "张7") << "an input method, column " << col;
    }

    // Escape in the combo cell leaves the text as it was.
    m_grid.SetFocusCell(1, 2);
    m_grid.GetCellWidget()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "xy");
    ASSERT_TRUE(m_grid.IsEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_grid.GetItemText(1, 2), "555-1");
}

TEST_F(GridTest, TabCommitsTheCellAndGoesOnToTheNextAsATypistExpects)
{
    // As on the wage sheet: a list whose cells are typed into one after the other.
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetFocusCell(2, 1);
    m_grid.GetCellWidget()->setFocus();
    // Types a text and then the key that leaves the cell. The focus widget is looked up for both,
    // as the first character moves the focus from the grid into the editor.
    auto type = [](const char* text, Qt::Key then, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), then, mods);
    };
    // The keys run (2, 1), Tab to (2, 2), Tab to (3, 1), Shift+Tab back to (2, 2). There "d"
    // replaces the "b" typed before, which is why no "b" is expected at the end.
    type("a", Qt::Key_Tab);
    type("b", Qt::Key_Tab); // the row's last cell: on to the next row's first one
    type("c", Qt::Key_Backtab, Qt::ShiftModifier);
    type("d", Qt::Key_Return);
    EXPECT_EQ(m_grid.GetItemText(2, 1), "a");
    EXPECT_EQ(m_grid.GetItemText(2, 2), "d");
    EXPECT_EQ(m_grid.GetItemText(3, 1), "c");
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_TRUE(m_grid.IsCellSelected(2, 1)) << "the row the keys went back to";

    // The last cell keeps the focus.
    m_grid.SetFocusCell(5, 2);
    // The text is committed although there is no next cell to go to; the focus does not wrap round
    // to the first row.
    type("e", Qt::Key_Tab);
    EXPECT_EQ(m_grid.GetItemText(5, 2), "e");
    EXPECT_EQ(m_grid.GetFocusCell().row, 5);
    EXPECT_EQ(m_grid.GetFocusCell().col, 2);
}

TEST_F(GridTest, TheOwnerMayRefuseAnEditOrTheNewText)
{
    m_grid.SetEditable(TRUE);
    // A refusal at the begin makes EditCell return FALSE with no editor opened, so callers have to
    // look at the result.
    m_host.m_onBegin = [](int, int) { return LRESULT(-1); };
    EXPECT_FALSE(m_grid.EditCell(2, 1));
    EXPECT_FALSE(m_grid.IsEditing());

    m_host.m_onBegin = nullptr;
    // Unlike GVN_EDITAGAIN, -1 ends the edit: the cell gets its old text back and no editor stays
    // open for another try.
    m_host.m_onEnd = [](int, int) { return LRESULT(-1); };
    ASSERT_TRUE(m_grid.EditCell(2, 1));
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QStringLiteral("refused"));
    m_grid.EndEditing();
    EXPECT_EQ(m_grid.GetItemText(2, 1), "客户2");

    // No begin handler is set any more, so it is the cell's own state that refuses here.
    m_grid.SetItemState(3, 1, GVIS_READONLY);
    EXPECT_FALSE(m_grid.EditCell(3, 1));
}

TEST_F(GridTest, TheBeginNotificationMayTurnTheCellIntoAComboCell)
{
    m_grid.SetEditable(TRUE);
    m_host.m_onBegin = [this](int row, int col) {
        m_grid.SetCellType<CGridCellCombo>(row, col);
        static_cast<CGridCellCombo*>(m_grid.GetCell(row, col))->SetOptions({ "文字", "整数", "浮点数" });
        return LRESULT(0);
    };
    m_host.m_onEnd = [this](int row, int col) {
        m_grid.SetCellType<CGridCell>(row, col);
        return LRESULT(0);
    };
    // The cell's editor: the box, or its line edit when the box is editable.
    auto focusedCombo = [] {
        QWidget* focus = QApplication::focusWidget();
        auto* box = qobject_cast<QComboBox*>(focus);
        return box || !focus ? box : qobject_cast<QComboBox*>(focus->parentWidget());
    };
    ASSERT_TRUE(m_grid.EditCell(1, 2));
    auto* box = focusedCombo();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    box->setCurrentIndex(1);
    m_grid.EndEditing();
    EXPECT_EQ(m_grid.GetItemText(1, 2), "整数");
    // The end handler has already made the cell plain again, and the option chosen, index 1 or
    // "整数", is still its text.
    EXPECT_EQ(dynamic_cast<CGridCellCombo*>(m_grid.GetCell(1, 2)), nullptr);

    // What is typed into its box is stored as typed, not completed to an option.
    ASSERT_TRUE(m_grid.EditCell(2, 2));
    // Each edit has its own editor, so the box is looked up again; the pointer from the first edit
    // must not be used here.
    box = focusedCombo();
    ASSERT_TRUE(box && box->lineEdit());
    box->lineEdit()->clear();
    QInputMethodEvent commit;
    // "浮" is the start of the option "浮点数", so a box that completes what is typed would store the
    // longer text.
    commit.setCommitString(text::ToQString("浮"));
    QApplication::sendEvent(box->lineEdit(), &commit);
    m_grid.EndEditing();
    EXPECT_EQ(m_grid.GetItemText(2, 2), "浮");
}

TEST_F(GridTest, AGridClosedWhileEditingLeavesNothingBehindThatClicksReach)
{
    // A dialog closed by its close box with a cell editor open: its grid object goes with
    // the dialog while the window waits for the event loop.
    auto grid = std::make_unique<CGridCtrl>(3, 2, 1, 0);
    ASSERT_TRUE(grid->Create(CRect(0, 0, 200, 100), &m_host, 8002));
    grid->SetEditable(TRUE);
    QApplication::processEvents();
    ASSERT_TRUE(grid->EditCell(1, 1));
    // The order is the point: the window is destroyed with its editor open and the object freed
    // before any event runs. The click on the other grid would then reach anything the freed grid
    // had left listening for the mouse.
    grid->DestroyWindow();
    grid.reset();
    QTest::mouseClick(m_grid.GetCellWidget(), Qt::LeftButton, {}, CellCentre(1, 1));
    EXPECT_FALSE(m_grid.IsEditing());
}

TEST_F(GridTest, AClickOutsideCommitsTheOpenEditorBeforeTheButtonActs)
{
    CButton ok;
    ASSERT_TRUE(ok.Create("确定", WS_CHILD | WS_VISIBLE, CRect(0, 370, 80, 394), &m_host, 1));
    // Without a focus policy the button does not take the focus from the editor when pressed, so
    // the commit cannot rely on a loss of focus and has to come from the click itself.
    ok.GetSafeHwnd()->setFocusPolicy(Qt::NoFocus); // like an image button
    m_grid.SetEditable(TRUE);
    ASSERT_TRUE(m_grid.EditCell(1, 1));
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QStringLiteral("typed"));
    QTest::mouseClick(ok.GetSafeHwnd(), Qt::LeftButton);
    // The text was read inside OnCommand, so this proves the order, not just that the commit
    // happened in the end.
    EXPECT_EQ(m_host.m_textAtOk, "typed");
    EXPECT_FALSE(m_grid.IsEditing());
}

TEST_F(GridTest, PictureOfAListGrid)
{
    m_grid.SetListMode(TRUE);
    m_grid.SetBkColor(15788232);
    m_grid.SetFixedBkColor(14730375);
    m_grid.SetItemBkColour(4, 2, 0xE0E0F0);
    Click(2, 1);
    QImage shot = m_grid.GetSafeHwnd()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is written just when the environment variable names a folder. The check below
    // does not depend on it.
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(dir) + "/grid.png");
    // The area right of the last column shows the grid background.
    QColor outside = shot.pixelColor(shot.width() - 8, shot.height() - 8);
    // A COLORREF keeps red in its lowest byte: 15788232 is 0xF0E8C8, so red is 0xC8 = 200, green
    // 0xE8 = 232 and blue 0xF0 = 240.
    EXPECT_EQ(outside, QColor(200, 232, 240));
}

TEST_F(GridTest, RowsAddedAfterOthersWereTakenOffStartAsNewCells)
{
    // A view marks a row of one page; the next page's rows reuse the cells.
    m_grid.SetItemBkColour(2, 1, 0x0000FF);
    m_grid.SetItemFgColour(2, 2, 0x00FF00);
    m_grid.SetItemFormat(2, 1, DT_RIGHT);
    m_grid.SetItemData(2, 0, 4711);
    m_grid.SetItemImage(2, 1, 3);
    m_grid.SetItemState(2, 2, GVIS_READONLY);
    m_grid.GetCell(2, 1)->SetMargin(9);
    ASSERT_TRUE(m_grid.SetCellType<CGridCellCombo>(3, 2));
    // A newly made cell supplies the expected values, so the test still holds if the defaults
    // change.
    const CGridCell fresh;
    for (bool batch : { false, true }) {
        if (batch)
            m_grid.BeginUpdate();
        m_grid.DeleteNonFixedRows();
        for (int i = 0; i < 5; ++i)
            m_grid.InsertRow("X");
        if (batch)
            m_grid.EndUpdate();
        for (int row = 1; row <= 5; ++row)
            for (int col = 0; col < 3; ++col) {
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col << (batch ? " in a batch" : ""));
                CGridCell* cell = m_grid.GetCell(row, col);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->Text(), col == 0 ? "X" : "");
                EXPECT_EQ(cell->GetBackClr(), fresh.GetBackClr());
                EXPECT_EQ(cell->GetTextClr(), fresh.GetTextClr());
                EXPECT_EQ(cell->GetFormat(), fresh.GetFormat());
                EXPECT_EQ(cell->GetData(), fresh.GetData());
                EXPECT_EQ(cell->GetImage(), fresh.GetImage());
                EXPECT_EQ(cell->GetState(), fresh.GetState());
                EXPECT_EQ(cell->GetMargin(), fresh.GetMargin());
                EXPECT_FALSE(cell->IsDropDown());
                EXPECT_TRUE(m_grid.IsCellEditable(row, col) || col == 0);
            }
        // Marks a cell again for the second pass, which checks the same reset inside a batch. The
        // long text needs memory of its own, so the reuse of such a string is covered too.
        m_grid.SetItemData(4, 1, 99);
        m_grid.SetItemText(4, 1, "a long text that does not fit in a short string's own buffer");
    }
}

// Inside a batch the view does not know the rows yet: what asks about them or moves the
// view's selection, focus or scroll is answered as for a cell not shown, never a crash.
TEST_F(GridTest, SelectionAndPlaceCallsInsideABatchAreHarmless)
{
    m_grid.BeginUpdate();
    const int row = m_grid.InsertRow("X");
    // The call succeeds, but selection is the view's affair and the view has no such row yet, so
    // the next check finds it unselected. The read-only bit belongs to the cell and is still there
    // after EndUpdate.
    EXPECT_TRUE(m_grid.SetItemState(row, 1, GVIS_SELECTED | GVIS_FOCUSED | GVIS_READONLY));
    EXPECT_FALSE(m_grid.IsCellSelected(row, 1));
    m_grid.SetFocusCell(row, 1);
    m_grid.EnsureVisible(row, 1);
    RECT rect {};
    EXPECT_FALSE(m_grid.GetCellRect(row, 1, &rect));
    m_grid.RedrawRow(row);
    EXPECT_FALSE(m_grid.EditCell(row, 1));
    m_grid.EndUpdate();
    EXPECT_EQ(m_grid.GetItemState(row, 1) & GVIS_READONLY, UINT(GVIS_READONLY));
}

TEST_F(GridTest, RowsAppendedInABatchKeepTheSelectionAndTheScrollPosition)
{
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    for (int i = 6; i <= 60; ++i)
        m_grid.SetItemText(m_grid.InsertRow("X"), 0, std::to_string(i));
    QApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(m_grid.GetCellWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    m_grid.SetSelectedRange(10, 1, 10, 2);
    QScrollBar* bar = view->verticalScrollBar();
    // Half way down, so that a jump to either the top or the end would be noticed.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    // TRUE asks for the selection and scroll position to be kept, which works as long as the batch
    // does nothing but add rows at the end.
    m_grid.BeginUpdate(TRUE);
    for (int i = 61; i <= 100; ++i) {
        const int row = m_grid.InsertRow("X");
        m_grid.SetRowHeight(row, 31);
        m_grid.SetItemText(row, 1, "客户" + std::to_string(i));
    }
    EXPECT_EQ(view->model()->rowCount(), 60) << "the view hears of the rows at the end";
    m_grid.EndUpdate();
    QApplication::processEvents();

    EXPECT_EQ(view->model()->rowCount(), 100);
    // The view's model does not count the heading row, so its row 99 is row 100 of the grid.
    EXPECT_EQ(view->model()->index(99, 1).data().toString(), QStringLiteral("客户100"));
    EXPECT_EQ(view->rowHeight(99), 31);
    EXPECT_EQ(m_grid.GetSelectedCellRange().GetMinRow(), 10);
    EXPECT_EQ(m_grid.GetSelectedCellRange().GetMaxRow(), 10);
    EXPECT_EQ(bar->value(), scrolled);

    // Anything but rows added at the end resets the view as a new page does.
    m_grid.BeginUpdate(TRUE);
    // One row off and one on leaves the count at 100, so the grid has to notice the deletion
    // itself; comparing row counts would take this for no change.
    m_grid.DeleteRow(1);
    m_grid.InsertRow("X");
    m_grid.EndUpdate();
    EXPECT_EQ(view->model()->rowCount(), 100);
    EXPECT_EQ(m_grid.GetSelectedCount(), 0);
}

// A list page comes as one batch: rows appended at one height and each row's texts traded
// for the page's, as the rows are made or row by row after. The view shows the texts and the
// heights, also where an earlier page left a row hidden or of another height, and the caller
// gets the old texts back to reuse.
TEST_F(GridTest, APageHandedOverInOneBatchShowsItsTextsAndHeights)
{
    auto* view = qobject_cast<QTableView*>(m_grid.GetCellWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    // Leaves row 3 at an odd height and row 4 hidden, which the first page must not inherit. The
    // view counts from 0 without the heading, so grid row 4 is its row 3.
    m_grid.SetRowHeight(3, 45);
    m_grid.SetRowHeight(4, 0);
    QApplication::processEvents();
    ASSERT_TRUE(view->isRowHidden(3));

    struct Page
    {
        int rows;
        int height;
        int hiddenRow; // set to 0 after the batch (0: none)
        bool filledAsMade; // texts handed to AppendRows, else swapped in row by row
    };
    // Each page checks what the one before it may leave behind: 8 rows after 5, 6 after 8 with row
    // 2 hidden, the same 6 with row 2 shown again, then the same count at another height.
    for (const Page& p : { Page { 5, 20, 0, true }, Page { 8, 27, 0, false }, Page { 6, 22, 2, true },
                           Page { 6, 22, 0, false }, Page { 6, 21, 0, true } }) {
        SCOPED_TRACE(testing::Message() << p.rows << " rows of " << p.height << (p.filledAsMade ? ", filled" : ""));
        m_grid.BeginUpdate();
        m_grid.DeleteNonFixedRows();
        std::vector<std::string> page;
        // The texts lie flat, three to a row, so grid row r starts at (r - 1) * 3: row 2 starts at
        // index 3 with "", "2", "名2".
        for (int row = 1; row <= p.rows; ++row)
            page.insert(page.end(), { "", std::to_string(row), "名" + std::to_string(row) });
        if (p.filledAsMade) {
            // The callback gets a row index from 0 and returns the first of that row's three
            // texts. The vector is complete by now, so the pointers stay valid. The result 1 is
            // the grid row of the first one added.
            ASSERT_EQ(m_grid.AppendRows(p.rows, p.height, [&page](int i) { return &page[size_t(i) * 3]; }, 3), 1);
        } else {
            ASSERT_EQ(m_grid.AppendRows(p.rows, p.height), 1);
            for (int row = 1; row <= p.rows; ++row)
                ASSERT_TRUE(m_grid.SwapRowTexts(row, 0, &page[size_t(row - 1) * 3], 3));
        }
        // The texts are exchanged, not copied: the page now holds what the new cells had, which is
        // empty. A caller can fill the same strings again for the next page.
        for (const std::string& old : page)
            EXPECT_EQ(old, "") << "a fresh row's texts come back";
        if (p.hiddenRow)
            m_grid.SetRowHeight(p.hiddenRow, 0);
        m_grid.EndUpdate();
        QApplication::processEvents();
        ASSERT_EQ(view->model()->rowCount(), p.rows);
        for (int row = 1; row <= p.rows; ++row) {
            EXPECT_EQ(view->model()->index(row - 1, 2).data().toString(), text::ToQString("名" + std::to_string(row)));
            EXPECT_EQ(view->isRowHidden(row - 1), row == p.hiddenRow) << "row " << row;
            if (row != p.hiddenRow) {
                EXPECT_EQ(view->rowHeight(row - 1), p.height) << "row " << row;
            }
        }
    }

    // Outside a batch the view hears of each at once.
    QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
    // The last page had 6 rows, so the new ones are 7 and 8, and the first is returned. The grid
    // now has 9 rows with the heading.
    ASSERT_EQ(m_grid.AppendRows(2, 30), 7);
    EXPECT_EQ(view->model()->rowCount(), 8);
    EXPECT_EQ(view->rowHeight(7), 30);
    std::string texts[] = { "7", "八", "x" };
    ASSERT_TRUE(m_grid.SwapRowTexts(8, 0, texts, 3));
    // One signal covers the whole row, from column 0 to 2, instead of one for each text. The spy
    // was already listening during AppendRows, so adding rows must not raise this signal either.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex(), view->model()->index(7, 0));
    EXPECT_EQ(changed.front().at(1).toModelIndex(), view->model()->index(7, 2));
    EXPECT_EQ(m_grid.GetItemText(8, 1), "八");

    // Three texts from column 1 would need column 3, and the last one is 2. The whole call is
    // refused instead of swapping the texts that fit.
    EXPECT_FALSE(m_grid.SwapRowTexts(8, 1, texts, 3)) << "past the last column";
    EXPECT_FALSE(m_grid.SwapRowTexts(9, 0, texts, 1));
    EXPECT_EQ(m_grid.AppendRows(0, 20), -1);
    EXPECT_EQ(m_grid.AppendRows(1, 20, {}, 2), -1) << "texts named but not given";
    EXPECT_EQ(m_grid.AppendRows(1, 20, [&texts](int) { return texts; }, 4), -1) << "more texts than columns";
    // The refused calls have added nothing: the heading, 6 rows of the last page and the 2
    // appended after it.
    EXPECT_EQ(m_grid.GetRowCount(), 9);
}
