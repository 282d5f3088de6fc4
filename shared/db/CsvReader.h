#pragma once
// Reads a CSV file (GBK text, "," separated, '"' quoted, first line the column names) one
// record at a time. A file that starts with the UTF-8 byte-order mark (what spreadsheets
// write as "CSV UTF-8") is read as UTF-8 and its fields handed out as GBK; a field that is
// not UTF-8 marks its record. A quoted field may span lines; its line breaks read as "\r\n".
// It also tells how far into the file it has read, for progress display. A record keeps at
// most kMaxFields fields, far more than any table has columns, so one very wide line cannot
// take the memory: the rest of such a record is read past and the record is marked. A
// quoted field still open at the end of the file has swallowed every line after its opening
// quote: that record is handed out whole, with the open field as read, and marked, so that
// importers refuse it and tell how much of the file it took.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CCsvReader
{
public:
    CCsvReader() = default;
    virtual ~CCsvReader();
    CCsvReader(const CCsvReader&) = delete;
    CCsvReader& operator=(const CCsvReader&) = delete;

    int Open(std::string_view path); // path in the system's form; nonzero when opened
    void Close();
    static constexpr size_t kMaxFields = 1024;

    // The fields of the next record; their number, 0 at the end of the file.
    int ReadRecord(std::vector<std::string>& fields);
    // Why importers refuse the record just read (and go on with the next); empty when they
    // need not. Too wide: more than kMaxFields fields, only the first ones kept. Unreadable:
    // in a file marked as UTF-8, a field with bytes that are not UTF-8, whose text then
    // carries stand-ins. A NUL byte in a field: no text holds one, and the engines would
    // keep the value cut there or whole, each its own way. A quote left open: the record
    // ran to the end of the file, and the lines after its quote were never read as records.
    std::string Refusal() const;
    // The record just read ended the file inside a quoted field (also true of a heading
    // line that did, which leaves no records to import).
    bool EndedInOpenQuote() const { return m_nOpenQuoteLine > 0; }

    long long GetPosition() const { return m_nPosition; } // bytes consumed so far
    long long GetLength() const { return m_nLength; } // file size when opened

    char m_chQuote = '"';
    char m_chSeparator = ',';

private:
    bool ReadLine(std::string& line);
    int ReadRawRecord(std::vector<std::string>& fields); // fields in the file's encoding

    std::FILE* m_pFile = nullptr;
    bool m_bUtf8 = false;
    long long m_nPosition = 0;
    long long m_nLength = 0;
    long long m_nLine = 0; // lines read so far
    long long m_nOpenQuoteLine = 0; // the line of a quote still open at the end; 0 for none
    long long m_nLinesInQuote = 0; // lines after that one, taken into the open field
    bool m_bTooWide = false;
    bool m_bUnreadable = false;
    size_t m_nNulField = 0; // the first field holding a NUL byte, from 1; 0 for none
};
