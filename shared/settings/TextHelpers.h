#pragma once
// Small text helpers on GBK byte strings: the program folder, delimited texts, whole
// files and ASCII lower-casing.

#include <string>
#include <vector>

// The folder of the running program file in the system's text form, ending with the
// native separator '/'. Always 1.
int GetAppDir(std::string& dir);
std::string GetAppDir();

// Parts between separators; a trailing separator gives no empty last part.
int SplitString(const std::string& text, char separator, std::vector<std::string>& parts);
int JoinStrings(const std::vector<std::string>& parts, char separator, std::string& out);

// The whole file as text, cut at the first zero byte; 1 read, -1 (output unchanged) when
// the file cannot be opened. The path is in the system's form.
int ReadTextFile(const std::string& path, std::string& out);

// Lower-cases ASCII letters in place up to the first zero byte; returns that length.
int ToLowerAscii(std::string& text);
