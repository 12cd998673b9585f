/*
 * These are test doubles for a pattern plugin and its patterns. A TinyPattern is saved as the
 * magic word "TINY", a space and its text, and loaded back only when that word is present.
 * TinyPlugin makes new or copied patterns and loads them from files. It scores pairs of patterns
 * only from their texts. Its atomic counters record successful file loads and frees of empty and
 * non-empty patterns, so tests can check afterwards what it was handed.
 */
#pragma once
// A pattern plugin for the database tests: a pattern is a line of text in its
// file, the comparison score is fixed by the two texts, and the plugin counts
// what it is handed back.

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AtomicFile.h"
#include "PatPlugin.h"
#include "StomachPattern.h"
#include "exceptions.h"

class TinyPattern : public cStomachPattern {
public:
    explicit TinyPattern(std::string text = std::string()) : Text(std::move(text)) {}
    // An io_error from the atomic write becomes a false return; any other exception still
    // propagates.
    bool Save(const std::string& file) override {
        try {
            bp::WriteFileAtomically(file, "TINY " + Text);
            return true;
        } catch (const bp::io_error&) {
            return false;
        }
    }
    bool Load(const std::string& file) override {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        // A missing or empty file, or any other first word, gives false and leaves Text unchanged.
        if (!(in >> magic) || magic != "TINY")
            return false;
        // Skips the single space that Save writes after the magic word.
        in.get();
        // Reading up to '\0' takes the rest of the file, line breaks included, so multi-line texts
        // survive a round trip. A file holding just the magic word gives an empty text and still
        // returns true.
        std::getline(in, Text, '\0');
        return true;
    }
    bool SaveAsSize(const std::string&, sPoint) override { return false; }
    std::string GetMetaString(const std::string&) const override { return std::string(); }
    void SetMetaString(const std::string&, const std::string&) override {}

    std::string Text;
};

class TinyPlugin : public cPatPlugin {
public:
    explicit TinyPlugin(std::string prefix = "KM") : Prefix(std::move(prefix)) {}

    std::string GetName() const override { return "Tiny"; }
    std::string GetVersion() const override { return "1"; }
    std::string GetDescription() const override { return "test"; }
    std::string GetFileName() const override { return "Tiny.so"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}

    sPoint GetPatSize() override { return sPoint(4, 4); }
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>&, cImage*&,
                                cImage*&) override {
        return false;
    }
    std::unique_ptr<cStomachPattern> GetPattern() override { return std::make_unique<TinyPattern>(); }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) override {
        auto p = std::make_unique<TinyPattern>();
        // A file that fails to load throws file_not_found with its path, so FilesRead counts only
        // successful loads.
        if (!p->Load(file))
            throw file_not_found(file);
        ++FilesRead;
        return p;
    }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) override {
        // The argument must be a TinyPattern; otherwise the reference dynamic_cast throws
        // std::bad_cast.
        return std::make_unique<TinyPattern>(dynamic_cast<const TinyPattern&>(pattern));
    }
    // Deterministic: equal texts 1, otherwise falls with the length difference.
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override {
        const auto& x = dynamic_cast<const TinyPattern&>(a).Text;
        const auto& y = dynamic_cast<const TinyPattern&>(b).Text;
        if (x == y)
            return 1.0f;
        // Unequal texts always score at most 0.5, because the divisor is at least 2. For example,
        // x "abc" and y "a" give d = 2 and 'a' (97) % 7 = 6, so the score is 1/(2+2+6) = 0.1. An
        // empty y adds 0.
        const auto d = static_cast<float>(x.size() > y.size() ? x.size() - y.size() : y.size() - x.size());
        return 1.0f / (2.0f + d + static_cast<float>(static_cast<unsigned char>(y.empty() ? 0 : y.back()) % 7));
    }
    bool FreePattern(std::shared_ptr<cStomachPattern> pattern) override {
        // A null pointer counts in FreedEmpty and returns false; any other pointer counts in Freed
        // and returns true.
        ++(pattern ? Freed : FreedEmpty);
        return static_cast<bool>(pattern);
    }
    std::string GetAnimalPrefix() const override { return Prefix; }
    std::string getImageExtension() const override { return "jpg"; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return nullptr; }
    void Startup() override {}
    std::string GetParameterString() const override { return "tiny"; }

    std::string Prefix;
    std::atomic<int> FilesRead{0};
    std::atomic<int> Freed{0};
    std::atomic<int> FreedEmpty{0};
};
