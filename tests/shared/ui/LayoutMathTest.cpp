#include "shared/ui/LayoutMath.h"

#include <gtest/gtest.h>

using ui::AxisSpan;

TEST(LayoutMath, ShareExtraGivesRemaindersToLaterMembers)
{
    struct Case { int rest; int count; std::vector<int> extras; };
    const std::vector<Case> cases = {
        {10, 3, {3, 3, 4}},
        {2, 3, {0, 1, 1}},
        {0, 3, {0, 0, 0}},
        {7, 1, {7}},
        {100, 4, {25, 25, 25, 25}},
        {1, 2, {0, 1}},
        {5, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ShareExtra(c.rest, c.count), c.extras) << c.rest << " over " << c.count;
}

static std::vector<std::pair<int, int>> Pairs(const std::vector<AxisSpan>& spans)
{
    std::vector<std::pair<int, int>> out;
    for (const AxisSpan& s : spans)
        out.emplace_back(s.pos, s.length);
    return out;
}

TEST(LayoutMath, PlaceAlongAxis)
{
    struct Case {
        const char* what;
        std::vector<int> bases;
        std::vector<bool> fixed;
        int spacing;
        int extent;
        std::vector<std::pair<int, int>> spans;
    };
    const std::vector<Case> cases = {
        // Three stretching rows of 10 in 40 with no gaps: 10 spare pixels as 3, 3, 4.
        {"ten over three", {10, 10, 10}, {false, false, false}, 0, 40, {{0, 13}, {13, 13}, {26, 14}}},
        {"two over three", {10, 10, 10}, {false, false, false}, 0, 32, {{0, 10}, {10, 11}, {21, 11}}},
        // All fixed: one after another from the gap, the spare room stays at the end.
        {"all fixed", {80, 80}, {true, true}, 2, 500, {{2, 80}, {84, 80}}},
        // A spacer between stretching buttons keeps two buttons centred.
        {"centred buttons", {60, 80, 80, 60}, {false, true, true, false}, 2, 400,
         {{2, 116}, {120, 80}, {202, 80}, {284, 116}}},
        // Too small: stretching members keep their base and run past the far edge.
        {"too small", {50, 50}, {false, false}, 0, 60, {{0, 50}, {50, 50}}},
        // A lone stretching member fills the extent after its gap.
        {"lone member", {100}, {false}, 2, 300, {{2, 298}}},
        {"lone member without gap", {100}, {false}, 0, 300, {{0, 300}}},
        {"no members", {}, {}, 2, 300, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pairs(ui::PlaceAlongAxis(c.bases, c.fixed, c.spacing, c.extent)), c.spans) << c.what;
}

TEST(LayoutMath, MinExtentCountsGapsOnlyForSeveralMembers)
{
    EXPECT_EQ(ui::MinExtent({80, 100, 60}, 2), 246);
    EXPECT_EQ(ui::MinExtent({80}, 2), 80);
    EXPECT_EQ(ui::MinExtent({}, 2), 0);
    EXPECT_EQ(ui::MinExtent({24, 24}, 0), 48);
}

TEST(LayoutMath, ItemCellSize)
{
    struct Case { int flags; const char* cls; int w; int h; };
    const std::vector<Case> cases = {
        {3, "Edit", 80, 16},
        {0, "Edit", 300, 24},
        {1, "Edit", 80, 24},
        {2, "Edit", 300, 16},
        {0, "ComboBox", 300, 16},     // a combo box always gets its base (list) height
        {0, "ComboBoxEx32", 300, 16},
        {0, "ComboBox2", 300, 24},    // only the exact names
        {0, "combobox", 300, 24},
    };
    for (const Case& c : cases) {
        const ui::CellSize s = ui::ItemCellSize(c.flags, 80, 16, 300, 24, c.cls);
        EXPECT_EQ(s.width, c.w) << c.flags << c.cls;
        EXPECT_EQ(s.height, c.h) << c.flags << c.cls;
    }
}
