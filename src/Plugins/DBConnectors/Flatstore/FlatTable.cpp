#include "FlatTable.h"

#include <algorithm>
#include <numeric>

namespace {

std::vector<std::string> SplitAtTabs(const std::string& line)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        pieces.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return pieces;
        start = tab + 1;
    }
}

bool IsControl(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

bool BreaksCells(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// Appends text, with any TAB, CR or LF turned into a blank.
void AppendClean(std::string& out, const std::string& text, bool& replaced)
{
    for (char c : text) {
        if (BreaksCells(c)) {
            out += ' ';
            replaced = true;
        } else {
            out += c;
        }
    }
}

// How wide a record is without its trailing empty cells, as if its trailing
// TABs had been removed: a line without any text still counts one cell.
size_t FilledCells(const std::vector<std::string>& cells)
{
    size_t n = cells.size();
    while (n > 1 && cells[n - 1].empty())
        --n;
    return n;
}

}  // namespace

int FlatTable::Find(const std::string& name) const
{
    auto it = std::find(Header.begin(), Header.end(), name);
    return it == Header.end() ? -1 : static_cast<int>(it - Header.begin());
}

int FlatTable::Add(const std::string& name)
{
    const int index = Find(name);
    if (index >= 0)
        return index;
    Header.push_back(name);
    return static_cast<int>(Header.size()) - 1;
}

const std::string& FlatTable::Cell(size_t record, int column) const
{
    static const std::string empty;
    const std::vector<std::string>& cells = Records[record];
    return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[column] : empty;
}

bool FitsInCell(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), BreaksCells);
}

FlatTable ParseTable(const std::string& text)
{
    static const std::string bom = "\xEF\xBB\xBF";
    FlatTable table;
    bool haveHeader = false;
    size_t start = 0;
    if (text.compare(0, bom.size(), bom) == 0) {
        table.Bom = true;
        start = bom.size();
    }
    size_t widest = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!haveHeader) {
            haveHeader = true;
            // An empty name stays a column, so that the cells after it keep
            // their places.
            table.Header = SplitAtTabs(line);
            continue;
        }
        // A line with a cell for every column, as this connector writes it,
        // is taken as it stands: its last cell may end in a control byte.
        // Other writers' lines lose their trailing TABs, CRs and the like.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells = SplitAtTabs(line);
        if (cells.size() != table.Header.size()) {
            while (!line.empty() && IsControl(line.back()))
                line.pop_back();
            cells = SplitAtTabs(line);
        }
        if (cells.size() > table.Header.size()) {
            if (cells.size() == 1 && cells[0].empty())  // an empty record of a table without columns
                cells.clear();
            else
                throw TableFormatError(table.Header);
        }
        widest = std::max(widest, FilledCells(cells));
        table.Records.push_back(std::move(cells));
    }
    // Spreadsheets pad the header with TABs: names nobody fills are no columns.
    while (table.Header.size() > widest && table.Header.back().empty())
        table.Header.pop_back();
    return table;
}

void SortColumns(FlatTable& table, const KeyColumns& keys)
{
    auto rank = [&keys](const std::string& name) {
        if (name == keys.Picture)
            return 0;
        if (name == keys.Animal)
            return 1;
        if (name == keys.PatImage)
            return 2;
        return (name.empty() ? 0 : static_cast<unsigned char>(name[0])) + 3;
    };
    std::vector<size_t> order(table.Header.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rank(table.Header[a]) < rank(table.Header[b]); });

    std::vector<std::string> header;
    for (size_t i : order)
        header.push_back(table.Header[i]);
    for (size_t r = 0; r < table.Records.size(); ++r) {
        std::vector<std::string> cells;
        for (size_t i : order)
            cells.push_back(table.Cell(r, static_cast<int>(i)));
        table.Records[r] = std::move(cells);
    }
    table.Header = std::move(header);
}

std::string FormatTable(const FlatTable& table, const std::function<void(const std::string&)>& replaced)
{
    std::string out = table.Bom ? "\xEF\xBB\xBF" : "";
    for (size_t c = 0; c < table.Header.size(); ++c) {
        if (c)
            out += '\t';
        bool bad = false;
        AppendClean(out, table.Header[c], bad);
        if (bad)
            replaced(table.Header[c]);
    }
    out += '\n';
    for (size_t r = 0; r < table.Records.size(); ++r) {
        for (size_t c = 0; c < table.Header.size(); ++c) {
            if (c)
                out += '\t';
            bool bad = false;
            AppendClean(out, table.Cell(r, static_cast<int>(c)), bad);
            if (bad)
                replaced(table.Header[c]);
        }
        out += '\n';
    }
    return out;
}
