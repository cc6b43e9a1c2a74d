#!/usr/bin/python3
"""Turns a built page folder into a C++ source with the files brotli-compressed.

Usage: embed_assets.py --dist DIR --out FILE.cpp --function NAME

The output defines `const zarvel::shell::AssetTable& NAME()`. Entries are sorted by key so the
table can be searched by exact key. The global script hash is that of the page's glue module.
The output is rewritten only when the input files changed, so builds stay incremental.
"""
import argparse
import base64
import hashlib
import json
import os
import sys

import brotli


def collect(dist):
    files = []
    for root, dirs, names in os.walk(dist):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, dist).replace(os.sep, "/")
            files.append(("/" + rel, path))
    files.sort()
    return files


def glue_module(keys):
    """The script module that loads the page's WebAssembly module: X.js beside X_bg.wasm,
    or the only top-level script when there is no such pair."""
    for key in keys:
        if key.endswith("_bg.wasm"):
            glue = key[: -len("_bg.wasm")] + ".js"
            if glue in keys:
                return glue
    scripts = [k for k in keys if k.endswith(".js") and k.count("/") == 1]
    return scripts[0] if len(scripts) == 1 else None


def c_string(text):
    return json.dumps(text)  # a JSON string literal is a valid C++ string literal for these texts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--function", required=True)
    args = parser.parse_args()

    if not os.path.isdir(args.dist):
        sys.exit(f"embed_assets: page folder not found: {args.dist}")
    files = collect(args.dist)
    if not any(key == "/index.html" for key, _ in files):
        sys.exit(f"embed_assets: {args.dist} has no index.html")

    fingerprint = hashlib.sha256()
    fingerprint.update(args.function.encode())
    fingerprint.update(open(__file__, "rb").read())
    for key, path in files:
        st = os.stat(path)
        fingerprint.update(f"{key}\0{st.st_size}\0{st.st_mtime_ns}\0".encode())
    stamp = args.out + ".stamp"
    digest = fingerprint.hexdigest()
    if os.path.exists(args.out) and os.path.exists(stamp) and open(stamp).read() == digest:
        return

    keys = [key for key, _ in files]
    glue = glue_module(keys)
    out = ["// Generated from the page build folder; do not edit.",
           '#include "zarvel/shell/asset_table.hpp"', "", "namespace {"]
    entries = []
    hashes = []
    for index, (key, path) in enumerate(files):
        data = open(path, "rb").read()
        packed = brotli.compress(data, quality=11)
        rows = [", ".join(str(b) for b in packed[i:i + 40]) for i in range(0, len(packed), 40)]
        out.append(f"alignas(16) constexpr unsigned char kAsset{index}[] = {{")
        out.extend(f"    {row}," for row in rows)
        out.append("};")
        entries.append(f"    {{{c_string(key)}, kAsset{index}, sizeof kAsset{index}, {len(data)}}},")
        if key == glue:
            hashes.append("'sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode() + "'")
    out.append("constexpr zarvel::shell::AssetEntry kEntries[] = {")
    out.extend(entries)
    out.append("};")
    out.append("constexpr std::string_view kGlobalScriptHashes[] = {")
    out.extend(f"    {c_string(h)}," for h in hashes)
    out.append('    "",  // keeps the array non-empty; empty texts are skipped')
    out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append(f"const zarvel::shell::AssetTable& {args.function}() {{")
    out.append("  static const zarvel::shell::AssetTable table(kEntries, kGlobalScriptHashes);")
    out.append("  return table;")
    out.append("}")
    tmp = args.out + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(out) + "\n")
    os.replace(tmp, args.out)
    with open(stamp, "w") as f:
        f.write(digest)


if __name__ == "__main__":
    main()
