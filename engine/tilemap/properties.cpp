/*
 * Keeps properties in a vector in the order added and finds them by name, by a plain scan while
 * the list is short and through a map from name to position once it has kIndexFrom entries. add()
 * keeps the two in step, and the typed getters are built on find().
 */
#include "engine/tilemap/properties.h"

namespace eng {

bool Properties::add(Property p) {
    if (find(p.name) != nullptr) return false;
    // The eighth add first indexes the seven entries already held, at positions 0 to 6; the new
    // one follows as 7.
    if (list_.size() + 1 == kIndexFrom) {
        for (size_t i = 0; i < list_.size(); ++i) index_.emplace(list_[i].name, i);
    }
    // Must run before the push: p.name is still intact and the size is the position p will get.
    if (list_.size() + 1 >= kIndexFrom) index_.emplace(p.name, list_.size());
    list_.push_back(std::move(p));
    return true;
}

const Property* Properties::find(std::string_view name) const {
    if (list_.size() < kIndexFrom) {
        for (const Property& p : list_)
            if (p.name == name) return &p;
        return nullptr;
    }
    auto it = index_.find(name);
    // The index holds positions because growth of list_ moves its elements; for the same reason a
    // returned pointer may dangle after the next add().
    return it == index_.end() ? nullptr : &list_[it->second];
}

std::string_view Properties::getString(std::string_view name, std::string_view fallback) const {
    const Property* p = find(name);
    if (p == nullptr) return fallback;
    switch (p->type) {
        case PropertyType::String:
        case PropertyType::File:
        case PropertyType::Color: return p->text;
        default: return fallback;
    }
}

std::int64_t Properties::getInt(std::string_view name, std::int64_t fallback) const {
    const Property* p = find(name);
    if (p == nullptr || (p->type != PropertyType::Int && p->type != PropertyType::Object))
        return fallback;
    return p->integer;
}

double Properties::getFloat(std::string_view name, double fallback) const {
    const Property* p = find(name);
    if (p == nullptr || (p->type != PropertyType::Float && p->type != PropertyType::Int))
        return fallback;
    return p->real;
}

bool Properties::getBool(std::string_view name, bool fallback) const {
    const Property* p = find(name);
    if (p == nullptr || p->type != PropertyType::Bool) return fallback;
    return p->integer != 0;
}

}  // namespace eng
