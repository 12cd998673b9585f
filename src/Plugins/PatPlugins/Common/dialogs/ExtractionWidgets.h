#pragma once
// The two picture widgets of the marking dialog. ExtractorWidget shows the
// photograph and hands the dialog what it needs of the editing algorithm;
// StomImageWidget shows the straightened belly image and never zooms.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <wx/string.h>

#include "MouseControlledImageWidget.h"

class StomImageAlgorithm;
class StomImagePainter;
class ZoomedWidgetAlgorithm;
class cContinousPattern;
class cDlgMakePattern;
class cImage;

class ExtractorWidget : public MouseControlledImageWidget {
public:
    // Ids of the extra buttons start here, in the byte order of the names.
    static const int FirstExtraButtonId = 10;

    ExtractorWidget(cDlgMakePattern* dialog, ZoomedWidgetAlgorithm& algorithm);
    ~ExtractorWidget() override;

    virtual void OnActionChange(int action);
    // Translated names; the index is the action number.
    virtual std::vector<wxString> GetActions();
    // (translated label, id) in ascending id order.
    virtual std::vector<std::pair<wxString, int>> GetExtraButtons();
    // Untranslated; the dialog translates it.
    virtual wxString GetExtraText() const;
    virtual void Reload();
    virtual void Undo();
    // An id the widget never handed out does nothing.
    virtual void ExtraButton(int id);
    virtual const cImage* getStomImage();
    virtual void InitAlgorithm(const std::string& file);

private:
    void integrateAlgorithm();

    cDlgMakePattern* Dialog;
    ZoomedWidgetAlgorithm& Algorithm;
    std::map<int, std::pair<wxString, boost::function<void()>>> ExtraFunctions;
    // Ended with the widget: an algorithm that outlives its dialog (the
    // scripting module keeps them) must not reach the destroyed dialog.
    boost::signals2::scoped_connection ActionConnection;
};

class StomImageWidget : public MouseControlledImageWidget {
public:
    StomImageWidget(wxWindow* parent, StomImageAlgorithm& algorithm, StomImagePainter& painter);

    void DoDraw(wxDC& dc) override;
    virtual const cImage* getImage() const;
    virtual std::unique_ptr<cContinousPattern> getPattern();

private:
    StomImageAlgorithm& Algorithm;
    StomImagePainter& Painter;
};
