#pragma once
// The arithmetic of formula columns: a description ":=" + expression over the row's other
// cells, e.g. ":=[基本工资]+[津贴]-[扣款]". Pure code, no window or database, so it can be
// tested and fuzzed on its own.
//
// Expressions: decimal numbers (C locale), references "[name]" to a column by field name
// or caption, + - * / with the usual precedence, left to right, unary signs, parentheses,
// blanks anywhere between tokens. Text is GBK: a double-byte character inside a name is
// taken whole, so a trail byte 0x5D never ends the name. A referenced cell's value enters
// as a number and is never read again as formula text, so no cell can grow a formula.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wage {

enum class FormulaError {
    None,
    Syntax,
    UnknownReference,
    DivisionByZero,
    NotFinite,
    TooDeep,
    TooLong,
    Cycle,
    FailedReference,
    NotANumber, // a referenced cell holds text that is not one number
    NotWhole, // the result does not fit the formula's integer column
};

// The user's words for a failure, shown with the column's caption.
const char* FormulaErrorText(FormulaError error);

// Limits that keep any description, however made, cheap to parse and evaluate.
constexpr size_t kMaxExpressionBytes = 4096;
constexpr int kMaxNesting = 64; // parentheses and unary signs together

// The expression of a formula field's description (":=" and at least one byte more).
bool IsFormulaDescription(std::string_view description, std::string_view* pExpression = nullptr);

// An expression compiled once into postfix steps; evaluated for every row.
struct ParsedFormula
{
    enum class Op : unsigned char { Number, Reference, Negate, Add, Subtract, Multiply, Divide };
    struct Step
    {
        Op op;
        double number = 0; // Number
        size_t reference = 0; // Reference: index into references
    };
    FormulaError error = FormulaError::None;
    std::vector<Step> steps;
    std::vector<std::string> references; // distinct names, in order of first use
};

ParsedFormula ParseFormula(std::string_view expression);

struct FormulaValue
{
    FormulaError error = FormulaError::None;
    double value = 0;
    bool ok() const { return error == FormulaError::None; }
};

// Gives the value of parsed.references[index]; false when the name is unknown.
using ReferenceResolver = std::function<bool(size_t index, double& value)>;

// A result is an amount: from kMoneyLimit on its cents are not exact, so it fails as
// NotFinite rather than be stored rounded to other digits.
FormulaValue EvalFormula(const ParsedFormula& parsed, const ReferenceResolver& resolver);
// An expression without references (a reference is an unknown name).
FormulaValue EvalExpression(std::string_view expression);

// The cell text of a result: two decimals rounded as money, never "-0.00".
std::string FormatResult(double value);

} // namespace wage
