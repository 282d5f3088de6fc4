// Which conditions are contains searches, the ones a list reads past its order's index.
#include "platform/db/SqlTokens.h"

#include <gtest/gtest.h>

TEST(SqlTokens, TellsAContainsSearchByItsPatternNotByTextAroundIt)
{
    const struct
    {
        const char* condition;
        bool contains;
    } cases[] = {
        { " CustomerName like '%ab%'", true },
        { "Name LIKE\n  '%x'", true },
        { " (Phone like '%-1%' or Mobile like '%-1%') ", true },
        { " RegTime like '2024%'", false }, // from the start: an index can answer it
        { "Name like 'a%b'", false },
        { "Comment = 'like ''%x'''", false }, // the word inside quoted text
        { "Name = 'x' -- like '%x'", false }, // and in a comment
        { "Name like ?", false },
        { "Unlike = '%x'", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::sql::HoldsContainsSearch(c.condition), c.contains) << c.condition;
}
