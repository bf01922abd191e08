#!/usr/bin/env python3
"""Checks the module's include graph: no folder includes a higher floor, and no two rooms
(a header and its source count as one room) include each other, directly or round a loop.

Prints the folder graph (arrows with their include counts), then every fault. Exits 1 on
an upward include or a room in a loop that is not in the known lists below; those lists
hold what is still to be turned into ports and notifications, and only ever shrink.

    scripts/check_includes.py [--root DIR] [--quiet]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# Floor of each folder under src/ (and of the public header folder). A folder may include
# its own floor's folders and every folder of a lower floor, never a higher one.
FLOORS = {
    "engine": 0,
    "board": 1,
    "i18n": 1,
    "items": 2,
    "scoring": 3,
    "clock": 3,
    "input": 3,
    "match": 4,
    "host": 5,
    "ui": 6,
    "scene": 7,
    "duomatch": 5,  # include/duomatch: the public header; the host link implements it
    "module": 8,
}
# Beside the core: the SDL platform part reads the engine's scene and the text helpers; the
# JVM binding sees the public header and the engine's log and resources.
SIDE_FOLDERS = {
    "render": {"engine", "i18n", "render"},
    "jni": {"engine", "duomatch", "jni"},
}

# Upward includes still to be removed (file, included header).
KNOWN_UPWARD = set()
# Rooms still in an include loop.
KNOWN_LOOP_ROOMS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def collect_files(root):
    """Yields (path relative to its include root, absolute path) for every source file."""
    for base in ("src", "include"):
        top = os.path.join(root, base)
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, top), full


def room_of(path):
    return os.path.splitext(path)[0]


def folder_of(path):
    return path.split("/", 1)[0]


def may_include(src, dst):
    if src in SIDE_FOLDERS:
        return dst in SIDE_FOLDERS[src]
    if dst not in FLOORS or src not in FLOORS:
        return False
    return FLOORS[dst] <= FLOORS[src]


def room_graph(files):
    """Room -> set of rooms it includes, and the list of (file, included path)."""
    known = {rel for rel, _ in files}
    edges = defaultdict(set)
    includes = []
    for rel, full in files:
        with open(full, encoding="utf-8") as f:
            text = f.read()
        room = room_of(rel)
        edges.setdefault(room, set())
        for target in INCLUDE.findall(text):
            if target not in known:
                continue  # a system or tool header, or a path relative to the file
            includes.append((rel, target))
            if room_of(target) != room:
                edges[room].add(room_of(target))
    return edges, includes


def strongly_connected(edges):
    """Tarjan's algorithm, iterative; returns the components of more than one room."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    result = []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--quiet", action="store_true", help="print only the faults")
    args = parser.parse_args()

    files = list(collect_files(os.path.abspath(args.root)))
    edges, includes = room_graph(files)

    arrows = defaultdict(int)
    upward = []
    for rel, target in includes:
        src, dst = folder_of(rel), folder_of(target)
        if src == dst:
            continue
        arrows[(src, dst)] += 1
        if not may_include(src, dst):
            upward.append((rel, target))
    loops = strongly_connected(edges)

    if not args.quiet:
        print("folder graph (includes per arrow):")
        for (src, dst), count in sorted(arrows.items()):
            mark = "" if may_include(src, dst) else "   UPWARD"
            print(f"  {src:>8} -> {dst:<8} {count:4}{mark}")
    upward_arrows = sorted({(folder_of(r), folder_of(t)) for r, t in upward})
    new_faults = 0
    for rel, target in upward:
        known = (rel, target) in KNOWN_UPWARD
        new_faults += 0 if known else 1
        print(f"{'known ' if known else ''}upward include: {rel} includes {target}")
    for component in loops:
        unknown = [room for room in component if room not in KNOWN_LOOP_ROOMS]
        new_faults += len(unknown)
        label = "include loop" if unknown else "known include loop"
        print(f"{label} between {len(component)} rooms: {', '.join(component)}")
        if unknown:
            print(f"  rooms new to a loop: {', '.join(unknown)}")
    gone = sorted(KNOWN_UPWARD - set(upward))
    in_loops = {room for component in loops for room in component}
    gone_rooms = sorted(KNOWN_LOOP_ROOMS - in_loops)
    if gone or gone_rooms:
        print("fixed, to be taken off the known lists:")
        for rel, target in gone:
            print(f"  {rel} -> {target}")
        for room in gone_rooms:
            print(f"  {room}")
    print(
        f"arrows {len(arrows)} upward arrows {len(upward_arrows)} upward includes {len(upward)} "
        f"rooms in loops {len(in_loops)} loops {len(loops)}"
    )
    if new_faults:
        print(f"FAIL: {new_faults} new upward includes or rooms in loops")
    return 1 if new_faults else 0


if __name__ == "__main__":
    sys.exit(main())
