/*
 * Runs a small line-based script of commands over grayscale images. The constructor binds each
 * command name to a member function and parses the script into Program, a list of (function,
 * tokens) steps, so an unknown command fails at load time with its line number. Apply takes the
 * size from the input image, refuses images smaller than any step's filter reach, and fills the
 * image "in" from one colour channel or from luminance. It then runs the steps in order; each step
 * returns the name of the image it produced, and the last name picks the image written back as
 * gray RGB. Images live in a name-keyed store that Apply clears on each call, and show hands its
 * image to a process-wide hook set through SetShowHook.
 */
#include "ImageTransformation.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <mutex>
#include <stdexcept>

#include <boost/lexical_cast.hpp>

#include "SpeciesAlgorithm.h"

namespace {

// Guards reads and swaps of the one hook shared by every ImageTransformation in the process.
std::mutex ShowHookLock;
ImageTransformation::ShowHook& showHook()
{
    // A function-local static, so it is built on first use, before any caller can reach it.
    static ImageTransformation::ShowHook hook;
    return hook;
}

std::string trim(const std::string& s)
{
    // A default-constructed locale is a copy of the global one, so what counts as a blank follows
    // the program's global locale.
    const std::locale loc;
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(s[b], loc))
        ++b;
    while (e > b && std::isspace(s[e - 1], loc))
        --e;
    return s.substr(b, e - b);
}

// Commas, semicolons and blanks separate; runs of them count as one.
ImageTransformation::Tokens split(const std::string& line)
{
    // Only comma, semicolon and space split a line; a tab inside it stays part of a token. For
    // example "copy, in;;out" gives copy, in and out.
    ImageTransformation::Tokens tokens;
    std::string cur;
    for (char c : line) {
        if (c == ',' || c == ';' || c == ' ') {
            if (!cur.empty())
                tokens.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        tokens.push_back(cur);
    return tokens;
}

unsigned char toByte(double v)
{
    // Clamps to 0..255 and rounds halves up, so 127.5 becomes 128.
    if (v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v + 0.5);
}

}  // namespace

ImageTransformation::ImageTransformation(std::istream& script)
{
    // The table must be complete before Parse runs, because Parse looks every command up in it.
    Functions["copy"] = &ImageTransformation::copy;
    Functions["histeq"] = &ImageTransformation::histeq;
    Functions["dilate"] = &ImageTransformation::dilate;
    Functions["erode"] = &ImageTransformation::erode;
    Functions["median"] = &ImageTransformation::median;
    Functions["smooth"] = &ImageTransformation::smooth;
    Functions["gradx"] = &ImageTransformation::gradx;
    Functions["grady"] = &ImageTransformation::grady;
    Functions["threshold"] = &ImageTransformation::threshold;
    Functions["invert"] = &ImageTransformation::invert;
    Functions["show"] = &ImageTransformation::show;
    Functions["rankOrderFilter"] = &ImageTransformation::rankOrderFilter;
    Functions["save"] = &ImageTransformation::save;
    Functions["result"] = &ImageTransformation::result;
    Functions["cornerResponse"] = &ImageTransformation::cornerResponse;
    Functions["foerstnerCorner"] = &ImageTransformation::foerstnerCorner;
    Functions["rohrCorner"] = &ImageTransformation::rohrCorner;
    Functions["combine"] = &ImageTransformation::combine;
    Functions["label"] = &ImageTransformation::label;
    Functions["selectCenterRegion"] = &ImageTransformation::selectCenterRegion;
    Functions["calcVariance"] = &ImageTransformation::calcVariance;
    Functions["selectFromMask"] = &ImageTransformation::selectFromMask;
    Functions["fillHoles"] = &ImageTransformation::fillHoles;
    Parse(script);
}

ImageTransformation::~ImageTransformation() = default;

void ImageTransformation::Parse(std::istream& script)
{
    // A stream that has already failed is refused before any line is read.
    if (script.fail())
        throw std::runtime_error("Stream not ready!");
    // Parsing again replaces the program instead of adding to it.
    Program.clear();
    int lineNo = 0;
    std::string line;
    while (std::getline(script, line)) {
        ++lineNo;
        // A '#' starts a comment anywhere in a line, not only at its start.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = trim(line);
        if (line.empty())
            continue;
        Tokens tokens = split(line);
        // A line made only of separators, such as ",;", leaves no token; the empty name then fails
        // the lookup and the error carries the line number.
        const std::string name = tokens.empty() ? std::string() : tokens.front();
        auto fn = Functions.find(name);
        if (fn == Functions.end())
            throw std::runtime_error("Line " + std::to_string(lineNo) + ": Function " + name + " not found!");
        // The command name stays at tokens[0], so every command reads its arguments from index 1
        // on.
        Program.emplace_back(fn->second, std::move(tokens));
    }
}

ImageTransformation::GrayImage& ImageTransformation::getImg(const std::string& name, bool create)
{
    auto it = Images.find(name);
    // Reading a missing image throws, while writing creates it as all zeros of the current size.
    // Commands keep the reference to their source while the destination is created, which relies
    // on insertion leaving existing entries where they are.
    if (it != Images.end())
        return it->second;
    if (!create)
        throw std::runtime_error("Image " + name + " not found!");
    return Images.emplace(name, GrayImage(Width, Height, static_cast<unsigned char>(0))).first->second;
}

void ImageTransformation::checkParamCount(const Tokens& params, unsigned int needed, const std::string& name)
{
    // The command name is not counted; extra arguments are accepted and ignored.
    const size_t given = params.empty() ? 0 : params.size() - 1;
    if (given < needed)
        throw std::runtime_error("Function " + name + ": Wrong number of arguments! " + std::to_string(given) +
                                 " given, " + std::to_string(needed) + " needed");
}

void ImageTransformation::Apply(const cImage& in, cImage& out, int channel)
{
    const sPoint size = in.GetSize();
    Width = static_cast<int>(size.x);
    Height = static_cast<int>(size.y);
    std::string output;
    // Each call starts with no images left over from an earlier call.
    Images.clear();
    // One check before any step, which also refuses an image without pixels:
    // VIGRA refuses a kernel longer than a row or a column in words that tell
    // the user nothing.
    int needWidth = 1, needHeight = 1;
    for (const Step& step : Program) {
        // Each step's reach plus one raises the minimum width and height. With no filter steps the
        // minimum stays 1 x 1, which still refuses an image without pixels.
        const std::pair<int, int> reach = filterReach(step);
        needWidth = std::max(needWidth, reach.first + 1);
        needHeight = std::max(needHeight, reach.second + 1);
    }
    if (Width < needWidth || Height < needHeight)
        throw std::runtime_error(SpeciesAlgorithm::TooSmallText);

    GrayImage& input = getImg("in", true);
    const cPixelCore::RgbImage& rgb = in.GetvImage();
    // Channels 0..2 copy one colour; channel 3 takes the rounded luminance 0.3 R + 0.59 G + 0.11
    // B. Any other value leaves "in" all zero.
    if (channel >= 0 && channel <= 3) {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const vigra::RGBValue<unsigned char>& px = rgb(x, y);
                unsigned char v;
                if (channel < 3) {
                    v = px[channel];
                } else {
                    const double lum = 0.3 * double(px.red()) + 0.59 * double(px.green()) + 0.11 * double(px.blue());
                    v = lum <= 0.0 ? 0 : lum >= 255.0 ? 255 : static_cast<unsigned char>(lum + 0.5);
                }
                input(x, y) = v;
            }
    }

    for (const Step& step : Program) {
        // Each step gets its own copy of the tokens.
        const Tokens tokens = step.second;
        // The name returned by the last step picks the output. With an empty program the name
        // stays empty, and getImg then creates an all-zero image under it, so the result is black.
        output = (this->*step.first)(tokens);
    }

    cPixelCore::RgbImage& target = out.GetvImage();
    // The target is resized only when its size differs, so a target of the right size is reused.
    if (target.width() != Width || target.height() != Height)
        target.resize(Width, Height);
    const GrayImage& result = getImg(output, true);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const unsigned char v = result(x, y);
            target(x, y) = vigra::RGBValue<unsigned char>(v, v, v);
        }
}

// ---- per-pixel commands ----------------------------------------------------

std::string ImageTransformation::copy(const Tokens& p)
{
    checkParamCount(p, 2, "copy");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // Copying an image onto itself is skipped.
    if (&src != &dst)
        std::copy(src.begin(), src.end(), dst.begin());
    return p[2];
}

std::string ImageTransformation::threshold(const Tokens& p)
{
    checkParamCount(p, 3, "threshold");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // Compared as a byte: 256 acts as 0, -1 as 255.
    const unsigned char t = static_cast<unsigned char>(boost::lexical_cast<int>(p[3]) & 0xff);
    auto d = dst.begin();
    // A pixel equal to t counts as foreground.
    for (auto s = src.begin(); s != src.end(); ++s, ++d)
        *d = *s >= t ? 255 : 0;
    return p[2];
}

std::string ImageTransformation::invert(const Tokens& p)
{
    checkParamCount(p, 2, "invert");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    auto d = dst.begin();
    for (auto s = src.begin(); s != src.end(); ++s, ++d)
        *d = static_cast<unsigned char>(255 - *s);
    return p[2];
}

std::string ImageTransformation::show(const Tokens& p)
{
    checkParamCount(p, 1, "show");
    const GrayImage& src = getImg(p[1], false);
    cPixelCore::RgbImage rgb(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const unsigned char v = src(x, y);
            rgb(x, y) = vigra::RGBValue<unsigned char>(v, v, v);
        }
    // The hook is copied under the lock and called after the lock is released, so a hook that
    // calls SetShowHook does not deadlock.
    ShowHook hook;
    {
        std::lock_guard<std::mutex> lock(ShowHookLock);
        hook = showHook();
    }
    if (hook)
        hook(cImage(rgb));
    // show returns the name of its source, so a final show leaves that image as the result.
    return p[1];
}

ImageTransformation::ShowHook ImageTransformation::SetShowHook(ShowHook hook)
{
    std::lock_guard<std::mutex> lock(ShowHookLock);
    // The previous hook goes back to the caller, who can restore it later.
    std::swap(showHook(), hook);
    return hook;
}

std::string ImageTransformation::result(const Tokens& p)
{
    checkParamCount(p, 1, "result");
    // result only names the output image; the image need not exist yet, since Apply creates it if
    // it is missing.
    return p[1];
}

std::string ImageTransformation::combine(const Tokens& p)
{
    checkParamCount(p, 4, "combine");
    // Both operands must already exist; only the destination may be new.
    GrayImage& a = getImg(p[2], false);
    GrayImage& b = getImg(p[3], false);
    GrayImage& dst = getImg(p[4], true);
    const std::string& op = p[1];
    // Lambdas without captures convert to plain function pointers, so one pointer can hold
    // whichever operation is chosen.
    int (*f)(int, int) = nullptr;
    if (op == "add")
        f = [](int x, int y) { return x + y; };
    else if (op == "sub")
        f = [](int x, int y) { return x - y; };
    else if (op == "mul")
        f = [](int x, int y) { return x * y; };
    else if (op == "div")
        // A zero divisor gives 0 rather than a crash.
        f = [](int x, int y) { return y == 0 ? 0 : x / y; };
    else if (op == "max")
        f = [](int x, int y) { return std::max(x, y); };
    else if (op == "min")
        f = [](int x, int y) { return std::min(x, y); };
    else
        throw std::runtime_error("Function combine: Operation " + op + " not known!");
    auto ia = a.begin();
    auto ib = b.begin();
    // For example, add with 200 + 100 = 300 stores 44, and sub with 10 - 20 = -10 stores 246.
    for (auto d = dst.begin(); d != dst.end(); ++d, ++ia, ++ib)
        *d = static_cast<unsigned char>(f(*ia, *ib) & 0xff);  // wraps modulo 256
    return p[4];
}

std::string ImageTransformation::selectCenterRegion(const Tokens& p)
{
    checkParamCount(p, 2, "selectCenterRegion");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // For an 80 x 320 image the centre is (40, 160). Every pixel with the same value turns 255,
    // wherever it lies, not only pixels joined to the centre.
    const unsigned char centre = src(Width / 2, Height / 2);
    auto d = dst.begin();
    for (auto s = src.begin(); s != src.end(); ++s, ++d)
        *d = *s == centre ? 255 : 0;
    return p[2];
}

std::string ImageTransformation::selectFromMask(const Tokens& p)
{
    checkParamCount(p, 3, "selectFromMask");
    GrayImage& src = getImg(p[1], false);
    GrayImage& mask = getImg(p[2], false);
    GrayImage& dst = getImg(p[3], true);
    auto s = src.begin();
    auto m = mask.begin();
    // Any non-zero mask value keeps the source pixel; a zero mask value gives 0.
    for (auto d = dst.begin(); d != dst.end(); ++d, ++s, ++m)
        *d = *m != 0 ? *s : 0;
    return p[3];
}

std::string ImageTransformation::calcVariance(const Tokens& p)
{
    checkParamCount(p, 3, "calcVariance");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // r is half the side of the square block, so the block covers 2r x 2r pixels.
    const int r = boost::lexical_cast<int>(p[3]);

    // Integral images of the values and their squares keep the block sums
    // exact, so the variance is exact before it is truncated.
    const int W = Width, H = Height;
    // Both integral images have an extra leading row and column of zeros, so the entry at (x+1,
    // y+1) holds the total over pixels 0..x x 0..y.
    std::vector<int64_t> sum((W + 1) * size_t(H + 1), 0), sq((W + 1) * size_t(H + 1), 0);
    auto at = [W](int x, int y) { return size_t(y) * (W + 1) + x; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int64_t v = src(x, y);
            sum[at(x + 1, y + 1)] = v + sum[at(x, y + 1)] + sum[at(x + 1, y)] - sum[at(x, y)];
            sq[at(x + 1, y + 1)] = v * v + sq[at(x, y + 1)] + sq[at(x + 1, y)] - sq[at(x, y)];
        }

    std::vector<int64_t> V(size_t(W) * H, 0);
    int64_t M = 0;
    // Only a block that fits into the image has a pixel to stand for; the
    // check also keeps a radius near the int limit from overflowing.
    if (r >= 1 && int64_t(2) * r < W && int64_t(2) * r < H) {
        // Example with r = 1: n = 4 and the block is 2 x 2. Values 0, 0, 255 and 255 give s = 510
        // and s2 = 130050, so num = 4 * 130050 - 510 * 510 = 260100, and the variance is 260100 /
        // 16 = 16256 after truncation.
        const int64_t n = int64_t(2 * r) * (2 * r);
        // Pixels outside these row and column ranges keep variance 0.
        for (int y = r; y <= H - r - 1; ++y)
            for (int x = r; x <= W - r - 1; ++x) {
                // columns x-r .. x+r-1, rows y-r .. y+r-1
                auto box = [&](const std::vector<int64_t>& I) {
                    // Four lookups in the integral image give the block total, whatever the block
                    // size.
                    return I[at(x + r, y + r)] - I[at(x - r, y + r)] - I[at(x + r, y - r)] + I[at(x - r, y - r)];
                };
                const int64_t s = box(sum), s2 = box(sq);
                // n * s2 outgrows 64 bits for blocks of some thousand pixels.
                const __int128 num = static_cast<__int128>(n) * s2 - static_cast<__int128>(s) * s;
                // The integer division truncates toward zero; num is never negative, because n *
                // s2 >= s * s for any block.
                const int64_t v = static_cast<int64_t>(num / (static_cast<__int128>(n) * n));
                V[size_t(y) * W + x] = v;
                // M, the largest variance, sets the scale of the output.
                M = std::max(M, v);
            }
    }
    // The largest variance maps to 255. When every variance is 0, including when r is out of
    // range, the output is black.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            dst(x, y) = M == 0 ? 0 : toByte(double(V[size_t(y) * W + x]) * 255.0 / double(M));
    return p[2];
}
