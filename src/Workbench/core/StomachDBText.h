#pragma once
// Text conversions of the pattern database file. Picture paths are UTF-8 in
// memory; in the file "&", the umlauts and "ß" stand as entities so that the
// file reads the same on systems whose paths are Windows-1252. Every other
// character travels as UTF-8 (and as \u escape in the file).

#include <string>
#include <utility>
#include <vector>

namespace bp {

// The 15 rows (letter, entity) in the order they are applied. The letters are
// UTF-8: rows 2 to 8 stand for the Windows-1252 reading of the UTF-8 bytes of
// an umlaut ("Ã¤" for C3 A4), rows 9 to 15 for the umlauts themselves.
const std::vector<std::pair<std::string, std::string>>& htmlEntities();

// Row by row, every occurrence left to right, without searching the inserted
// text again within the row.
std::string encodeHtmlEntities(std::string text);
// In one pass left to right, each entity of the table replaced by its letter:
// decodeHtmlEntities(encodeHtmlEntities(t)) == t for every text.
std::string decodeHtmlEntities(std::string text);

// Windows-1252 to UTF-8 and back; what has no counterpart (the undefined bytes
// 81 8D 8F 90 9D, characters outside the code page, invalid UTF-8) is dropped.
std::string latin1_to_utf8(const std::string& text);
std::string utf8_to_latin1(const std::string& text);

}  // namespace bp
