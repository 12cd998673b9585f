/*
 * Gives the widget tests a temporary folder removed with its object, and a file writer that
 * creates parent folders. It also builds a binary translation catalogue from a map and installs it
 * as German for one scope, and provides a log target that records messages.
 */
#pragma once
// Small helpers shared by the widget tests: a private scratch folder, a
// translation catalogue written on the fly, and capture of wx log messages.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/translation.h>

namespace testsupport {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "panelkit-XXXXXX").string();
        // mkdtemp creates the folder and replaces XXXXXX in the template in place with a unique
        // suffix.
        Path = mkdtemp(tmpl.data());
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Path;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& content)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Writes <dir>/<lang>/<domain>.mo holding the given translations.
inline void WriteCatalogue(const std::filesystem::path& dir, const std::string& lang,
                           const std::string& domain, std::map<std::string, std::string> texts)
{
    // The entry under the empty key is the catalogue header declaring UTF-8; it also counts toward
    // n.
    texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
    const uint32_t n = uint32_t(texts.size());
    // Seven 32-bit header words take 28 bytes, followed by n length-offset pairs for the sources,
    // n for the translations, then the strings. With two texts n is 3, the translations table
    // starts at 52 and the strings at 76.
    const uint32_t origTable = 28, transTable = origTable + 8 * n;
    uint32_t data = transTable + 8 * n;
    std::string head, origs, trans, strings;
    auto put = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t v : {0x950412deu, 0u, n, origTable, transTable, 0u, 0u})
        put(head, v);
    for (const auto& kv : texts) {
        put(origs, uint32_t(kv.first.size()));
        // Offsets count from the file start, and each string gets a NUL that its length leaves
        // out.
        put(origs, data + uint32_t(strings.size()));
        strings += kv.first + '\0';
    }
    // Uses the same map order as the sources, so entry i of both tables pairs up.
    for (const auto& kv : texts) {
        put(trans, uint32_t(kv.second.size()));
        put(trans, data + uint32_t(strings.size()));
        strings += kv.second + '\0';
    }
    WriteFile(dir / lang / (domain + ".mo"), head + origs + trans + strings);
}

// Installs a catalogue for the lifetime of the object.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(const std::map<std::string, std::string>& texts)
    {
        WriteCatalogue(Dir.Path, "de", "bptest", texts);
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(Dir.Path.string()));
        auto* t = new wxTranslations;
        wxTranslations::Set(t);
        t->SetLanguage("de");
        t->AddCatalog("bptest");
    }
    // Later tests see source texts again. Dir is destroyed after this body, so the file outlives
    // the translations.
    ~ScopedCatalogue() { wxTranslations::Set(nullptr); }

private:
    ScratchDir Dir;
};

// Collects log messages while alive.
class LogCapture : public wxLog {
public:
    // SetActiveTarget returns the target it replaces, so nested captures must end in reverse
    // order.
    LogCapture() : Previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(Previous); }
    std::vector<std::pair<wxLogLevel, std::string>> Messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        Messages.emplace_back(level, msg.utf8_string());
    }

private:
    wxLog* Previous;
};

}  // namespace testsupport
