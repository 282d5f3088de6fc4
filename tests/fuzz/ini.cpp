// The settings document: any file loads, every value reads back, and a saved copy loads.
#include "shared/settings/IniDocument.h"
#include "tests/fuzz/FuzzTarget.h"

#include <fstream>
#include <vector>

// Puts the input through a scratch file into one document, reads each listed key as text and as a
// number, then saves and reloads through a second document. Only the key added before saving is
// compared; the input's own values are read and dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchDir() + "in.ini";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before Load opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    CIniDocument doc;
    doc.Load(path);
    std::vector<std::string> sections;
    doc.GetSectionNames(sections);
    for (const std::string& section : sections) {
        std::vector<std::string> keys;
        doc.GetKeyNames(section, &keys);
        for (const std::string& key : keys) {
            (void)doc.GetString(section, key);
            (void)doc.GetInt(section, key);
        }
    }
    doc.SetString("Fuzz", "Key", "value");
    const std::string copy = fuzz::ScratchDir() + "copy.ini";
    // A failed save ends the run without a complaint.
    if (doc.Save(copy)) {
        CIniDocument again;
        fuzz::Require(again.Load(copy) != 0, "a saved settings file loads");
        const char* value = again.GetString("Fuzz", "Key");
        fuzz::Require(value && std::string(value) == "value", "a value set and saved reads back");
    }
    return 0;
}
