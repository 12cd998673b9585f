/*
 * Scores pattern B against pattern A. It splits A's comparison area into parts, takes the best
 * score each part reaches over every enumerated transform, and averages the part scores after
 * dropping the worst. run builds the parts and calls one for each part and transform. It passes
 * the best score so far, so one can give up on a transform early. run clears margins when the
 * parts come from striking areas, and one clips parts to the margins only while margins is set.
 */
#pragma once
// The comparison written down plainly, cell by cell through the pattern's
// accessors and transform by transform in the enumerated order: the judge
// of the optimised comparison in the tests and its yardstick in the
// benchmark.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "CompareParameters.h"
#include "StomachPattern.h"
#include "TransformIterator.h"

struct Reference {
    const cContinousPattern& A;
    const cContinousPattern& B;
    CompareParameters P;
    // A quarter of A's size on each axis, so the 80x320 test patterns give W=20 and H=80; B is
    // read within these same bounds.
    float W, H;
    bool margins = true;

    Reference(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p)
        : A(a), B(b), P(p), W(a.GetSize().x * 0.25f), H(a.GetSize().y * 0.25f)
    {
    }

    static bool flag(const cContinousPattern& p)
    {
        return p.GetProperties().Has("__LookForAreas") && p.GetProperties().Get("__LookForAreas").type == 0 &&
               p.GetProperties().Get("__LookForAreas").iData == 1;
    }

    float run()
    {
        std::vector<sRect> parts;
        if (flag(A)) {
            margins = false;
            parts = A.GetStrikingAreas();
        } else if (flag(B)) {
            margins = false;
            parts = B.GetStrikingAreas();
        } else {
            // Parts are placed by NumParts but sized by PartStep, so they can overlap: with the
            // newt parameters and H=80, ten parts start every 8 rows but are 16 high, and the last
            // reaches row 88, past H.
            const double pw = double(W) / P.PartStepX, ph = double(H) / P.PartStepY;
            for (int i = 0; i < P.NumPartsX; ++i)
                for (int j = 0; j < P.NumPartsY; ++j) {
                    sPoint tl(float(i * double(W) / P.NumPartsX), float(j * double(H) / P.NumPartsY));
                    parts.emplace_back(tl, sPoint(float(tl.x + pw), float(tl.y + ph)));
                }
        }
        std::vector<float> scores;
        for (const sRect& part : parts) {
            float best = -FLT_MAX;
            TransformIterator it(P);
            while (it.NextTransform(nullptr)) {
                const float s = one(part, it, best);
                if (s > best)
                    best = s;
            }
            scores.push_back(best);
        }
        // A negative dropWorst drops nothing; dropping every part, or having no parts at all,
        // gives -FLT_MAX.
        const size_t k = size_t(std::max(P.dropWorst, 0));
        if (k >= scores.size())
            return -FLT_MAX;
        std::sort(scores.begin(), scores.end());
        double sum = 0;
        for (size_t i = k; i < scores.size(); ++i)
            sum += scores[i];
        // Part scores are mean negative differences, so a perfect match gives 1 and a difference
        // of 255 everywhere gives 1/256.
        return float(1.0 + sum / (double(scores.size() - k) * 256.0));
    }

    float one(const sRect& part, const TransformIterator& it, float bound) const
    {
        sRect R = part;
        if (margins) {
            const double mx = P.MarginLeftRight, my = P.MarginTopBottom;
            // With W=20 and MarginLeftRight=1/6, the columns kept run from floor(3.33)=3 up to,
            // but not including, ceil(16.67)=17.
            R = sRect(sPoint(float(std::max(int(std::floor(W * mx)), int(part.tl.x))),
                             float(std::max(int(std::floor(H * my)), int(part.tl.y)))),
                      sPoint(float(std::min(int(std::ceil(W * (1 - mx))), int(part.br.x))),
                             float(std::min(int(std::ceil(H * (1 - my))), int(part.br.y)))));
        }
        const double w = double(R.br.x) - R.tl.x, h = double(R.br.y) - R.tl.y;
        const int areaR = int(w * h);
        const float sx = it.CurScale.x, sy = it.CurScale.y;
        float cx = 0, cy = 0, tx = it.CurTrans.x, ty = it.CurTrans.y;
        if (P.scaleOrigin == CompareParameters::FROM_PARTCENTER) {
            cx = float(R.tl.x + 0.5 * w);
            cy = float(R.tl.y + 0.5 * h);
            tx = float(double(tx) / sx);
            ty = float(double(ty) / sy);
        }
        const unsigned char* ia = A.IgnoredData();
        const unsigned char* ib = B.IgnoredData();
        // Masks are column-major, with cell (x, y) at y + H*x, the layout TestPattern::ignoreCell
        // writes.
        const int Hi = int(H);
        float sum = 0;
        int count = 0;
        for (int y = int(R.tl.y); y < R.br.y; ++y) {
            if (!(0 <= y && y < H))
                continue;
            const double y2d = (double(y) - cy + ty) * sy + cy;
            if (!(y2d > -1 && y2d < H))
                continue;
            const int y2 = int(y2d);
            for (int x = int(R.tl.x); x < R.br.x; ++x) {
                if (!(0 <= x && x < W))
                    continue;
                const double x2d = (double(x) - cx + tx) * sx + cx;
                if (!(x2d > -1 && x2d < W))
                    continue;
                const int x2 = int(x2d);
                if (ia && ia[y + Hi * x])
                    continue;
                if (ib && ib[y2 + Hi * x2])
                    continue;
                sum = sum - float(std::abs(int(A.CmpDataAt(x, y)) - int(B.CmpDataAt(x2, y2))));
                ++count;
            }
            // Further cells only lower sum, so once sum falls below areaR times bound, an average
            // over at most areaR cells cannot beat bound.
            if (double(areaR) * bound > sum)
                return -FLT_MAX;
        }
        const double partArea = (double(part.br.x) - part.tl.x) * (double(part.br.y) - part.tl.y);
        // At least a tenth of the unclipped part must be compared, so a 20x16 part needs 32 cells.
        if (count == 0 || 0.1 * partArea > count)
            return -FLT_MAX;
        return float(double(sum) / count);
    }
};
