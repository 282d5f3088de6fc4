#pragma once
// The "合计" of an order or purchase line.

#include <string>

// Carriage + quantity × price, "%.2f". Price and carriage count as 0 when they are no
// number, and so does a quantity that is no whole number.
std::string LineTotal(const std::string& price, const std::string& quantity, const std::string& carriage);
