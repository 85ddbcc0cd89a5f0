#!/usr/bin/env python3
"""Makes, in OUT, what adding the made-up family (made_up_family.toml) gives, from nothing but its entry and its
glyph map: a copy of the family table with the entry added, the glyph maps with the family's map (a copy of
dvb.tsv), the engine's view of that table (OUT/generated) and the compiled tables (OUT/ConvDll). The build makes
an engine library of OUT/generated and the engine's sources; families_made_up_test converts through it.

    made_up_tree.py SOURCE OUT
"""

import os
import shutil
import subprocess
import sys


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, out = argv
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    table = os.path.join(out, "families.toml")
    with open(os.path.join(source, "data", "families", "families.toml"), encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(here, "made_up_family.toml"), encoding="utf-8") as f:
        text += "\n" + f.read()
    with open(table, "w", encoding="utf-8") as f:
        f.write(text)
    maps = os.path.join(out, "glyphmaps")
    shutil.rmtree(maps, ignore_errors=True)
    shutil.copytree(os.path.join(source, "data", "glyphmaps"), maps)
    shutil.copy(os.path.join(source, "data", "glyphmaps", "dvb.tsv"), os.path.join(maps, "zzdemo.tsv"))
    steps = [
        [os.path.join(source, "tools", "families", "familygen.py"), "--table", table, "engine",
         os.path.join(out, "generated")],
        [os.path.join(source, "tools", "tablec", "tablec.py"), "--table", table, "--maps", maps, "--out",
         os.path.join(out, "ConvDll")],
    ]
    for step in steps:
        result = subprocess.run([sys.executable, *step], env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
        if result.returncode != 0:
            print(f"made_up_tree: {os.path.basename(step[0])} failed", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    sys.exit(main(sys.argv[1:]))
