#pragma once
// A zoomable picture widget bound to an interaction algorithm: the left
// button goes to the algorithm, the right button stays the zoom, the
// algorithm draws its marks over the picture, and its signals repaint the
// widget or give it a new picture.

#include <boost/signals2/connection.hpp>

#include "wxZoomedPicWidget.h"

class MouseControlledImageAlgorithm;

// Repaints the whole window, background included.
void RefreshWindow(wxWindow* window);

class MouseControlledImageWidget : public wxZoomedPicWidget {
public:
    // The algorithm is not owned and must outlive the widget's use.
    MouseControlledImageWidget(wxWindow* parent, MouseControlledImageAlgorithm& algorithm);
    ~MouseControlledImageWidget() override;

    void OnLDown(wxMouseEvent& event) override;
    void OnLUp(wxMouseEvent& event) override;
    void OnMove(wxMouseEvent& event) override;
    void DoDraw(wxDC& dc) override;

protected:
    void createAlgorithm();

    MouseControlledImageAlgorithm& MouseAlgorithm;

private:
    // Shows what the algorithm threw, so the widget keeps working.
    void reportFailure(const char* handler, const std::exception& e, bool show);

    wxWindow* InitialParent;
    // Ended with the widget, so a later signal of the algorithm reaches no
    // destroyed window.
    boost::signals2::scoped_connection ChangedConnection;
    boost::signals2::scoped_connection RedrawConnection;
    boost::signals2::scoped_connection ImageConnection;
};
