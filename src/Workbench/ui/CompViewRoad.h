#pragma once
// The main road of the compare view without a window: choosing and loading a
// new picture, searching, and storing its pattern as a new animal or with a
// known one. It decides the questions, the journal lines and their order, the
// trace markers and what happens on every error; the view answers the small
// interfaces below with its windows, and tests answer them with fakes.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CompViewLogic.h"
#include "PatternID.h"
#include "StomachDB.h"

class ILog;
class ISettings;
class cCompViewState;
class cImage;
class cStomachPattern;

// The pattern plugin's part: its marking dialogs turn a photograph into a
// pattern and its belly image.
class IPatternMaker {
public:
    virtual ~IPatternMaker() = default;
    // False when the user did not finish; what was handed out then is dropped.
    virtual bool CreatePatternFromImage(const std::string& file, std::unique_ptr<cStomachPattern>& pattern,
                                        std::unique_ptr<cImage>& stomImage, std::unique_ptr<cImage>& secondImage) = 0;
};

// The module data with its pattern database, as far as the road uses them.
class IPatternStore {
public:
    virtual ~IPatternStore() = default;
    virtual void ExecuteAnalyzePlugins(cStomachPattern& pattern, const cImage& image, const std::string& file) = 0;
    virtual std::vector<PatternID> GetMostSimiliar(const cStomachPattern* pattern, unsigned count) = 0;
    // Both store the pattern (files, database file, external table) or throw
    // with the user's text, leaving nothing of it behind; bp::stored_but_failed
    // when the pattern stays stored although a later step failed.
    virtual std::string AddNewAnimal(const sAnimalData::Pattern& record) = 0;
    virtual void AddPatternToAnimal(std::uint32_t animalID, const sAnimalData::Pattern& record) = 0;
    virtual std::string GetAnimalName(std::uint32_t animalID) = 0;
};

// The database connector's verdict on a picture.
class IPictureGate {
public:
    virtual ~IPictureGate() = default;
    // 0: may be processed; 1: already in the external table; 2: not in it.
    virtual int CanBeAnalyzed(const std::string& picture) = 0;
};

// The module data as the compare view uses it: the candidates' loads, the
// searching and storing, and the connector's verdict.
class ICompViewData : public IAnimalLoads, public IPatternStore, public IPictureGate {};

// What the road asks of the user.
class ICompViewPrompts {
public:
    virtual ~ICompViewPrompts() = default;
    // A Yes/No question with the question icon over the view; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption, bool noIsDefault) = 0;
    // An information box with OK, over the view or without a parent.
    virtual void ShowInfo(const std::string& text, const std::string& caption, bool overView) = 0;
    // The picture chooser; empty when the user cancelled.
    virtual std::string ChoosePicture(const std::string& message, const std::string& folder) = 0;
    // The modal choice of the animal's patterns to keep.
    virtual void ChoosePattern(std::uint32_t animalID) = 0;
};

// What the road has the view do with its windows.
class ICompViewWindow {
public:
    virtual ~ICompViewWindow() = default;
    // Drops the picture: panes, pattern and images.
    virtual void Release() = 0;
    // Refills both panes from the state.
    virtual void UpdateContent() = 0;
    // Empties the candidate pane only: its cells borrow belly images that the
    // choose-pattern dialog may delete with their pattern.
    virtual void ReleaseCandidates() = 0;
    virtual void Repaint() = 0;
    // The view's PictureSaved notification.
    virtual void NotifyPictureSaved(const std::string& pictureFile, const std::string& animalName) = 0;
};

// Everything the road works with; none owned. Settings, the store and the
// gate may be missing: defaults, an error, and no question.
struct sCompViewRoadParts {
    cCompViewState& State;
    ILog& Log;
    ISettings* Settings = nullptr;
    std::string ModuleSettingsFile;
    IPatternMaker* Maker = nullptr;
    IPatternStore* Store = nullptr;
    IPictureGate* Gate = nullptr;
    ICompViewPrompts& Prompts;
    ICompViewWindow& Window;
};

// "NumPats" as the search takes it: 30 when missing, a negative value as a
// very large count (every stored pattern).
unsigned CandidateCount(ISettings* settings, const std::string& moduleSettingsFile);

class cCompViewRoad {
public:
    explicit cCompViewRoad(const sCompViewRoadParts& parts) : P(parts) {}

    // The tool "New picture": questions, chooser, connector, then LoadPicture.
    void NewPicture();
    // Makes the picture the current one and searches. Errors of the plugin,
    // the analysis, the comparison and the refill are shown; a pattern that
    // was made stays, so that it can still be stored.
    void LoadPicture(const std::string& file);
    // Ranks the stored patterns and refills the panes; errors are shown.
    void SearchMostSimiliar();
    // The tool "Save as new animal".
    void SaveAsNew();
    // The candidate pane's "Associate with this animal...".
    void AssociateCurrent(std::uint32_t animalID);

private:
    void Search();
    // The module data; throws when there is none.
    IPatternStore& Store() const;
    void ReportLoadError(const std::exception& e);
    // The record of the current picture; throws when there is none.
    sAnimalData::Pattern Record() const;
    // The steps after a successful store (confirm, then the notification and
    // the journal line in the given order), each error reported as one after
    // the store; the view is released in the end.
    void AfterStore(const std::string& file, std::string& name, const std::function<void()>& confirm,
                    const std::function<void()>& journal, bool notifyFirst);

    sCompViewRoadParts P;
};
