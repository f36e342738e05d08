/*
 * Builds the property list as one string, appended from top to bottom, and leaves saving it to the
 * caller. Frame and texture names pass through xmlEscape; pixel counts become integer elements,
 * while offsets become real ones because centring can give half pixels.
 */
#include "tools/common/sprite_sheet_writer.h"

#include <cstdio>

namespace tools {

namespace {

// Shortest text that reads back as the same double ("0", "-1.5"), so offsets stay readable.
std::string formatReal(double v) {
    if (v == 0) return "0";  // also folds -0
    char buf[32];
    // Tries more digits until the text reads back exactly; 17 significant digits are enough for
    // any finite double. For -1.5 one digit reads back as -2, so two are used.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        double back = 0;
        if (std::sscanf(buf, "%lf", &back) == 1 && back == v) break;
    }
    return buf;
}

// The key goes in unescaped, so it must be plain text like the literals passed below.
void appendInteger(std::string& out, std::string_view key, int value) {
    out.append("      <key>").append(key).append("</key><integer>");
    out.append(std::to_string(value)).append("</integer>\n");
}

void appendReal(std::string& out, std::string_view key, double value) {
    out.append("      <key>").append(key).append("</key><real>");
    out.append(formatReal(value)).append("</real>\n");
}

}  // namespace

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass reads each input character once, so the ampersand of an inserted entity is not
    // escaped again. Other bytes, UTF-8 sequences included, pass through unchanged.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string writeSpriteSheetPlist(std::span<const SheetFrame> frames, std::string_view textureName,
                                  PixelSize textureSize) {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    out += "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    // Names become dictionary keys, so they must be unique for a reader to find every frame.
    for (const SheetFrame& f : frames) {
        out.append("    <key>").append(xmlEscape(f.name)).append("</key>\n    <dict>\n");
        appendInteger(out, "x", f.rect.x);
        appendInteger(out, "y", f.rect.y);
        appendInteger(out, "width", f.rect.w);
        appendInteger(out, "height", f.rect.h);
        appendReal(out, "offsetX", f.offsetX);
        appendReal(out, "offsetY", f.offsetY);
        appendInteger(out, "sourceWidth", f.sourceWidth);
        appendInteger(out, "sourceHeight", f.sourceHeight);
        out += "    </dict>\n";
    }
    out += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    out.append("    <key>texture</key><string>").append(xmlEscape(textureName));
    out += "</string>\n";
    out.append("    <key>width</key><integer>").append(std::to_string(textureSize.w));
    out += "</integer>\n";
    out.append("    <key>height</key><integer>").append(std::to_string(textureSize.h));
    out += "</integer>\n  </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace tools
