#pragma once
// Opening a web address and starting a program through the window layer's hooks (so tests
// answer them), falling back to the desktop's browser and a detached process.

#include <string>
#include <vector>

// Only http and https addresses open; false for anything else or when nothing opened.
bool OpenWebAddress(const std::string& gbkUrl);
// Starts the program (absolute native path) with the arguments, without a shell; false
// when it did not start.
bool StartProgram(const std::string& nativePath, const std::vector<std::string>& args);
