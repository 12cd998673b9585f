#pragma once
// Decorator that writes the user's actions in the marking dialog to a text
// record, one flushed line per event, and forwards everything to the wrapped
// algorithm, whose signals it re-emits as its own.

#include <iosfwd>
#include <memory>
#include <string>

#include "ZoomedWidgetAlgorithm.h"

class ZoomedWidgetAlgorithmRecorder : public ZoomedWidgetAlgorithm {
public:
    ZoomedWidgetAlgorithmRecorder(std::ostream& stream, std::shared_ptr<ZoomedWidgetAlgorithm> wrapped);
    ~ZoomedWidgetAlgorithmRecorder() override;

    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;
    void setInitialImage(const std::string& file) override;
    void setInitialImage(const cImage& image) override;
    void Reload() override;
    void Undo() override;
    const cImage* getStomImage() override;
    const cImage* getImage() override;
    int getCurrentAction() const override;
    void setCurrentAction(int action) override;
    std::vector<std::string> getActions() const override;
    ExtraFunctionMap getExtraFunctions() override;
    std::string getExtraText() override;

    // Writes "Action <n>" when the current action differs from the last one
    // written.
    void checkAction();

private:
    void writeLine(const std::string& line);
    void writeMouse(const char* event, const sPoint& point, bool shift, bool ctrl);

    int LastAction = -1;
    std::shared_ptr<ZoomedWidgetAlgorithm> Wrapped;
    std::ostream& Record;
};

// Where the action record of a plugin lies: "<name>_record.txt" in the parent
// folder of the common data folder, whether or not that folder name ends in a
// separator. Empty without a common data folder: nothing is recorded then
// (a stream on an empty name fails to open).
std::string ActionRecordPath(const std::string& cmnDataDir, const std::string& configName);
