/*
 * Builds the lizard pattern from an 80 x 320 belly image. fillDataFromImage thresholds its grey
 * values into the common pattern data, and fillIgnoreFromImage turns fully transparent pixels into
 * one mask byte per comparison cell, stored column by column. Save writes the common data, a
 * 4-byte little-endian flag and the mask through an atomic file. Load reads the common data and
 * then the mask part in the same order. Every constructor starts from initEmpty, so no mask or
 * data is carried over.
 */
#include "LZPattern.h"

#include <cstdint>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "AtomicFile.h"
#include "Image.h"
#include "cvconvert.h"
#include "cvimage.h"
#include "exceptions.h"

namespace {

const sPoint LZSize(80.0f, 320.0f);

const int NumPartsX = 1;
const int NumPartsY = 10;
const int PartStepX = 1;
const int PartStepY = 5;
const int TransX = 4;
const int TransY = 6;
const float ScaleY = 0.05f;
const float Rotation = 0.0f;

// The flag values of the mask part; no other value is ever written.
const std::int32_t NoMask = 0;
// It is written as four bytes, lowest first, so 1 is stored as 01 00 00 00.
const std::int32_t MaskFollows = 1;

const char* const CorruptMask = "LZPattern is corrupt! Wrong MAGIC for Ignored";

}  // namespace

sPoint LZPattern::GetLZPatternSize() { return LZSize; }

void LZPattern::initEmpty()
{
    ResetMembers();
    IgnoreMask.clear();
    SetSize(LZSize);
}

LZPattern::LZPattern() { initEmpty(); }

LZPattern::LZPattern(const cImage& image)
{
    initEmpty();
    ReserveMemory();
    const sPoint size = image.GetSize();
    if (size.x != LZSize.x || size.y != LZSize.y)
        throw std::runtime_error("Wrong image size!");
    fillDataFromImage(image);
    fillIgnoreFromImage(image);
    recalcCmpData();
    StoredValue = 0.0f;
}

// initEmpty resets what the base copy set, and CopyFromPattern rebuilds it. The mask is copied
// last.
LZPattern::LZPattern(const LZPattern& other) : cContinousPattern(other)
{
    initEmpty();
    CopyFromPattern(other);
    IgnoreMask = other.IgnoreMask;
}

LZPattern::LZPattern(const char* file)
{
    initEmpty();
    LoadFromFile(file);
}

LZPattern::~LZPattern() = default;

std::unique_ptr<LZPattern> LZPattern::createFromImage(const cImage& image)
{
    return std::make_unique<LZPattern>(image);
}

void LZPattern::fillDataFromImage(const cImage& image)
{
    cv::Mat rgb;
    cImageToCV(image, rgb);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::medianBlur(grey, grey, 7);
    cv::Mat adjusted;
    cvimage::imadjust(grey, adjusted, cv::Mat(), 0.2f);
    cv::Mat asFloat;
    adjusted.convertTo(asFloat, CV_32F);
    cv::Mat stretched;
    cvimage::normalized(asFloat).convertTo(stretched, CV_8U, 255.0);
    // Only spots much darker than their 51 x 51 surroundings stay 0.
    cv::Mat binary;
    // The output values are 0 and 1, not 255. With a local mean of 150, a pixel of 90 is not above
    // 150 - 51 = 99 and becomes 0, while a pixel of 100 becomes 1.
    cv::adaptiveThreshold(stretched, binary, 1, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 51, 51);
    const cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    // Closing dilates and then erodes, which removes 0-regions narrower than the 5 x 5 ellipse.
    // Only larger dark spots stay.
    cv::morphologyEx(binary, binary, cv::MORPH_CLOSE, ellipse, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    copyDataFromcvImage(binary);
}

void LZPattern::fillIgnoreFromImage(const cImage& image)
{
    cv::Mat alpha;
    BImageToCV(image.GetAlphaImage(), alpha);
    cv::Mat marked;
    cv::compare(alpha, 0, marked, cv::CMP_EQ);  // 255 where fully transparent
    // A fully opaque image leaves no mask, so IgnoredData then returns null.
    if (marked.empty() || cv::countNonZero(marked) == 0) {
        IgnoreMask.clear();
        return;
    }
    cv::Mat filled;
    cvimage::fillHoles(marked, filled);
    // Nearest neighbour at a quarter: each cell takes the top-left pixel of
    // its 4 x 4 block.
    cv::Mat cells;
    // An 80 x 320 image gives 20 x 80 cells.
    cv::resize(filled, cells, cv::Size(), 0.25, 0.25, cv::INTER_NEAREST);

    // The mask must cover the comparison grid whatever the image gave, so
    // that the comparison never reads past it.
    const int cmpW = static_cast<int>(GetCmpSize().x);
    const int cmpH = static_cast<int>(GetCmpSize().y);
    // Cells the image does not reach stay 0, which means compared.
    std::vector<unsigned char> mask(static_cast<size_t>(cmpW) * cmpH, 0);
    const float h = GetCmpSize().y;
    for (int x = 0; x < std::min(cells.cols, cmpW); ++x)
        for (int y = 0; y < std::min(cells.rows, cmpH); ++y)
            mask[static_cast<size_t>(static_cast<float>(x) * h + static_cast<float>(y))] = cells.at<unsigned char>(y, x);
    IgnoreMask.swap(mask);
}

bool LZPattern::Save(const std::string& file)
{
    try {
        // The file is replaced only on commit. An io_error thrown before that leaves the old file
        // and returns false.
        bp::AtomicFile out(file);
        if (!storeDataToFile(out.stream()))
            return false;
        const std::int32_t flag = IgnoreMask.empty() ? NoMask : MaskFollows;
        // Only the low byte is set, because the flag is 0 or 1.
        const unsigned char bytes[4] = {static_cast<unsigned char>(flag & 0xFF), 0, 0, 0};
        out.write(bytes, sizeof bytes);
        if (!IgnoreMask.empty())
            out.write(IgnoreMask.data(), IgnoreMask.size());
        out.commit();
        return true;
    } catch (const bp::io_error&) {
        return false;
    }
}

bool LZPattern::Load(const std::string& file)
{
    const FilePtr f = OpenForReading(file);
    if (!f)
        return false;
    if (!loadDataFromFile(f.get()))
        return false;
    // A damaged mask part throws out of Load after the common data are already loaded.
    loadIgnoreDataFromFile(f.get());
    return true;
}

void LZPattern::loadIgnoreDataFromFile(FILE* file)
{
    // A damaged mask part leaves no mask behind, never a stale one.
    IgnoreMask.clear();
    unsigned char bytes[4];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    // A file that ends right after the common data has no mask part.
    if (got == 0 && std::feof(file))
        return;  // a plain pattern file
    if (got != sizeof bytes)
        throw file_not_found(CorruptMask);
    // The flag is assembled little-endian, matching what Save wrote.
    const std::int32_t flag = static_cast<std::int32_t>(std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                                        (std::uint32_t(bytes[2]) << 16) |
                                                        (std::uint32_t(bytes[3]) << 24));
    if (flag == NoMask)
        return;
    if (flag != MaskFollows)
        throw file_not_found(CorruptMask);
    // The mask part must hold exactly one byte per comparison cell. A shorter one throws.
    std::vector<unsigned char> mask(static_cast<size_t>(GetCmpSize().x) * static_cast<size_t>(GetCmpSize().y));
    if (std::fread(mask.data(), 1, mask.size(), file) != mask.size())
        throw file_not_found(CorruptMask);
    IgnoreMask.swap(mask);
}

const unsigned char* LZPattern::IgnoredData() const { return IgnoreMask.empty() ? nullptr : IgnoreMask.data(); }

bool LZPattern::pointIsIgnored(const sPoint& cell) const
{
    const float w = GetCmpSize().x;
    const float h = GetCmpSize().y;
    // The negated form also rejects NaN coordinates.
    if (!(cell.x >= 0.0f && cell.x < w && cell.y >= 0.0f && cell.y < h))
        throw std::out_of_range("LZPattern::pointIsIgnored(): the cell lies outside the comparison grid.");
    // A fractional column can still point past the last cell.
    const float index = cell.x * h + cell.y;
    // For example, cell (19.5, 79) on the 20 x 80 grid gives 19.5 * 80 + 79 = 1639, which is past
    // the 1600 cells.
    if (!(index < w * h))
        throw std::out_of_range("LZPattern::pointIsIgnored(): the cell lies outside the comparison grid.");
    // The cast truncates the fractional index.
    return !IgnoreMask.empty() && IgnoreMask[static_cast<size_t>(index)] == 0xFF;
}

CompareParameters LZPattern::GetCompareParameters() const
{
    CompareParameters p;
    p.NumPartsX = NumPartsX;
    p.NumPartsY = NumPartsY;
    p.PartStepX = PartStepX;
    p.PartStepY = PartStepY;
    p.TransX = TransX;
    p.TransY = TransY;
    p.TransStep = 1;
    p.ScaleY = ScaleY;
    p.ScaleStep = 0.05f;
    p.Rotation = Rotation;
    p.MarginLeftRight = 0.0f;
    p.MarginTopBottom = 0.0f;
    p.scaleOrigin = CompareParameters::FROM_ZEROZERO;
    return p;
}

std::string LZPattern::GetParameterString()
{
    // A temporary, empty pattern supplies the fixed parameters.
    return ParameterString(LZPattern().GetCompareParameters());
}
