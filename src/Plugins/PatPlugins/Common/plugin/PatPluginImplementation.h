#pragma once
// The one implementation of cPatPlugin, a template over a species
// configuration. The configuration supplies the texts, the pattern and
// painter classes and the chain of extraction algorithms; the template adds
// the host plumbing: animal prefix, the "Other areas" command on the compare
// view, the manual, and pattern creation through the marking dialogs.
//
// A configuration provides the static operations Name, Description, Version,
// FileName, HelpFile, ImageExtension and Algorithm, and derives from
// PPIConfig_Base<PatternType, PainterType>.

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include <boost/function.hpp>
#include <wx/event.h>
#include <wx/log.h>

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "DlgMakePattern.h"
#include "DlgStrikingAreas.h"
#include "ExtractionWidgets.h"
#include "ICompView.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "IWndMain.h"
#include "PatPlugin.h"
#include "PatPluginSupport.h"
#include "PatternComparer.h"
#include "PreparedSpecies.h"
#include "StomImageAlgorithm.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"
#include "ZoomedWidgetAlgorithmRecorder.h"
#include "Image.h"
#include "wxDisplayFile.h"

// The chain a configuration's Algorithm() builds: the editing algorithm the
// user drives on the photograph and the belly-image algorithm following it.
typedef std::pair<std::shared_ptr<ZoomedWidgetAlgorithm>, std::shared_ptr<StomImageAlgorithm>> AlgorithmChain;

typedef boost::function<std::unique_ptr<cContinousPattern>(const cImage&)> PatternFactory;

template <class PatternT, class PainterT>
class PPIConfig_Base {
public:
    typedef PatternT PatternType;
    typedef PainterT PainterType;

    static std::unique_ptr<cContinousPattern> patternFromImage(const cImage& image)
    {
        return PatternT::createFromImage(image);
    }

    // Every species class sets its size in its default constructor.
    static sPoint PatternSize() { return PatternT().GetSize(); }

    // The chain of a species whose outline is a curved region: the curved
    // region editor over the species hook, followed by the belly-image preview.
    static AlgorithmChain CurvedRegionChain(std::shared_ptr<SpeciesAlgorithm> species)
    {
        auto curved = std::make_shared<CurvedRegionZoomedWidgetAlgorithm>(std::move(species));
        auto stom = std::make_shared<DefaultStomImageAlgorithm>(curved, PatternFactory(&patternFromImage));
        return AlgorithmChain(curved, stom);
    }
};

// The text GetPluginDescription returns, made from the configuration so that
// name, version and description are kept once.
template <class Config>
std::string PluginDescriptionText(const char* className)
{
    std::string description;
    for (const char* c = Config::Description(); *c; ++c)
        description += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return std::string("name = \"") + Config::Name() + "\"\n" + "version = \"" + Config::Version() + "\"\n" +
           "description = \"" + description + "\"\n" + "filename = \"" + Config::FileName() + "\"\n" +
           "helpFile = '" + Config::HelpFile() + "'\n\n_className = \"" + className + "\"\n_piType = \"PatPlugin\"\n";
}

namespace patplugin {
// Ids the template gives to the host's compare view.
const int OtherAreasCommandId = 6499;
}  // namespace patplugin

template <class Config>
class PatPluginImplementation : public cPatPlugin {
public:
    typedef typename Config::PatternType PatternType;
    typedef typename Config::PainterType PainterType;

    class cPatPIEvtHandler : public cViewEvtHandler {
    public:
        explicit cPatPIEvtHandler(PatPluginImplementation* owner) : Owner(owner)
        {
            Bind(wxEVT_MENU, &cPatPIEvtHandler::OnOtherAreas, this, patplugin::OtherAreasCommandId);
        }

        void OnOtherAreas(wxCommandEvent& event)
        {
            (void)event;
            // An exception must not escape into the toolkit's dispatch, which
            // would end the host: it goes to the host's log and to the user.
            try {
                Owner->OtherAreas();
            } catch (const std::exception& e) {
                if (Owner->App && Owner->App->GetLog())
                    Owner->App->GetLog()->Error(e.what(), "PatPlugin");
                wxLogError("%s", wxString::FromUTF8(e.what()));
            }
        }

        PatPluginImplementation* Owner;
    };

    PatPluginImplementation() = default;
    PatPluginImplementation(const PatPluginImplementation&) = delete;
    PatPluginImplementation& operator=(const PatPluginImplementation&) = delete;

    ~PatPluginImplementation() override
    {
        // Take the command and its handler off the compare view, so that no
        // click can reach this object once it is gone.
        if (EvtHandler) {
            try {
                if (cView* view = dynamic_cast<cView*>(EvtHandler->GetView()))
                    view->DeleteCommand(patplugin::OtherAreasCommandId);
            } catch (...) {
                // The tool may stay; the handler goes in any case.
            }
            delete EvtHandler;
            EvtHandler = nullptr;
        }
    }

    std::string GetName() const override { return Config::Name(); }
    std::string GetVersion() const override { return Config::Version(); }
    std::string GetDescription() const override { return Config::Description(); }
    std::string GetFileName() const override { return Config::FileName(); }

    void DisplayHelp() const override
    {
        try {
            wxDisplayFile(ResolveHelpFile(Config::HelpFile()));
        } catch (const std::exception& e) {
            wxLogError("%s", wxString::FromUTF8(e.what()));
        }
    }

    void Shutdown() override { delete this; }

    sPoint GetPatSize() override { return Config::PatternSize(); }

    bool CreatePatternFromImage(const std::string& imageFile, std::unique_ptr<cStomachPattern>& pattern,
                                cImage*& stomImage, cImage*& secondImage) override;

    std::unique_ptr<cStomachPattern> GetPattern() override { return std::make_unique<PatternType>(); }

    std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) override
    {
        return std::make_unique<PatternType>(file.c_str());
    }

    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) override
    {
        const PatternType& source = dynamic_cast<const PatternType&>(pattern);
        return std::make_unique<PatternType>(source);
    }

    float ComparePatterns(const cStomachPattern& newPattern, const cStomachPattern& storedPattern) const override
    {
        const PatternType& a = dynamic_cast<const PatternType&>(newPattern);
        const PatternType& b = dynamic_cast<const PatternType&>(storedPattern);
        return patternEquality(a, b);
    }

    std::unique_ptr<cPreparedQuery> PrepareQuery(const cStomachPattern& newPattern) const override
    {
        return PrepareSpeciesQuery<PatternType>(newPattern);
    }

    std::shared_ptr<const cPreparedPattern> PrepareStored(
        std::shared_ptr<const cStomachPattern> storedPattern) const override
    {
        return PrepareSpeciesStored<PatternType>(storedPattern);
    }

    bool FreePattern(std::shared_ptr<cStomachPattern> pattern) override { return pattern != nullptr; }

    std::string GetAnimalPrefix() const override { return AnimalPrefix; }
    std::string getImageExtension() const override { return Config::ImageExtension(); }

    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return std::make_shared<PainterType>(); }

    void Startup() override;

    std::string GetParameterString() const override
    {
        PatternType pattern;
        return pattern.GetParameterString();
    }

private:
    ILog& log() const
    {
        ILog* log = App ? App->GetLog() : nullptr;
        if (!log)
            throw std::runtime_error(TranslateUtf8("TemplatePatPlugin: Application object not set!"));
        return *log;
    }

    void OtherAreas();

    std::string AnimalPrefix;
    cPatPIEvtHandler* EvtHandler = nullptr;
};

template <class Config>
void PatPluginImplementation<Config>::Startup()
{
    ISettings* settings = App ? App->GetSettings() : nullptr;
    if (!settings)
        throw std::runtime_error(TranslateUtf8("TemplatePatPlugin: Settings object not found!"));
    AnimalPrefix = settings->GetOptionString(settings->GetModuleSettingsFileName(), "Prefix");

    IWndMain* wndMain = dynamic_cast<IWndMain*>(App->GetWndMain());
    if (!wndMain || EvtHandler)  // a second Startup adds no second command
        return;
    const wxBitmap bitmap = LoadProgramBitmap("bitmaps/searchagain.bmp");
    cView* view = wndMain->GetView("CompView");
    if (!view)
        return;
    view->AddCommand(patplugin::OtherAreasCommandId, TranslateUtf8("Other areas"), "", bitmap);
    EvtHandler = new cPatPIEvtHandler(this);
    EvtHandler->AttachTo(view);
}

template <class Config>
void PatPluginImplementation<Config>::OtherAreas()
{
    IWndMain* wndMain = App ? dynamic_cast<IWndMain*>(App->GetWndMain()) : nullptr;
    cView* view = wndMain ? wndMain->GetView("CompView") : nullptr;
    if (!view || view->GetName() != "CompView")
        throw std::runtime_error(TranslateUtf8("PatPlugin: Invalid view!"));
    ICompView* compView = dynamic_cast<ICompView*>(view);
    if (!compView)
        throw std::runtime_error(TranslateUtf8("PatPlugin: Invalid view!"));

    cStomachPattern* current = compView->GetCurrentPattern();
    cImage* image = compView->GetCurrentStomImage();
    if (!current || !image)
        return;
    PatternType* pattern = dynamic_cast<PatternType*>(current);
    if (!pattern)
        throw std::runtime_error(TranslateUtf8("PatPlugin: Invalid pattern!"));

    cDlgStrikingAreas dialog(App, compView, image, pattern, std::make_shared<PainterType>());
    if (dialog.ShowModal() == 4)
        compView->SearchMostSimiliar();
}

template <class Config>
bool PatPluginImplementation<Config>::CreatePatternFromImage(const std::string& imageFile,
                                                             std::unique_ptr<cStomachPattern>& pattern,
                                                             cImage*& stomImage, cImage*& secondImage)
{
    const char* component = "TemplatePatPlugin";
    ILog& logger = log();
    logger.Message("Creating pattern extraction dialog...", component);

    // Declared in reverse order of their cleanup: widgets, painter, recorder,
    // record stream, algorithms, dialog.
    std::unique_ptr<cDlgMakePattern> dialog(new cDlgMakePattern(nullptr, imageFile, GetPatSize()));
    AlgorithmChain chain = Config::Algorithm();
    // A record that cannot be opened is no failure: nothing is recorded then.
    std::ofstream record(ActionRecordPath(App->GetCmnDataDir(), Config::Name()), std::ios::out | std::ios::trunc);
    auto recorder = std::make_shared<ZoomedWidgetAlgorithmRecorder>(record, chain.first);
    auto painter = std::make_shared<PainterType>();
    std::unique_ptr<ExtractorWidget> extractor(new ExtractorWidget(dialog.get(), *recorder));
    std::unique_ptr<StomImageWidget> preview(new StomImageWidget(dialog.get(), *chain.second, *painter));
    preview->SetFixedDrawSize(GetPatSize());

    logger.Message("Setting widget", component);
    dialog->SetWidget(extractor.get(), preview.get());

    logger.Message("Showing modal dialog...", component);
    if (dialog->ShowModal() != 4) {
        logger.Warning("Dialog did not return correctly!", component);
        return false;
    }

    logger.Message("Creating pattern object...", component);
    std::unique_ptr<cContinousPattern> created = dialog->GetPattern();
    const cImage* bellyImage = dialog->GetStomImage();
    if (!created || !bellyImage)
        throw std::runtime_error(TranslateUtf8("TemplatePatPlugin: The marking gave no belly image!"));

    logger.Message("Creating images...", component);
    stomImage = new cImage(*bellyImage);
    secondImage = nullptr;
    pattern = std::move(created);

    logger.Message("Setting properties...", component);
    pattern->GetProperties_nonconst().Set("OrigImageFileName", sVariant(imageFile));

    logger.Message("Creating Striking Areas dialog...", component);
    {
        cDlgStrikingAreas areas(App, App->GetWndMain(), stomImage, dynamic_cast<cContinousPattern*>(pattern.get()),
                                painter);
        logger.Message("Showing dialog...", component);
        areas.ShowModal();
        logger.Message("Pattern succesfully created!", component);
    }
    return true;
}
