// Properties: the custom properties Tiled attaches to maps, layers, tilesets and tiles, with
// the type Tiled saved for each (string, int, float, bool, color, file, object, class).
// Names are unique within one list; lookups are by exact name. Getters never fail: a missing
// property or one of another type yields the caller's fallback.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Properties;

enum class PropertyType { String, Int, Float, Bool, Color, File, Object, Class };

struct Property {
    std::string name;
    PropertyType type = PropertyType::String;
    std::string text;          // String, Color ("#aarrggbb" or ""), File (as written)
    std::int64_t integer = 0;  // Int, Object (object id), Bool (0 / 1)
    double real = 0;           // Float; Int and Bool too, converted
    std::shared_ptr<const Properties> members;  // Class: its member values (never null then)
};

class Properties final {
public:
    // Appends a property; false (and nothing added) when the name is already present.
    bool add(Property p);

    const Property* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

    // String, File or Color property text.
    std::string_view getString(std::string_view name, std::string_view fallback = {}) const;
    // Int or Object property.
    std::int64_t getInt(std::string_view name, std::int64_t fallback = 0) const;
    // Float or Int property.
    double getFloat(std::string_view name, double fallback = 0.0) const;
    bool getBool(std::string_view name, bool fallback = false) const;

private:
    // Lists this short are searched in place; most hold one or two properties.
    static constexpr size_t kIndexFrom = 8;

    std::vector<Property> list_;  // file order
    // name -> position in list_, kept only once the list has kIndexFrom entries.
    std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace eng
