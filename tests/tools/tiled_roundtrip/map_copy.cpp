/*
 * Parses the same text twice, with the engine's reader for the cell values and with pugixml for
 * the element tree. It then walks both layer lists in step, replacing the text and the encoding
 * attributes of each <data> element. Image sources are rewritten last, and the edited tree is
 * printed to a string.
 */
#include "tests/tools/tiled_roundtrip/map_copy.h"

#include <pugixml.hpp>

#include <sstream>

#include "engine/tilemap/tile_map.h"

namespace tiledtest {

eng::Result<std::string> reencodedCopy(std::string_view xml, std::string_view name,
                                       const std::filesystem::path& mapFolder,
                                       const LayerEncoding& how) {
    // The engine's reader supplies the cells, so the copy holds exactly what the game read.
    auto map = eng::TileMap::parse(xml, name);
    if (!map) return map.error();

    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return eng::makeError("TMX", name, "not XML");
    // Document order is the order the reader lists layers in (groups flattened).
    const pugi::xpath_node_set layerNodes = doc.select_nodes("//layer");
    const auto& layers = map->layers();
    // Layers are paired by position, so unequal counts are refused before the loop indexes both
    // lists; the name check there catches a different order.
    if (layerNodes.size() != layers.size())
        return eng::makeError("TMX", name, "tile layers do not match the <layer> elements");

    for (std::size_t i = 0; i < layers.size(); ++i) {
        pugi::xml_node layer = layerNodes[i].node();
        if (layers[i].name() != layer.attribute("name").value())
            return eng::makeError(
                "TMX", name, "layer " + layers[i].name() + " is not where the reader found it");
        pugi::xml_node data = layer.child("data");
        const std::string text = encodeLayer(layers[i].cells(), layers[i].columns(), how);
        if (text.empty())
            return eng::makeError("TMX", name, "could not encode layer " + layers[i].name());
        while (data.first_child()) data.remove_child(data.first_child());
        // append_attribute does not replace an attribute of the same name, so the old ones go
        // first. A zlib map copied as CSV must also end up without "compression".
        data.remove_attribute("encoding");
        data.remove_attribute("compression");
        data.append_attribute("encoding") = how.encoding;
        if (*how.compression != '\0') data.append_attribute("compression") = how.compression;
        data.append_child(pugi::node_pcdata).set_value(text.c_str());
    }

    for (const pugi::xpath_node& n : doc.select_nodes("//image")) {
        pugi::xml_attribute source = n.node().attribute("source");
        const std::filesystem::path path(source.value());
        // With mapFolder /a/map, ../img/t.png becomes /a/img/t.png.
        if (path.is_relative())
            source.set_value((mapFolder / path).lexically_normal().string().c_str());
    }

    std::ostringstream out;
    doc.save(out, " ");
    return out.str();
}

}  // namespace tiledtest
