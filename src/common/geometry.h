#pragma once
// The 2-D vocabulary of the suite: points, rectangles, segments, rays,
// triangles and 3x3 affine matrices. Coordinates are floats; whether a value
// is a pixel, a relative position (0..1) or a size is the caller's business.

#include <vector>

struct sPoint {
    float x = 0.0f;
    float y = 0.0f;

    sPoint() = default;
    sPoint(float x_, float y_) : x(x_), y(y_) {}

    sPoint operator+(const sPoint& o) const { return sPoint(x + o.x, y + o.y); }
    sPoint operator-(const sPoint& o) const { return sPoint(x - o.x, y - o.y); }
    sPoint operator*(float f) const { return sPoint(x * f, y * f); }
    sPoint operator/(float f) const { return sPoint(x / f, y / f); }
    bool operator==(const sPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const sPoint& o) const { return !(*this == o); }
};

inline sPoint operator*(float f, const sPoint& p) { return p * f; }

struct sRect {
    sPoint tl;
    sPoint br;

    sRect() = default;
    sRect(const sPoint& tl_, const sPoint& br_) : tl(tl_), br(br_) {}

    sPoint Range() const { return br - tl; }
    // Signed on purpose: negative when exactly one axis is out of order.
    float area() const { return (br.y - tl.y) * (br.x - tl.x); }
};

struct sLine {
    sPoint Start;
    sPoint End;
    sPoint Normal;

    sPoint GetVector() const { return End - Start; }
};

struct sRay {
    sPoint Origin;
    sPoint Dir;
    sPoint Normal;
};

struct sTriangle {
    sPoint Corners[3];
};

// Row-major 3x3; a point transforms as a column vector, translation in m[2], m[5].
struct sMatrix {
    float m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Normal = (End - Start) turned by -90 degrees, unit length.
sLine BuildLine(const sPoint& a, const sPoint& b);
// Normal = dir turned by +90 degrees, not normalised.
sRay BuildRay(const sPoint& origin, const sPoint& dir);

float dot(const sPoint& a, const sPoint& b);
sPoint PointsByElements(const sPoint& a, const sPoint& b);
float VectorLen(const sPoint& v);
float PointPointDistance(const sPoint& a, const sPoint& b);
float PointLineCoords(const sPoint& p, const sLine& l);
float PointLineCoords(const sPoint& p, const sRay& r);
float PointLineDistance(const sPoint& p, const sLine& l);
float PointLineSegmentDistance(const sPoint& p, const sLine& l);
sPoint ProjectPointOnLineSegment(const sPoint& p, const sLine& l);
bool PointHitsRect(const sPoint& p, sRect r);
bool RayHitsLine(const sRay& r, const sLine& l, sPoint& hit);
bool RayHitsLineStrip(const sRay& r, const std::vector<sPoint>& strip, sPoint& hit);

sMatrix MatIdentity();
sMatrix MatTranslation(const sPoint& t);
sMatrix MatScale(const sPoint& s);
sMatrix MatRotation(const sPoint& c, float angle);
// A * B transforms by A first, then by B.
sMatrix operator*(const sMatrix& A, const sMatrix& B);
sPoint MatTransformCoords(const sPoint& p, const sMatrix& M);

void ScaleVector(std::vector<sPoint>& pts, const sPoint& s);
void ScaleVector(std::vector<sTriangle>& tris, const sPoint& s);
void ReorderRect(sRect& r);
float VectorAngle(const sPoint& a, const sPoint& b);
float AngleBetweenPoints(const sPoint& p1, const sPoint& p2, const sPoint& p3);
sPoint FitVectorIntoRect(sPoint v, const sPoint& box);
sLine ClipLineToRectange(const sLine& l, const sRect& r);
