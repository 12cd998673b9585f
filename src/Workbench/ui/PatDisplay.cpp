/*
 * Builds one strip cell out of loose controls on the owner window: a title label, a pattern widget
 * sized to the plugin's pattern size and two bold labels for file and animal name, stacked top to
 * bottom in CellSizer, which is added to the owner's sizer. Setters go through ShowText so each
 * label's minimum size follows its text; the owner decides visibility and layout.
 */
#include "PatDisplay.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "CompViewLogic.h"
#include "Globals.h"
#include "PatPlugin.h"
#include "PatWidget.h"

namespace {

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
}

// Shows the text and makes the label ask for the room the text needs in the
// label's font. GTK answers a size request of a label that was never laid out
// with the size of its first text, so a later, longer text would be cut.
void ShowText(wxStaticText* label, const wxString& text)
{
    label->SetLabelText(text);
    label->SetMinSize(label->GetTextExtent(text) + wxSize(1, 0));  // GTK wraps a text of exactly its width
}

wxSize PatternSize()
{
    // Without a pattern plugin the widget gets a default-built sPoint as its size.
    const sPoint size = g_PatPlugin ? g_PatPlugin->GetPatSize() : sPoint();
    return wxSize(int(size.x), int(size.y));
}

}  // namespace

cPatDisplay::cPatDisplay(wxSizer* sizer, wxWindow* parent, int id, std::shared_ptr<StomImagePainter> painter)
{
    CellSizer = new wxBoxSizer(wxVERTICAL);

    TitleText = Label(parent, _("Title"));
    CellSizer->Add(TitleText, 0, wxALL | wxALIGN_CENTER, 15);

    // The painter passes on to the widget, which makes a default one if it is empty.
    Widget = new cPatWidget(parent, id, PatternSize(), std::move(painter));
    Widget->SetWindowStyleFlag(wxSUNKEN_BORDER);
    CellSizer->Add(Widget, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER, 40);

    const wxFont bold(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString,
                      wxFONTENCODING_DEFAULT);
    FileNameText = Label(parent, _("Filename"));
    FileNameText->SetFont(bold);
    // Sets the minimum size in the bold font, which the label's text in its default font would not
    // match.
    ShowText(FileNameText, _("Filename"));
    CellSizer->Add(FileNameText, 0, wxTOP | wxALIGN_CENTER, 10);

    AnimalNameText = Label(parent, _("Animal name"));
    AnimalNameText->SetFont(bold);
    ShowText(AnimalNameText, _("Animal name"));
    CellSizer->Add(AnimalNameText, 0, wxTOP | wxALIGN_CENTER, 5);

    // Proportion 0: the cell does not take extra room along the owner sizer's direction.
    sizer->Add(CellSizer, 0, wxEXPAND, 5);
}

void cPatDisplay::SetFilename(const std::string& name)
{
    FilePath = name;
    // E.g. a path ending in 'belly/0042.jpg' keeps the whole path in FilePath and shows only
    // '0042.jpg'.
    ShowText(FileNameText, wxString::FromUTF8(BaseName(name)));
}

void cPatDisplay::SetTitle(const std::string& text)
{
    ShowText(TitleText, wxString::FromUTF8(text));
}

void cPatDisplay::SetAnimalName(const std::string& text)
{
    ShowText(AnimalNameText, wxString::FromUTF8(text));
}

std::string cPatDisplay::GetTitle() const
{
    return TitleText->GetLabelText().utf8_string();
}

std::string cPatDisplay::GetAnimalName() const
{
    return AnimalNameText->GetLabelText().utf8_string();
}

void cPatDisplay::SetImage(const cStomachPattern* pattern, const cPixelCore* image)
{
    Widget->SetData(pattern, image);
}

void cPatDisplay::DrawImage(bool image)
{
    if (image)
        Widget->DrawImage();
    else
        Widget->DrawPattern();
}

void cPatDisplay::ShowFileName(bool show) { FileNameText->Show(show); }
void cPatDisplay::ShowAnimalName(bool show) { AnimalNameText->Show(show); }
void cPatDisplay::ShowTitle(bool show) { TitleText->Show(show); }

wxSize cPatDisplay::GetSize() const
{
    // The cell's minimum size as its sizer computes it, not the controls' current placement.
    return CellSizer->CalcMin();
}

wxSizer* cPatDisplay::GetSizer() const
{
    return CellSizer;
}

// Only the four controls go; CellSizer stays in the owner's sizer until the owner removes it.
void cPatDisplay::Destroy()
{
    TitleText->Destroy();
    Widget->Destroy();
    FileNameText->Destroy();
    AnimalNameText->Destroy();
}
