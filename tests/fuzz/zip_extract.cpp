// An update package from the network: every entry is listed and extracted into a staging
// folder, and nothing may appear outside that folder.
#include "tests/fuzz/FuzzTarget.h"
#include "updater/ZipExtractor.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path scratch = fuzz::ScratchDir();
    const fs::path package = scratch / "package.zip";
    const fs::path stage = scratch / "stage";
    // Files extracted from an earlier input would otherwise be checked as if this one had made
    // them.
    fs::remove_all(stage);
    fs::create_directories(stage);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // extractor opens the package.
    std::ofstream(package, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), size);
    {
        CZipExtractor zip;
        if (zip.Open(package.string())) {
            int entries = 0;
            // At most 1000 entries are taken, which bounds the time one input can use.
            for (bool more = zip.GoToFirstEntry(); more && entries < 1000;
                 more = zip.GoToNextEntry(), ++entries) {
                ZipEntryInfo info;
                if (zip.GetEntryInfo(info))
                    zip.ExtractEntry(stage.string() + "/", false);
            }
        }
    }
    // An entry named "../x" that got out of the stage would land here, next to the package.
    for (const auto& entry : fs::directory_iterator(scratch))
        fuzz::Require(
            entry.path() == package || entry.path() == stage, "nothing is written beside the staging folder");
    // The iterator does not follow directory links, and is_symlink looks at the entry itself, not
    // its target.
    for (const auto& entry : fs::recursive_directory_iterator(stage))
        fuzz::Require(!entry.is_symlink(), "no link is made inside the staging folder");
    return 0;
}
