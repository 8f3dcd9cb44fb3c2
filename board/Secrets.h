// Keys, lease tokens and digests: random hex from the kernel, SHA-256 in hex.
#pragma once

#include <cstddef>
#include <string>

namespace Secrets {

// 2 * bytes hex digits from getrandom().
std::string randomHex(size_t bytes);
std::string sha256Hex(const std::string& bytes);
// Compares two strings in a time that does not depend on where they differ.
bool sameText(const std::string& a, const std::string& b);

} // namespace Secrets
