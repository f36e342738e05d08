// FastXml: a reader for the plain XML the Tiled editor writes (elements, quoted attributes,
// text), built as one array of elements over a private copy of the text. It gives the same
// elements, attribute values and text as pugixml with its default options, and refuses
// (parse() returns false) anything it would read differently or that needs more care: entity
// references, carriage returns, tabs or newlines in attribute values, comments, CDATA,
// DOCTYPE, processing instructions other than a leading XML declaration naming UTF-8, names
// outside [A-Za-z0-9_:.-], and every malformed document. The TMX reader then falls back to
// pugixml, which also words the errors. Nodes mirror the part of pugi::xml_node's interface
// the readers use, so one reader serves both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::tmx {

class FastXml;

class FastAttribute {
public:
    FastAttribute() = default;
    FastAttribute(const char* value) : value_(value) {}
    explicit operator bool() const { return value_ != nullptr; }
    bool operator!() const { return value_ == nullptr; }
    const char* value() const { return value_ ? value_ : ""; }

private:
    const char* value_ = nullptr;
};

class FastNode {
public:
    FastNode() = default;
    FastNode(const FastXml* doc, std::int32_t index) : doc_(doc), index_(index) {}

    explicit operator bool() const { return index_ >= 0; }
    bool operator!() const { return index_ < 0; }
    const char* name() const;
    FastAttribute attribute(const char* name) const;
    FastNode child(const char* name) const;
    // Text of the first child text run that is not all blanks ("" when none).
    const char* child_value() const;

    // Child elements, all or those with one name, in document order.
    class Range {
    public:
        class Iterator {
        public:
            Iterator(const FastXml* doc, std::int32_t index, const char* name)
                : doc_(doc), index_(index), name_(name) {}
            FastNode operator*() const { return {doc_, index_}; }
            Iterator& operator++();
            bool operator!=(const Iterator& o) const { return index_ != o.index_; }

        private:
            const FastXml* doc_;
            std::int32_t index_;
            const char* name_;
        };
        Range(const FastXml* doc, std::int32_t first, const char* name)
            : doc_(doc), first_(first), name_(name) {}
        Iterator begin() const { return {doc_, first_, name_}; }
        Iterator end() const { return {doc_, -1, name_}; }

    private:
        const FastXml* doc_;
        std::int32_t first_;
        const char* name_;
    };
    Range children() const;
    Range children(const char* name) const;
    // Every attribute in document order: fn(name, value).
    template <class Fn>
    void eachAttribute(Fn fn) const;

private:
    const FastXml* doc_ = nullptr;
    std::int32_t index_ = -1;
};

class FastXml final {
public:
    FastXml() = default;
    FastXml(const FastXml&) = delete;
    FastXml& operator=(const FastXml&) = delete;

    // False when the text is outside the subset described above.
    bool parse(std::string_view text);
    FastNode root() const { return {this, nodes_.empty() ? -1 : 0}; }

private:
    friend class FastNode;
    struct Element {
        const char* name;
        std::uint32_t firstAttribute, endAttribute;  // range in attributes_
        std::int32_t firstChild = -1, nextSibling = -1;
        const char* text = nullptr;
    };
    struct Attribute {
        const char* name;
        const char* value;
    };
    // The first element at or after `index` in a sibling chain named `name` (any when null).
    std::int32_t nextNamed(std::int32_t index, const char* name) const;

    std::string text_;  // the copy the names and values point into, each ended by a NUL
    std::vector<Element> nodes_;
    std::vector<Attribute> attributes_;
};

inline bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

inline std::int32_t FastXml::nextNamed(std::int32_t index, const char* name) const {
    while (index >= 0 && name != nullptr &&
           !sameName(nodes_[static_cast<size_t>(index)].name, name))
        index = nodes_[static_cast<size_t>(index)].nextSibling;
    return index;
}

inline const char* FastNode::name() const {
    return index_ < 0 ? "" : doc_->nodes_[static_cast<size_t>(index_)].name;
}

inline FastAttribute FastNode::attribute(const char* name) const {
    if (index_ < 0) return {};
    const FastXml::Element& e = doc_->nodes_[static_cast<size_t>(index_)];
    for (std::uint32_t i = e.firstAttribute; i < e.endAttribute; ++i) {
        if (sameName(doc_->attributes_[i].name, name)) return {doc_->attributes_[i].value};
    }
    return {};
}

inline FastNode FastNode::child(const char* name) const {
    if (index_ < 0) return {};
    return {doc_, doc_->nextNamed(doc_->nodes_[static_cast<size_t>(index_)].firstChild, name)};
}

inline const char* FastNode::child_value() const {
    if (index_ < 0) return "";
    const char* t = doc_->nodes_[static_cast<size_t>(index_)].text;
    return t ? t : "";
}

inline FastNode::Range FastNode::children() const {
    if (index_ < 0) return {doc_, -1, nullptr};
    return {doc_, doc_->nodes_[static_cast<size_t>(index_)].firstChild, nullptr};
}

inline FastNode::Range FastNode::children(const char* name) const {
    if (index_ < 0) return {doc_, -1, name};
    return {doc_, doc_->nextNamed(doc_->nodes_[static_cast<size_t>(index_)].firstChild, name),
            name};
}

template <class Fn>
void FastNode::eachAttribute(Fn fn) const {
    if (index_ < 0) return;
    const FastXml::Element& e = doc_->nodes_[static_cast<size_t>(index_)];
    for (std::uint32_t i = e.firstAttribute; i < e.endAttribute; ++i)
        fn(doc_->attributes_[i].name, doc_->attributes_[i].value);
}

inline FastNode::Range::Iterator& FastNode::Range::Iterator::operator++() {
    index_ = doc_->nextNamed(doc_->nodes_[static_cast<size_t>(index_)].nextSibling, name_);
    return *this;
}

}  // namespace eng::tmx
