#pragma once
// The plug-in's parameter text in query-string form ("UserName=%D5%C5"): split into
// name/value pairs, values percent-decoded. The main program encodes every byte that is
// not a letter or digit, so the quirks kept below ("a&b=1" names a pair "a&b") never meet
// its own texts.

#include <memory>
#include <string>
#include <vector>

class CQueryParser
{
public:
    struct Pair
    {
        std::string name;
        std::string value;
        std::string extra; // stays empty
    };

    CQueryParser();
    virtual ~CQueryParser();

    // Splits at the first "?" (none: path and query are the whole text) and cuts the query
    // into pairs; the number of pairs.
    int Parse(const std::string& text);
    // The value of the first pair whose name equals the given one, ASCII case ignored;
    // null when there is none.
    const char* GetValue(const std::string& name) const;
    void Clear();

    std::vector<std::unique_ptr<Pair>> m_arrPairs;
    std::string m_strText;
    std::string m_strPath;
    std::string m_strQuery;
};

// "+" is a blank, "%hh" the byte hh, a "%" without two hex digits is dropped. A decoded NUL
// ends the value, as it would end any C text the value reaches. Null input gives null;
// otherwise the result is stored in out and returned.
const char* UrlDecode(std::string& out, const char* input);
