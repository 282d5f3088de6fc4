// The formula language and the ordering of a sheet's formulas, without a window.
#include "plugins/payrill/WageFormula.h"
#include "plugins/payrill/WageFormulaSet.h"
#include "platform/text/Gbk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

// Evaluates single expressions, then whole sets of formulas over a small in-memory sheet, and at
// the end calls the fuzz entry declared here as an ordinary function. A formula is parsed once
// into a list of references, and evaluation asks a callback for the number behind each. A set is
// ordered by Build, which must come first; Compute then returns results in that same order, and
// the sheet writes them into its cells. Tests therefore index results by dependency order, not by
// the order of definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using wage::FormulaError;

namespace {

// An expression with its expected outcome. A row that names no error expects success, and only
// then does its value count.
struct Case
{
    const char* text;
    double value; // when error is None
    FormulaError error = FormulaError::None;
};

} // namespace

TEST(WageFormula, EvaluatesWithPrecedenceLeftGroupingSignsAndExponents)
{
    // Grouping shows in the numbers: "10-4-3" is 3 from the left but would be 9 from the right,
    // and "8/4/2" is 1, not 4. The amount limit applies to the result, so "1e20/1e10" passes
    // although its first operand is far above 10^13.
    const Case cases[] = {
        { "1+2*3", 7 },
        { "(1+2)*3", 9 },
        { "8/4/2", 1 },
        { "8/2*4", 16 },
        { "10-4-3", 3 },
        { "3*-2", -6 },
        { "50--100", 150 },
        { "-3+5", 2 },
        { "+-+2", -2 },
        { "--2", 2 },
        { "-(2+3)*2", -10 },
        { "1e-3*1000", 1 },
        { "2.5E+2", 250 },
        { ".5+0.25", 0.75 },
        { "1.5e2/3", 50 },
        { " \t1 +\r\n 2 ", 3 },
        { "((((7))))", 7 },
        { "0/5", 0 },
        { "", 0, FormulaError::Syntax },
        { "1 2", 0, FormulaError::Syntax },
        { "1+", 0, FormulaError::Syntax },
        { "*2", 0, FormulaError::Syntax },
        { "(1+2", 0, FormulaError::Syntax },
        { "1+2)", 0, FormulaError::Syntax },
        { "5.", 0, FormulaError::Syntax },
        { "2e", 0, FormulaError::Syntax },
        { "0x10", 0, FormulaError::Syntax },
        { "inf", 0, FormulaError::Syntax },
        { "1,5", 0, FormulaError::Syntax },
        { "[]", 0, FormulaError::Syntax },
        { "[a", 0, FormulaError::Syntax },
        { "[a]", 0, FormulaError::UnknownReference },
        { "5/0", 0, FormulaError::DivisionByZero },
        { "5/(2-2)", 0, FormulaError::DivisionByZero },
        { "1e308*10", 0, FormulaError::NotFinite },
        { "1e999", 0, FormulaError::NotFinite },
        { "-1e308-1e308", 0, FormulaError::NotFinite },
        // A result is an amount: its cents are exact only below 10^13.
        { "9999999999999.99", 9999999999999.99 },
        { "1e20/1e10", 1e10 },
        { "1e13", 0, FormulaError::NotFinite },
        { "-99999999999999.99+1", 0, FormulaError::NotFinite },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wage::FormulaValue v = wage::EvalExpression(c.text);
        EXPECT_EQ(v.error, c.error) << wage::FormulaErrorText(v.error);
        if (c.error == FormulaError::None) {
            EXPECT_DOUBLE_EQ(v.value, c.value);
        }
    }
}

TEST(WageFormula, NestingAndLengthAreBounded)
{
    // 64 open levels are the most accepted. One more pair of parentheses, 65 signs alone, or 32
    // parentheses with 33 signs each make 65 and fail.
    const std::string deep64 = std::string(64, '(') + "1" + std::string(64, ')');
    EXPECT_TRUE(wage::EvalExpression(deep64).ok());
    EXPECT_EQ(wage::EvalExpression("(" + deep64 + ")").error, FormulaError::TooDeep);
    EXPECT_EQ(wage::EvalExpression(std::string(65, '-') + "1").error, FormulaError::TooDeep);
    // Parentheses and signs count together.
    EXPECT_EQ(
        wage::EvalExpression(std::string(32, '(') + std::string(33, '-') + "1" + std::string(32, ')')).error,
        FormulaError::TooDeep);
    // The nesting of one group ends with it: many groups side by side are fine.
    std::string wide = "0";
    // Each round adds six characters, so the text stops at 1 + 667 * 6 = 4003, below the length
    // limit of 4096. It holds 1334 opening parentheses but is never more than two deep, so a
    // counter that did not go down again at ")" would fail here.
    while (wide.size() < 4000)
        wide += "+((1))";
    EXPECT_TRUE(wage::EvalExpression(wide).ok());

    // Blanks count towards the length: one digit and 4095 blanks just fit, and one more blank is
    // too long.
    std::string longest(4096, ' ');
    longest[0] = '1';
    EXPECT_TRUE(wage::EvalExpression(longest).ok());
    EXPECT_EQ(wage::EvalExpression(longest + " ").error, FormulaError::TooLong);
}

TEST(WageFormula, OnlyAColonEqualsDescriptionWithAnExpressionIsAFormula)
{
    std::string_view expression;
    EXPECT_TRUE(wage::IsFormulaDescription(":=[a]+1", &expression));
    EXPECT_EQ(expression, "[a]+1");
    // The marker must be the very first two characters, and something must follow it.
    EXPECT_FALSE(wage::IsFormulaDescription(":="));
    EXPECT_FALSE(wage::IsFormulaDescription("= [a]"));
    EXPECT_FALSE(wage::IsFormulaDescription(" :=1"));
    // An amount that rounds to zero loses its minus sign, and half a cent rounds up to 1234.57.
    EXPECT_EQ(wage::FormatResult(-0.001), "0.00");
    EXPECT_EQ(wage::FormatResult(1234.565), "1234.57");
    EXPECT_EQ(wage::FormatResult(-2.5), "-2.50");
}

TEST(WageFormula, ReferencesEnterAsNumbersAndGbkNamesEndOnlyAtALoneBracket)
{
    // "基]" as bytes: 0xBB 0xF9 then a character whose trail byte is "]".
    const std::string caption = "\xBB\xF9\xB9\x5D";
    // The names are kept as written, with the blanks inside the brackets. [b] occurs twice but is
    // listed once, so the callback below knows three indexes.
    wage::ParsedFormula p = wage::ParseFormula("[" + caption + "]-[b] * [ x y ]/[b]");
    ASSERT_EQ(p.error, FormulaError::None);
    ASSERT_EQ(p.references, (std::vector<std::string> { caption, "b", " x y " }));
    const double values[] = { 50, -100, 3 };
    // In the order of the references: 50 for the caption, -100 for b and 3 for " x y ". The result
    // is 50 - (-300 / -100) = 47.
    wage::FormulaValue v = wage::EvalFormula(p, [&](size_t i, double& out) {
        out = values[i];
        return true;
    });
    ASSERT_TRUE(v.ok());
    EXPECT_DOUBLE_EQ(v.value, 50 - (-100) * 3 / -100.0);
    // A lead byte as the last byte inside a name leaves the name open.
    EXPECT_EQ(wage::ParseFormula("[\xBB]").error, FormulaError::Syntax);
    // A value is never read as formula text, whatever the cell holds.
    EXPECT_EQ(wage::EvalFormula(wage::ParseFormula("[a]"), [](size_t, double&) { return false; }).error,
        FormulaError::UnknownReference);
}

namespace {

// A sheet: columns by field name and caption, cells as texts.
struct Sheet
{
    std::vector<std::string> fields;
    std::vector<std::string> captions;
    // Keyed by column index. Reading a column that was never filled creates an empty text, which
    // Compute sees as an empty cell.
    std::map<int, std::string> cells;

    int ColumnOf(std::string_view name) const
    {
        // A name matches a column by field or caption without regard to case, so [basewage] finds
        // BaseWage. The first matching column wins, and -1 tells Build that there is none.
        for (size_t c = 0; c < fields.size(); ++c)
            if (text::EqualsNoCase(fields[c], name) || text::EqualsNoCase(captions[c], name))
                return static_cast<int>(c);
        return -1;
    }
    // One recalculation written back as the view does.
    std::vector<wage::CFormulaSet::Result> Recalc(const wage::CFormulaSet& set)
    {
        // The cells change only after Compute has returned, so a formula that reads another one
        // must get the new result from Compute itself; the callback would still give it the old
        // cell text.
        auto results = set.Compute([&](int c) { return cells[c]; });
        for (const auto& r : results)
            cells[r.formula->column] = r.text;
        return results;
    }
};

} // namespace

TEST(WageFormulaSet, DependentFormulasAreConsistentAfterOnePass)
{
    // d1 = 应发 = base + d3; d2 = 实发 = 应发 - 扣款(d4); d3 = 津贴 = base * 0.1. Defined
    // with the readers first, so the order must come from the references.
    Sheet sheet { { "KEYID", "BaseWage", "d2", "d1", "d3", "d4", "d9" },
        { "编号", "基本工资", "实发", "应发", "津贴", "扣款", "备用" }, {} };
    wage::CFormulaSet set;
    // Of the five definitions three remain: d4 has a plain description without ":=", and d8 has no
    // column in the sheet.
    set.Build({ { "d2", ":=[应发]-[d4]" }, { "d1", ":= [基本工资] + [津贴]" }, { "d3", ":=[basewage]*0.1" },
                  { "d4", "扣款说明" }, { "d8", ":=1+1" } }, // no column: left out
        [&](std::string_view n) { return sheet.ColumnOf(n); });
    ASSERT_EQ(set.Ordered().size(), 3u);
    EXPECT_EQ(set.Ordered()[0].field, "d3");
    EXPECT_EQ(set.Ordered()[1].field, "d1");
    EXPECT_EQ(set.Ordered()[2].field, "d2");
    EXPECT_TRUE(set.IsFormulaColumn(2));
    EXPECT_FALSE(set.IsFormulaColumn(5));

    // d3 = 3000 * 0.1 = 300, d1 = 3000 + 300 = 3300, d2 = 3300 - (-200) = 3500. The old texts
    // "999" and "1" in formula columns must not enter any of these.
    sheet.cells = { { 1, "3000" }, { 2, "999" }, { 3, "1" }, { 4, "" }, { 5, "-200" } };
    sheet.Recalc(set);
    EXPECT_EQ(sheet.cells[4], "300.00");
    EXPECT_EQ(sheet.cells[3], "3300.00");
    EXPECT_EQ(sheet.cells[2], "3500.00"); // minus a negative deduction
    // A second pass changes nothing: one pass reached the fixed point.
    auto again = sheet.Recalc(set);
    for (const auto& r : again)
        EXPECT_EQ(r.error, FormulaError::None);
    EXPECT_EQ(sheet.cells[2], "3500.00");
    // A cell is one number or empty: text is never counted by its first digits.
    for (const char* base : { "1000元", "1,500", "￥1500", "三千", "1500 1" }) {
        SCOPED_TRACE(base);
        sheet.cells[1] = base;
        auto results = sheet.Recalc(set);
        EXPECT_EQ(results[0].error, FormulaError::NotANumber); // d3 reads the base alone
        // d1 reads the bad base itself and also the failed d3; the failed formula is what it
        // reports.
        EXPECT_EQ(results[1].error, FormulaError::FailedReference);
        EXPECT_EQ(results[2].error, FormulaError::FailedReference);
        EXPECT_EQ(sheet.cells[2], "");
    }
    // Blanks around a number are allowed: 1000 + 100 + 200 = 1300.
    sheet.cells[1] = " 1000 ";
    sheet.Recalc(set);
    EXPECT_EQ(sheet.cells[2], "1300.00");
}

TEST(WageFormulaSet, AnIntegerColumnGetsAWholeNumberOr32BitsOrFails)
{
    Sheet sheet { { "KEYID", "BaseWage", "d1", "d2" }, { "编号", "基本工资", "人数", "合计" }, {} };
    wage::CFormulaSet set;
    // The third member marks d1 as an integer column; d2 leaves it out and keeps its two decimals.
    set.Build({ { "d1", ":=[基本工资]/1000", true }, { "d2", ":=[人数]+0.5" } },
        [&](std::string_view n) { return sheet.ColumnOf(n); });
    // A base and the two cells expected from it. 11999.996 / 1000 = 11.999996 becomes 12.00 in
    // cents and so passes as 12, while 12.5 is refused, not rounded. The reader sees the whole
    // number: 12 + 0.5 = 12.50. The limits are those of a signed 32-bit integer, and one step past
    // either of them fails.
    struct
    {
        const char* base;
        const char* whole; // d1
        const char* reader; // d2, reading d1
        FormulaError error;
    } const cases[] = {
        { "12000", "12", "12.50", FormulaError::None },
        { "11999.996", "12", "12.50", FormulaError::None }, // rounded as money first
        { "-3000", "-3", "-2.50", FormulaError::None },
        { "12500", "", "", FormulaError::NotWhole },
        { "2147483647000", "2147483647", "2147483647.50", FormulaError::None },
        { "2147483648000", "", "", FormulaError::NotWhole },
        { "-2147483648000", "-2147483648", "-2147483647.50", FormulaError::None },
        { "-2147483649000", "", "", FormulaError::NotWhole },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // The stale texts show that a failing formula empties its cell instead of leaving the old
        // amount there.
        sheet.cells = { { 1, c.base }, { 2, "stale" }, { 3, "stale" } };
        auto results = sheet.Recalc(set);
        EXPECT_EQ(results[0].error, c.error);
        EXPECT_EQ(sheet.cells[2], c.whole);
        EXPECT_EQ(sheet.cells[3], c.reader);
    }
}

TEST(WageFormulaSet, CyclesFailWithoutComputingAndTheirReadersFailToo)
{
    Sheet sheet { { "KEYID", "d1", "d2", "d3", "d4", "d5" }, { "编号", "甲", "乙", "丙", "丁", "戊" }, {} };
    wage::CFormulaSet set;
    // d1 and d2 read each other and d3 reads itself, so these three are the cycles. d4 only reads
    // into one and is not part of it, so it gets the error of a reader.
    set.Build({ { "d1", ":=[乙]+1" }, { "d2", ":=[甲]*2" }, { "d3", ":=[d3]+1" }, // itself
                  { "d4", ":=[甲]+[戊]" }, // reads a cycle
                  { "d5", ":=[未知]" } },
        [&](std::string_view n) { return sheet.ColumnOf(n); });
    // The errors are known after Build, before any row is computed, and the failed formulas stay
    // in the ordered list. That is why Recalc below can still clear their cells.
    std::map<std::string, FormulaError> errors;
    for (const auto& f : set.Ordered())
        errors[f.field] = f.error;
    EXPECT_EQ(errors["d1"], FormulaError::Cycle);
    EXPECT_EQ(errors["d2"], FormulaError::Cycle);
    EXPECT_EQ(errors["d3"], FormulaError::Cycle);
    EXPECT_EQ(errors["d4"], FormulaError::FailedReference);
    EXPECT_EQ(errors["d5"], FormulaError::UnknownReference);
    sheet.cells = { { 1, "5" }, { 2, "6" }, { 3, "7" }, { 4, "8" }, { 5, "9" } };
    sheet.Recalc(set);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(sheet.cells[c], "") << c;
}

TEST(WageFormulaSet, AFormulaFailingOnARowFailsItsReadersOnThatRow)
{
    Sheet sheet { { "KEYID", "a", "b", "q", "r" }, { "", "A", "B", "Q", "R" }, {} };
    wage::CFormulaSet set;
    set.Build(
        { { "r", ":=[q]+1" }, { "q", ":=[a]/[b]" } }, [&](std::string_view n) { return sheet.ColumnOf(n); });
    // q comes first in the results although r was defined first. 6 / 0 fails q, and r fails
    // because it reads q.
    sheet.cells = { { 1, "6" }, { 2, "0" }, { 3, "stale" }, { 4, "stale" } };
    auto results = sheet.Recalc(set);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error, FormulaError::DivisionByZero);
    EXPECT_EQ(results[1].error, FormulaError::FailedReference);
    EXPECT_EQ(sheet.cells[3], "");
    EXPECT_EQ(sheet.cells[4], "");
    // The failure belonged to the row's values, not to the set: with 4 the same set gives 6 / 4 =
    // 1.50 and 1.50 + 1 = 2.50.
    sheet.cells[2] = "4";
    sheet.Recalc(set);
    EXPECT_EQ(sheet.cells[3], "1.50");
    EXPECT_EQ(sheet.cells[4], "2.50");
}

// The fuzz entry over its seed corpus and random bytes biased to the language, each input
// quickly: no crash, no hang.
TEST(WageFormulaFuzz, SeedsAndRandomInputsRunQuickly)
{
    std::vector<std::string> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::EnvPath("BRINDO_SOURCE_DIR") + "/tests/fuzz/corpus/formula")) {
        // Binary mode keeps line ends and odd bytes of a seed exactly as they are stored.
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An empty or wrong folder must not pass as a tested corpus.
    ASSERT_GE(inputs.size(), 5u);
    // The fixed seed gives the same inputs on every run, so a failing one can be produced again.
    std::mt19937 rng(20);
    const std::string alphabet = "0123456789.eE+-*/()[] \t\r\n:=abcdefgh\x5D\xB9\xBB\xF9";
    for (int i = 0; i < 3000; ++i) {
        std::string s(rng() % 200, '\0');
        // About one byte in four is drawn from the whole byte range and the others from the
        // alphabet, so many inputs get past the first characters of the parser.
        for (char& c : s)
            c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        inputs.push_back(std::move(s));
    }
    // The first text goes over the length limit. The second stays below it with 4003 characters
    // but has far more than 64 signs, so only the depth limit can stop it.
    inputs.push_back(":=" + std::string(5000, '('));
    inputs.push_back(":=" + std::string(4000, '-') + "1");
    // The ten seconds are for all inputs together.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& s : inputs)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
