#include "shared/db/CsvReader.h"

#include "platform/text/Gbk.h"

#include <sys/stat.h>

#include <algorithm>

CCsvReader::~CCsvReader()
{
    Close();
}

int CCsvReader::Open(std::string_view path)
{
    Close();
    std::string native = text::NativePath(path);
    m_pFile = std::fopen(native.c_str(), "rbe");
    if (!m_pFile)
        return 0;
    struct stat st;
    m_nLength = fstat(fileno(m_pFile), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    m_nPosition = 0;
    m_nLine = 0;
    m_nOpenQuoteLine = 0;
    // The mark is the only sign of UTF-8: without it the file is GBK, as it always was.
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    char head[3] = {};
    m_bUtf8 = std::fread(head, 1, 3, m_pFile) == 3 && std::equal(head, head + 3, kBom);
    if (m_bUtf8)
        m_nPosition = 3;
    else
        std::rewind(m_pFile);
    return 1;
}

void CCsvReader::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

bool CCsvReader::ReadLine(std::string& line)
{
    line.clear();
    if (!m_pFile)
        return false;
    int c;
    bool any = false;
    while ((c = getc_unlocked(m_pFile)) != EOF) {
        any = true;
        ++m_nPosition;
        if (c == '\n')
            break;
        // CR anywhere is dropped, so "\r\n" and "\n" both end a line.
        if (c != '\r')
            line += static_cast<char>(c);
    }
    if (any)
        ++m_nLine;
    return any;
}

int CCsvReader::ReadRecord(std::vector<std::string>& fields)
{
    // UTF-8 never uses an ASCII byte inside a character, so records split alike in both
    // encodings; only the finished fields are converted.
    int count = ReadRawRecord(fields);
    m_bUnreadable = false;
    m_nNulField = 0;
    for (size_t i = 0; i < fields.size() && !m_nNulField; ++i)
        if (fields[i].find('\0') != std::string::npos)
            m_nNulField = i + 1;
    if (m_bUtf8)
        for (std::string& field : fields) {
            std::string gbk;
            if (text::Utf8ToGbk(field, gbk)) {
                field = std::move(gbk);
            } else {
                // Bytes that are not UTF-8 name no characters: shown with stand-ins, and
                // the record is marked so that importers refuse it.
                m_bUnreadable = true;
                field = text::FromUtf8Lenient(field);
            }
        }
    return count;
}

std::string CCsvReader::Refusal() const
{
    // First, since it alone also says that records after this one went unread.
    if (m_nOpenQuoteLine)
        return "第 " + std::to_string(m_nOpenQuoteLine) + " 行开始的引号没有结束，其后的 " +
               std::to_string(m_nLinesInQuote) + " 行没有导入。";
    if (m_bTooWide)
        return "字段多于 " + std::to_string(kMaxFields) + " 个。";
    if (m_bUnreadable)
        return "含有不是 UTF-8 的文字 (文件以 UTF-8 标记开头)。";
    if (m_nNulField)
        return "第 " + std::to_string(m_nNulField) + " 个字段含有空字符 (NUL)。";
    return {};
}

int CCsvReader::ReadRawRecord(std::vector<std::string>& fields)
{
    fields.clear();
    m_bTooWide = false;
    m_nOpenQuoteLine = 0;
    long long quoteLine = 0;
    bool inQuote = false;
    bool atFieldStart = true;
    std::string field;
    std::string line;
    auto keep = [&] {
        if (fields.size() < kMaxFields)
            fields.push_back(std::move(field));
        else
            m_bTooWide = true;
        field.clear();
    };
    while (ReadLine(line)) {
        const size_t n = line.size();
        for (size_t i = 0; i < n; ++i) {
            char c = line[i];
            if (!inQuote) {
                if (c == m_chQuote && atFieldStart) {
                    inQuote = true;
                    quoteLine = m_nLine;
                    atFieldStart = false;
                } else if (c == m_chSeparator) {
                    keep();
                    atFieldStart = true;
                } else {
                    field += c;
                    atFieldStart = false;
                }
                continue;
            }
            if (c == m_chQuote) {
                if (i + 1 == n) {
                    keep();
                    return static_cast<int>(fields.size());
                }
                if (line[i + 1] == m_chSeparator) {
                    keep();
                    ++i;
                    inQuote = false;
                    atFieldStart = true;
                    continue;
                }
                // A doubled quote inside a quoted field is one quote, so what the exporter
                // wrote reads back unchanged.
                if (line[i + 1] == m_chQuote) {
                    field += c;
                    ++i;
                    continue;
                }
            }
            field += c;
        }
        if (!inQuote) {
            keep();
            return static_cast<int>(fields.size());
        }
        field += "\r\n"; // the quoted field goes on in the next line
    }
    if (!inQuote)
        return 0; // the end of the file, no record begun
    // The file ended inside a quoted field, most likely one whose closing quote is missing.
    // The record is not whole: it is handed out as read, never as if it were, and marked.
    m_nOpenQuoteLine = quoteLine;
    m_nLinesInQuote = m_nLine - quoteLine;
    field.resize(field.size() - 2); // the break added after its last line
    keep();
    return static_cast<int>(fields.size());
}
