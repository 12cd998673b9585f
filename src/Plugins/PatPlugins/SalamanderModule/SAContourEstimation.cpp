/*
 * Estimates the left and right outline of a belly image as two point lists scaled by the image
 * size. run chains the steps in a fixed order: convert to YCrCb, threshold the spots on the
 * stretched blue-difference channel, paint over them from a surrounding ring, crop the last two
 * rows and columns, fit a spine twice, mark the body by luminance near the spots' mean, weight
 * Sobel responses by distance from the spine, pick the strongest column per row on each side and
 * smooth both with quartic fits. Every step after the crop works on the cropped size.
 */
#include "SAContourEstimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "cvconvert.h"
#include "cvimage.h"
#include "polyfit.h"

namespace {

// Checked in run; after the two-pixel crop a 16-wide image still leaves 14 columns, above the 12
// that estimateLeftRightContour requires.
const int MinimumSize = 16;
// Rows a cubic needs: with fewer the spine is the centre column.
const size_t MinimumFitRows = 4;
// Spread of the spots across a row when they give none (no spot, or all in
// one column), as a share of the width.
const float FallbackSpreadShare = 1.0f / 6.0f;
// The outermost columns never taken as an edge.
const int EdgeBorder = 5;

cv::Mat ellipse(int size)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
}

// A float column index as an int inside [lo, hi]; NaN gives lo. Clamping
// before the conversion keeps huge values from overflowing the int.
int clampedIndex(float value, int lo, int hi)
{
    // Written as a negated comparison so NaN, which fails every comparison, lands on lo; otherwise
    // truncation, e.g. 3.7 within [0, 10] gives 3.
    if (!(value >= float(lo)))
        return lo;
    if (value >= float(hi))
        return hi;
    return static_cast<int>(value);
}

// NaN passes through unchanged, because both std::max and std::min return their first argument
// when the comparison is false; callers replace NaN before calling.
float clampf(float value, float lo, float hi) { return std::min(std::max(value, lo), hi); }

// The row indices 0 to n - 1, used as the x values of every polynomial fit.
std::vector<float> rowNumbers(size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(i);
    return x;
}

// The spine through the centres of the rows that hold spots.
std::pair<std::vector<float>, float> fitSpine(const cv::Mat& mask)
{
    const std::pair<std::vector<float>, std::vector<float>> rowStats = whiteCenterAndVariance(mask);
    const std::vector<float>& centre = rowStats.first;
    std::vector<float> x, y;
    float varianceSum = 0.0f;
    for (size_t r = 0; r < centre.size(); ++r) {
        if (std::isnan(centre[r]))
            continue;
        x.push_back(float(r));
        y.push_back(centre[r]);
        varianceSum += rowStats.second[r];
    }
    // Averaged only over rows that hold spots; with none the mean is NaN, which
    // allowedEdgePositionsFromSpine replaces by its fallback spread.
    const float meanVariance = x.empty() ? std::numeric_limits<float>::quiet_NaN() : varianceSum / float(x.size());
    const size_t rows = size_t(mask.rows);
    // Fewer than four points cannot fix a cubic, so every row gets the middle column, e.g. 7.0 for
    // 14 columns.
    if (x.size() < MinimumFitRows)
        return {std::vector<float>(rows, float(mask.cols) / 2.0f), meanVariance};
    // The cubic is evaluated at every row, including rows without spots, so the result always has
    // mask.rows entries.
    return {polyfit::polyval(polyfit::polyfit(x, y, 3), rowNumbers(rows)), meanVariance};
}

// The quartic through one edge column per row, evaluated at the same rows.
std::vector<float> smoothEdge(const std::vector<float>& columns)
{
    const std::vector<float> x = rowNumbers(columns.size());
    // Fits and evaluates at the same row indices, so the result has one smoothed column per input
    // row.
    return polyfit::polyval(polyfit::polyfit(x, columns, 4), x);
}

// Position of the first largest value among columns [from, to] of a row.
int argmaxInRow(const cv::Mat& edge, int row, int from, int to)
{
    const float* p = edge.ptr<float>(row);
    // Strict comparison keeps the leftmost of equal maxima; to is inclusive and must not be below
    // from.
    int best = from;
    for (int c = from + 1; c <= to; ++c)
        if (p[c] > p[best])
            best = c;
    return best;
}

}  // namespace

ContourPair SAContourEstimation::run(const cImage& image)
{
    const sPoint size = image.GetSize();
    if (size.x < MinimumSize || size.y < MinimumSize)
        throw std::runtime_error("Image is too small for contour estimation!");

    const cv::Mat ycrcb = getYCrCb(image);
    const cv::Mat allSpots = findSpots(ycrcb);
    const cv::Mat allClean = replaceSpotColor(ycrcb, allSpots);
    // The last two columns and rows helped to paint the spots over only.
    const cv::Rect inner(0, 0, ycrcb.cols - 2, ycrcb.rows - 2);
    // clone gives each cropped mask its own continuous storage instead of a view into the full
    // image.
    const cv::Mat spots = allSpots(inner).clone();
    const cv::Mat clean = allClean(inner).clone();

    const std::pair<RowList, float> spine = estimateSpinePosition(spots);
    const cv::Mat body = thresholdBody(clean, spots);
    const cv::Mat weights = allowedEdgePositionsFromSpine(spots, spine.first, spine.second);
    const cv::Mat edge = calcEdgePower(clean, body, weights);
    const std::pair<RowList, RowList> edges = estimateLeftRightContour(edge, spine.first);
    // Scaling uses the uncropped size, so the point lists are fractions of the original image's
    // width and height.
    return generateContour(edges.first, edges.second, size);
}

cv::Mat SAContourEstimation::getYCrCb(const cImage& image) const
{
    cv::Mat rgb, ycrcb;
    cImageToCV(image, rgb);
    // The result's channels are Y, Cr, Cb in that order, which is why channel 0 is read as
    // brightness and channel 2 as blue difference elsewhere.
    cv::cvtColor(rgb, ycrcb, cv::COLOR_RGB2YCrCb);
    return ycrcb;
}

cv::Mat SAContourEstimation::findSpots(const cv::Mat& ycrcb) const
{
    // The pattern's own thresholding: the yellow is the low half of the
    // stretched blue-difference chroma.
    cv::Mat cb, spots;
    cv::extractChannel(ycrcb, cb, 2);
    cvimage::imadjust(cb, cb, cv::Mat(), 0.01f);
    // 255 where the stretched Cb is below 128, 0 elsewhere.
    cv::compare(cb, 128, spots, cv::CMP_LT);
    return spots;
}

cv::Mat SAContourEstimation::findSpotMargin(const cv::Mat& spots) const
{
    cv::Mat nearSpots, farSpots;
    cv::dilate(spots, nearSpots, ellipse(9));
    cv::dilate(spots, farSpots, ellipse(17));
    // Pixels reached by the 17-pixel dilation but not the 9-pixel one: a ring around each spot,
    // kept clear of the spot's own edge.
    cv::Mat ring = farSpots & ~nearSpots;
    // With zero tolerance and 4-connectivity the fill turns the region connected to the top-left
    // corner to 255, so background reachable from the corner joins the margin while spots enclosed
    // by their rings stay 0; a corner already in the ring changes nothing.
    cv::floodFill(ring, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    return ring;
}

cv::Mat SAContourEstimation::replaceSpotColor(const cv::Mat& ycrcb, const cv::Mat& spots) const
{
    const cv::Mat margin = findSpotMargin(spots);
    std::vector<cv::Mat> channels;
    cv::split(ycrcb, channels);
    cv::Mat distance, labels;
    const cv::Mat notMargin = ~margin;
    // Margin pixels are the zeros of notMargin; with pixel labels each gets its own label and
    // every other pixel takes the label of its nearest margin pixel, so copyColorsFromLabels
    // paints each spot with the nearest ring colour.
    cv::distanceTransform(notMargin, distance, labels, cv::DIST_L2, 5, cv::DIST_LABEL_PIXEL);
    std::vector<cv::Mat> painted(channels.size());
    for (size_t i = 0; i < channels.size(); ++i)
        copyColorsFromLabels(channels[i], margin, labels, painted[i]);
    cv::Mat merged, clean;
    cv::merge(painted, merged);
    // The 9-pixel median smooths the seams that nearest-pixel painting leaves.
    cv::medianBlur(merged, clean, 9);
    return clean;
}

void copyColorsFromLabels(const cv::Mat& channel, const cv::Mat& margin, const cv::Mat& labels, cv::Mat& out)
{
    if (channel.type() != CV_8UC1 || margin.type() != CV_8UC1 || labels.type() != CV_32SC1 ||
        channel.size() != labels.size() || margin.size() != labels.size())
        throw std::runtime_error("copyColorsFromLabels(): one 8-bit channel, an 8-bit margin and int labels "
                                 "of one size are required!");
    out = channel.clone();
    // Labels count the margin pixels, so a table indexed by label serves as
    // the map from label to value.
    double maxLabel = 0.0;
    cv::minMaxLoc(labels, nullptr, &maxLabel);
    // One entry per label from 0 to the largest; a negative maximum still gives a one-entry table.
    std::vector<unsigned char> value(size_t(std::max(maxLabel, 0.0)) + 1, 0);
    // First pass records, for each margin pixel, its channel value under its label; a label met
    // twice keeps the later pixel in row order.
    for (int r = 0; r < labels.rows; ++r) {
        const int* l = labels.ptr<int>(r);
        const unsigned char* m = margin.ptr<unsigned char>(r);
        const unsigned char* c = channel.ptr<unsigned char>(r);
        for (int x = 0; x < labels.cols; ++x)
            if (m[x] != 0 && l[x] >= 0)
                value[size_t(l[x])] = c[x];
    }
    // Second pass overwrites every pixel, margin or not, so the earlier clone only fixes out's
    // size and type.
    for (int r = 0; r < labels.rows; ++r) {
        const int* l = labels.ptr<int>(r);
        unsigned char* o = out.ptr<unsigned char>(r);
        for (int x = 0; x < labels.cols; ++x)
            o[x] = l[x] >= 0 ? value[size_t(l[x])] : 0;
    }
}

std::pair<std::vector<float>, std::vector<float>> whiteCenterAndVariance(const cv::Mat& mask)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> centre(size_t(mask.rows), nan), variance(size_t(mask.rows), nan);
    for (int r = 0; r < mask.rows; ++r) {
        const unsigned char* p = mask.ptr<unsigned char>(r);
        int n = 0;
        float s = 0.0f, q = 0.0f;
        for (int k = 0; k < mask.cols; ++k) {
            if (p[k] == 0)
                continue;
            ++n;
            s += float(k);
            q += float(k) * float(k);
        }
        if (n == 0)
            continue;
        centre[size_t(r)] = s / float(n);
        // Population variance as mean of squares minus squared mean; white at columns 2 and 4
        // gives n 2, s 6, q 20, centre 3 and variance 10 - 9 = 1.
        variance[size_t(r)] = q / float(n) - s * s / float(n * n);
    }
    return {centre, variance};
}

std::pair<SAContourEstimation::RowList, float> SAContourEstimation::estimateSpinePosition(const cv::Mat& spots) const
{
    cv::Mat work = spots.clone();
    // The first fit uses every spot and only serves to reject blobs far from the spine.
    std::pair<RowList, float> first = fitSpine(work);

    // Blobs far from the first estimate must not pull the second one.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(work.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    std::vector<std::vector<cv::Point>> kept;
    for (const std::vector<cv::Point>& contour : contours) {
        const cv::Moments m = cv::moments(contour);
        // A zero area, as for a contour that is only a line, gives no centroid, so the blob is
        // dropped.
        if (m.m00 == 0.0)
            continue;
        const int cx = static_cast<int>(m.m10 / m.m00);
        // The centroid row is clamped into the image so it can index the first spine.
        const int cy = std::min(std::max(static_cast<int>(m.m01 / m.m00), 0), work.rows - 1);
        // A blob is kept when its centroid lies within a quarter of the width of the first spine
        // at that row, e.g. within 18 columns for a 74-column mask.
        if (float(work.cols / 4) > std::fabs(float(cx) - first.first[size_t(cy)]))
            kept.push_back(contour);
    }
    work.setTo(0);
    cv::drawContours(work, kept, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    // Opening with a 7-pixel ellipse then removes pieces thinner than the kernel before the second
    // fit, whose spine and variance are returned.
    cv::morphologyEx(work, work, cv::MORPH_OPEN, ellipse(7));

    return fitSpine(work);
}

cv::Mat SAContourEstimation::thresholdBody(const cv::Mat& clean, const cv::Mat& spots) const
{
    cv::Mat y;
    cv::extractChannel(clean, y, 0);
    // Mean brightness over the spot pixels, which serves as the reference level for the body.
    const double m = cv::mean(y, spots)[0];
    cv::Mat stretched;
    cvimage::imadjust(y, stretched, cv::Mat(), 0.01f);
    cv::Mat body(y.size(), CV_8UC1);
    for (int r = 0; r < y.rows; ++r) {
        const unsigned char* yp = y.ptr<unsigned char>(r);
        const unsigned char* sp = stretched.ptr<unsigned char>(r);
        unsigned char* bp = body.ptr<unsigned char>(r);
        for (int c = 0; c < y.cols; ++c) {
            const double v = yp[c];
            // A pixel counts as body when its Y lies in (m - 27, m + 27] and its stretched Y does
            // not exceed m + 12.8; for m 100, Y 80 with stretched 110 is body but with stretched
            // 120 is not.
            const bool typical = m - 27.0 < v && v <= m + 27.0;
            bp[c] = typical && !(double(sp[c]) > m + 12.8) ? 255 : 0;
        }
    }
    return body;
}

cv::Mat SAContourEstimation::allowedEdgePositionsFromSpine(const cv::Mat& mask, const RowList& spine,
                                                          float meanVariance) const
{
    const int cols = mask.cols;
    float sd = std::sqrt(meanVariance);
    // Also catches NaN, so a mask without spots uses a sixth of the width as spread.
    if (!(sd > 0.0f))
        sd = FallbackSpreadShare * float(cols);
    // Rows beyond the spine's length and a zero-width mask keep weight 1 everywhere.
    cv::Mat weights(mask.size(), CV_32FC1, cv::Scalar(1.0f));
    if (cols == 0)
        return weights;
    const float twoVar = 2.0f * sd * sd;
    const size_t rows = std::min(spine.size(), size_t(mask.rows));
    for (size_t r = 0; r < rows; ++r) {
        float* w = weights.ptr<float>(int(r));
        // NaN is replaced before clamping because clampf lets NaN through.
        const float x = clampf(std::isnan(spine[r]) ? 0.0f : spine[r], 0.0f, float(cols - 1));
        const int xi = static_cast<int>(x);
        // Left of the spine the weight peaks two spreads to the left, right of it two spreads to
        // the right; for x 40 and sd 8 the peaks sit at columns 24 and 56.
        for (int j = 0; float(j) < x; ++j) {
            const float d = float(j) - (x - 2.0f * sd);
            w[j] = std::exp(-(d * d) / twoVar);
        }
        // Starting at the truncated spine column, this loop overwrites that column if the left
        // loop already set it.
        for (int j = xi; j < cols; ++j) {
            const float d = float(j) - (x + 2.0f * sd);
            w[j] = std::exp(-(d * d) / twoVar);
        }
        // No edge within one spread of the spine.
        const int lo = clampedIndex(x - sd, 0, cols - 1);
        const int hi = clampedIndex(x + sd, 0, cols - 1);
        // When both bounds clamp to the same column, nothing is zeroed; otherwise, in the example
        // above, columns 32 to 48 get weight 0.
        if (lo != hi)
            std::fill(w + std::min(lo, hi), w + std::max(lo, hi) + 1, 0.0f);
    }
    return weights;
}

cv::Mat SAContourEstimation::calcEdgePower(const cv::Mat& clean, const cv::Mat& body, const cv::Mat& weights) const
{
    cv::Mat y, e;
    cv::extractChannel(clean, y, 0);
    // Horizontal derivative only, so the response marks brightness changes across a row.
    cv::Sobel(y, e, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_DEFAULT);
    // Reading from left to right: dark to bright counts on the left half,
    // bright to dark on the right half.
    const int half = e.cols / 2;
    for (int r = 0; r < e.rows; ++r) {
        float* p = e.ptr<float>(r);
        const unsigned char* b = body.ptr<unsigned char>(r);
        for (int c = 0; c < e.cols; ++c) {
            if (c < half ? p[c] < 0.0f : p[c] > 0.0f)
                p[c] = 0.0f;
            // Responses outside the body mask are dropped before the absolute value is taken.
            if (b[c] == 0)
                p[c] = 0.0f;
            p[c] = std::fabs(p[c]);
        }
    }
    // Closing with a 9-pixel ellipse joins nearby responses into continuous ridges.
    cv::morphologyEx(e, e, cv::MORPH_CLOSE, ellipse(9));
    cvimage::imadjust(cvimage::normalized(e), e, cv::Mat(), 0.01f);
    cv::GaussianBlur(e, e, cv::Size(3, 3), 1.0, 1.0);
    // Element-wise product, so the zero band around the spine can never win the per-row search.
    e = e.mul(weights);
    cvimage::imadjust(cvimage::normalized(e), e, cv::Mat(), 0.01f);
    return e;
}

std::pair<SAContourEstimation::RowList, SAContourEstimation::RowList>
SAContourEstimation::estimateLeftRightContour(const cv::Mat& edge, RowList spine) const
{
    const int cols = edge.cols;
    // At least 12 columns, so the clamped split point always leaves a non-empty range on each
    // side.
    if (cols < 2 * EdgeBorder + 2)
        throw std::runtime_error("Image is too small for contour estimation!");
    const size_t rows = std::min(spine.size(), size_t(edge.rows));
    RowList left(rows), right(rows);
    for (size_t r = 0; r < rows; ++r) {
        // Inside [6, cols - 6], so both searches hold at least one column.
        const int b = clampedIndex(spine[r], EdgeBorder + 1, cols - EdgeBorder - 1);
        left[r] = float(argmaxInRow(edge, int(r), EdgeBorder, b - 1));
        right[r] = float(argmaxInRow(edge, int(r), b, cols - EdgeBorder - 1));
    }
    return {smoothEdge(left), smoothEdge(right)};
}

ContourPair SAContourEstimation::generateContour(const RowList& left, const RowList& right, const sPoint& size)
{
    const size_t n = left.size();
    // About fifteen samples; 318 rows give step 21 and points at rows 0, 21 up to 315, sixteen in
    // all.
    const size_t step = std::max<size_t>(n / 15, 1);
    ContourPair contour;
    for (size_t i = 0; i < n && i < right.size(); i += step) {
        // x is divided by the width and the row by the height, so both coordinates are fractions
        // of the image.
        contour.first.push_back(sPoint(left[i] / size.x, float(i) / size.y));
        contour.second.push_back(sPoint(right[i] / size.x, float(i) / size.y));
    }
    return contour;
}
