#!/usr/bin/env python3
"""Writes apps/emberline/ProgramWiringSlots.inc: the members of every hook and service table of the layers
(a struct named *Services, *Hooks, *Loaders, *_hooks_t or *_services_t in a public header), by name."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Tables the check does not walk: the root of the framework's tables (its members are walked one by one),
# the shader tool's own bitmap lookup, and the key-value resource lookups, one per kind with neutral defaults.
SKIP = {"EmberlineHooks", "ShaderBitmapHooks", "cv_key_value_resource_hooks_t"}


def tables():
    out = subprocess.run(
        ["grep", "-rn", r"struct [A-Za-z_]*\(Services\|Hooks\|Loaders\|hooks_t\|services_t\)$", "--include=*.h",
         "engine", "game", "tools"], cwd=ROOT, capture_output=True, text=True).stdout
    # By header, then in the header's own order: the line numbers compare as numbers (as text, a table at line
    # 100 went before one at line 59).
    found = [line.split(":", 2) for line in out.splitlines()]
    for path, number, rest in sorted(found, key=lambda entry: (entry[0], int(entry[1]))):
        name = rest.split()[-1]
        if name in SKIP:
            continue
        source = open(os.path.join(ROOT, path)).read().split("\n")
        depth = 0
        body = []
        for text in source[int(number) - 1:]:
            body.append(text)
            depth += text.count("{") - text.count("}")
            if "}" in text and depth == 0:
                break
        text = re.sub(r"//[^\n]*", "", "\n".join(body[2:-1]))
        members = []
        for declaration in (d.strip() for d in text.split(";")):
            declaration = " ".join(declaration.split())
            if not declaration or declaration.startswith(("static", "using", "typedef")):
                continue
            pointer = re.search(r"\(\s*\*\s*(\w+)\s*\)", declaration)
            if pointer:
                members.append(pointer.group(1))
                continue
            if "(" in declaration and "=" not in declaration.split("(")[0]:
                continue  # a member function
            declaration = re.sub(r"\[.*\]", "", declaration.split("=")[0])
            members.append(re.findall(r"\w+", declaration)[-1])
        yield name, members


def main():
    lines = ["// Every member of every hook and service table a layer calls up through, by name; the program's wiring",
             "// check walks them. Written by tools/dev/wiring-slots.py from the headers: run it after adding a member",
             "// (ProgramWiring.cpp compares each table's size with its members, so a missing one fails the build).",
             ""]
    for name, members in tables():
        lines.append(f"WIRING_TABLE({name},")
        lines.append("\n".join(f"             WIRING_SLOT({name}, {m})" for m in members) + ")")
    target = os.path.join(ROOT, "apps", "emberline", "ProgramWiringSlots.inc")
    with open(target, "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
