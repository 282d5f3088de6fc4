// The CSV reader on any file: every record reads, the position only moves forward, a
// record with a NUL byte in a field is one the importers refuse, and so is a record whose
// quote stays open, which is the file's last.
#include "shared/db/CsvReader.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchDir() + "in.csv";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    CCsvReader reader;
    if (!reader.Open(path))
        return 0;
    std::vector<std::string> fields;
    long long last = reader.GetPosition();
    for (size_t records = 0; reader.ReadRecord(fields); ++records) {
        fuzz::Require(reader.GetPosition() > last, "every record consumes bytes");
        fuzz::Require(records <= size, "no more records than bytes");
        const bool nul = std::any_of(fields.begin(), fields.end(),
                                     [](const std::string& f) { return f.find('\0') != std::string::npos; });
        fuzz::Require(!nul || !reader.Refusal().empty(), "a field with a NUL byte fails its record");
        if (reader.EndedInOpenQuote()) {
            fuzz::Require(!reader.Refusal().empty(), "a quote left open fails its record");
            fuzz::Require(reader.GetPosition() == reader.GetLength(), "a quote left open takes the rest of the file");
        }
        last = reader.GetPosition();
    }
    fuzz::Require(reader.GetPosition() <= reader.GetLength(), "the position stays inside the file");
    reader.Close();
    return 0;
}
