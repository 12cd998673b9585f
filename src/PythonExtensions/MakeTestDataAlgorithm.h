#pragma once
// A marking tool for test data: a person clicks reference points of a left
// and a right set on a picture, and after every click the test-data file is
// rewritten with the picture's name and every point so far. It makes no
// pattern and no belly image.

#include <memory>
#include <string>
#include <vector>

#include "ZoomedWidgetAlgorithm.h"

class MakeTestDataAlgorithm : public ZoomedWidgetAlgorithm {
public:
    explicit MakeTestDataAlgorithm(std::string testDataFile);
    ~MakeTestDataAlgorithm() override;

    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    // Appends the point to the set of the current action (0 left, 1 right,
    // none for any other) and rewrites the file.
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;

    void setInitialImage(const std::string& file) override;
    void setInitialImage(const cImage& image) override;
    void Reload() override {}
    void Undo() override {}
    const cImage* getStomImage() override { return nullptr; }
    const cImage* getImage() override { return nullptr; }
    std::vector<std::string> getActions() const override;

    // The file's text as it stands.
    std::string TestDataText() const;

private:
    std::unique_ptr<cImage> Picture;
    std::string PicturePath;
    std::vector<sPoint> Left;
    std::vector<sPoint> Right;
    std::string TestDataFile;
};
