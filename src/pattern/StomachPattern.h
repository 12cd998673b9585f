#pragma once
// Belly patterns: cStomachPattern is what the database, plugins and views
// handle; cContinousPattern is the binary pattern every species derives from,
// with its 4 x 4-reduced comparison data, striking areas and metadata.

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DrawInterfaces.h"
#include "Properties.h"
#include "color.h"
#include "geometry.h"

class cPixelCore;
struct CompareParameters;

namespace bp {

// Metadata that cannot be read or changed: not JSON, not an object, nested
// too deeply, or text that is not UTF-8.
class metadata_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A metadata key that is not there: "<key> not found". An out-of-range error,
// so that readers can tell a missing key from damaged metadata.
class metadata_key_not_found : public std::out_of_range {
public:
    explicit metadata_key_not_found(const std::string& key) : std::out_of_range(key + " not found") {}
};

}  // namespace bp
namespace cv {
class Mat;
}

class cStomachPattern {
public:
    cStomachPattern() = default;
    cStomachPattern(const cStomachPattern&) = default;
    virtual ~cStomachPattern();

    virtual cStomachPattern& operator=(const cStomachPattern& other);
    virtual void Draw(IPatternDrawer& drawer) const;
    virtual bool Save(const std::string& file) = 0;
    virtual bool Load(const std::string& file) = 0;
    virtual bool SaveAsSize(const std::string& file, sPoint size) = 0;
    virtual std::string GetMetaString(const std::string& key) const = 0;
    virtual void SetMetaString(const std::string& key, const std::string& value) = 0;

    const Properties& GetProperties() const { return properties; }
    Properties& GetProperties_nonconst() { return properties; }

private:
    Properties properties;
};

class cContinousPattern : public cStomachPattern {
public:
    cContinousPattern();
    // Copies nothing: species copy constructors set their size and call
    // CopyFromPattern.
    cContinousPattern(const cContinousPattern& other);
    ~cContinousPattern() override;

    // Patterns are never assigned.
    cStomachPattern& operator=(const cStomachPattern& other) override;
    cContinousPattern& operator=(const cContinousPattern& other) = delete;

    void Draw(IPatternDrawer& drawer) const override;
    // Version-1 pattern file, replaced atomically; false on any I/O failure.
    bool Save(const std::string& file) override;
    // False when the file cannot be opened or is refused; then unchanged.
    bool Load(const std::string& file) override;
    // Headerless layout resampled to size (multiples of 4).
    bool SaveAsSize(const std::string& file, sPoint size) override;
    // Empty metadata reads as an empty object. Throws
    // bp::metadata_key_not_found for a missing key and bp::metadata_error for
    // metadata that cannot be read.
    std::string GetMetaString(const std::string& key) const override;
    // Throws bp::metadata_error, leaving the metadata as it was, when it
    // cannot be read or when key or value is not UTF-8.
    void SetMetaString(const std::string& key, const std::string& value) override;

    virtual CompareParameters GetCompareParameters() const = 0;
    // Mask over the comparison cells to leave out (non-zero), or null.
    virtual const unsigned char* IgnoredData() const;
    // Red for belly-pattern colours, black otherwise.
    virtual sColor ReplaceStomachColor(const sColor& c);

    // Sizes and buffers.
    bool SetSize(const sPoint& size);
    sPoint GetSize() const { return Size; }
    sPoint GetCmpSize() const { return CmpSize; }
    void ResetMembers();
    void ReserveMemory();
    void Free();
    bool HasData() const { return PatternData != nullptr; }

    // Element access without range checks; column by column.
    unsigned char DataAt(int x, int y) const { return PatternData[dataIndex(x, y)]; }
    unsigned char& DataAt(int x, int y) { return PatternData[dataIndex(x, y)]; }
    unsigned char CmpDataAt(int cx, int cy) const { return CmpData[cmpIndex(cx, cy)]; }
    unsigned char& CmpDataAt(int cx, int cy) { return CmpData[cmpIndex(cx, cy)]; }
    // Whole arrays, for loops that walk them directly (cell (cx, cy) at
    // cx * (H/4) + cy).
    const unsigned char* GetPatternData() const { return PatternData.get(); }
    const unsigned char* GetCmpData() const { return CmpData.get(); }

    // Filling from an image: mask is a single-channel 8-bit matrix of the
    // pattern's size.
    void copyDataFromcvImage(const cv::Mat& mask);
    void recalcCmpData();

    // Striking areas in comparison cells, newest first; arguments relative.
    bool AddStrikingArea(sRect area);
    bool DeleteStrikingArea(sPoint p);
    const std::vector<sRect>& GetStrikingAreas() const { return StrikingAreas; }

    // Copying; sizes must match.
    void CopyData(const cContinousPattern* other);
    void CopyFromPattern(const cContinousPattern& other);

    void DrawCmpData(IPatternDrawer& drawer) const;

    float Avg(sPoint c, int r) const;
    float Vary(sPoint c, int r) const;
    // Takes any cPixelCore, so a cImage serves too.
    sColor calcAvgColor(const cPixelCore& image) const;

    float GetStoredValue() const { return StoredValue; }
    const std::vector<sPoint>& GetStoredPoints() const { return StoredPoints; }
    // The whole metadata object as JSON text.
    const std::string& GetMetaText() const { return MetaString; }

    // Pattern file body. The writer reports write errors; the reader refuses
    // damaged input and leaves the file positioned behind the metadata text.
    bool storeDataToFile(FILE* f) const;
    bool loadDataFromFile(FILE* f);
    // Prepares fresh arrays and calls Load; throws file_not_found when the
    // file cannot be loaded.
    bool LoadFromFile(const std::string& file);

protected:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    using FilePtr = std::unique_ptr<FILE, FileCloser>;
    // A pattern file opened for reading; null when it cannot be opened or is
    // no regular file (a FIFO would block the reader until someone writes).
    static FilePtr OpenForReading(const std::string& file);

    // Replaces file by what writer writes, through bp::AtomicFile; false when
    // the writer or any step of the replacement fails.
    static bool WriteFileAtomically(const std::string& file, const std::function<bool(FILE*)>& writer);

    std::unique_ptr<unsigned char[]> PatternData;
    std::unique_ptr<unsigned char[]> CmpData;
    float StoredValue = 0.0f;
    std::vector<sPoint> StoredPoints;
    std::vector<sRect> StrikingAreas;
    std::string MetaString;
    sPoint Size;
    sPoint CmpSize;

private:
    // Indices use the truncated sizes, the ones the arrays were made for.
    int width() const { return static_cast<int>(Size.x); }
    int height() const { return static_cast<int>(Size.y); }
    size_t dataIndex(int x, int y) const { return static_cast<size_t>(x) * height() + y; }
    size_t cmpIndex(int cx, int cy) const { return static_cast<size_t>(cx) * (height() / 4) + cy; }
};
