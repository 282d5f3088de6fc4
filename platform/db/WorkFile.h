#pragma once
// Files a copy of the database is built in before it is whole. Each is created private
// (0600) and holds a lock while its copy runs; a run that is killed leaves its file behind,
// and the next copy into the same folder removes such leftovers, telling them from the
// files of copies still running by that lock.

#include <functional>
#include <string>
#include <string_view>

namespace db {

// A new file from a mkstemp pattern (XXXXXX at the end, the name is filled in), 0600 and
// locked against RemoveLeftovers; its descriptor, or -1 with errno set.
int CreateLockedFile(std::string& pattern);

// Removes the files of the folder whose names `isLeftover` accepts and that no running copy
// holds locked. Where the folder is not the program's own, `holdsMark` is asked too, once the
// file is open and locked (what it is given is the file's descriptor), so that only what a
// copy of ours left is taken.
void RemoveLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftover,
                     const std::function<bool(int)>& holdsMark = {});

// A private file in the program's work folder on the account's own disk (see
// sys::UserWorkFolder), removed when the object goes.
class WorkFile
{
public:
    WorkFile() = default;
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Makes the empty file; false with error set.
    bool Create(std::string& error);
    const std::string& Path() const { return m_strPath; }
    int Descriptor() const { return m_fd; }

private:
    std::string m_strPath;
    int m_fd = -1;
};

} // namespace db
