/*
 * Keeps an external animal database as a tab-separated text file, held in memory as a FlatTable.
 * Connect and SetDBFile load the file, and offer to create a table with the three key columns when
 * it does not exist. Each query first calls ReloadIfChanged, which rereads the file when its stamp
 * differs from the one taken at the last read, or when the last parse failed. Changes are made on
 * a copy of the table and go through Commit, which writes the whole file before the copy replaces
 * the table in memory. The key column names are read from the host's module settings on
 * construction and written back on destruction.
 */
#include "Flatstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "AtomicFile.h"
#include "ConnectorSupport.h"
#include "HelpFile.h"
#include "ILog.h"
#include "Properties.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"
#include "exceptions.h"
#include "optFlatstore.h"
#include "wxDisplayFile.h"

namespace {

// Passed with every log entry as its source.
const char* const Component = "Flatstore";

// The output goes into a fixed 64-byte buffer; snprintf cuts longer text short instead of
// overrunning it.
std::string Pointer(const char* format, const void* p)
{
    char text[64];
    std::snprintf(text, sizeof text, format, p);
    return text;
}

// The whole file through one descriptor.
std::string ReadWholeFile(int fd)
{
    std::string bytes;
    char buffer[65536];
    // A read of 0 bytes ends the file; EINTR is retried, and any other error throws with the
    // system's text.
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::strerror(errno));
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// ColumnIndex throws this for a name the header lacks.
std::runtime_error ColumnMissing(const std::string& name)
{
    return std::runtime_error(TrFormat("Column with name %s does not exist!", name));
}

// A name written with a blank in place of its TAB or line break would stand
// for another name (and a column name would never be found again).
std::string Unkeepable(const std::string& name)
{
    return TrFormat("The name '%s' holds a TAB or a line break, which the table file cannot keep!", name);
}

}  // namespace

// Without host settings each key column gets its translated default name.
Flatstore::Flatstore(IApp* app) : App(app)
{
    Columns.Picture = ModuleOption(app, "Database/colPicture", TranslateUtf8("Bildname"));
    Columns.Animal = ModuleOption(app, "Database/colAnimal", TranslateUtf8("Tiername"));
    Columns.PatImage = ModuleOption(app, "Database/colPatImg", TranslateUtf8("Musterdatei"));
}

// Writes back the current names, renames included. Errors are logged, not thrown, because a
// destructor must not throw.
Flatstore::~Flatstore()
{
    try {
        SetModuleOption(App, "Database/colPicture", Columns.Picture);
        SetModuleOption(App, "Database/colAnimal", Columns.Animal);
        SetModuleOption(App, "Database/colPatImg", Columns.PatImage);
    } catch (const std::exception& e) {
        if (ILog* log = HostLog(App))
            log->Error(e.what(), Component);
    }
}

std::string Flatstore::GetDescription() const
{
    return TranslateUtf8("This DBConnector stores information in a text-file.");
}

void Flatstore::DisplayHelp() const
{
    wxDisplayFile(ResolveHelpFile("Help/Flatstore Manual.pdf"));
}

// The database type is ignored; only the file counts.
void Flatstore::Connect(const std::string& file, DBTYPE)
{
    LoadTable(file);
}

void Flatstore::SetDBFile(const std::string& file, DBTYPE type)
{
    Connect(file, type);
}

// Size and modification time in nanoseconds: 5 s and 250 ns give 5000000250. The stamp only
// records the file; the read itself happens elsewhere.
Flatstore::FileStamp Flatstore::StampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.Valid = true;
    stamp.Size = static_cast<uint64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

Flatstore::FileStamp Flatstore::StampOf(const std::string& file)
{
    struct stat st;
    // A failed stat gives a default, invalid stamp.
    return stat(file.c_str(), &st) == 0 ? StampOf(st) : FileStamp();
}

void Flatstore::LoadTable(const std::string& file)
{
    // True means the file was read and the table replaced; false only for a missing file.
    if (ReadTable(file)) {
        DBFile = file;
        return;
    }
    // Only when connecting, and only for a file that is not there: one that
    // exists but cannot be read is reported, never replaced.
    if (!AskUserYesNo(App,
                      TrFormat("The file %s was not found. Should I create a new table file with that name?", file),
                      TranslateUtf8("Create a new table file")))
        throw file_not_found(file);
    // The new table has the key columns in the order Picture, Animal, PatImage and no records. It
    // is saved before DBFile and Table change, so a failed write leaves the old state.
    FlatTable fresh;
    fresh.Add(Columns.Picture);
    fresh.Add(Columns.Animal);
    fresh.Add(Columns.PatImage);
    SaveTable(file, fresh);
    DBFile = file;
    Table = std::move(fresh);
    LoadFailed = false;
    Loaded = FileStamp();
}

bool Flatstore::ReadTable(const std::string& file) const
{
    // Only ENOENT leads to the offer of a new table; every other open error throws.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw std::runtime_error(TrFormat("The table file %s cannot be read!", file) + "\n" + std::strerror(errno));
    }

    std::string bytes;
    FileStamp stamp;
    try {
        struct stat st;
        if (fstat(fd, &st) != 0)
            throw std::runtime_error(std::strerror(errno));
        // A directory or other non-regular file is refused with the text for EISDIR.
        if (!S_ISREG(st.st_mode))
            throw std::runtime_error(std::strerror(EISDIR));
        bytes = ReadWholeFile(fd);
        stamp = StampOf(st);
    } catch (const std::runtime_error& e) {
        close(fd);
        throw std::runtime_error(TrFormat("The table file %s cannot be read!", file) + "\n" + e.what());
    }
    close(fd);

    // Checked before parsing, so an Access file gets its own message instead of a format error.
    if (LooksLikeMSAccess(bytes))
        throw std::runtime_error(
            TrFormat("The file %s appears to be an MS Access file. Please choose the appropriate DBConnector!", file));

    FlatTable fresh;
    try {
        fresh = ParseTable(bytes);
    } catch (const TableFormatError& e) {
        // The table in memory no longer matches the file: saving it would
        // overwrite whatever the file holds now.
        if (DBFile.empty() || DBFile == file)
            LoadFailed = true;
        std::cout << "Columns: ";
        for (const std::string& name : e.Header)
            std::cout << name << ' ';
        std::cout << std::endl;
        throw std::runtime_error(TrFormat(
            "The table file %s has an invalid format.More columns were found than specified in the header!", file));
    }
    // Key columns come first after every read. Table and stamp change only after parse and sort
    // have both succeeded.
    SortColumns(fresh, Columns);
    Table = std::move(fresh);
    Loaded = stamp;
    LoadFailed = false;
    return true;
}

// With no file connected there is nothing to compare against.
void Flatstore::ReloadIfChanged() const
{
    if (DBFile.empty())
        return;
    // After a failed parse the file is read again on every call. Each query throws until the file
    // parses, so no change can be committed over it.
    if (!LoadFailed && StampOf(DBFile) == Loaded)
        return;
    // Gone while the program runs: an error, and the records held here stay;
    // a new table is offered only when connecting.
    if (!ReadTable(DBFile))
        throw file_not_found(DBFile);
}

// Unlike ReadTable, this creates missing parent directories. Cells that lose a TAB or line break
// are reported as warnings, and the text is handed to WriteFileAtomically in one piece.
void Flatstore::SaveTable(const std::string& file, const FlatTable& table)
{
    if (file.empty())
        throw std::runtime_error(TranslateUtf8("DBConnector: No database file specified!"));
    Log("Saving table to file " + file);
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    Log("Writing header");
    Log("Writing contents");
    const std::string text = FormatTable(table, [this](const std::string& column) {
        if (ILog* log = HostLog(App))
            log->Warning("A TAB or line break in column '" + column +
                             "' cannot be kept in the table file; it is written as a blank",
                         Component);
    });
    try {
        bp::WriteFileAtomically(file, text);
    } catch (const bp::io_error& e) {
        throw std::runtime_error(TrFormat("File %s cannot be opened for writing!", file) + "\n" + e.what());
    }
}

// Saving first means a failed write throws before the table in memory changes.
void Flatstore::Commit(FlatTable changed)
{
    SaveTable(DBFile, changed);
    Table = std::move(changed);
}

void Flatstore::Log(const std::string& text) const
{
    if (ILog* log = HostLog(App))
        log->Message(text, Component);
}

// Property names that start with "__" are skipped. The three key properties map to the configured
// key columns, and every other name is used as a column name; unknown columns are appended to the
// header. Example: with the header Picture, Animal, PatImage, a property "Length" gets index 3, so
// the record is resized to 4 cells and the gaps stay empty. A value outside the key columns that
// holds a TAB is written as a blank, with a warning.
bool Flatstore::AddToDB(const cStomachPattern& pattern)
{
    const Properties& props = pattern.GetProperties();
    const Properties::Map map = props.GetMap();
    Log(Pointer("AddToDB: %p", &pattern));
    Log(Pointer("Props: %p", &props));
    Log(Pointer("PM: %p", &props.GetMap()));
    Log("Proplength: " + std::to_string(map.size()));

    ReloadIfChanged();
    FlatTable changed = Table;
    std::vector<std::string> record;
    for (const auto& entry : map) {
        const std::string& name = entry.first;
        Log("Line: " + name);
        if (name.compare(0, 2, "__") == 0)
            continue;
        const std::string& column = name == "AnimalName"          ? Columns.Animal
                                    : name == "OrigImageFileName" ? Columns.Picture
                                    : name == "PatImageFileName"  ? Columns.PatImage
                                                                  : name;
        const std::string value = entry.second.ToString();
        Log("Column: " + column + " - " + value);
        const bool key = name == "AnimalName" || name == "OrigImageFileName" || name == "PatImageFileName";
        if (!FitsInCell(column) || (key && !FitsInCell(value))) {
            // Names the text that cannot be kept: the column name if it fails, otherwise the key
            // value. Nothing is written when false is returned.
            Refused = Unkeepable(FitsInCell(column) ? value : column);
            return false;
        }
        const size_t index = static_cast<size_t>(changed.Add(column));
        if (record.size() <= index)
            record.resize(index + 1);
        record[index] = value;
    }
    Log("Storing record");
    changed.Records.push_back(std::move(record));
    Commit(std::move(changed));
    return true;
}

// Removes every record whose picture and animal cells both match. False when nothing matched or
// the table is empty, and then nothing is written. A missing key column throws.
bool Flatstore::DeleteFromDB(const std::string& picture, std::string animal)
{
    ReloadIfChanged();
    if (Table.Records.empty())
        return false;
    const int pictureColumn = ColumnIndex(Columns.Picture);
    const int animalColumn = ColumnIndex(Columns.Animal);
    FlatTable changed = Table;
    changed.Records.clear();
    for (size_t r = 0; r < Table.Records.size(); ++r)
        if (Table.Cell(r, pictureColumn) != picture || Table.Cell(r, animalColumn) != animal)
            changed.Records.push_back(Table.Records[r]);
    if (changed.Records.size() == Table.Records.size())
        return false;
    Commit(std::move(changed));
    return true;
}

// An empty table gives 0 before any column lookup, so a missing column throws only when records
// exist.
int Flatstore::GetNumPicsOfAnimal(const std::string& animal) const
{
    ReloadIfChanged();
    if (Table.Records.empty())
        return 0;
    const int animalColumn = ColumnIndex(Columns.Animal);
    int count = 0;
    for (size_t r = 0; r < Table.Records.size(); ++r)
        if (Table.Cell(r, animalColumn) == animal)
            ++count;
    return count;
}

// The list is cleared first, so an empty table leaves it empty.
void Flatstore::GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const
{
    ReloadIfChanged();
    list.clear();
    if (Table.Records.empty())
        return;
    const int animalColumn = ColumnIndex(Columns.Animal);
    const int pictureColumn = ColumnIndex(Columns.Picture);
    const int patImageColumn = ColumnIndex(Columns.PatImage);
    for (size_t r = 0; r < Table.Records.size(); ++r)
        if (Table.Cell(r, animalColumn) == animal)
            list.push_back({Table.Cell(r, pictureColumn), Table.Cell(r, patImageColumn)});
}

// Returns 1 at the first matching record, otherwise 0.
int Flatstore::CanBeAnalyzed(const std::string& picture)
{
    ReloadIfChanged();
    if (Table.Records.empty())
        return 0;
    const int pictureColumn = ColumnIndex(Columns.Picture);
    for (size_t r = 0; r < Table.Records.size(); ++r)
        if (Table.Cell(r, pictureColumn) == picture)
            return 1;
    return 0;
}

// Checks the table as held, without rereading. It throws naming the first missing key column and
// otherwise returns true.
bool Flatstore::CheckDatabaseFormat()
{
    for (const std::string* name : {&Columns.Picture, &Columns.Animal, &Columns.PatImage})
        if (Table.Find(*name) < 0)
            throw std::runtime_error("Column '" + *name + "' is not contained within the external database!");
    return true;
}

optPanel* Flatstore::GetOptionPanel(wxWindow* parent)
{
    return new optFlatstore(parent, this);
}

// Renames in the order Animal, PatImage, Picture. Example: renaming Animal to the current Picture
// name makes that name appear twice, so the call throws and nothing is written. When no name
// differs, nothing is saved, but Columns still takes the given names.
void Flatstore::RenameKeyColumns(const KeyColumns& names)
{
    ReloadIfChanged();
    // Every rename is checked before anything changes: a half-done rename,
    // or two columns of one name, would mix cells on the next load.
    const std::pair<const std::string*, const std::string*> renames[] = {
        {&Columns.Animal, &names.Animal}, {&Columns.PatImage, &names.PatImage}, {&Columns.Picture, &names.Picture}};
    FlatTable changed = Table;
    std::vector<size_t> renamed;
    for (const auto& [oldName, newName] : renames) {
        if (*oldName == *newName)
            continue;
        // Throws before any change when the old column is absent.
        const size_t index = static_cast<size_t>(ColumnIndex(*oldName));
        changed.Header[index] = *newName;
        renamed.push_back(index);
    }
    // Only the renamed columns are checked; names that stayed are not.
    for (size_t index : renamed) {
        const std::string& name = changed.Header[index];
        if (name.empty())
            throw std::runtime_error(TranslateUtf8("A column name must not be empty!"));
        if (!FitsInCell(name))
            throw std::runtime_error(Unkeepable(name));
        if (std::count(changed.Header.begin(), changed.Header.end(), name) > 1)
            throw std::runtime_error(TrFormat("Column with name %s exists already!", name));
    }
    if (!renamed.empty())
        Commit(std::move(changed));
    Columns = names;
}

int Flatstore::ColumnIndex(const std::string& name) const
{
    const int index = Table.Find(name);
    if (index < 0)
        throw ColumnMissing(name);
    return index;
}

// Exported with C linkage for lookup by name. The caller owns the new object; the test host ends
// it with Shutdown.
extern "C" BP_VISIBLE cDBConnector* GetDBConnector(IApp* app)
{
    return new Flatstore(app);
}
