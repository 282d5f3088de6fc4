#pragma once
// The formula columns of one wage sheet: parsed once when the view loads its column
// definitions, references resolved to grid columns, and put in dependency order so one
// pass over a row computes every formula after the formulas it reads. Formulas on a
// dependency cycle (a self-reference included) never compute: they fail with "循环引用".

#include "plugins/payrill/WageFormula.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wage {

class CFormulaSet
{
public:
    struct Definition
    {
        std::string field; // FieldName
        std::string description; // CustomizeField.Description
        bool whole = false; // an integer column: the result must be a whole number of 32 bits
    };
    struct Formula
    {
        std::string field;
        int column = -1; // the formula's own grid column
        bool whole = false;
        ParsedFormula parsed;
        std::vector<int> refColumns; // per parsed.references; -1 unknown
        FormulaError error = FormulaError::None; // known before any row is seen
    };
    struct Result
    {
        const Formula* formula;
        FormulaError error; // None: text holds the result
        std::string text; // empty on failure
    };

    // columnOf gives the grid column of a field name or caption (-1 none). Definitions
    // that are not formulas, and formulas without a column, are left out.
    void Build(
        const std::vector<Definition>& definitions, const std::function<int(std::string_view)>& columnOf);

    bool Empty() const { return m_ordered.empty(); }
    bool IsFormulaColumn(int column) const;
    // Formulas in the order they are computed (ties: definition order).
    const std::vector<Formula>& Ordered() const { return m_ordered; }

    // Every formula of one row, in order; cell gives the row's text of a column. A
    // formula reads the results computed before it (their rounded text), not the stale
    // cells. A referenced cell is empty (0) or one number, blanks around it ignored: text
    // such as "1,500" or "1000元" fails the formula rather than count by its first digits.
    // A result in an integer column is written without decimals.
    std::vector<Result> Compute(const std::function<std::string(int column)>& cell) const;

private:
    std::vector<Formula> m_ordered;
};

} // namespace wage
