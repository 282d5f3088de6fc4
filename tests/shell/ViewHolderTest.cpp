/*
 * Exercises the holder's view replacement through an event log: each test view appends its
 * creation, command, destruction and deletion to one shared list, and the tests compare that whole
 * list, so order counts as much as content. The fixture builds a visible frame with the holder as
 * its child and empties the list first. A ShowView result of 1 leaves the view to the holder,
 * which later destroys and deletes it; after 0 the caller still owns it.
 */
#include "shell/ViewHolder.h"

#include "platform/win/Styles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

std::vector<std::string> g_events;

// A view that records its window's creation and destruction and its deletion.
class TestView : public CWnd
{
public:
    // An empty text leaves the window without a title, so the holder has nothing to match a key
    // against. With failCreate the window creation is refused.
    explicit TestView(std::string name, std::string text = {}, bool failCreate = false)
        : m_name(std::move(name))
        , m_text(std::move(text))
        , m_fail(failCreate)
    {
    }
    ~TestView() override { g_events.push_back("delete " + m_name); }

    // Runs inside one of the view's own messages (a command of its, with a dialog open).
    std::function<void()> m_onCommand;

protected:
    BOOL OnCommand(WPARAM, LPARAM) override
    {
        // This entry and the one after the callback bracket the handler, so the log shows whether
        // something happened during it or after it.
        g_events.push_back("command " + m_name);
        if (m_onCommand)
            m_onCommand();
        g_events.push_back("command " + m_name + " returns");
        return TRUE;
    }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // Leaves before logging, so a failed view has no "create" entry.
        if (m_fail)
            return -1;
        g_events.push_back("create " + m_name);
        if (!m_text.empty())
            SetWindowText(m_text);
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() override
    {
        g_events.push_back("destroy " + m_name);
        CWnd::OnDestroy();
    }

private:
    std::string m_name;
    std::string m_text;
    bool m_fail;
};

class ViewHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and outlives a fixture; entries left from an earlier test would break
        // the exact comparisons.
        g_events.clear();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_holder.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 400, 300), &m_parent,
                                    0xE900));
    }
    CWnd m_parent;
    CViewHolder m_holder;
};

} // namespace

TEST_F(ViewHolderTest, NewViewIsCreatedBeforeTheOldOneGoes)
{
    auto* a = new TestView("a");
    ASSERT_EQ(m_holder.ShowView(a, "CCustomerListView"), 1u);
    auto* b = new TestView("b");
    ASSERT_EQ(m_holder.ShowView(b, "CCustomerListView"), 1u) << "views without a window text are always replaced";
    // "create b" ahead of "destroy a" means a failed creation can still leave the old view in
    // place.
    EXPECT_EQ(g_events, (std::vector<std::string> { "create a", "create b", "destroy a", "delete a" }));
    EXPECT_EQ(m_holder.GetView(), b);
    CRect r;
    b->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 300);

    m_holder.MoveWindow(0, 0, 300, 200);
    b->GetClientRect(&r);
    EXPECT_EQ(r.Width(), 300) << "the view follows the holder's size";
    EXPECT_EQ(r.Height(), 200);
}

TEST_F(ViewHolderTest, RefusalsLeaveTheShownView)
{
    auto* plugin = new TestView("plugin", "planCalendar");
    ASSERT_EQ(m_holder.ShowView(plugin, "planCalendar"), 1u);
    // The key equals the shown view's window text, ignoring case: refused, caller deletes.
    auto* again = new TestView("again");
    EXPECT_EQ(m_holder.ShowView(again, "PLANCALENDAR"), 0u);
    delete again;
    // A view whose window cannot be created.
    auto* broken = new TestView("broken", "", true);
    EXPECT_EQ(m_holder.ShowView(broken, "x"), 0u);
    delete broken;
    EXPECT_EQ(m_holder.GetView(), plugin);
    EXPECT_TRUE(plugin->GetSafeHwnd());
    // The very view already shown: kept, nothing destroyed.
    EXPECT_EQ(m_holder.ShowView(plugin, "other"), 1u);
    // "again" has no create entry because it was refused before its window was made. "broken" logs
    // a destroy without a create, as OnDestroy runs even though OnCreate returned -1.
    EXPECT_EQ(g_events, (std::vector<std::string> { "create plugin", "delete again", "destroy broken", "delete broken" }));
}

TEST_F(ViewHolderTest, DestroyingTheHolderDestroysAndDeletesTheView)
{
    ASSERT_EQ(m_holder.ShowView(new TestView("a"), "k"), 1u);
    // Destroys the frame, not the holder, so the cleanup has to reach the view through the child
    // windows.
    m_parent.DestroyWindow();
    EXPECT_EQ(g_events, (std::vector<std::string> { "create a", "destroy a", "delete a" }));
    EXPECT_EQ(m_holder.GetView(), nullptr);
}

TEST_F(ViewHolderTest, EmptyHolderPaintsGrey)
{
    const QImage image = m_holder.GetSafeHwnd()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The centre pixel lies clear of the holder's border.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(ViewHolderTest, ViewReplacedInsideItsOwnHandlerGoesAfterItReturns)
{
    // A navigation choice that reaches the frame while a view's handler waits in a dialog
    // replaces the view; the view is hidden at once and freed only after its handler.
    auto* a = new TestView("a");
    ASSERT_EQ(m_holder.ShowView(a, "k"), 1u);
    auto* b = new TestView("b");
    bool hiddenInHandler = false;
    a->m_onCommand = [&] {
        ASSERT_EQ(m_holder.ShowView(b, "k2"), 1u);
        hiddenInHandler = !a->IsWindowVisible();
        // Pumps events while a's handler is still on the stack: a deletion merely posted to the
        // queue could run here, and "delete a" would then precede "command a returns".
        QCoreApplication::processEvents();
    };
    a->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_TRUE(hiddenInHandler);
    EXPECT_EQ(m_holder.GetView(), b);
    QElapsedTimer waited;
    waited.start();
    // The deletion may need further event rounds. After two seconds the loop gives up, so a view
    // never freed fails the comparison below instead of hanging the test.
    while (g_events.back() != "delete a" && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(g_events, (std::vector<std::string> { "create a", "command a", "create b", "command a returns",
                                                     "destroy a", "delete a" }));
}
