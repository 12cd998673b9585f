#pragma once
// Stands in for a view that the frame must offer by name but whose content
// is not there yet: an empty panel that takes no commands.

#include <string>

#include "cView.h"

class cPlaceholderView : public cView {
public:
    cPlaceholderView(wxWindow* parent, const std::string& name, bool visible);

    void RegisterAtSizer(wxSizer* sizer) override;
    std::string GetName() override { return Name; }
    void BecomeCurrent() override {}
    bool ReleaseCurrent() override { return true; }
    bool AddCommand(int, const std::string&, const std::string&, const wxBitmap&) override {
        return false;
    }
    bool DeleteCommand(int) override { return false; }

private:
    std::string Name;
};
