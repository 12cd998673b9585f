/*
 * Wraps a marking algorithm, forwarding every call to it and writing a line to a text record for
 * loading, presses, releases, Reload, Undo and action changes. checkAction runs before each
 * recorded input, so an "Action n" line precedes the event it applies to. Mouse lines use the
 * classic locale with 20 digits. ActionRecordPath finds where the record file goes.
 */
#include "ZoomedWidgetAlgorithmRecorder.h"

#include <filesystem>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>

ZoomedWidgetAlgorithmRecorder::ZoomedWidgetAlgorithmRecorder(std::ostream& stream,
                                                             std::shared_ptr<ZoomedWidgetAlgorithm> wrapped)
    : Wrapped(std::move(wrapped)), Record(stream)
{
    if (!Wrapped)
        throw std::invalid_argument("ZoomedWidgetAlgorithmRecorder: no algorithm to wrap.");
    // Connecting a signal as a slot tracks it: the chain ends with this object.
    Wrapped->changed.connect(changed);
    Wrapped->redrawRequested.connect(redrawRequested);
    Wrapped->actionChanged.connect(actionChanged);
    Wrapped->imageChanged.connect(imageChanged);
    Record.precision(20);
}

ZoomedWidgetAlgorithmRecorder::~ZoomedWidgetAlgorithmRecorder()
{
    Wrapped.reset();
}

void ZoomedWidgetAlgorithmRecorder::writeLine(const std::string& line)
{
    // std::endl flushes after every line, so the stream holds each event as soon as it happens.
    Record << line << std::endl;
}

void ZoomedWidgetAlgorithmRecorder::writeMouse(const char* event, const sPoint& point, bool shift, bool ctrl)
{
    // Formatted apart from the record stream so that no global or stream
    // locale changes the decimal point.
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line.precision(20);
    // A press at (0.25, 0.5) with shift held gives "OnLDown 0.25 0.5 1 0".
    line << event << ' ' << static_cast<double>(point.x) << ' ' << static_cast<double>(point.y) << ' '
         << (shift ? 1 : 0) << ' ' << (ctrl ? 1 : 0);
    writeLine(line.str());
}

void ZoomedWidgetAlgorithmRecorder::checkAction()
{
    // LastAction starts at -1, so the first recorded event always writes the action, e.g. "Action
    // 0".
    const int action = getCurrentAction();
    if (action != LastAction) {
        LastAction = action;
        writeLine("Action " + std::to_string(action));
    }
}

void ZoomedWidgetAlgorithmRecorder::OnLDown(const sPoint& point, bool shift, bool ctrl)
{
    checkAction();
    writeMouse("OnLDown", point, shift, ctrl);
    Wrapped->OnLDown(point, shift, ctrl);
}

void ZoomedWidgetAlgorithmRecorder::OnMove(const sPoint& point, bool down)
{
    checkAction();
    // Moves are not written; only the press and release points of a drag appear in the record.
    Wrapped->OnMove(point, down);
}

void ZoomedWidgetAlgorithmRecorder::OnLUp(const sPoint& point, bool shift, bool ctrl)
{
    checkAction();
    writeMouse("OnLUp", point, shift, ctrl);
    Wrapped->OnLUp(point, shift, ctrl);
}

void ZoomedWidgetAlgorithmRecorder::Draw(IZoomedPainter& painter)
{
    Wrapped->Draw(painter);
}

void ZoomedWidgetAlgorithmRecorder::setInitialImage(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    // Only the part after the last '/' is kept: "/data/a.jpg" gives "Image a.jpg", and a path
    // without '/' stays whole.
    writeLine("Image " + (slash == std::string::npos ? file : file.substr(slash + 1)));
    Wrapped->setInitialImage(file);
}

void ZoomedWidgetAlgorithmRecorder::setInitialImage(const cImage& image)
{
    // Loading from an image in memory leaves no line in the record.
    Wrapped->setInitialImage(image);
}

void ZoomedWidgetAlgorithmRecorder::Reload()
{
    checkAction();
    writeLine("Reload");
    Wrapped->Reload();
}

void ZoomedWidgetAlgorithmRecorder::Undo()
{
    checkAction();
    writeLine("Undo");
    Wrapped->Undo();
}

const cImage* ZoomedWidgetAlgorithmRecorder::getStomImage()
{
    return Wrapped->getStomImage();
}

const cImage* ZoomedWidgetAlgorithmRecorder::getImage()
{
    return Wrapped->getImage();
}

int ZoomedWidgetAlgorithmRecorder::getCurrentAction() const
{
    return Wrapped->getCurrentAction();
}

void ZoomedWidgetAlgorithmRecorder::setCurrentAction(int action)
{
    Wrapped->setCurrentAction(action);
}

std::vector<std::string> ZoomedWidgetAlgorithmRecorder::getActions() const
{
    return Wrapped->getActions();
}

ZoomedWidgetAlgorithm::ExtraFunctionMap ZoomedWidgetAlgorithmRecorder::getExtraFunctions()
{
    return Wrapped->getExtraFunctions();
}

std::string ZoomedWidgetAlgorithmRecorder::getExtraText()
{
    return Wrapped->getExtraText();
}

std::string ActionRecordPath(const std::string& cmnDataDir, const std::string& configName)
{
    namespace fs = std::filesystem;
    // Without a data folder "../" would land beside the working folder.
    if (cmnDataDir.empty())
        return std::string();
    // "/x/data/" and "/x/data" both normalise to "/x/", so configName "cfg" gives
    // "/x/cfg_record.txt".
    const fs::path parent = (fs::path(cmnDataDir) / "..").lexically_normal();
    return (parent / (configName + "_record.txt")).string();
}
