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

/// Appends text with its control characters (0x00 to 0x1F and 0x7F) written as \xHH, so
/// that a name or comment from a disk, shown on a terminal or written into a text file,
/// cannot move the cursor, retitle the window or clear the screen. Byte by byte: for
/// Windows-1252 text (whose 0x80 to 0x9F are characters) and for UTF-8 alike.
void appendEscapedControls(std::string& out, std::string_view text);
/// The same as a string.
std::string escapeControls(std::string_view text);
/// UTF-8 text with its C0 controls, DEL and C1 controls (U+0080 to U+009F) escaped the same
/// way (a C1 control as \xHH of its code point), for texts that come from the file system.
std::string escapeControlsUtf8(std::string_view utf8);

} // namespace floppex
