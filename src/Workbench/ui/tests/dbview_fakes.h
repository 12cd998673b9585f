/*
 * Test doubles for the database view tests: MetaPattern reads its metadata from its own text as
 * JSON, MetaPlugin hands such patterns to the database, FakeConnector stands in for the external
 * table with maps the test fills, and ScratchDatabase builds a real cStomachDB in a temporary
 * folder wired to an always-accepting host and that plugin. Tests make patterns through AddAnimal
 * or Record, each with a freshly written photograph and a small image. The pattern records carry
 * raw pointers into Images, which ScratchDatabase owns for as long as it lives.
 */
#pragma once
// A pattern database in a scratch folder whose patterns carry metadata, and
// a connector that knows a chosen set of pictures, for the database view's
// and the single view's tests.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DBConnector.h"
#include "DatabaseHost.h"
#include "PixelCore.h"
#include "StomachDB.h"
#include "TempFolder.h"
#include "tiny_plugin.h"

// The pattern's text is its metadata, a JSON object; the metadata lookup
// behaves as the real pattern's.
class MetaPattern : public TinyPattern {
public:
    using TinyPattern::TinyPattern;
    std::string GetMetaString(const std::string& key) const override
    {
        // Empty text is read as "{}", so a blank pattern has no keys and any lookup throws
        // metadata_key_not_found rather than a parse error.
        const nlohmann::json meta = nlohmann::json::parse(Text.empty() ? "{}" : Text);
        // Valid JSON that is not an object, such as "[1]", is refused here; the outline tests rely
        // on this bp::metadata_error.
        if (!meta.is_object())
            throw bp::metadata_error("Not an object");
        if (!meta.contains(key))
            throw bp::metadata_key_not_found(key);
        const nlohmann::json& value = meta[key];
        // Strings come back unquoted, every other kind as compact JSON text: with {"n":1}, key n
        // gives "1", and an object value gives its text such as {"x":0}.
        return value.is_string() ? value.get<std::string>() : value.dump();
    }
};

class MetaPlugin : public TinyPlugin {
public:
    MetaPlugin() : TinyPlugin("TST") {}
    std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) override
    {
        auto p = std::make_unique<MetaPattern>();
        // A pattern that cannot be loaded becomes file_not_found for that path.
        if (!p->Load(file))
            throw file_not_found(file);
        return p;
    }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) override
    {
        // Copies only the text, which keeps the metadata; the given pattern must be a TinyPattern,
        // otherwise the reference cast throws std::bad_cast.
        return std::make_unique<MetaPattern>(dynamic_cast<const TinyPattern&>(pattern).Text);
    }
};

// Knows the pictures in Known (as picture -> animal); counts and lists what
// Records holds per animal.
class FakeConnector : public cDBConnector {
public:
    std::string GetName() const override { return "Fake"; }
    std::string GetVersion() const override { return "1"; }
    std::string GetDescription() const override { return ""; }
    std::string GetFileName() const override { return "Fake.so"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    void Connect(const std::string&, DBTYPE) override {}
    void SetDBFile(const std::string&, DBTYPE) override {}
    bool AddToDB(const cStomachPattern&) override { return true; }
    bool DeleteFromDB(const std::string& picture, std::string animal) override
    {
        // Each call is recorded before it can throw or fail, so tests see the attempts even while
        // Throw is set.
        Deleted.push_back(picture + "|" + animal);
        if (Throw)
            throw std::runtime_error("table locked");
        auto it = Known.find(picture);
        // An unknown picture, or one listed under another animal, gives false; a successful delete
        // erases the entry, so deleting it twice gives false the second time.
        if (it == Known.end() || it->second != animal)
            return false;
        Known.erase(it);
        return true;
    }
    int GetNumPicsOfAnimal(const std::string& animal) const override
    {
        // Counted before the failure check, so calls that throw are counted too.
        ++CountCalls;
        if (animal == FailOn)
            throw std::runtime_error("connector failed on " + animal);
        auto it = Records.find(animal);
        return it == Records.end() ? 0 : int(it->second.size());
    }
    void GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const override
    {
        // Cleared first, so an animal with no records yields an empty list.
        list.clear();
        auto it = Records.find(animal);
        if (it != Records.end())
            list = it->second;
    }
    std::string LastError() const override { return ""; }
    int CanBeAnalyzed(const std::string&) override { return 0; }
    bool CheckDatabaseFormat() override { return true; }
    optPanel* GetOptionPanel(wxWindow*) override { return nullptr; }
    std::string getDefaultExtension() const override { return "txt"; }

    std::map<std::string, std::string> Known;
    std::map<std::string, std::vector<sPatternFile>> Records;
    std::vector<std::string> Deleted;
    std::string FailOn;
    bool Throw = false;
    // Mutable because it is counted inside a const method.
    mutable int CountCalls = 0;
};

struct AcceptingHost : IDatabaseHost {
    // Says yes to every question and accepts every external add, so the database never waits on a
    // prompt.
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AddToExternalDB(const cStomachPattern&, std::string&) override { return true; }
};

// A database in a scratch folder; each pattern's metadata and photograph are
// given by the test.
class ScratchDatabase {
public:
    // Members are built in declaration order, so Folder, Host and Plugin exist before Db's
    // constructor uses them, and Db is destroyed first.
    ScratchDatabase()
        : Db(std::make_unique<cStomachDB>((Folder / "data/animals.db").string(), nullptr, false, true, false, &Host,
                                          &Plugin))
    {
    }
    std::string Dir() const { return Folder.path().string(); }
    std::string Data(const std::string& name) const { return (Folder / "data" / name).string(); }

    // A photograph of 60 x 40 pixels in the scratch folder.
    std::string Photo(const std::string& name)
    {
        cPixelCore photo(sPoint(60, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                photo.SetPixel(sPoint(float(x), float(y)), sColor(x * 4, y * 6, 90));
        const std::string path = (Folder / name).string();
        if (!photo.Save(path))
            throw std::runtime_error("cannot write " + path);
        return path;
    }
    // A new animal with one pattern per metadata text; returns its ID.
    std::uint32_t AddAnimal(const std::vector<std::string>& metas)
    {
        std::uint32_t id = 0;
        for (std::size_t i = 0; i < metas.size(); ++i) {
            const sAnimalData::Pattern p = Record(metas[i]);
            // Only the first pattern creates the animal and gives the ID; later ones join it. An
            // empty list adds nothing and returns 0.
            if (i == 0)
                id = Db->GetAnimalID(Db->AddNewAnimal(p));
            else
                Db->AddPatternToAnimal(id, p);
        }
        return id;
    }
    sAnimalData::Pattern Record(const std::string& meta)
    {
        // Each call writes a new photograph (photo1.png, photo2.png, ...) and adds an 8 x 6 image
        // whose pointer the record keeps.
        const std::string photo = Photo("photo" + std::to_string(++Photos) + ".png");
        Images.push_back(std::make_unique<cPixelCore>(sPoint(8, 6)));
        Images.back()->SetColor(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor{0, 200, 0});
        return {photo, std::make_shared<MetaPattern>(meta), Images.back().get()};
    }

    testsupport::TempFolder Folder{"bp-dbview"};
    AcceptingHost Host;
    MetaPlugin Plugin;
    std::vector<std::unique_ptr<cPixelCore>> Images;
    int Photos = 0;
    std::unique_ptr<cStomachDB> Db;
};
