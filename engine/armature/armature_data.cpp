/*
 * Turns the JSON text of an armature file into checked ArmatureData, or into the first fault
 * found. ArmatureFile::parse makes a Reader for one run, which descends from the root through
 * atlases and armatures to bones, movements, tracks and keys. The order matters: bones are
 * complete before movements, because tracks find their bone by name and start from its picture.
 * Readers pass failure up as false or an empty optional, while the fault itself waits in error_.
 * Names of parents, bones and pictures become indices here, so later code need not look them up.
 */
#include "engine/armature/armature_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/actions/easing.h"
#include "engine/core/log.h"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kTag = "ARMATURE";
// Keys a hair past the end (written by tools that round times) still count as inside.
constexpr double kTimeSlack = 1e-6;
// Far beyond any pose or time; keeps every value, and products of two, finite as a float.
constexpr double kMaxMagnitude = 1e9;

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Six significant digits, used in messages only, so two values that differ further down can print
// alike.
std::string numberText(double v) { return log::format("%g", v); }

// Reads one file; the first fault found wins and is kept in error_.
class Reader {
public:
    // Only a view of the name is kept, so the caller's string has to outlive the Reader.
    explicit Reader(std::string_view file) : file_(file) {}

    // Reading error_ after a failed step is valid because each helper that returns false has gone
    // through fail() first. Faults found directly in this function are returned without being
    // stored.
    Result<ArmatureFile> run(std::string_view text) {
        Json root;
        if (!parseJson(text, root)) return *error_;
        if (!root.is_object()) return makeError(kTag, file_, "top level is not an object");
        ArmatureFile out;
        if (!readAtlases(root, out.atlases)) return *error_;
        auto arms = root.find("armatures");
        if (arms == root.end() || !arms->is_object() || arms->empty()) {
            return makeError(kTag, file_, "missing 'armatures' object (name -> armature)");
        }
        // ordered_json iterates in file order, so armatures, and the movements inside them, are
        // kept in the order they were written.
        for (auto it = arms->begin(); it != arms->end(); ++it) {
            ArmatureData data;
            data.name = it.key();
            // Copied into an owned string, since the data outlives the view in file_.
            data.file = std::string(file_);
            if (!readArmature(it.value(), data)) return *error_;
            out.armatures.push_back(std::move(data));
        }
        return out;
    }

private:
    // Returns false in every case, so a bool reader can end with `return fail(...)`; readers of
    // optionals call it and then return nullopt. An empty `where` means the fault concerns the
    // whole file.
    bool fail(std::string_view where, std::string_view what) {
        if (!error_)
            error_ = makeError(
                kTag, file_,
                where.empty() ? std::string(what) : std::string(where) + ": " + std::string(what));
        return false;
    }

    // Keeps one set of keys per open object, as a stack that follows the nesting. In
    // {"a":{"x":1},"b":{"x":2}} the two x land in different sets and pass; in {"a":1,"a":2} the
    // second insert fails and "a" is remembered.
    bool parseJson(std::string_view text, Json& out) {
        // nlohmann keeps the last of duplicate keys silently; a duplicated movement or
        // armature name would hide data, so they are refused.
        std::vector<std::unordered_set<std::string>> keys;
        std::string duplicate;
        auto watch = [&](int, Json::parse_event_t ev, Json& parsed) {
            if (ev == Json::parse_event_t::object_start)
                keys.emplace_back();
            else if (ev == Json::parse_event_t::object_end && !keys.empty())
                keys.pop_back();
            else if (ev == Json::parse_event_t::key && !keys.empty() && duplicate.empty()) {
                const auto& k = parsed.get_ref<const std::string&>();
                if (!keys.back().insert(k).second) duplicate = k;
            }
            // True tells nlohmann to keep the value; false would drop it from the result.
            return true;
        };
        // Malformed text and numbers too large for a double both arrive as Json::exception, and
        // become an ordinary fault here.
        try {
            out = Json::parse(text.begin(), text.end(), watch);
        } catch (const Json::exception& e) {
            std::string msg = e.what();
            // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
            if (auto p = msg.find("] "); !msg.empty() && msg[0] == '[' && p != std::string::npos)
                msg.erase(0, p + 2);
            return fail("", "not JSON (" + msg + ")");
        }
        // Looked at only after the whole text has parsed, so a syntax error anywhere is reported
        // ahead of a duplicate key.
        if (!duplicate.empty()) return fail("", "duplicate key " + inQuotes(duplicate));
        return true;
    }

    // The list is optional: without it `out` stays empty and reading goes on. An empty path is
    // refused like a wrong type.
    bool readAtlases(const Json& root, std::vector<std::string>& out) {
        auto a = root.find("atlases");
        if (a == root.end()) return true;
        if (!a->is_array()) return fail("", "'atlases' is not an array of sheet paths");
        for (const Json& s : *a) {
            if (!s.is_string() || s.get_ref<const std::string&>().empty()) {
                return fail("", "'atlases' holds something other than a sheet path");
            }
            out.push_back(s.get<std::string>());
        }
        return true;
    }

    // A finite number member; absent -> fallback (or an error when there is none).
    std::optional<double> number(const Json& obj, std::string_view key,
                                 std::optional<double> fallback, std::string_view where) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (!fallback) fail(where, "missing " + inQuotes(key));
            return fallback;
        }
        // An explicit null is present, so it is a type fault and does not take the fallback.
        // Integers and fractions both pass.
        if (!it->is_number()) {
            fail(where, inQuotes(key) + " is a " + it->type_name() + ", expected a number");
            return std::nullopt;
        }
        const double v = it->get<double>();
        if (!std::isfinite(v)) {
            fail(where, inQuotes(key) + " is not finite");
            return std::nullopt;
        }
        // Tested while still a double, before callers narrow the value to float or int.
        if (std::fabs(v) > kMaxMagnitude) {
            fail(where, inQuotes(key) + " " + numberText(v) + " is out of range (beyond 1e9)");
            return std::nullopt;
        }
        return v;
    }

    // An absent member gives an empty string, not a fault, so nullopt always means a fault was
    // stored. Callers that must tell absent from empty test contains() first, as readTrack does.
    std::optional<std::string> string(const Json& obj, std::string_view key,
                                      std::string_view where) {
        auto it = obj.find(key);
        if (it == obj.end()) return std::string();
        if (!it->is_string()) {
            fail(where, inQuotes(key) + " is a " + it->type_name() + ", expected a string");
            return std::nullopt;
        }
        return it->get<std::string>();
    }

    // Follows the same rule as number(): absent gives the fallback, or a fault when there is none.
    // The two elements stand or fall together.
    std::optional<Vec2> pair(const Json& obj, std::string_view key, std::optional<Vec2> fallback,
                             std::string_view where) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (!fallback) fail(where, "missing " + inQuotes(key));
            return fallback;
        }
        // The tests run left to right, so the elements are indexed only once the value is known to
        // be an array of exactly two.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
            fail(where, inQuotes(key) + " is not a pair of numbers [a, b]");
            return std::nullopt;
        }
        const double a = (*it)[0].get<double>(), b = (*it)[1].get<double>();
        if (!std::isfinite(a) || !std::isfinite(b)) {
            fail(where, inQuotes(key) + " is not finite");
            return std::nullopt;
        }
        if (std::fabs(a) > kMaxMagnitude || std::fabs(b) > kMaxMagnitude) {
            fail(where, inQuotes(key) + " is out of range (beyond 1e9)");
            return std::nullopt;
        }
        return Vec2(static_cast<float>(a), static_cast<float>(b));
    }

    // Gives each distinct name one index in the armature's table: "a", "b", "a" yield 0, 1, 0 and
    // store two names. Names and uses grow together and so stay parallel, with `use` recording the
    // first place only. An empty name means no picture and takes no slot.
    int picture(ArmatureData& data, const std::string& name, const std::string& use) {
        if (name.empty()) return kNoPicture;
        auto [it, added] =
            pictureIndex_.try_emplace(name, static_cast<int>(data.pictureNames.size()));
        if (added) {
            data.pictureNames.push_back(name);
            data.pictureUses.push_back(use);
        }
        return it->second;
    }

    bool readArmature(const Json& a, ArmatureData& data) {
        const std::string where = "armature " + inQuotes(data.name);
        // Indices point into this armature's own pictureNames, so entries left from the previous
        // armature would refer to the wrong table.
        pictureIndex_.clear();
        if (!a.is_object()) return fail(where, "is not an object");
        auto size = pair(a, "size", std::nullopt, where);
        if (!size) return false;
        if (size->x < 0 || size->y < 0) return fail(where, "'size' is negative");
        data.size = Size(size->x, size->y);

        auto bones = a.find("bones");
        if (bones == a.end() || !bones->is_array()) return fail(where, "missing 'bones' array");
        // Each bone is appended before the next is read, which is what lets a later bone find its
        // parent.
        for (std::size_t i = 0; i < bones->size(); ++i) {
            if (!readBone((*bones)[i], i, where, data)) return false;
        }
        // Starts from file order and sorts indices, not bones, so parent and track indices stay
        // valid. Bones with z 1, 0, 1 give the order 1, 0, 2; the stable sort keeps 0 ahead of 2.
        data.drawOrder.resize(data.bones.size());
        std::iota(data.drawOrder.begin(), data.drawOrder.end(), 0);
        std::stable_sort(data.drawOrder.begin(), data.drawOrder.end(),
                         [&](int l, int r) { return data.bones[l].z < data.bones[r].z; });

        auto moves = a.find("movements");
        if (moves == a.end() || !moves->is_object())
            return fail(where, "missing 'movements' object");
        for (auto it = moves->begin(); it != moves->end(); ++it) {
            MovementData m;
            m.name = it.key();
            if (!readMovement(it.value(), where + ": movement " + inQuotes(m.name), data, m))
                return false;
            data.movements.push_back(std::move(m));
        }
        // Checked last because the name is looked up among the movements just read. When absent,
        // data.rest stays empty.
        if (auto rest = a.find("rest"); rest != a.end()) {
            if (!rest->is_string()) return fail(where, "'rest' is not a movement name");
            data.rest = rest->get<std::string>();
            if (data.findMovement(data.rest) == nullptr) {
                return fail(where, "'rest' names no movement: " + inQuotes(data.rest));
            }
        }
        return true;
    }

    // Called once per bone, movement and track: kept out of their callers so that a file is
    // read by small functions the browser's engine optimizes after their first few calls,
    // instead of one long call it compiles again, for nothing, while that call still runs.
    [[gnu::noinline]] bool readBone(const Json& b, std::size_t index, const std::string& armWhere,
                                    ArmatureData& data) {
        // Messages use the index until the name is known, then switch to the name.
        std::string where = armWhere + ": bone " + std::to_string(index);
        if (!b.is_object()) return fail(where, "is not an object");
        auto name = string(b, "name", where);
        if (!name) return false;
        if (name->empty()) return fail(where, "missing 'name'");
        where = armWhere + ": bone " + inQuotes(*name);
        // Parents and tracks refer to bones by name and findBone returns the first match, so a
        // second bone of that name could not be reached.
        if (data.findBone(*name) >= 0) return fail(where, "duplicate bone name");
        BoneData bone;
        bone.name = *name;

        auto parent = string(b, "parent", where);
        if (!parent) return false;
        if (!parent->empty()) {
            // This bone is not in the list yet, so it cannot name itself or a later one. A
            // parent's index is therefore lower than its child's, and cycles cannot form.
            bone.parent = data.findBone(*parent);
            if (bone.parent < 0) {
                return fail(where,
                            "parent " + inQuotes(*parent) + " is not a bone listed before it");
            }
        }
        // Each read runs only if the one before it succeeded, so the single test of z below covers
        // all six values.
        auto x = number(b, "x", 0.0, where);
        auto y = x ? number(b, "y", 0.0, where) : std::nullopt;
        auto rot = y ? number(b, "rotation", 0.0, where) : std::nullopt;
        auto sx = rot ? number(b, "scaleX", 1.0, where) : std::nullopt;
        auto sy = sx ? number(b, "scaleY", 1.0, where) : std::nullopt;
        auto z = sy ? number(b, "z", 0.0, where) : std::nullopt;
        if (!z) return false;
        // 2.0 passes and 1.5 does not; the range test keeps the cast to int below defined.
        if (*z != std::floor(*z) || std::fabs(*z) > std::numeric_limits<int>::max()) {
            return fail(where, "'z' is not a whole number");
        }
        auto display = string(b, "display", where);
        if (!display) return false;
        auto anchor = pair(b, "anchor", Vec2(0.5f, 0.5f), where);
        if (!anchor) return false;

        bone.rest.pos = Vec2(static_cast<float>(*x), static_cast<float>(*y));
        bone.rest.rotation = -static_cast<float>(*rot);  // file: counter-clockwise
        bone.rest.scale = Vec2(static_cast<float>(*sx), static_cast<float>(*sy));
        bone.z = static_cast<int>(*z);
        bone.picture = picture(data, *display, where);
        bone.anchor = *anchor;
        data.bones.push_back(std::move(bone));
        return true;
    }

    // Needs the complete bone list, since it sizes trackOfBone by it and resolves track names
    // against it.
    [[gnu::noinline]] bool readMovement(const Json& m, const std::string& where, ArmatureData& data,
                                        MovementData& out) {
        if (!m.is_object()) return fail(where, "is not an object");
        auto duration = number(m, "duration", std::nullopt, where);
        if (!duration) return false;
        if (*duration <= 0)
            return fail(where, "'duration' " + numberText(*duration) + " is not positive");
        out.duration = static_cast<float>(*duration);
        if (auto loop = m.find("loop"); loop != m.end()) {
            if (!loop->is_boolean()) return fail(where, "'loop' is not true or false");
            out.loop = loop->get<bool>();
        }
        // Absence leaves out.blend at its negative default, which is why a negative value is
        // refused here and 0 remains a real setting.
        if (m.contains("blend")) {
            auto blend = number(m, "blend", std::nullopt, where);
            if (!blend) return false;
            if (*blend < 0) return fail(where, "'blend' is negative");
            out.blend = static_cast<float>(*blend);
        }
        auto tracks = m.find("tracks");
        if (tracks == m.end() || !tracks->is_object())
            return fail(where, "missing 'tracks' object");
        out.trackOfBone.assign(data.bones.size(), -1);
        for (auto it = tracks->begin(); it != tracks->end(); ++it) {
            const std::string trackWhere = where + ": track " + inQuotes(it.key());
            BoneTrack track;
            track.bone = data.findBone(it.key());
            if (track.bone < 0) return fail(trackWhere, "no such bone");
            if (!readTrack(it.value(), trackWhere, *duration, data, track)) return false;
            // The size before push_back is the index the track is about to get. With three bones
            // and tracks for bone 2 and then bone 0, the table ends as 1, -1, 0. Bone names and
            // JSON keys are both unique, so no entry is written twice.
            out.trackOfBone[track.bone] = static_cast<int>(out.tracks.size());
            out.tracks.push_back(std::move(track));
        }
        return true;
    }

    // Fills the track with complete keys, each starting as a copy of the one before. The sampler
    // relies on what is enforced here: at least one key, the first at 0, and strictly rising
    // times.
    [[gnu::noinline]] bool readTrack(const Json& keys, const std::string& where, double duration,
                                     ArmatureData& data, BoneTrack& track) {
        if (!keys.is_array() || keys.empty())
            return fail(where, "is not a non-empty array of keys");
        BoneKey prev;  // what an omitted field of the first key means: no offset, opaque
        // Until a key names a display, the track shows the bone's own picture.
        prev.picture = data.bones[track.bone].picture;
        double prevT = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Json& k = keys[i];
            const std::string kw = where + ": key " + std::to_string(i);
            if (!k.is_object()) return fail(kw, "is not an object");
            auto t = number(k, "t", std::nullopt, kw);
            if (!t) return false;
            if (i == 0 && *t != 0)
                return fail(kw, "first key at t " + numberText(*t) + ", expected 0");
            // Compared as the float kept: two times apart only in the digits a float drops
            // would make a key that is never in force.
            if (i > 0 && static_cast<float>(*t) <= static_cast<float>(prevT)) {
                return fail(kw, "t " + numberText(*t) + " is not after the previous key's " +
                                    numberText(prevT));
            }
            // With a duration of 1, a key at 1.0000005 is accepted and one at 1.00001 is refused.
            if (*t > duration + kTimeSlack) {
                return fail(
                    kw, "t " + numberText(*t) + " is past the duration " + numberText(duration));
            }
            prevT = *t;
            // Omitted fields keep the copied values: after {"t":0,"x":5}, a key {"t":1,"y":2} has
            // offset (5, 2).
            BoneKey key = prev;
            key.t = static_cast<float>(*t);
            key.ease = KeyEase::Linear;  // eases are per key, never inherited
            auto x = number(k, "x", key.offset.x, kw);
            auto y = x ? number(k, "y", key.offset.y, kw) : std::nullopt;
            // The fallback goes back to the file's sign because the result is negated again below.
            // A rotation of 30 is stored as -30; a next key without one falls back to 30 and
            // stores -30, where a plain copy would flip it.
            auto rot = y ? number(k, "rotation", -key.rotation, kw) : std::nullopt;
            auto sx = rot ? number(k, "scaleX", key.scale.x, kw) : std::nullopt;
            auto sy = sx ? number(k, "scaleY", key.scale.y, kw) : std::nullopt;
            auto op = sy ? number(k, "opacity", key.opacity, kw) : std::nullopt;
            if (!op) return false;
            if (*op < 0 || *op > 1)
                return fail(kw, "'opacity' " + numberText(*op) + " is outside 0..1");
            key.offset = Vec2(static_cast<float>(*x), static_cast<float>(*y));
            key.rotation = -static_cast<float>(*rot);
            key.scale = Vec2(static_cast<float>(*sx), static_cast<float>(*sy));
            key.opacity = static_cast<float>(*op);
            // An empty display is a value of its own and hides the picture from this key on, while
            // an absent one keeps the previous picture.
            if (k.contains("display")) {
                auto d = string(k, "display", kw);
                if (!d) return false;
                key.picture = picture(data, *d, kw);
            }
            // The presence test matters: string() gives an empty string for an absent member,
            // which would be refused below as an unknown ease.
            if (k.contains("ease")) {
                auto e = string(k, "ease", kw);
                if (!e) return false;
                if (*e == "linear")
                    key.ease = KeyEase::Linear;
                else if (*e == "sineIn")
                    key.ease = KeyEase::SineIn;
                else if (*e == "sineOut")
                    key.ease = KeyEase::SineOut;
                else if (*e == "sineInOut")
                    key.ease = KeyEase::SineInOut;
                else
                    return fail(kw, "unknown ease " + inQuotes(*e) +
                                        " (linear, sineIn, sineOut or sineInOut)");
            }
            track.keys.push_back(key);
            prev = key;
        }
        return true;
    }

    std::string_view file_;
    // Set by the first fail() and not overwritten afterwards.
    std::optional<Error> error_;
    // Picture name to index in pictureNames, for the armature being read.
    std::unordered_map<std::string, int> pictureIndex_;
};

}  // namespace

float applyKeyEase(KeyEase ease, float t) {
    switch (ease) {
        case KeyEase::Linear: return easing::linear(t);
        case KeyEase::SineIn: return easing::sineIn(t);
        case KeyEase::SineOut: return easing::sineOut(t);
        case KeyEase::SineInOut: return easing::sineInOut(t);
    }
    // Reached only by a value outside the enum, which then leaves the fraction uneased.
    return t;
}

// The pointer leads into the movements vector, so it holds only while that vector is neither
// changed nor destroyed.
const MovementData* ArmatureData::findMovement(std::string_view movement) const {
    for (const MovementData& m : movements)
        if (m.name == movement) return &m;
    return nullptr;
}

// While a file is being read this sees only the bones added so far; readBone depends on that for
// its duplicate and parent checks.
int ArmatureData::findBone(std::string_view bone) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == bone) return static_cast<int>(i);
    return -1;
}

Result<ArmatureFile> ArmatureFile::parse(std::string_view json, std::string_view name) {
    return Reader(name).run(json);
}

}  // namespace eng
