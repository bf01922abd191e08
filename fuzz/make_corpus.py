#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses from the example levels and host scripts.

Run from anywhere: python3 fuzz/make_corpus.py. It replaces fuzz/corpus/ entirely; the
reproducers in fuzz/regressions/ are left alone. Everything is deterministic, so a rerun
changes nothing unless the examples changed.
"""
import json
import pathlib
import random
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"
CORPUS = ROOT / "fuzz" / "corpus"

# The levels the board string harness picks by its first byte, in its order.
BOARD_STRING_LEVELS = ["plain_9x9", "holes_9x9", "layers_9x9", "opposite_flow_9x9",
                       "teleports_9x9", "scan_l_shape"]


def write(harness, name, data):
    folder = CORPUS / harness
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    (folder / name).write_bytes(data)


def script_lines():
    for script in sorted(EXAMPLES.glob("*.jsonl")):
        yield script, [line for line in script.read_text().splitlines() if line.strip()]


# The record harness's first byte picks the reader: table info, turn start, move result,
# time-out, leave.
READER_OF_CODE = {1006: 0, 1012: 1, 5024: 2, 1014: 3, 1009: 4}


def record(name, code, text):
    write("records", name, bytes([READER_OF_CODE.get(code, 0)]) + text.encode())


def records():
    n = 0
    for _, lines in script_lines():
        for line in lines:
            op = json.loads(line)
            if op.get("op") != "event":
                continue
            text = op["json"] if isinstance(op["json"], str) else json.dumps(op["json"])
            record(f"event_{n:02d}_{op['code']}", op["code"], text)
            n += 1
    record("table_info_5x5", 1006, (EXAMPLES / "levels" / "table_info_5x5.json").read_text())
    record("leave", 1009, json.dumps({"data": {"si": 1, "uid": "u2", "auto": 0,
                                              "isLeft": True, "tbStatus": "left"}}))
    record("timeout", 1014, json.dumps({"data": {"si": 0, "TCount": 2}}))


def levels():
    for level in sorted((EXAMPLES / "levels").glob("*.json")):
        text = level.read_text()
        parsed = json.loads(text)
        if "levelData" not in parsed and "data" in parsed:
            text = parsed["data"]["boardInfo"]
        write("level", level.stem, text)


def board_strings():
    rng = random.Random(7)
    for index, name in enumerate(BOARD_STRING_LEVELS):
        for placeholders in (0, 3):
            picks = bytes(rng.randrange(256) for _ in range(placeholders))
            colours = "".join(str(rng.randrange(5)) for _ in range(81))
            write("board_string", f"{name}_{placeholders}",
                  bytes([index, placeholders]) + picks + colours.encode())


def host_scripts():
    for script, lines in script_lines():
        write("host_script", script.stem, "\n".join(lines[:40]) + "\n")


def events():
    # Byte-driven: a spread of deterministic byte strings, short and long.
    rng = random.Random(11)
    for n, size in enumerate([0, 8, 32, 64, 128, 256, 512, 1024]):
        write("events", f"bytes_{n}_{size}", bytes(rng.randrange(256) for _ in range(size)))


def prefs():
    write("prefs", "clean", '{"MatchCount":3,"Muisc":1,"Sound":0,"Vibration":1}')
    write("prefs", "bad_values", '{"Sound":"1","Muisc":7.5,"Vibration":2147483648,"MatchCount":2}')
    write("prefs", "truncated", '{"MatchCount":3,"Muisc":1,"So')
    write("prefs", "nested", '{"a":{"b":[1,2,{"c":3}]},"Sound":1}')


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    records()
    levels()
    board_strings()
    host_scripts()
    events()
    prefs()


if __name__ == "__main__":
    main()
