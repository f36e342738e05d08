/*
 * Reads the properties child of an element into a Properties list, converting each value by its
 * declared type. A class property holds a properties child of its own, so readList calls itself
 * for it and stores the result as shared, constant members. The first fault ends the whole
 * reading, and each level puts its property name in front on the way up.
 */
#include "engine/tilemap/detail/property_reader.h"

#include <string>

#include "engine/tilemap/detail/fast_xml.h"
#include "engine/tilemap/detail/xml_values.h"

namespace eng::tmx {
namespace {

// Class properties nest; bound the depth so hostile files cannot exhaust the stack.
constexpr int kMaxDepth = 32;

template <class Node>
Result<Properties> readList(const Node& owner, int depth) {
    Properties out;
    Node list = owner.child("properties");
    if (!list) return out;
    // Tested once a list is known to exist, so elements without one cost no depth. Depths 0 to 32
    // are accepted.
    if (depth > kMaxDepth) return Error{"class properties nested too deeply"};
    for (Node n : list.children("property")) {
        Property p;
        p.name = n.attribute("name").value();
        if (p.name.empty()) return Error{"property without a name"};
        // Holds p by reference and reads its name, so it must not be called once p has been moved
        // into out.
        auto fault = [&](std::string_view what) {
            return Error{"property '" + p.name + "': " + std::string(what)};
        };
        std::string_view type = n.attribute("type").value();
        // Multi-line strings are saved as element text instead of a value attribute.
        auto valueAttr = n.attribute("value");
        std::string_view value = valueAttr ? valueAttr.value() : n.child_value();
        // A property without a type attribute is a string.
        if (type.empty() || type == "string") {
            p.type = PropertyType::String;
            p.text = value;
        } else if (type == "int" || type == "object") {
            p.type = type == "int" ? PropertyType::Int : PropertyType::Object;
            // An empty object value reads as id 0, while an empty int is a fault.
            auto v = value.empty() && type == "object" ? std::optional<std::int64_t>(0)
                                                       : parseInt(value);
            if (!v) return fault("bad " + std::string(type) + " '" + std::string(value) + "'");
            p.integer = *v;
            // The copy in real lets getFloat serve an Int property without converting.
            p.real = static_cast<double>(*v);
        } else if (type == "float") {
            p.type = PropertyType::Float;
            auto v = parseReal(value);
            if (!v) return fault("bad float '" + std::string(value) + "'");
            p.real = *v;
        } else if (type == "bool") {
            p.type = PropertyType::Bool;
            if (value == "true" || value == "1") {
                p.integer = 1;
            } else if (value == "false" || value == "0") {
                p.integer = 0;
            } else {
                return fault("bad bool '" + std::string(value) + "'");
            }
            p.real = static_cast<double>(p.integer);
        } else if (type == "color" || type == "file") {
            p.type = type == "color" ? PropertyType::Color : PropertyType::File;
            p.text = value;
        } else if (type == "class") {
            p.type = PropertyType::Class;
            auto members = readList(n, depth + 1);
            // Nested faults read from the outside in: "property 'stats': property 'hp': bad int
            // 'x'".
            if (!members) return fault(members.error().message);
            // A class without member values still gets a list, an empty one, so members is not
            // null for this type.
            p.members = std::make_shared<const Properties>(std::move(members).value());
        } else {
            return fault("unknown type '" + std::string(type) + "'");
        }
        // Asked before the move because add would merely return false, and the duplicate would
        // vanish without an error.
        if (out.contains(p.name)) return Error{"duplicate property '" + p.name + "'"};
        out.add(std::move(p));
    }
    return out;
}

}  // namespace

template <class Node>
Result<Properties> readProperties(const Node& owner) {
    return readList(owner, 0);
}

template Result<Properties> readProperties(const pugi::xml_node&);
template Result<Properties> readProperties(const FastNode&);

}  // namespace eng::tmx
