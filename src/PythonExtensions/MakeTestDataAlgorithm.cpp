/*
 * Records test-data points from mouse clicks. Each left-button release appends the point to the
 * left or right list, chosen by CurrentAction, and each press and release is reported on standard
 * output. After every release the test-data file is rewritten with the base name last given to
 * setInitialImage(file) and all points so far. Drawing shows both lists as points joined by lines,
 * in cyan and blue.
 */
#include "MakeTestDataAlgorithm.h"

#include <iostream>
#include <locale>
#include <sstream>

#include "AtomicFile.h"
#include "DrawInterfaces.h"
#include "Image.h"

namespace {

// Default stream format, whatever the global locale: 0.5, 0.123457, 1e-05.
std::ostream& operator<<(std::ostream& os, const sPoint& p) { return os << "(" << p.x << ", " << p.y << ")"; }

void announce(const char* what, const sPoint& p)
{
    std::ostringstream line;
    // The classic locale keeps the decimal point a dot whatever the global locale. The line is
    // built first so it goes out in one write, then is flushed so it shows at once.
    line.imbue(std::locale::classic());
    line << what << p << "\n";
    std::cout << line.str() << std::flush;
}

}  // namespace

MakeTestDataAlgorithm::MakeTestDataAlgorithm(std::string testDataFile) : TestDataFile(std::move(testDataFile)) {}

MakeTestDataAlgorithm::~MakeTestDataAlgorithm() = default;

void MakeTestDataAlgorithm::OnLDown(const sPoint& point, bool, bool) { announce("LDown: ", point); }

void MakeTestDataAlgorithm::OnMove(const sPoint&, bool) {}

void MakeTestDataAlgorithm::OnLUp(const sPoint& point, bool, bool)
{
    announce("LUp: ", point);
    if (CurrentAction == 0)
        Left.push_back(point);
    else if (CurrentAction == 1)
        Right.push_back(point);
    changed();
    try {
        // The whole text is written each time rather than appended, so after each successful write
        // the file holds every point marked so far.
        bp::WriteFileAtomically(TestDataFile, TestDataText());
    } catch (const std::exception&) {
        // Not reported: the points stay, and the next click writes again.
    }
}

std::string MakeTestDataAlgorithm::TestDataText() const
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Only the part after the last slash is kept: /data/a.png gives a.png, and a path with no
    // slash is kept whole.
    const auto slash = PicturePath.rfind('/');
    text << "Image " << (slash == std::string::npos ? PicturePath : PicturePath.substr(slash + 1)) << "\n";
    for (const sPoint& p : Left)
        text << "Left " << p.x << " " << p.y << "\n";
    for (const sPoint& p : Right)
        text << "Right " << p.x << " " << p.y << "\n";
    return text.str();
}

void MakeTestDataAlgorithm::Draw(IZoomedPainter& painter)
{
    painter.DrawPointVector(Left, sPoint(3, 3), IZoomedPainter::Cyan);
    painter.DrawPointVector(Right, sPoint(3, 3), IZoomedPainter::Blue);
    painter.DrawLineVector(Left, IZoomedPainter::Cyan);
    painter.DrawLineVector(Right, IZoomedPainter::Blue);
}

void MakeTestDataAlgorithm::setInitialImage(const std::string& file)
{
    const cImage picture(file);  // a load error leaves picture and path as they were
    setInitialImage(picture);
    PicturePath = file;
}

void MakeTestDataAlgorithm::setInitialImage(const cImage& image)
{
    // The image is copied, so the caller's cImage may go away afterwards.
    Picture = std::make_unique<cImage>(image);
    imageChanged(*Picture);
}

std::vector<std::string> MakeTestDataAlgorithm::getActions() const { return {"SetLeft", "SetRight"}; }
