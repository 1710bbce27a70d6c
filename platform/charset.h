// Conversion between the Windows-1252 bytes that every stored text uses and UTF-8,
// which file-system names, the GUI and JSON output speak.
#pragma once

#include <string>
#include <string_view>

namespace floppex {

/// Windows-1252 bytes to UTF-8. The five undefined code points map to U+FFFD.
std::string cp1252ToUtf8(std::string_view text);
/// The same into out, which holds at least three bytes for each of text; returns the
/// number of bytes written.
std::size_t cp1252ToUtf8(std::string_view text, char* out);
/// One Windows-1252 byte of 0x80 or more as UTF-8 (two or three bytes) at out; returns
/// the end of what was written.
char* appendCp1252AsUtf8(unsigned char byte, char* out);

/// UTF-8 to Windows-1252; characters that Windows-1252 lacks, and malformed
/// sequences, become the replacement byte.
std::string utf8ToCp1252(std::string_view text, char replacement = '_');

} // namespace floppex
