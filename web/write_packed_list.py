#!/usr/bin/env python3
"""Writes the C++ list of the files an asset package holds (web/packed_assets.h): every regular
file under the asset folder, as emscripten's file packager packs it, with its size and CRC-32.
Usage: write_packed_list.py ASSET_DIR OUT.cpp"""

import os
import sys
import zlib


def packed_files(root):
    for folder, dirs, files in os.walk(root, followlinks=True):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, out = sys.argv[1], sys.argv[2]
    rows = []
    for rel, path in packed_files(root):
        with open(path, "rb") as f:
            data = f.read()
        rows.append(f"    {{{cpp_string(rel)}, {len(data)}u, 0x{zlib.crc32(data):08x}u}},")
    if not rows:
        print(f"write_packed_list: {root} holds no files", file=sys.stderr)
        return 1
    text = "\n".join([
        "// Written by web/write_packed_list.py from the asset folder the package is made of.",
        '#include "web/packed_assets.h"',
        "",
        "namespace updraft::web {",
        "namespace {",
        "constexpr eng::PackedFile kPacked[] = {",
        *rows,
        "};",
        "}  // namespace",
        "",
        "std::span<const eng::PackedFile> packedAssets() { return kPacked; }",
        "",
        "}  // namespace updraft::web",
        "",
    ])
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
