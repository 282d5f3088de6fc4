#pragma once
// Whether a database file's structure is whole: every page the header counts is there and
// is used exactly once. A check of named tables walks their trees from the root and never
// sees a page the tree lost its link to (a stale interior page, as a copy taken during a
// write or a lost write leaves): the rows under it are simply gone. Only an account of
// every page of the file notices that.

#include <functional>
#include <string>

struct sqlite3;

namespace db {

// Accounts for each page of the open file at nativePath once: the pages of every tree the
// file's schema names (tables and indexes alike, the restore's or not, and the schema's
// own), the free list, the pointer-map pages of an auto-vacuum file and the lock-byte page
// of a file past 1 GiB. Pages are only walked, never decoded as rows, so no expression of
// the file is computed; the time is linear in the file's size and the memory one bit a page.
// False with `damage` saying what is wrong (GBK) when a page is missing, unused, used twice
// or not what its user takes it for, or when keepGoing (asked now and then) says stop.
bool AccountForEveryPage(sqlite3* db, const std::string& nativePath, const std::function<bool()>* keepGoing,
                         std::string& damage);

} // namespace db
