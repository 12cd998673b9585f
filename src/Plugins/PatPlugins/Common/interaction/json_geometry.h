#pragma once
// JSON forms of the geometry types, as stored in the pattern metadata:
// a point is {"x":..,"y":..}, a rectangle {"br":..,"tl":..}, written compact
// with sorted keys.

#include <string>

#include <nlohmann/json.hpp>

#include "geometry.h"

namespace nlohmann {

template <>
struct adl_serializer<sPoint> {
    template <typename Json>
    static void to_json(Json& j, const sPoint& p)
    {
        j = Json::object();
        j["x"] = static_cast<double>(p.x);
        j["y"] = static_cast<double>(p.y);
    }
};

template <>
struct adl_serializer<sRect> {
    template <typename Json>
    static void to_json(Json& j, const sRect& r)
    {
        j = Json::object();
        j["tl"] = r.tl;
        j["br"] = r.br;
    }
};

// Compact text with keys sorted, numbers in the metadata's fixed form.
std::string toJsonString(const json& value);

template <typename T>
std::string toJsonString(const T& value)
{
    return toJsonString(json(value));
}

}  // namespace nlohmann
