#pragma once
// The lizard's belly pattern: 80 x 320 pixels (20 x 80 comparison cells),
// made from the straightened belly image by an adaptive mean threshold of its
// grey values. It carries a mask of comparison cells the user painted out
// (reflecting scales, a damaged belly); the comparison leaves those cells
// out, and the pattern file stores the mask after the common pattern data.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cImage;

class LZPattern : public cContinousPattern {
public:
    // Sized, without pattern bytes and without mask.
    LZPattern();
    // Pattern and mask from a straightened belly image of exactly the
    // pattern size (std::runtime_error "Wrong image size!" otherwise);
    // transparent pixels are the ignored areas.
    explicit LZPattern(const cImage& image);
    // Copies the mask too.
    LZPattern(const LZPattern& other);
    // Loads a lizard pattern file; throws file_not_found when it cannot be
    // loaded or its mask is damaged.
    explicit LZPattern(const char* file);
    ~LZPattern() override;

    static std::unique_ptr<LZPattern> createFromImage(const cImage& image);
    static sPoint GetLZPatternSize();

    void fillDataFromImage(const cImage& image);
    void fillIgnoreFromImage(const cImage& image);

    // The common pattern file followed by the mask flag and the mask,
    // replaced atomically; false on any I/O failure.
    bool Save(const std::string& file) override;
    // False when the file cannot be opened or its common part is refused; a
    // damaged mask part throws file_not_found (the pattern then has no mask).
    bool Load(const std::string& file) override;
    // Reads the mask part at the file's position. A file that ends before
    // the flag is a plain pattern file: no mask.
    void loadIgnoreDataFromFile(FILE* file);

    CompareParameters GetCompareParameters() const override;
    // One byte per comparison cell, column by column, 0xFF ignored; null
    // when nothing is ignored.
    const unsigned char* IgnoredData() const override;
    // Whether the comparison cell is ignored; the cell must lie in the
    // comparison grid (std::out_of_range otherwise).
    bool pointIsIgnored(const sPoint& cell) const;

    // The comparison parameters as text; the host checks it against its
    // module setting "ParamString".
    static std::string GetParameterString();

private:
    void initEmpty();

    // Empty while nothing is ignored; otherwise one byte per comparison cell.
    std::vector<unsigned char> IgnoreMask;
};
