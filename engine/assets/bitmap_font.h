// BitmapFont: an AngelCode BMFont (text .fnt + one PNG page) ready to draw, shared by text
// nodes. FontCache (stage service) loads each font file once.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/bmfont_data.h"
#include "engine/core/result.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"

namespace eng {

class BitmapFont final : public Ref {
public:
    BitmapFont(BMFontData data, Ptr<Texture> page)
        : data_(std::move(data)), page_(std::move(page)) {}
    const BMFontData& data() const { return data_; }
    const Texture* page() const { return page_.get(); }

private:
    BMFontData data_;
    Ptr<Texture> page_;
};

class FontCache final : public Service {
public:
    Result<Ptr<BitmapFont>> load(std::string_view fntPath);

private:
    std::unordered_map<std::string, Ptr<BitmapFont>> fonts_;
};

FontCache& fontCache();

}  // namespace eng
