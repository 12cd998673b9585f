/*
 * Implements the option store declared in Settings.h: XML documents are kept in Documents under
 * their settings name, loaded lazily by Loaded, and read or changed through "/"-separated keys.
 * FindNode walks an existing key and throws MissingChild; SetOption catches that and builds the
 * missing elements through CreateNode before attaching the value as text. SaveAllSettings writes
 * the documents back, limited by WriteBackOnly, and the destructor calls it. The free functions
 * find a settings file in a list of folders, copy default files without overwriting, and resolve a
 * module's database file with a fallback to the global one.
 */
#include "Settings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "AtomicFile.h"
#include "ReadFile.h"
#include "ILog.h"
#include "SettingsXml.h"
#include "Translation.h"
#include "exceptions.h"

namespace fs = std::filesystem;
using bp::xml::Document;
using bp::xml::MissingChild;
using bp::xml::XmlError;

namespace {

// Empty segments are dropped, so "/Database//File" gives {"Database", "File"} and "" gives
// nothing. Looping while start <= size also picks up the text after the last slash: for "a/b",
// slash 1 pushes "a", then find gives npos, clamped to 3, which pushes "b".
std::vector<std::string> Segments(const std::string& key) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t slash = std::min(key.find('/', start), key.size());
        if (slash > start)
            out.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

// An element name TinyXML reads back: a letter, "_" or ":" (or any byte of a
// UTF-8 sequence) first, then also digits, "-" and ".". Anything else would
// be written into a file that the next start cannot parse.
bool IsElementName(const std::string& name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A digit, "-" or "." is accepted only after position 0, so "1st" is refused while "a1"
        // and "x.y" pass.
        const bool first = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!first && !(i > 0 && later))
            return false;
    }
    return true;
}

// atoi's reading, without its undefined overflow: leading blanks, a sign,
// the digits up to the first other character; no digits give 0.
int AtoiValue(const std::string& text) {
    // strtol clamps to LONG_MAX or LONG_MIN itself, and the checks below narrow that to int, so
    // "99999999999" gives INT_MAX and "abc" gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

cSettings::cSettings(std::string cmnDataDir, const std::string& moduleSettingsName,
                     const std::string& globalSettingsName, std::string programDir)
    : ModuleName(moduleSettingsName),
      GlobalName(globalSettingsName),
      CmnDataDir(std::move(cmnDataDir)),
      ProgramDir(std::move(programDir)) {
    if (!GlobalName.empty())
        LoadXmlSetting(GlobalName);
    if (!ModuleName.empty())
        LoadXmlSetting(ModuleName);
}

cSettings::~cSettings() {
    // SaveAllSettings throws the collected failures, and a destructor must not let them escape, so
    // every exception is caught here.
    try {
        SaveAllSettings();
    } catch (const std::exception& e) {
        if (Log)
            Log->Error(e.what(), "Settings");
    } catch (...) {
    }
}

std::string cSettings::SettingFileName(const std::string& file) const {
    if (file == opGLOBAL)
        return GlobalName;
    if (file == opMODULE)
        return ModuleName;
    return file;
}

void cSettings::LoadXmlSetting(const std::string& name) {
    // A name already in the map is never reloaded, so a repeated load cannot discard changes that
    // are not yet saved.
    if (Documents.count(name))
        return;
    std::vector<std::string> folders;
    // The program folder is listed first, so a file present in both folders is taken from there.
    for (const std::string* folder : {&ProgramDir, &CmnDataDir})
        if (!folder->empty())  // an empty folder would mean the working folder
            folders.push_back(*folder);
    const std::string path = locateFile(name + ".xml", folders);
    Documents.emplace(name, Document::Load(path));
}

void cSettings::LoadFile(const std::string& name) { LoadXmlSetting(name); }

std::string cSettings::LoadedFilePath(const std::string& file) const {
    const auto it = Documents.find(SettingFileName(file));
    return it == Documents.end() ? std::string() : it->second->Path();
}

Document& cSettings::Loaded(const std::string& file) {
    const std::string name = SettingFileName(file);
    // An unknown settings name is located and parsed on first use, so any get or set may throw
    // file_not_found or XmlError.
    LoadXmlSetting(name);
    return *Documents.at(name);
}

void cSettings::SetModuleSettingsFileName(const std::string& name) {
    ModuleName = name;
    LoadXmlSetting(name);
}

TiXmlNode* cSettings::FindNode(TiXmlNode* node, const std::string& key) {
    for (const std::string& segment : Segments(key))
        node = &bp::xml::FirstChild(*node, segment);
    return node;
}

TiXmlNode* cSettings::CreateNode(TiXmlNode* node, const std::string& path) {
    for (const std::string& segment : Segments(path)) {
        // Existing elements are reused; if a later segment cannot name an element, the elements
        // already appended for earlier segments stay in the document.
        TiXmlNode* child = node->FirstChildElement(segment);
        if (!child) {
            if (!IsElementName(segment))
                throw XmlError(bp::xml::FileOf(*node) + ": \"" + segment + "\" cannot name an element");
            child = node->LinkEndChild(new TiXmlElement(segment));
        }
        node = child;
    }
    return node;
}

std::string cSettings::GetOptionString(const std::string& file, const std::string& key) {
    Document& doc = Loaded(file);
    TiXmlNode* node = FindNode(&doc.Root(), key);
    // The key's first child is taken as its value whatever its kind; no child throws, which makes
    // the defaulting overloads return their default.
    const TiXmlNode* value = node->FirstChild();
    if (!value)
        throw XmlError(doc.Path() + ": \"" + key + "\" has no value");
    return value->ValueStr();
}

int cSettings::GetOptionInt(const std::string& file, const std::string& key) {
    return AtoiValue(GetOptionString(file, key));
}

std::string cSettings::GetOptionString(const std::string& file, const std::string& key,
                                       const std::string& def) {
    // Any std::exception, whether the file, the key or the value is missing, yields def. The int
    // overload returns def only in those cases: a present value "abc" reads as 0.
    try {
        return GetOptionString(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

int cSettings::GetOptionInt(const std::string& file, const std::string& key, int def) {
    try {
        return GetOptionInt(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

void cSettings::SetOption(const std::string& file, const std::string& key, const std::string& value) {
    Document& doc = Loaded(file);
    TiXmlNode& root = doc.Root();
    // Below a declaration or comment the new element would be dropped when
    // the document is printed: refuse rather than lose the value silently.
    if (!root.ToElement())
        throw XmlError(doc.Path() + ": the file does not begin with its root element");
    TiXmlNode* node = nullptr;
    try {
        node = FindNode(&root, key);
    } catch (const MissingChild&) {
        // Only a missing key gets here; an empty key finds the root and never throws, so back()
        // has a segment. For "Database/File" with neither element present, CreateNode appends
        // Database and File is then created holding the value.
        std::vector<std::string> path = Segments(key);
        const std::string leaf = path.back();  // a key with no segment finds the root
        path.pop_back();
        std::string parentPath;
        for (const std::string& segment : path)
            parentPath += segment + "/";
        TiXmlNode* parent = CreateNode(&root, parentPath);
        if (!IsElementName(leaf))
            throw XmlError(doc.Path() + ": \"" + leaf + "\" cannot name an element");
        auto element = std::make_unique<TiXmlElement>(leaf);
        element->LinkEndChild(new TiXmlText(value));
        parent->LinkEndChild(element.release());
        return;
    }
    TiXmlNode* first = node->FirstChild();
    // A text child is overwritten in place, so an existing value keeps its position and no second
    // text is added.
    if (first && first->ToText()) {
        first->SetValue(value);
    } else if (first) {
        // The first child is an element or comment: renaming it to the value
        // would break the file, so the value goes in front of it.
        node->InsertBeforeChild(first, TiXmlText(value));
    } else {
        node->LinkEndChild(new TiXmlText(value));
    }
}

void cSettings::SetOption(const std::string& file, const std::string& key, int value) {
    SetOption(file, key, std::to_string(value));
}

void cSettings::SaveAllSettings() {
    std::string failures;
    for (const auto& [name, doc] : Documents) {
        // With WriteBackOnly never called, every loaded document is written; otherwise only the
        // listed settings names are.
        if (WrittenBack && !WrittenBack->count(name))
            continue;
        try {
            doc->Save();
        } catch (const std::exception& e) {
            // Each failure is appended on its own line, and the loop goes on to write the
            // remaining documents.
            failures += (failures.empty() ? "" : "\n") + std::string(e.what());
        }
    }
    if (!failures.empty())
        throw std::runtime_error(failures);
}

std::string locateFile(const std::string& fileName, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const std::string candidate = (fs::path(folder) / fileName).string();
        std::error_code ec;
        // An error while checking counts as not found, and the search moves on to the next folder.
        if (fs::exists(candidate, ec))
            return candidate;
    }
    throw file_not_found(fileName);
}

void CopyDefaultSettingFiles(const std::string& source, const std::string& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec))
        throw std::runtime_error(bp::FormatTranslated("Could not create directory %s!", target));

    fs::path from(source);
    if (from.is_relative())
        from = fs::path(ProgramFolder()) / from;
    // The first iteration error ends the loop silently, so a missing source folder copies nothing.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden names, names shorter than four characters and names not ending exactly in ".xml"
        // are skipped; the test is case sensitive, so "A.XML" is not copied.
        if (name.empty() || name[0] == '.' || name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
            continue;
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc))
            continue;
        const fs::path dest = fs::path(target) / name;
        // symlink_status also counts a dangling link as present, so nothing is ever written
        // through or over an existing entry.
        if (fs::exists(fs::symlink_status(dest, fileEc)))
            continue;
        try {
            // Atomically, so that a crash never leaves a truncated file that
            // would then never be replaced.
            bp::WriteFileAtomically(dest.string(), bp::ReadFileBytes(it->path().string()));
        } catch (const std::exception&) {
        }
    }
}

std::optional<std::string> ExternalDatabaseFile(ISettings& settings, const std::string& module) {
    // The default "USECOMMON" makes a module without the key fall back to the global file exactly
    // like one that names it.
    const std::string file = settings.GetOptionString(module, "Database/File", "USECOMMON");
    if (file != "USECOMMON")
        return file;
    try {
        return settings.GetOptionString(settings.GetGlobalSettingsFile(), "Database/File");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
