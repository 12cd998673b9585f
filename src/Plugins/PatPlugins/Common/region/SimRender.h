#pragma once
// A small software renderer: textured, coloured triangles in immediate mode,
// drawn into a cPixelCore. Only the region model renders with it.

#include <iosfwd>
#include <vector>

#include "color.h"
#include "geometry.h"

class cPixelCore;

struct sVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    sVector3() = default;
    sVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

namespace simrender {

// Each component times 255, truncated toward zero, low 8 bits kept.
sColor toColor(const sVector3& v);

std::ostream& operator<<(std::ostream& os, const sPoint& p);

class Rasterizer {
public:
    enum State : unsigned { TEXTURE = 1, COLOR = 2 };

    // Throws std::runtime_error for a null surface.
    explicit Rasterizer(cPixelCore* surface);

    void Enable(State s) { States |= s; }
    void Disable(State s) { States &= ~static_cast<unsigned>(s); }
    void SetTexture(const cPixelCore* texture) { Texture = texture; }

    void AddColor(const sColor& c);
    void AddTexCoord(const sPoint& t) { CurrentTexCoord = t; }

    void Begin();
    // Normalised point (-1..1 over the surface); every third vertex draws.
    void AddVertex(const sPoint& p);
    // An incomplete triangle stays pending until the next Begin.
    void End() {}

    // Leaves the last column and row untouched, as the window fill does.
    void Clear(const sColor& c);

    sPoint NormToSurf(const sPoint& p) const;
    sPoint SurfToNorm(const sPoint& p) const;

    sRect GetCurrentBoundingBox() const;
    bool PrepareBaryCoords();
    void CalcBaryCoords(std::vector<float>& b, const sPoint& p) const;
    bool PointInTriangle(const std::vector<float>& b) const;
    sVector3 GetColor(const std::vector<float>& b) const;
    void Rasterize();

private:
    void checkSurface(const char* message) const;
    bool pendingIsFinite() const;

    cPixelCore* Surface;
    const cPixelCore* Texture = nullptr;
    sVector3 CurrentColor{1.0f, 1.0f, 1.0f};
    sPoint CurrentTexCoord;
    std::vector<sPoint> Vertices;
    std::vector<sPoint> TexCoords;
    std::vector<sVector3> Colors;
    float BaryNorm[3] = {0.0f, 0.0f, 0.0f};
    float Epsilon = 0.001f;
    unsigned States = TEXTURE | COLOR;
};

// Maps a view range onto normalised coordinates: first corner -> -1,
// second corner -> +1 on both axes.
class Geometry {
public:
    Geometry() = default;

    void SetViewRange(sRect r);
    void SetViewRange(const sPoint& a, const sPoint& b);
    sPoint Transform(const sPoint& p) const;

private:
    sRect ViewRange;
};

}  // namespace simrender
