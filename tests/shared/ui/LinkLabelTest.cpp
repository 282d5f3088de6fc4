// The link label: opening through the URL hook, the failure message, hover.
#include "shared/ui/LinkLabel.h"
#include "platform/win/Hooks.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Clicks a link label and records what it asks of the system, with hooks in place of the URL
// opener and the message box. Fixture builds the windows and routes both kinds of request into its
// own vectors, so no browser or dialog appears. A test sets the URL and, where needed, the answer,
// calls Click and then reads opened, messages and the visited state.
struct Fixture
{
    Fixture()
    {
        // EXPECT is used here because the ASSERT macros of googletest cannot stand in a
        // constructor.
        EXPECT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        EXPECT_TRUE(link.Create(nullptr, "link", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &top, 5));
        link.SetWindowText("support@example.com");
        // The lambdas hold this, so a Fixture has to stay where it was built. The answer is read
        // at each opening, so a test may change it after construction.
        hooks->openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return answer;
        };
        hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        };
    }
    void Click() { QTest::mouseClick(link.GetClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
    win::ScopedHooks hooks;
    CWnd top;
    CLinkLabel link;
    std::vector<std::string> opened;
    std::vector<std::string> messages;
    bool answer = true;
};

} // namespace

TEST(LinkLabel, OpensThroughTheUrlHook)
{
    Fixture f;
    f.link.SetURL("mailto:support@example.com");
    f.Click();
    EXPECT_EQ(f.opened, (std::vector<std::string>{"mailto:support@example.com"}));
    EXPECT_TRUE(f.link.IsVisited());
    EXPECT_TRUE(f.messages.empty());
}

TEST(LinkLabel, EmptyUrlOpensNothingAndSaysNothing)
{
    Fixture f;
    f.Click();
    // The label's text is a mail address, yet it is not taken as the URL.
    EXPECT_TRUE(f.opened.empty());
    EXPECT_TRUE(f.messages.empty());
    EXPECT_TRUE(f.link.IsVisited()); // counted as opened
}

TEST(LinkLabel, RefusedOrFailedLinksAreReported)
{
    struct Case { const char* url; bool answer; size_t opened; const char* text; };
    // The first two are turned down before the hook is asked: opened stays 0 although the answer
    // is true. The third reaches the hook once and fails on its reply, hence the other message.
    const std::vector<Case> cases = {
        {"file:///etc/passwd", true, 0, "Unable to open hyperlink:\n\nThe operating system denied\naccess to the specified file."},
        {"notepad.exe", true, 0, "Unable to open hyperlink:\n\nThe operating system denied\naccess to the specified file."},
        {"http://www.example.com/", false, 1, "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension."},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.answer = c.answer;
        f.link.SetURL(c.url);
        f.Click();
        EXPECT_EQ(f.opened.size(), c.opened) << c.url;
        ASSERT_EQ(f.messages.size(), 1u) << c.url;
        EXPECT_EQ(f.messages[0], c.text);
        EXPECT_FALSE(f.link.IsVisited());
    }
    EXPECT_EQ(CLinkLabel::ErrorText(28), "The DDE transaction could not\nbe completed because the request timed out.");
    EXPECT_EQ(CLinkLabel::ErrorText(99), "Unknown Error (99) occurred.");
}

TEST(LinkLabel, HoverEndsWhenThePointerLeaves)
{
    Fixture f;
    QTest::mouseMove(f.link.GetClientWidget(), QPoint(5, 5));
    EXPECT_TRUE(f.link.IsHovering());
    // This point lies outside the link, which spans 10 to 210 across and 10 to 30 down. The wait
    // runs the event loop, so hover may end a little later than the move.
    QTest::mouseMove(f.top.GetClientWidget(), QPoint(250, 80));
    QTest::qWait(250);
    EXPECT_FALSE(f.link.IsHovering());
}
