#pragma once
// A pattern drawer that renders into an image file instead of a window:
// the pattern bytes (red 255 where set) or the comparison bytes (unchanged
// in the red channel). The format follows the file name's extension.

#include <string>

#include "DrawInterfaces.h"

class FilePatternDrawer : public IPatternDrawer {
public:
    explicit FilePatternDrawer(const std::string& file) : File(file) {}

    // Only continuous patterns can be drawn: throws bp::not_implemented_exception.
    void drawFullPattern(const cStomachPattern& pattern) override;
    // Both replace the file atomically; an unknown extension throws OpenCV's
    // error, a file that cannot be written bp::io_error.
    void drawFullPattern(const cContinousPattern& pattern) override;
    void drawCmpData(const cContinousPattern& pattern) override;

private:
    std::string File;
};
