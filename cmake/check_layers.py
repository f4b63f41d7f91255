#!/usr/bin/env python3
"""Fails when an #include points up the folder order of DH_LAYERS in CMakeLists.txt.

A file belongs to the longest DH_LAYERS entry its path starts with (tests belong to their
folder). engine/testsupport/ is test support: only tests and test support may include it.
Prints every upward include as "file:line: includes X (layer A may not use layer B)".
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.cc')


def read_layers():
    text = (ROOT / 'CMakeLists.txt').read_text()
    block = re.search(r'set\(DH_LAYERS(.*?)\)', text, re.S)
    if not block:
        sys.exit('check_layers: no DH_LAYERS in CMakeLists.txt')
    return [w for w in block.group(1).split() if not w.startswith('#')]


def layer_of(path, layers):
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + '/'):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def is_test(path):
    parts = path.split('/')
    return 'tests' in parts or path.startswith('engine/testsupport/')


def main():
    layers = read_layers()
    rank = {layer: i for i, layer in enumerate(layers)}
    problems = []
    for file in sorted(ROOT.rglob('*')):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        rel = file.relative_to(ROOT).as_posix()
        if rel.startswith(('build/', '.git/')):
            continue
        own = layer_of(rel, layers)
        if own is None:
            continue
        for number, line in enumerate(file.read_text(errors='replace').splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or not (ROOT / match.group(1)).is_file():
                continue
            target = match.group(1)
            if target.startswith('engine/testsupport/') and not is_test(rel):
                problems.append(f'{rel}:{number}: includes {target} (test support outside a test)')
                continue
            other = layer_of(target, layers)
            if other is not None and rank[other] > rank[own]:
                problems.append(f'{rel}:{number}: includes {target} (layer {own} may not use layer {other})')
    for p in problems:
        print(p)
    print(f'check_layers: {len(problems)} upward include(s)')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
