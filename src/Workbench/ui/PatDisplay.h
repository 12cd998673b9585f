#pragma once
// One cell of a pattern strip: title, pattern widget, the picture's file name
// and the animal's name stacked in a sizer of the owner's. Not a window: its
// controls are the owner window's children and its owner decides what shows.

#include <memory>
#include <string>

#include <wx/gdicmn.h>

class StomImagePainter;
class cPatWidget;
class cPixelCore;
class cStomachPattern;
class wxBoxSizer;
class wxSizer;
class wxStaticText;
class wxWindow;

class cPatDisplay {
public:
    // id is the pattern widget's id.
    cPatDisplay(wxSizer* sizer, wxWindow* parent, int id, std::shared_ptr<StomImagePainter> painter);

    // The label shows the part behind the last separator; the whole name is kept.
    void SetFilename(const std::string& name);
    void SetTitle(const std::string& text);
    void SetAnimalName(const std::string& text);
    std::string GetFileName() const { return FilePath; }
    std::string GetTitle() const;
    std::string GetAnimalName() const;

    void SetImage(const cStomachPattern* pattern, const cPixelCore* image);
    void DrawImage(bool image);
    // Neither lays the cell out again.
    void ShowFileName(bool show);
    void ShowAnimalName(bool show);
    void ShowTitle(bool show);

    cPatWidget* GetWidget() const { return Widget; }
    wxSize GetSize() const;
    wxSizer* GetSizer() const;
    // Destroys the controls; the owner removes the sizer and deletes the cell.
    void Destroy();

private:
    cPatWidget* Widget = nullptr;
    wxStaticText* FileNameText = nullptr;
    wxStaticText* AnimalNameText = nullptr;
    wxStaticText* TitleText = nullptr;
    wxBoxSizer* CellSizer = nullptr;
    std::string FilePath;
};
