#pragma once
// Text as a Windows "Unicode" file holds it: UTF-16 after its byte-order mark.

#include <string>

namespace ferolin::testing {

inline std::string Utf16(const std::u16string& texto, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : texto) {
    const char alto = static_cast<char>(u >> 8);
    const char bajo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? alto : bajo;
    bytes += bigEndian ? bajo : alto;
  }
  return bytes;
}

}  // namespace ferolin::testing
