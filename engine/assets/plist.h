// Plist: reader of XML property lists (the Apple plist 1.0 XML form) into a small value tree.
// Supported values: dict (keys kept in file order, duplicates refused), array, string,
// integer (64-bit), real, true/false. <data> and <date> are kept as their text (String).
// Parsing never throws; errors are "PLIST: <file>: <fault>" with the line of the fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/result.h"

namespace eng {

class FileSystem;
struct PlistEntry;

class PlistValue final {
public:
    enum class Type { Dict, Array, String, Integer, Real, Bool };
    using Dict = std::vector<PlistEntry>;
    using Array = std::vector<PlistValue>;

    PlistValue();
    static PlistValue makeDict(Dict entries);
    static PlistValue makeArray(Array items);
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(std::int64_t i);
    static PlistValue makeReal(double r);
    static PlistValue makeBool(bool b);

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isDict() const { return type() == Type::Dict; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isBool() const { return type() == Type::Bool; }

    // Contents of a dict / array; an empty one for other types.
    const Dict& entries() const;
    const Array& items() const;

    // Typed views of this value; nullopt when the type does not match. asReal accepts
    // integers too.
    std::optional<std::string_view> asString() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    std::optional<bool> asBool() const;

    // Dict lookup; null when this is not a dict or the key is absent.
    const PlistValue* find(std::string_view key) const;

    // Dict member of the given type, or the fallback when it is absent or of another type.
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    std::int64_t getInteger(std::string_view key, std::int64_t fallback = 0) const;
    double getReal(std::string_view key, double fallback = 0.0) const;
    bool getBool(std::string_view key, bool fallback = false) const;

    // The name of a type, for error messages ("dict", "integer", ...).
    static std::string_view typeName(Type t);

private:
    using Storage = std::variant<Dict, Array, std::string, std::int64_t, double, bool>;
    explicit PlistValue(Storage v);
    Storage v_;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

// Defined once PlistEntry is complete: clang instantiates the variant's members here.
inline PlistValue::PlistValue() : v_(std::string()) {}
inline PlistValue::PlistValue(Storage v) : v_(std::move(v)) {}

// Parses plist XML; `name` is the file name used in error messages.
Result<PlistValue> parsePlist(std::string_view xml, std::string_view name);
// Reads relPath through the file system and parses it.
Result<PlistValue> loadPlist(const FileSystem& fs, std::string_view relPath);

}  // namespace eng
