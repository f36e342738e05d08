// LayoutLoader: builds widget trees from layout JSON files (format in docs/formats.md).
// Parsed files are cached; each load() builds a new tree. Sheets a layout lists under
// "atlases" are registered in the frame cache first. Stage service.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/result.h"
#include "engine/scene/stage.h"
#include "engine/ui/widget.h"

namespace eng {

namespace detail {
struct LayoutDesc;
}

class LayoutLoader final : public Service {
public:
    LayoutLoader();
    ~LayoutLoader() override;
    // A new widget tree for the layout. Errors name the file and the fault (bad JSON, unknown
    // widget type, missing picture or font, bad field types).
    Result<Ptr<Widget>> load(std::string_view path);
    // Forgets the parsed files (the trees already built are not affected).
    void releaseCache();
    std::size_t cachedFiles() const { return cache_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const detail::LayoutDesc>> cache_;
};

LayoutLoader& layoutLoader();

}  // namespace eng
