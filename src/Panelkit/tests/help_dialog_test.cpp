/*
 * Tests the help dialog: the manual button follows the manual path, Return ends the dialog through
 * OK, and the caption and help text are built and wrapped. A caption under a bad catalogue falls
 * back to the source text, and the manual button hands the path to the document launcher or logs
 * an error. The launcher and the log target are swapped for recorders and put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "test_support.h"
#include "wxDisplayFile.h"
#include "wxDlgShowHelp.h"

using testsupport::LogCapture;
using testsupport::ScratchDir;

namespace {

// Sends the click as a command event to the button itself. The dialog's handler then runs at once,
// with no shown window and no real mouse.
void ClickManual(wxDlgShowHelp& dlg)
{
    wxCommandEvent ev(wxEVT_BUTTON, wxDlgShowHelp::ID_SHOW_MANUAL);
    ev.SetEventObject(dlg.GetManualButton());
    dlg.GetManualButton()->ProcessWindowEvent(ev);
}

}  // namespace

// SetManualFile toggles the button both ways, whatever the constructor was given: a path shows it
// and an empty path hides it.
TEST(HelpDialog, ManualButtonFollowsTheManualPath)
{
    wxDlgShowHelp without(nullptr, std::string("Sizer"), "Size", "Measure the animal.", "");
    EXPECT_FALSE(without.GetManualButton()->IsShown());
    EXPECT_EQ(without.GetManualButton()->GetId(), 1000);
    without.SetManualFile("Help/en/size.pdf");
    EXPECT_TRUE(without.GetManualButton()->IsShown());
    EXPECT_EQ(without.GetManualFile(), "Help/en/size.pdf");

    wxDlgShowHelp with(nullptr, std::string("Sizer"), "Size", "text", "Help/en/size.pdf");
    EXPECT_TRUE(with.GetManualButton()->IsShown());
    with.SetManualFile("");
    EXPECT_FALSE(with.GetManualButton()->IsShown());
    without.Destroy();
    with.Destroy();
}

TEST(HelpDialog, ReturnPressesOKNotTheManualButton)
{
    LogCapture log;
    // The manual path names a missing file, so any press of the manual button would log an error
    // and land in log.
    wxDlgShowHelp dlg(nullptr, std::string("Sizer"), "Size", "Measure the animal.", "Help/missing.pdf");
    // Should Return reach another button, the dialog stays open: end it.
    wxTimer guard;
    // Ends the modal loop with wxID_CANCEL after 10 seconds. A stray Return then makes the check
    // below fail instead of hanging the test.
    guard.Bind(wxEVT_TIMER, [&dlg](wxTimerEvent&) { dlg.EndModal(wxID_CANCEL); });
    guard.StartOnce(10000);
    wxWindow* focused = nullptr;
    // Runs once ShowModal's event loop is running. ShowModal blocks, so the key must be sent from
    // inside the loop.
    wxTheApp->CallAfter([&dlg, &focused]() {
        wxYield();
        wxUIActionSimulator sim;
        sim.MouseMove(dlg.GetScreenRect().GetPosition() + wxPoint(10, 10));  // no window manager
        wxYield();
        // Records the focused window before Return, so the test sees which control got the key.
        focused = wxWindow::FindFocus();
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(focused, dlg.FindWindow(wxID_OK));
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.FindWindow(wxID_OK));
    EXPECT_TRUE(log.Messages.empty());  // the manual was not asked for
}

TEST(HelpDialog, CaptionTitleAndText)
{
    auto* named = new wxDlgShowHelp(nullptr, wxString::FromUTF8("Größe"), "Body length & mass",
                                    wxString::FromUTF8("Länge & Masse messen"), wxString());
    // The name is joined into the caption as UTF-8, and the ampersands in the title come back as
    // literal text.
    EXPECT_EQ(named->GetTitle().utf8_string(), "Help for Größe");
    EXPECT_EQ(named->GetTitleControl()->GetLabelText().utf8_string(), "Body length & mass");
    EXPECT_EQ(named->GetHelpText(), "Länge & Masse messen");  // fits: not broken
    // Forty words cannot fit on one line, so SetHelpText must break them.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "word" + std::to_string(i) + " ";
    longText.pop_back();
    named->SetHelpText(longText);
    std::string wrapped = named->GetHelpText();
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    // Turning the breaks back into spaces must restore the text exactly, since wrapping only turns
    // spaces into newlines.
    std::replace(wrapped.begin(), wrapped.end(), '\n', ' ');
    EXPECT_EQ(wrapped, longText);
    EXPECT_LE(named->GetHelpTextControl()->GetSize().x, named->GetClientSize().x);

    // A text of many lines makes the dialog taller; no line is cut off.
    const wxSize before = named->GetSize();
    for (int i = 0; i < 3; ++i)  // 320 words
        longText += " " + longText;
    named->SetHelpText(longText);
    const wxStaticText* text = named->GetHelpTextControl();
    EXPECT_GT(named->GetSize().y, before.y);
    EXPECT_EQ(named->GetSize().x, before.x);
    EXPECT_GE(text->GetSize().y, text->GetBestSize().y);
    EXPECT_LE(text->GetRect().GetBottom(), named->GetClientSize().y);
    EXPECT_EQ(named->GetManualFile(), "");
    named->Destroy();

    auto* unnamed = new wxDlgShowHelp(nullptr, std::string(), "", "", "");
    EXPECT_EQ(unnamed->GetTitle().utf8_string(), "Help");
    unnamed->Destroy();
}

TEST(HelpDialog, CaptionSurvivesACatalogueWithWrongPlaceholders)
{
    {
        // The caption's translation adds a %d, so it is rejected and the English caption is kept.
        // The plain "Help" still translates.
        testsupport::ScopedCatalogue cat({{"Help for %s", "Hilfe %d zu %s"}, {"Help", "Hilfe"}});
        wxDlgShowHelp dlg(nullptr, std::string("Tag"), "", "", "");
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "Help for Tag");
        wxDlgShowHelp unnamed(nullptr, std::string(), "", "", "");
        EXPECT_EQ(unnamed.GetTitle().utf8_string(), "Hilfe");
    }
    // The first catalogue ended with its scope; this matching translation is used.
    testsupport::ScopedCatalogue good({{"Help for %s", "Hilfe zu %s"}, {"Help", "Hilfe"}});
    wxDlgShowHelp dlg(nullptr, std::string("Tag"), "", "", "");
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "Hilfe zu Tag");
}

TEST(HelpDialog, ShowManualOpensTheManualOrLogsTheError)
{
    ScratchDir tmp;
    const std::string manual = (tmp.Path / "manual.pdf").string();
    testsupport::WriteFile(manual, "%PDF");
    std::vector<std::vector<std::string>> calls;
    // The recorder reports success without starting anything. The previous launcher is restored at
    // the end.
    ProgramLauncher previous = SetDocumentLauncher([&](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return true;
    });

    wxDlgShowHelp dlg(nullptr, std::string("Tag"), "", "", manual);
    {
        LogCapture log;
        ClickManual(dlg);
        EXPECT_TRUE(log.Messages.empty());
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", manual}));

    dlg.SetManualFile((tmp.Path / "gone.pdf").string());
    {
        LogCapture log;
        ClickManual(dlg);
        ASSERT_EQ(log.Messages.size(), 1u);
        EXPECT_EQ(log.Messages[0].first, wxLOG_Error);
        // A missing file is logged as an error carrying the path, and the launcher is not called
        // again.
        EXPECT_EQ(log.Messages[0].second, "Datei " + (tmp.Path / "gone.pdf").string() + " nicht gefunden!");
    }
    EXPECT_EQ(calls.size(), 1u);
    SetDocumentLauncher(previous);
}
