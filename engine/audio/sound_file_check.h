// A quick structural check of a sound file, for refusing a damaged installation at start-up
// without decoding: an Ogg stream must be a chain of whole pages ending with the end-of-stream
// page; an MP3 a chain of whole MPEG audio frames (after an optional ID3v2 tag, before an
// optional ID3v1 tag). Anything else is reported with the reason.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/core/result.h"

namespace eng {

// name is used in the message: "SOUND: music/x.ogg: cut short inside an Ogg page".
Result<void> checkSoundFile(std::span<const std::byte> bytes, std::string_view name);

}  // namespace eng
