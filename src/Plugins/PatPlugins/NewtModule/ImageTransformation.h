#pragma once
// A small line-oriented image script: every command reads named 8-bit grey
// images and writes another. The script is parsed once and applied to any
// number of photographs.

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>

#include "Image.h"

class ImageTransformation {
public:
    typedef std::vector<std::string> Tokens;
    typedef std::string (ImageTransformation::*Command)(const Tokens&);
    typedef std::pair<Command, Tokens> Step;
    typedef vigra::BasicImage<unsigned char> GrayImage;

    // Parses the script; throws std::runtime_error for a stream that is not
    // ready or an unknown command.
    explicit ImageTransformation(std::istream& script);
    ~ImageTransformation();
    ImageTransformation(const ImageTransformation&) = delete;
    ImageTransformation& operator=(const ImageTransformation&) = delete;

    // How the command "show" puts an image on the screen. The script needs no
    // window: the toolkit side installs the hook (the newt plugin opens
    // cImage::ShowInWindow); without one, "show" shows nothing. Returns the
    // hook it replaces.
    typedef std::function<void(const cImage&)> ShowHook;
    static ShowHook SetShowHook(ShowHook hook);

    // channel 0..2: red, green, blue; 3: luminance; anything else: black.
    // An input smaller than a filter of the script needs (or without pixels)
    // is refused before any step runs, with SpeciesAlgorithm::TooSmallText.
    void Apply(const cImage& in, cImage& out, int channel);

    GrayImage& getImg(const std::string& name, bool create);
    void checkParamCount(const Tokens& params, unsigned int needed, const std::string& name);

    // The commands; each returns the name of the image that becomes the
    // script's output when it is the last step.
    std::string copy(const Tokens& p);
    std::string histeq(const Tokens& p);
    std::string dilate(const Tokens& p);
    std::string erode(const Tokens& p);
    std::string median(const Tokens& p);
    std::string smooth(const Tokens& p);
    std::string gradx(const Tokens& p);
    std::string grady(const Tokens& p);
    std::string threshold(const Tokens& p);
    std::string invert(const Tokens& p);
    std::string show(const Tokens& p);
    std::string rankOrderFilter(const Tokens& p);
    std::string save(const Tokens& p);
    std::string result(const Tokens& p);
    std::string cornerResponse(const Tokens& p);
    std::string foerstnerCorner(const Tokens& p);
    std::string rohrCorner(const Tokens& p);
    std::string combine(const Tokens& p);
    std::string label(const Tokens& p);
    std::string selectCenterRegion(const Tokens& p);
    std::string calcVariance(const Tokens& p);
    std::string selectFromMask(const Tokens& p);
    std::string fillHoles(const Tokens& p);

    // Read access for callers that want an intermediate image after Apply.
    const std::map<std::string, GrayImage>& images() const { return Images; }
    size_t stepCount() const { return Program.size(); }
    const Tokens& stepTokens(size_t i) const { return Program.at(i).second; }

private:
    void Parse(std::istream& script);
    // How far the kernel of a step's filter reaches beyond a pixel along x
    // and y, for an input of Width x Height; (0, 0) for steps without one.
    std::pair<int, int> filterReach(const Step& step) const;
    std::string rankFilter(const Tokens& p, const std::string& name, bool fixedRank, float rank);

    int Width = 0;
    int Height = 0;
    std::map<std::string, Command> Functions;
    std::map<std::string, GrayImage> Images;
    std::vector<Step> Program;
};
