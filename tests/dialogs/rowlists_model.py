"""The row lists' auto-scroll as their rules give it, for the tests to
compare with: the speed a pointer beyond the list's edge sets, and the
scroll position after each timer tick.

Arguments: "checklist", the row pitch, the largest scroll position, the
number of ticks, then pairs of (start position, pointer beyond the edge:
> 0 below the bottom, < 0 above the top, 0 inside). Prints one line a pair:
the start position and the position after each tick.
"""

import sys


def tdiv(a, b):
    """Integer division truncating toward zero, as C++ does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def speed(beyond, pitch):
    # Below: (yl - hl) * 100 / (2 pitch); above: yl * 100 / (2 pitch).
    return tdiv(beyond * 100, 2 * pitch) if beyond else 0


def positions(start, beyond, pitch, most, ticks):
    limited = max(-100, min(100, speed(beyond, pitch)))
    step = tdiv(limited * tdiv(pitch * 3, 10), 100)
    at = [start]
    for _ in range(ticks):
        at.append(max(0, min(most, at[-1] + step)))
    return at


def main():
    kind, pitch, most, ticks = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    assert kind == "checklist"
    # Worked examples: 30-pixel rows step 9 at full speed, 4 at half.
    assert positions(0, 60, 30, 1000, 1) == [0, 9] and positions(0, 30, 30, 1000, 1) == [0, 4]
    assert positions(100, -3000, 30, 1000, 2) == [100, 91, 82]
    pairs = sys.argv[5:]
    for i in range(0, len(pairs), 2):
        print(" ".join(str(p) for p in positions(int(pairs[i]), int(pairs[i + 1]), pitch, most, ticks)))


if __name__ == "__main__":
    main()
