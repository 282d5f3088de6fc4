/*
 * Orders a sheet's formula columns by what they read and computes them for one row at a time.
 * Build parses the definitions, maps references to columns, sorts the formulas and marks those
 * that cannot be computed. Compute then needs a single pass over m_ordered, taking values from
 * earlier results or from the row's cells. It changes no member, so one Build serves many rows.
 */
#include "plugins/payrill/WageFormulaSet.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace wage {

void CFormulaSet::Build(
    const std::vector<Definition>& definitions, const std::function<int(std::string_view)>& columnOf)
{
    std::vector<Formula> all;
    for (const Definition& d : definitions) {
        std::string_view expression;
        if (!IsFormulaDescription(d.description, &expression))
            continue;
        Formula f;
        f.field = d.field;
        f.whole = d.whole;
        f.column = columnOf(d.field);
        if (f.column < 0)
            continue;
        f.parsed = ParseFormula(expression);
        f.error = f.parsed.error;
        for (const std::string& name : f.parsed.references) {
            const int c = columnOf(name);
            // Pushed even when -1, because Compute looks columns up by the parser's reference
            // index and the two lists must stay parallel.
            f.refColumns.push_back(c);
            if (c < 0 && f.error == FormulaError::None)
                f.error = FormulaError::UnknownReference;
        }
        all.push_back(std::move(f));
    }

    // Edges: the formula owning a referenced column comes before the reader.
    const size_t n = all.size();
    std::map<int, size_t> byColumn;
    for (size_t i = 0; i < n; ++i)
        byColumn.emplace(all[i].column, i);
    std::vector<std::vector<size_t>> readers(n);
    std::vector<int> pending(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> sources;
        for (int c : all[i].refColumns) {
            // An unknown reference's -1 finds nothing here, since formulas without a column were
            // left out above.
            auto it = byColumn.find(c);
            if (it != byColumn.end()
                && std::find(sources.begin(), sources.end(), it->second) == sources.end())
                sources.push_back(it->second);
        }
        // Sources are distinct even when a field name and a caption lead to the same column. Each
        // reader is thus listed once per source, and pending reaches 0 exactly when all its
        // sources are placed.
        for (size_t s : sources)
            readers[s].push_back(i);
        pending[i] = static_cast<int>(sources.size());
    }

    // Kahn's order, always taking the earliest ready definition.
    std::vector<bool> done(n, false);
    std::vector<size_t> order;
    for (bool progress = true; progress;) {
        progress = false;
        // The scan restarts from 0 after each pick. With A reading C, and B and C reading no
        // formula, the definitions A, B, C come out as B, C, A.
        for (size_t i = 0; i < n; ++i) {
            if (done[i] || pending[i] != 0)
                continue;
            done[i] = true;
            order.push_back(i);
            for (size_t r : readers[i])
                --pending[r];
            progress = true;
            break;
        }
    }
    // What is left stands on a cycle or reads one; a formula that reaches itself is a member.
    for (size_t i = 0; i < n; ++i) {
        if (done[i])
            continue;
        // Walks from formula i to its readers and their readers. If A and B read each other and C
        // reads A, then A and B get Cycle and C gets FailedReference.
        std::vector<bool> seen(n, false);
        std::vector<size_t> stack(readers[i].begin(), readers[i].end());
        bool member = false;
        while (!stack.empty() && !member) {
            size_t k = stack.back();
            stack.pop_back();
            if (k == i)
                member = true;
            else if (!seen[k]) {
                seen[k] = true;
                stack.insert(stack.end(), readers[k].begin(), readers[k].end());
            }
        }
        if (all[i].error == FormulaError::None)
            all[i].error = member ? FormulaError::Cycle : FormulaError::FailedReference;
        // Appended with its error set, so Compute still reports it but never evaluates it; its
        // place among the others does not matter.
        order.push_back(i);
    }

    // Results point at the formulas in m_ordered, so those from before a Build must not be used
    // after it.
    m_ordered.clear();
    for (size_t i : order)
        m_ordered.push_back(std::move(all[i]));
}

bool CFormulaSet::IsFormulaColumn(int column) const
{
    return std::any_of(
        m_ordered.begin(), m_ordered.end(), [&](const Formula& f) { return f.column == column; });
}

std::vector<CFormulaSet::Result> CFormulaSet::Compute(
    const std::function<std::string(int column)>& cell) const
{
    std::vector<Result> results;
    // Needed for more than speed: computed holds pointers into results, and a reallocation during
    // push_back would leave them dangling.
    results.reserve(m_ordered.size());
    std::map<int, const Result*> computed; // formula column -> its result in this pass
    for (const Formula& f : m_ordered) {
        Result r { &f, f.error, {} };
        for (int c : f.refColumns) {
            auto it = computed.find(c);
            if (r.error == FormulaError::None && it != computed.end()
                && it->second->error != FormulaError::None)
                r.error = FormulaError::FailedReference;
        }
        if (r.error == FormulaError::None) {
            // EvalFormula reports a refused cell as UnknownReference; this flag lets the result
            // say NotANumber instead.
            bool notNumber = false;
            FormulaValue v = EvalFormula(f.parsed, [&](size_t index, double& value) {
                const int c = f.refColumns[index];
                auto it = computed.find(c);
                // Later formulas count with the digits shown: 10/3 passes on as 3.33, and three
                // times that is 9.99, not 10.00.
                const std::string shown = it != computed.end() ? it->second->text : cell(c);
                notNumber = !text::ReadNumber(shown, value);
                return !notNumber;
            });
            r.error = notNumber ? FormulaError::NotANumber : v.error;
            if (v.ok())
                r.text = FormatResult(v.value);
            if (v.ok() && f.whole) {
                // Rounded as money first, so 1233.999 is 1234 and 1234.5 stays refused.
                double rounded = 0;
                // "1234.00" is cut to "1234"; "2147483648.00" is whole but beyond 32 bits and
                // refused.
                if (r.text.ends_with(".00") && text::ParseDouble(r.text, rounded)
                    && rounded >= -2147483648.0 && rounded <= 2147483647.0)
                    r.text.resize(r.text.size() - 3);
                else
                    r.error = FormulaError::NotWhole;
            }
            if (r.error != FormulaError::None)
                r.text.clear();
        }
        results.push_back(std::move(r));
        computed[f.column] = &results.back();
    }
    return results;
}

} // namespace wage
