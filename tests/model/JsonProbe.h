#pragma once

#include <rapidjson/document.h>
#include <string>
#include <utility>
#include <vector>

// Reads back the JSON text of a VO so that tests can look at member order and
// object ids without matching the whole text.
namespace JsonProbe {

inline rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

// The member names of an object's "fields", in the order written.
inline std::vector<std::string> FieldNames(const std::string& text) {
    std::vector<std::string> names;
    const rapidjson::Document document = Parse(text);
    if (!document.IsObject() || !document.HasMember("fields"))
        return names;
    for (const auto& member : document["fields"].GetObject())
        names.emplace_back(member.name.GetString());
    return names;
}

// Every object of the text that carries an id, depth first in the order
// written, named by the member that holds it ("FItems[0]" for a list element,
// "" for the outermost object).
using IdList = std::vector<std::pair<std::string, int>>;

inline void CollectIds(const rapidjson::Value& value, const std::string& name, IdList& out) {
    if (value.IsArray()) {
        int index = 0;
        for (const auto& element : value.GetArray())
            CollectIds(element, name + "[" + std::to_string(index++) + "]", out);
        return;
    }
    if (!value.IsObject())
        return;
    if (value.HasMember("id") && value["id"].IsInt())
        out.emplace_back(name, value["id"].GetInt());
    if (value.HasMember("fields") && value["fields"].IsObject()) {
        for (const auto& member : value["fields"].GetObject())
            CollectIds(member.value, member.name.GetString(), out);
    }
}

inline IdList Ids(const std::string& text) {
    IdList ids;
    const rapidjson::Document document = Parse(text);
    CollectIds(document, "", ids);
    return ids;
}

}  // namespace JsonProbe
