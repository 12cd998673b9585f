/*
 * Runs the compare view's main flow without a window, through the interfaces in
 * sCompViewRoadParts. NewPicture confirms dropping any unstored pattern, releases the view, takes
 * a file from the chooser and checks it with the gate, then calls LoadPicture. LoadPicture has the
 * maker build a pattern, puts it in P.State, runs the analysis plugins and calls Search, which
 * replaces P.State.Results with the ranked candidates. SaveAsNew and AssociateCurrent store
 * Record() of the current picture, then hand over to AfterStore. AfterStore confirms, journals and
 * notifies, logs any later failure as an error after the store, and releases the view.
 */
#include "CompViewRoad.h"

#include <stdexcept>

#include "CompViewLogic.h"
#include "ILog.h"
#include "ISettings.h"
#include "Image.h"
#include "Log.h"
#include "StomachPattern.h"
#include "Translation.h"

unsigned CandidateCount(ISettings* settings, const std::string& moduleSettingsFile)
{
    // A missing settings object gives 30. A negative option wraps in the cast below, so -1 becomes
    // the largest unsigned value and the search returns every stored pattern.
    const int count = settings ? settings->GetOptionInt(moduleSettingsFile, "NumPats", 30) : 30;
    return static_cast<unsigned>(count);
}

void cCompViewRoad::NewPicture()
{
    // The question comes only when a pattern is current. Passing false makes Yes the default
    // button here.
    if (P.State.Pattern()
        && !P.Prompts.AskYesNo(bp::TranslateText("The current pattern has not been associated. Loading a new picture "
                                                 "delete the current one. Do you wish to continue?"),
                               bp::TranslateText("Continue?"), false))
        return;
    // The old picture is released before the chooser opens, so cancelling the chooser still leaves
    // the view empty.
    P.Window.Release();

    std::string folder;
    if (P.Settings) {
        // A missing or unreadable "DefPicPath" leaves folder empty.
        try {
            folder = P.Settings->GetOptionString(P.ModuleSettingsFile, "DefPicPath");
        } catch (const std::exception&) {
            // no start folder: the chooser's own
        }
    }
    P.Log.Journal("Showing 'New Animal' dialog");
    const std::string path = P.Prompts.ChoosePicture(bp::TranslateText("Choose new picture"), folder);
    if (path.empty())
        return;

    int verdict = 0;
    try {
        // Without a gate the verdict is 0, so no question is asked. A throwing gate is logged and
        // the picture is abandoned.
        verdict = P.Gate ? P.Gate->CanBeAnalyzed(path) : 0;
    } catch (const std::exception& e) {
        P.Log.Error(e.what(), "");
        return;
    }
    // Only verdicts 1 and 2 ask a question. Any other value proceeds straight to loading.
    if (verdict == 1 || verdict == 2) {
        P.Log.Message(verdict == 1 ? "F58" : "F59", "");
        const char* question =
            verdict == 1
                ? "The filename %s is already in the external database. Should the picture be processed anyway?"
                : "The filename %s is not present in the external database. Should the picture be processed anyway?";
        // Here No is the default, so pressing Enter abandons the picture.
        if (!P.Prompts.AskYesNo(bp::FormatTranslated(question, path), bp::TranslateText("Continue?"), true))
            return;
    }
    P.Log.Journal("Going to analyze image " + path);
    LoadPicture(path);
}

void cCompViewRoad::LoadPicture(const std::string& file)
{
    stackLogger scope("cCompView::LoadPicture");
    P.Log.Journal("Processing picture " + file);
    P.Log.Message("F62", "");
    P.Log.Message("Loading picture " + file, "Debug");
    try {
        if (!P.Maker)
            throw std::runtime_error(bp::TranslateText("No pattern plugin is loaded!"));
        std::unique_ptr<cStomachPattern> pattern;
        std::unique_ptr<cImage> stomImage;
        std::unique_ptr<cImage> secondImage;
        // A false return means the user did not finish marking. The state is left untouched and
        // only the repaint below runs.
        if (P.Maker->CreatePatternFromImage(file, pattern, stomImage, secondImage)) {
            if (!pattern || !stomImage)
                throw std::runtime_error(bp::TranslateText("The pattern plugin made no pattern of the picture!"));
            // The state takes the pattern before analysis and search run, so a later failure still
            // leaves a storable pattern.
            P.State.SetPicture(std::shared_ptr<cStomachPattern>(std::move(pattern)), std::move(stomImage),
                               std::move(secondImage), file);
            P.Log.Message("Executing analysis plugins", "Debug");
            Store().ExecuteAnalyzePlugins(*P.State.Pattern(), *P.State.StomImage(), file);
            P.Log.Message("Searching for similar patterns", "Debug");
            P.Log.Journal("Comparing picture " + file);
            Search();
        }
    } catch (const std::exception& e) {
        ReportLoadError(e);
    }
    // The repaint runs on every path: cancel, error or success.
    P.Window.Repaint();
}

IPatternStore& cCompViewRoad::Store() const
{
    if (!P.Store)
        throw std::runtime_error(bp::TranslateText("No pattern database is open!"));
    return *P.Store;
}

void cCompViewRoad::SearchMostSimiliar()
{
    try {
        Search();
    } catch (const std::exception& e) {
        ReportLoadError(e);
    }
}

void cCompViewRoad::Search()
{
    stackLogger scope("cCompView::SearchMostSimiliar");
    const unsigned count = CandidateCount(P.Settings, P.ModuleSettingsFile);
    // Results is assigned only after GetMostSimiliar returns, so a throw keeps the old list. A
    // missing store throws from Store() to the caller's catch.
    P.State.Results = Store().GetMostSimiliar(P.State.Pattern(), count);
    P.Window.UpdateContent();
}

void cCompViewRoad::ReportLoadError(const std::exception& e)
{
    P.Log.Error(e.what(), "");
    // An error before the pattern reached the state is only logged.
    if (!P.State.Pattern())
        return;
    // The marked pattern stays so that it can still be stored; the panes
    // show it without candidates rather than stale ones.
    P.State.Results.clear();
    // A failing refill is logged here, so reporting one error never throws a second one out to the
    // caller.
    try {
        P.Window.UpdateContent();
    } catch (const std::exception& again) {
        P.Log.Error(again.what(), "");
    }
}

sAnimalData::Pattern cCompViewRoad::Record() const
{
    if (!P.State.Pattern() || !P.State.StomImage())
        throw std::runtime_error(bp::TranslateText("There was no picture loaded!"));
    sAnimalData::Pattern record;
    record.Filename = P.State.PictureFile();
    record.pattern = P.State.SharedPattern();
    record.image = P.State.StomImage();  // lent: the state keeps it
    return record;
}

void cCompViewRoad::AfterStore(const std::string& file, std::string& name, const std::function<void()>& confirm,
                               const std::function<void()>& journal, bool notifyFirst)
{
    // These flags let the catch block run only the steps that had not happened before the failure.
    bool journaled = false;
    bool notified = false;
    const auto notify = [&] {
        notified = true;
        P.Window.NotifyPictureSaved(file, name);
    };
    const auto write = [&] {
        journaled = true;
        journal();
    };
    try {
        confirm();
        if (notifyFirst) {
            notify();
            write();
        } else {
            write();
            notify();
        }
    } catch (const std::exception& e) {
        // The store stands: this must not read as a failed store to be
        // repeated, and the journal and the subscribers still learn of it.
        P.Log.Error(bp::FormatTranslated("The picture %s was stored with animal %s, but a later step failed: %s",
                                         file, name, std::string(e.what())),
                    "");
        if (!journaled)
            journal();
        if (!notified) {
            try {
                P.Window.NotifyPictureSaved(file, name);
            } catch (const std::exception& again) {
                P.Log.Error(again.what(), "");
            }
        }
    }
    // The view is released on success and after a reported later failure alike.
    P.Window.Release();
}

void cCompViewRoad::SaveAsNew()
{
    std::string name;
    std::string laterFailure;
    try {
        const sAnimalData::Pattern record = Record();
        name = Store().AddNewAnimal(record);
    } catch (const bp::stored_but_failed& e) {
        name = e.name();
        laterFailure = e.reason();
    } catch (const std::exception& e) {
        P.Log.Error(e.what(), "");
        P.Window.Release();
        return;
    }
    const std::string file = P.State.PictureFile();
    AfterStore(
        file, name,
        [&] {
            // The reason is rethrown inside confirm so that AfterStore reports it as a later
            // failure, skipping the success box but still journaling and notifying.
            if (!laterFailure.empty())
                throw std::runtime_error(laterFailure);
            P.Log.Message("F60", "");
            P.Prompts.ShowInfo(
                bp::FormatTranslated("New image with picture file %s was succesfully saved with name %s!", file, name),
                bp::TranslateText("Success!"), true);
        },
        [&] { P.Log.Journal("Stored current image " + file + " as new animal " + name); }, true);
}

void cCompViewRoad::AssociateCurrent(std::uint32_t animalID)
{
    // The ID stands in for the name until the name is known.
    std::string name = std::to_string(animalID);
    // For animal 42 the name starts as "42". It stays so if the name lookup below fails or never
    // runs.
    std::string laterFailure;
    try {
        const sAnimalData::Pattern record = Record();
        Store().AddPatternToAnimal(animalID, record);
    } catch (const bp::stored_but_failed& e) {
        name = e.name();
        laterFailure = e.reason();
    } catch (const std::exception& e) {
        P.Log.Error(e.what(), "");
        P.Window.Release();
        return;
    }
    const std::string file = P.State.PictureFile();
    AfterStore(
        file, name,
        [&] {
            if (!laterFailure.empty())
                throw std::runtime_error(laterFailure);
            // The candidate cells are emptied before the dialog, which may delete the images they
            // borrow.
            P.Window.ReleaseCandidates();
            P.Prompts.ChoosePattern(animalID);
            P.Log.Message("F61", "");
            // The journal and the notification both see this name, because both take name by
            // reference and run after confirm.
            name = Store().GetAnimalName(animalID);
            P.Prompts.ShowInfo(
                bp::FormatTranslated("Picture %s was successfully associated with animal %s!", file, name),
                bp::TranslateText("Success"), false);
        },
        [&] { P.Log.Journal("Associate current image " + file + " with animal " + name); }, false);
}
