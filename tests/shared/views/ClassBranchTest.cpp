// Renaming a category rewrites the paths of its whole branch, or nothing at all.
#include "shared/views/ClassBranch.h"

#include "tests/support/DatabaseTest.h"

// Gives each test a small category tree with one customer per category, so that a path can be
// checked in both tables after a rename.
class ClassBranchTest : public DatabaseTest
{
protected:
    // The base set-up has to run first, because the inserts need the test database it prepares.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A (1) > B (2) > C (3); D (4) beside A; customers in each.
        Exec("insert into CustomerClass values (1, 0, 'A', '/A'), (2, 1, 'B', '/A/B'), (3, 2, 'C', '/A/B/C'), "
             "(4, 0, 'D', '/D')");
        // Customer 50 has category 0, which is no row of CustomerClass, and must keep its path
        // whatever is renamed.
        Exec("insert into CustomerData(KeyId, CustomerClass, ClassPath) values (10, 1, '/A/'), (20, 2, '/A/B/'), "
             "(30, 3, '/A/B/C/'), (40, 4, '/D/'), (50, 0, '未分类/')");
    }
};

TEST_F(ClassBranchTest, RenameCarriesTheNewPathDownTheBranch)
{
    CClassBranch branch(&m_db, "CustomerClass", "CustomerData", "CustomerClass");
    // The quote in the name would end an SQL literal early unless it is escaped. Descendant paths
    // are rebuilt as parent path + name + "/", so "/A/B" becomes "/甲'1/B/" with a closing slash,
    // while D outside the branch keeps "/D".
    ASSERT_EQ(branch.Rename(1, "甲'1", "/甲'1/"), 1) << branch.m_strError;
    EXPECT_EQ(Column("select Name||'|'||ClassPath from CustomerClass order by KeyId"),
              "甲'1|/甲'1/;B|/甲'1/B/;C|/甲'1/B/C/;D|/D");
    EXPECT_EQ(Column("select ClassPath from CustomerData order by KeyId"), "/甲'1/;/甲'1/B/;/甲'1/B/C/;/D/;未分类/");
}

TEST_F(ClassBranchTest, AFailureChangesNothing)
{
    // Customer 30 sits in C, the deepest category. Refusing its update fails the rename inside the
    // branch, and the checks on both tables then require every other change to be undone.
    RefuseWrites("refuse", "update of ClassPath", "CustomerData", "old.KeyId=30", "refused");
    CClassBranch branch(&m_db, "CustomerClass", "CustomerData", "CustomerClass");
    EXPECT_EQ(branch.Rename(1, "Z", "/Z/"), 0);
    // The error text must carry the failing statement as well as the database's own message.
    EXPECT_TRUE(OnlyInTrace(branch.m_strError, "update CustomerData set classpath='/Z/B/C/' where CustomerClass=3\r\n"));
    EXPECT_TRUE(OnlyInTrace(branch.m_strError, "refused"));
    EXPECT_EQ(Column("select Name||'|'||ClassPath from CustomerClass order by KeyId"), "A|/A;B|/A/B;C|/A/B/C;D|/D");
    EXPECT_EQ(Column("select ClassPath from CustomerData order by KeyId"), "/A/;/A/B/;/A/B/C/;/D/;未分类/");
}

TEST_F(ClassBranchTest, ANameOrAPathLongerThanItsColumnChangesNothing)
{
    CClassBranch branch(&m_db, "CustomerClass", "CustomerData", "CustomerClass");
    EXPECT_EQ(branch.Rename(2, std::string(101, 'n'), "/A/" + std::string(101, 'n') + "/"), 0);
    EXPECT_NE(branch.m_strError.find("字段 分类名称 最多 100 个字符"), std::string::npos) << branch.m_strError;
    // The new name fits, but a descendant's path grows past its column.
    Exec("update CustomerClass set Name='" + std::string(100, 'c') + "' where KeyId=3");
    // B's own new path is 1 + 60 + 1 + 100 + 1 = 163 characters and fits in 255. Adding C's 100
    // character name goes past the limit, so checking only the renamed category would miss it.
    const std::string name(100, 'b');
    EXPECT_EQ(branch.Rename(2, name, "/" + std::string(60, 'a') + "/" + name + "/"), 0); // C's: 263 characters
    EXPECT_NE(branch.m_strError.find("ClassPath 最多 255 个字符"), std::string::npos) << branch.m_strError;
    EXPECT_EQ(Column("select Name from CustomerClass where KeyId=2"), "B");
    EXPECT_EQ(Column("select ClassPath from CustomerData order by KeyId"), "/A/;/A/B/;/A/B/C/;/D/;未分类/");
}

TEST_F(ClassBranchTest, AParentCycleIsWalkedOnce)
{
    Exec("update CustomerClass set ParentId=3 where KeyId=1"); // A under its own grandchild
    CClassBranch branch(&m_db, "CustomerClass", "CustomerData", "CustomerClass");
    // The walk goes from B to C to A and stops there, because A's child B was already visited. A
    // therefore ends up with a path below C, while B keeps exactly the path passed in.
    ASSERT_EQ(branch.Rename(2, "B2", "/A/B2/"), 1) << branch.m_strError;
    EXPECT_EQ(Column("select ClassPath from CustomerClass order by KeyId"), "/A/B2/C/A/;/A/B2/;/A/B2/C/;/D");
}
