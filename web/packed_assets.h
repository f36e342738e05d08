// The list of files the build packed into the page's asset package (updraft.data), with each
// one's size and CRC-32: written at build time from the same folder the package is made of
// (web/write_packed_list.py), so the program can check the package it was built with.
#pragma once

#include <span>

#include "engine/assets/package_check.h"

namespace updraft::web {

std::span<const eng::PackedFile> packedAssets();

}  // namespace updraft::web
