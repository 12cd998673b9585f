#pragma once
// The tab-separated table of animal data as text: one header line of column
// names, one line per record, TAB between cells. No quoting exists, so a TAB
// or line break inside a name or value cannot be kept.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct FlatTable {
    std::vector<std::string> Header;
    // One entry per record; a record may hold fewer cells than the header
    // has columns, the missing ones are empty.
    std::vector<std::vector<std::string>> Records;
    // The file began with a UTF-8 byte-order mark, as spreadsheets write it;
    // it is written again.
    bool Bom = false;

    // The column's index, or -1.
    int Find(const std::string& name) const;
    // The column's index; a new name is appended to the header first.
    int Add(const std::string& name);
    // The cell, empty when the record has none there.
    const std::string& Cell(size_t record, int column) const;
};

// The three key columns, which go first in this order.
struct KeyColumns {
    std::string Picture;
    std::string Animal;
    std::string PatImage;
};

// A record with more cells than the header has columns.
class TableFormatError : public std::exception {
public:
    explicit TableFormatError(std::vector<std::string> header) : Header(std::move(header)) {}
    const char* what() const noexcept override { return "too many cells"; }
    std::vector<std::string> Header;
};

// False when the text holds a TAB, CR or LF, which the file cannot keep.
bool FitsInCell(const std::string& text);

// Reads the file's text, past a byte-order mark. Empty lines are skipped (a
// lone CR of a CR LF line counts as empty); the first line is the header; a
// record's cells are split at TAB. A record with a cell for every column is
// read as written, but for trailing CRs; any other loses its trailing control
// characters first. A column without a name is kept where records hold cells for it, so
// that a table with an unnamed last column reads back as it was written;
// trailing empty names beyond every record's cells are dropped. Throws
// TableFormatError.
FlatTable ParseTable(const std::string& text);

// Key columns first (picture, animal, pattern image), then the others by
// their first byte; columns of equal rank keep their order. Cells move with
// their columns, and every record gets a cell for every column.
void SortColumns(FlatTable& table, const KeyColumns& keys);

// The file's text, LF line ends. A TAB, CR or LF inside a name or cell is
// written as a blank, and reported with the column's name.
std::string FormatTable(const FlatTable& table, const std::function<void(const std::string& column)>& replaced);
