#!/usr/bin/env python3
"""Expected line-break normalisation of the seed files, computed apart from the C++ code.

For each seed in corpus/normalize/ writes expected/normalize/<seed>: the seed's bytes with each
line break (CR LF, a lone CR, a lone LF) made CR LF. A unit test compares NormalizeLineBreaks on
every seed with these files. Run it after adding a seed; with --check it writes nothing and
fails when an expected file is missing, stale or left over.
"""
import io
import pathlib
import sys

FUZZ = pathlib.Path(__file__).resolve().parent
SEEDS = FUZZ / "corpus" / "normalize"
EXPECTED = FUZZ / "expected" / "normalize"


def normalize(data: bytes) -> bytes:
    # Python's universal-newline reading makes every break "\n". Latin-1 maps each byte, NUL
    # included, to one character and back, so nothing but the breaks can change.
    text = io.TextIOWrapper(io.BytesIO(data), encoding="latin-1", newline=None).read()
    result = text.replace("\n", "\r\n").encode("latin-1")
    # The same by plain replacement: both readings of "every break becomes CR LF" must agree.
    assert result == data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\n", b"\r\n")
    return result


def main() -> int:
    expected = {seed.name: normalize(seed.read_bytes()) for seed in SEEDS.iterdir()}
    if sys.argv[1:] == ["--check"]:
        present = {path.name: path.read_bytes() for path in EXPECTED.iterdir()}
        wrong = sorted(name for name in expected.keys() | present.keys()
                       if expected.get(name) != present.get(name))
        if wrong:
            print(f"{EXPECTED} out of date for {', '.join(wrong)}: run {__file__}")
        return 1 if wrong else 0
    EXPECTED.mkdir(parents=True, exist_ok=True)
    for path in EXPECTED.iterdir():
        if path.name not in expected:
            path.unlink()
    for name, data in expected.items():
        (EXPECTED / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
