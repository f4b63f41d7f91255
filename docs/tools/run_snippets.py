#!/usr/bin/python3
"""Runs the examples of a page of docs/, so that the page cannot drift from the program.

  run_snippets.py DECKHAND PAGE.md

The page's ```sh blocks run in order as one bash script (-euo pipefail) in an empty folder,
with the deckhand under test first on PATH and a private XDG_DATA_HOME; jobs it starts in the
background are ended when it finishes. Each ```lua block runs with `deckhand lua` and must end
with exit code 0. A block whose info string is `csv PATH` (or `json PATH`) must equal that file
of the source tree.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BLOCK = re.compile(r"^```([^\n]*)\n(.*?)^```\s*$", re.M | re.S)


def main():
    deckhand, page = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(page, encoding="utf-8") as f:
        blocks = [(info.strip(), body) for info, body in BLOCK.findall(f.read())]
    work = tempfile.mkdtemp(prefix="deckhand-docs-")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, ".xdg"),
               PATH=os.path.dirname(deckhand) + os.pathsep + os.environ["PATH"])
    failures = []
    try:
        script = ["set -euo pipefail", "trap 'kill $(jobs -p) 2>/dev/null || true' EXIT"]
        for n, (info, body) in enumerate(blocks):
            words = info.split()
            if words[:1] == ["sh"]:
                script.append(body)
            elif words[:1] == ["lua"]:
                path = os.path.join(work, "snippet%d.lua" % n)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(body)
                script.append("deckhand lua %s" % path)
            elif len(words) == 2 and words[0] in ("csv", "json"):
                with open(os.path.join(ROOT, words[1]), encoding="utf-8") as f:
                    if f.read() != body:
                        failures.append("the block of %s differs from the file" % words[1])
        result = subprocess.run(["bash", "-c", "\n".join(script)], cwd=work, env=env,
                                capture_output=True, text=True, timeout=170)
        if result.returncode != 0:
            failures.append("the examples failed (exit %d):\n%s\n%s" %
                            (result.returncode, result.stdout[-4000:], result.stderr[-4000:]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("%s: %s" % (page, failure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
