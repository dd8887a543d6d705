"""The profile's binary JSON form, read."""


def decode_blob(data):
    """A value of the profile's binary JSON form (the blobs of its tables):
    one tag letter per value, big-endian integers, sizes in one byte (255:
    open-ended, up to "E") or, for the upper-case tags, four."""
    import struct
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(data):
            raise ValueError("the blob ends early")
        piece = data[at:at + n]
        at += n
        return piece

    def size(tag):
        return take(1)[0] if tag.islower() else struct.unpack(">I", take(4))[0]

    def value():
        tag = chr(take(1)[0])
        while tag == "N":
            tag = chr(take(1)[0])
        if tag == "Z":
            return None
        if tag in "TF":
            return tag == "T"
        if tag in "BiIL":
            n = {"B": 1, "i": 2, "I": 4, "L": 8}[tag]
            return int.from_bytes(take(n), "big", signed=True)
        if tag == "D":
            return struct.unpack("<d", take(8))[0]
        if tag == "d":
            return struct.unpack("<f", take(4))[0]
        if tag in "sShHrR":
            text = take(size(tag))
            return int(text) if tag in "hH" else text.decode("utf-8") if tag in "sS" else text
        if tag in "aAoO":
            n = size(tag)
            items = []
            while (n == 255 and tag in "ao" and data[at:at + 1] != b"E") or (not (n == 255 and tag in "ao") and
                                                                           len(items) < n):
                items.append((value(), value()) if tag in "oO" else value())
            if n == 255 and tag in "ao":
                take(1)
            return dict(items) if tag in "oO" else items
        raise ValueError("unknown tag %r at %d" % (tag, at - 1))
    return value()
