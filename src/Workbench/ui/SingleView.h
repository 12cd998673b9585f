#pragma once
// The single view: every stored animal with the number of pictures that the
// external table records for it, and the pictures of the selected animal in
// a scrolled strip. It reads through the connector and changes nothing.

#include <memory>
#include <string>
#include <vector>

#include "cView.h"

class cImage;
class cWndScrolledPattern;
class wxCommandEvent;
class wxListBox;

class cSingleView : public cView {
public:
    explicit cSingleView(wxWindow* parent);
    ~cSingleView() override;

    void RegisterAtSizer(wxSizer* sizer) override;
    std::string GetName() override { return "SingleView"; }
    void BecomeCurrent() override { FillList(); }
    bool ReleaseCurrent() override;
    bool AddCommand(int, const std::string&, const std::string&, const wxBitmap&) override { return false; }
    bool DeleteCommand(int) override { return false; }

    void FillList();
    void LoadAnimal(unsigned int animalID);
    void FreeImages();
    void OnSelChange(wxCommandEvent& event);

    wxListBox* GetAnimalList() const { return AnimalList; }
    cWndScrolledPattern* GetStrip() const { return Strip; }

private:
    void SetupUI();

    wxListBox* AnimalList = nullptr;
    cWndScrolledPattern* Strip = nullptr;
    std::vector<std::unique_ptr<cImage>> Images;
};
