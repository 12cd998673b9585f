/*
 * Sends the json overload of toJsonString to bp::emitJson.
 */
#include "json_geometry.h"

#include "json_emit.h"

namespace nlohmann {

std::string toJsonString(const json& value)
{
    return bp::emitJson(value);
}

}  // namespace nlohmann
