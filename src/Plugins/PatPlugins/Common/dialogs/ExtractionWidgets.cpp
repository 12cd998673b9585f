/*
 * Connects the editing algorithms to the marking dialog. ExtractorWidget translates the names of
 * actions and extra functions, gives the extra functions button ids from 10 upward, forwards the
 * dialog's commands to its ZoomedWidgetAlgorithm and passes the algorithm's action changes back to
 * the dialog. StomImageWidget paints the algorithm's belly image with a painter and builds
 * patterns on request. Both widgets hold references to algorithms and painters they do not own, so
 * those must outlive them.
 */
#include "ExtractionWidgets.h"

#include <wx/intl.h>

#include "DlgMakePattern.h"
#include "StomImageAlgorithm.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"
#include "Image.h"

ExtractorWidget::ExtractorWidget(cDlgMakePattern* dialog, ZoomedWidgetAlgorithm& algorithm)
    : MouseControlledImageWidget(dialog, algorithm), Dialog(dialog), Algorithm(algorithm)
{
    integrateAlgorithm();
}

ExtractorWidget::~ExtractorWidget() = default;

void ExtractorWidget::integrateAlgorithm()
{
    cDlgMakePattern* dialog = Dialog;
    // The lambda keeps only the dialog pointer. The scoped connection ends with the widget, so the
    // dialog is not called after that.
    ActionConnection = Algorithm.actionChanged.connect([dialog](int action) { dialog->SetCurrAction(action); });

    // Ids follow the order of getExtraFunctions: three functions get 10, 11 and 12. Each label is
    // translated once, here.
    int id = FirstExtraButtonId;
    for (const auto& entry : Algorithm.getExtraFunctions())
        ExtraFunctions[id++] = std::make_pair(wxGetTranslation(wxString::FromUTF8(entry.first.c_str())), entry.second);
}

void ExtractorWidget::OnActionChange(int action)
{
    Algorithm.setCurrentAction(action);
}

std::vector<wxString> ExtractorWidget::GetActions()
{
    std::vector<wxString> names;
    for (const std::string& name : Algorithm.getActions())
        names.push_back(wxGetTranslation(wxString::FromUTF8(name.c_str())));
    return names;
}

std::vector<std::pair<wxString, int>> ExtractorWidget::GetExtraButtons()
{
    std::vector<std::pair<wxString, int>> buttons;
    // The map is ordered by id, so the buttons come out in ascending id order.
    for (const auto& entry : ExtraFunctions)
        buttons.emplace_back(entry.second.first, entry.first);
    return buttons;
}

wxString ExtractorWidget::GetExtraText() const
{
    return wxString::FromUTF8(Algorithm.getExtraText().c_str());
}

void ExtractorWidget::Reload()
{
    Algorithm.Reload();
}

void ExtractorWidget::Undo()
{
    Algorithm.Undo();
}

void ExtractorWidget::ExtraButton(int id)
{
    auto it = ExtraFunctions.find(id);
    // An unknown id finds nothing and does nothing.
    if (it != ExtraFunctions.end())
        it->second.second();
}

const cImage* ExtractorWidget::getStomImage()
{
    return Algorithm.getStomImage();
}

void ExtractorWidget::InitAlgorithm(const std::string& file)
{
    Algorithm.setInitialImage(file);
}

StomImageWidget::StomImageWidget(wxWindow* parent, StomImageAlgorithm& algorithm, StomImagePainter& painter)
    : MouseControlledImageWidget(parent, algorithm), Algorithm(algorithm), Painter(painter)
{
    // The belly image is shown without zoom, so marks map directly to its drawn rectangle.
    CanZoom(false);
}

void StomImageWidget::DoDraw(wxDC& dc)
{
    // Picture stays empty until the algorithm reports an image, and until then nothing is painted.
    if (Picture)
        Painter.paint(dc, *Picture, DrawnRect);
}

const cImage* StomImageWidget::getImage() const
{
    return Algorithm.getStomImage();
}

std::unique_ptr<cContinousPattern> StomImageWidget::getPattern()
{
    return Algorithm.getPattern();
}
