#!/usr/bin/env python3
"""Makes the HEIF and AVIF pictures the tests decode, and the reference decodes
of each by Debian's own tools.

heif-enc (x265) and avifenc (aom; heif-enc's aom encoder of this release
fails an assertion on 4:2:0 and 4:4:4) give the coded pictures; what they cannot
write -- a rotation, a mirror or a crop on the picture, a grid of tiles, a file
with no primary picture -- is put together here from its output, box by box,
as ISO/IEC 23008-12 lays them out. Each NAME.heic or NAME.avif comes with
NAME.png from heif-convert and, for AVIF, NAME.avifdec.png from avifdec.

Usage: make_heif.py OUT-DIR [--phone]   (--phone: also the 4032 x 3024 grid
of 512 x 512 tiles a phone writes, and a 3840 x 2160 AVIF, for the benchmarks)
"""
import base64
import os
import plistlib
import struct
import subprocess
import sys
import tempfile


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def children(data, start=0, end=None):
    """(kind, payload) of each box in data[start:end]."""
    end = len(data) if end is None else end
    out = []
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        head = 8
        if size == 1:
            size = struct.unpack(">Q", data[start + 8:start + 16])[0]
            head = 16
        elif size == 0:
            size = end - start
        out.append((kind, data[start + head:start + size]))
        start += size
    return out


def uint(data, pos, size):
    return (int.from_bytes(data[pos:pos + size], "big") if size else 0), pos + size


class Still:
    """The primary picture of a file heif-enc wrote: its coded data and properties."""

    def __init__(self, path):
        data = open(path, "rb").read()
        top = dict(children(data))
        meta = children(top[b"meta"], 4)
        boxes = dict(meta)
        primary = struct.unpack(">H", boxes[b"pitm"][4:6])[0]
        self.properties = self._properties(boxes[b"iprp"], primary)
        self.kind = b"av01" if any(k == b"av1C" for k, _ in self.properties) else b"hvc1"
        self.data = b"".join(data[o:o + n] for o, n in self._extents(boxes[b"iloc"], primary))

    @staticmethod
    def _properties(iprp, item):
        parts = dict(children(iprp))
        ipco = [box(k, p) for k, p in children(parts[b"ipco"])]
        ipma = parts[b"ipma"]
        version, flags = ipma[0], int.from_bytes(ipma[1:4], "big")
        count, pos = uint(ipma, 4, 4)
        for _ in range(count):
            item_id, pos = uint(ipma, pos, 2 if version < 1 else 4)
            n, pos = uint(ipma, pos, 1)
            found = []
            for _ in range(n):
                value, pos = uint(ipma, pos, 2 if flags & 1 else 1)
                index = value & (0x7FFF if flags & 1 else 0x7F)
                if index:
                    found.append(ipco[index - 1])
            if item_id == item:
                return [(b[4:8], b) for b in found]
        raise ValueError("no properties for the primary picture")

    @staticmethod
    def _extents(iloc, item):
        version = iloc[0]
        offset_size, length_size = iloc[4] >> 4, iloc[4] & 15
        base_size, index_size = iloc[5] >> 4, (iloc[5] & 15 if version else 0)
        count, pos = uint(iloc, 6, 2 if version < 2 else 4)
        for _ in range(count):
            item_id, pos = uint(iloc, pos, 2 if version < 2 else 4)
            if version:
                pos += 2  # construction method: heif-enc writes file offsets
            pos += 2  # data reference
            base, pos = uint(iloc, pos, base_size)
            n, pos = uint(iloc, pos, 2)
            extents = []
            for _ in range(n):
                _, pos = uint(iloc, pos, index_size)
                offset, pos = uint(iloc, pos, offset_size)
                length, pos = uint(iloc, pos, length_size)
                extents.append((base + offset, length))
            if item_id == item:
                return extents
        raise ValueError("no data for the primary picture")

    def property(self, kind):
        return next(b for k, b in self.properties if k == kind)


def ispe(width, height):
    return full_box(b"ispe", 0, 0, struct.pack(">II", width, height))


def irot(quarter_turns_anticlockwise):
    return box(b"irot", bytes([quarter_turns_anticlockwise & 3]))


def imir(horizontal_axis):
    return box(b"imir", bytes([1 if horizontal_axis else 0]))


def clap(width, height, dx, dy):
    """A crop of width x height whose centre is dx, dy from the picture's."""
    return box(b"clap", struct.pack(">IIIIiIiI", width, 1, height, 1, dx, 1, dy, 1))


def write_heif(path, items, primary, brand, references=(), with_primary=True):
    """items: (id, kind, hidden, data, [property boxes]) in order."""
    ipco, ipma = [], b""
    for item_id, _, _, _, properties in items:
        indexes = []
        for p in properties:
            if p not in ipco:
                ipco.append(p)
            essential = p[4:8] in (b"hvcC", b"av1C", b"irot", b"imir", b"clap")
            indexes.append((0x80 if essential else 0) | (ipco.index(p) + 1))
        ipma += struct.pack(">HB", item_id, len(indexes)) + bytes(indexes)
    iprp = box(b"iprp", box(b"ipco", b"".join(ipco)) +
               full_box(b"ipma", 0, 0, struct.pack(">I", len(items)) + ipma))
    infe = b"".join(full_box(b"infe", 2, 1 if hidden else 0,
                             struct.pack(">HH4s", item_id, 0, kind) + b"\0" +
                             (b"application/rdf+xml\0" if kind == b"mime" else b""))
                    for item_id, kind, hidden, _, _ in items)
    iinf = full_box(b"iinf", 0, 0, struct.pack(">H", len(items)) + infe)
    iref = b""
    if references:
        iref = full_box(b"iref", 0, 0, b"".join(
            box(kind, struct.pack(">HH", source, len(targets)) +
                b"".join(struct.pack(">H", t) for t in targets))
            for kind, source, targets in references))
    hdlr = full_box(b"hdlr", 0, 0, b"\0\0\0\0pict" + b"\0" * 12 + b"\0")
    pitm = full_box(b"pitm", 0, 0, struct.pack(">H", primary)) if with_primary else b""
    compatible = [b"mif1", brand] + ([b"miaf"] if brand == b"avif" else [])
    ftyp = box(b"ftyp", brand + b"\0\0\0\0" + b"".join(compatible))

    def iloc(first_offset):
        entries, offset = b"", first_offset
        for item_id, _, _, data, _ in items:
            entries += struct.pack(">HHHII", item_id, 0, 1, offset, len(data))
            offset += len(data)
        return full_box(b"iloc", 0, 0, bytes([0x44, 0x00]) + struct.pack(">H", len(items)) + entries)

    def meta(first_offset):
        return full_box(b"meta", 0, 0, hdlr + pitm + iloc(first_offset) + iinf + iref + iprp)

    head = len(ftyp) + len(meta(0)) + 8  # the offsets' width does not depend on their values
    mdat = box(b"mdat", b"".join(data for _, _, _, data, _ in items))
    with open(path, "wb") as f:
        f.write(ftyp + meta(head) + mdat)


def dynamic_desktop(out, pictures, name, plist, scratch):
    """The `pictures` (PNG files) coded as one file's top-level pictures, the
    first the primary one, and an XMP packet on it with apple_desktop:`name`
    holding `plist` (a binary property list; raw text where it is a str)."""
    items = []
    for i, source in enumerate(pictures):
        coded = source + ".heic"
        encode(source, coded)
        still = Still(coded)
        items.append((i + 1, still.kind, False, still.data, [p for _, p in still.properties]))
    value = plist if isinstance(plist, str) else base64.b64encode(
        plistlib.dumps(plist, fmt=plistlib.FMT_BINARY)).decode()
    xmp = ('<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="XMP Core 6.0.0">\n'
           ' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
           '  <rdf:Description rdf:about=""\n'
           '    xmlns:apple_desktop="http://ns.apple.com/namespace/1.0/">\n'
           f'   <apple_desktop:{name}>{value}</apple_desktop:{name}>\n'
           '  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>').encode()
    meta_id = len(items) + 1
    items.append((meta_id, b"mime", False, xmp, []))
    write_heif(out, items, 1, b"heic", references=[(b"cdsc", meta_id, [1])])


# A dynamic desktop's pictures: red, green, blue, yellow (index 0 to 3).
DYNAMIC_COLOURS = ["#ff0000", "#00ff00", "#0000ff", "#ffff00"]

# The benchmarks' mark in the middle of a phone-sized picture, the colour of
# the yardstick's ready bitmap (and a second one for a dynamic desktop's other
# picture).
MARKS = ["#ff00ff", "#00ffff"]


def marked(width, height, colour):
    """ImageMagick's arguments for a square of `colour` in the middle."""
    x, y = width // 2, height // 2
    return ["-fill", colour, "-draw", f"rectangle {x - 200},{y - 200} {x + 200},{y + 200}"]


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def picture(path, width, height, extra=(), kind="PNG24"):
    """A picture no turn or mirror leaves the same: blocks of colour on a ramp.
    `kind` keeps ImageMagick from writing a palette, which heif-enc misreads."""
    run("convert", "-size", f"{width}x{height}", "gradient:#2040c0-#e0c020",
        "-fill", "#d02020", "-draw", f"rectangle 0,0 {width // 3},{height // 2}",
        "-fill", "#20a040", "-draw",
        f"rectangle {width * 2 // 3},{height * 3 // 4} {width - 1},{height - 1}",
        *extra, f"{kind}:{path}")


def encode(source, out, *options):
    """HEIC by heif-enc, AVIF by avifenc (options: chroma, then bit depth)."""
    if out.lower().endswith(".avif"):
        chroma, depth = (list(options) + ["420", "8"][len(options):])[:2]
        run("avifenc", "-s", "8", "--min", "8", "--max", "16", "-y", chroma, "-d", depth,
            source, out)
    else:
        run("heif-enc", "-q", "90", *options, "-o", out, source)


def references(path, scratch):
    base = os.path.splitext(path)[0]
    run("heif-convert", path, base + ".png")
    if path.endswith(".avif"):
        # libheif repeats a chroma sample over the pixels it covers; so asked,
        # libavif does the same.
        run("avifdec", "-u", "nearest", path, base + ".avifdec.png")


def grid(out, source, width, height, tile, options, scratch, extra=()):
    """source cut into tiles of `tile` pixels, each coded alone, joined as a grid
    with `extra` after the grid's own properties."""
    columns, rows = -(-width // tile), -(-height // tile)
    items, tiles, pixi = [], [], []
    for r in range(rows):
        for c in range(columns):
            piece = os.path.join(scratch, f"tile-{r}-{c}.png")
            coded = piece + (".avif" if out.endswith(".avif") else ".heic")
            run("convert", source, "-crop", f"{tile}x{tile}+{c * tile}+{r * tile}", "+repage",
                "-background", "black", "-extent", f"{tile}x{tile}", "PNG24:" + piece)
            encode(piece, coded, *options)
            still = Still(coded)
            pixi = [b for k, b in still.properties if k == b"pixi"]
            tiles.append(len(items) + 2)
            items.append((len(items) + 2, still.kind, True, still.data,
                          [p for _, p in still.properties]))
    layout = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    whole = (1, b"grid", False, layout, [ispe(width, height)] + pixi + list(extra))
    write_heif(out, [whole] + items, 1, b"avif" if out.endswith(".avif") else b"heic",
               references=[(b"dimg", 1, tiles)])


def with_properties(out, coded, extra):
    """coded's picture with `extra` after its own properties."""
    still = Still(coded)
    props = [p for _, p in still.properties] + extra
    write_heif(out, [(1, still.kind, False, still.data, props)], 1,
               b"avif" if out.endswith(".avif") else b"heic")


def main():
    out = sys.argv[1]
    phone = "--phone" in sys.argv
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        rgb = os.path.join(scratch, "rgb.png")
        picture(rgb, 96, 64)
        deep = os.path.join(scratch, "deep.png")
        picture(deep, 96, 64, kind="PNG48")
        grey = os.path.join(scratch, "grey.png")
        picture(grey, 96, 64, ["-colorspace", "Gray", "-depth", "8",
                               "-define", "png:color-type=0"], kind="PNG")
        alpha = os.path.join(scratch, "alpha.png")
        picture(alpha, 96, 64, ["(", "-size", "96x64", "gradient:white-black", ")",
                                "-alpha", "off", "-compose", "CopyOpacity", "-composite"],
                kind="PNG32")
        odd = os.path.join(scratch, "odd.png")
        picture(odd, 150, 100)

        made = []

        def heic(name, source, *options):
            path = os.path.join(out, name)
            encode(source, path, *options)
            made.append(path)
            return path

        heic("heic8.heic", rgb)
        heic("heic10.heic", deep, "-b", "10")
        heic("heic_alpha.heic", alpha)
        heic("heic_mono.heic", grey)
        heic("avif8.avif", rgb)
        heic("avif10.avif", deep, "420", "10")
        heic("avif12.avif", deep, "444", "12")
        heic("avif422.avif", rgb, "422")
        heic("avif444.avif", rgb, "444")
        heic("avif_alpha.avif", alpha)

        plain = os.path.join(scratch, "plain.heic")
        encode(rgb, plain)
        plain_avif = os.path.join(scratch, "plain.avif")
        encode(rgb, plain_avif)
        for name, coded, extra in [
                ("heic_rot90.heic", plain, [irot(1)]),
                ("heic_rot270.HEIF", plain, [irot(3)]),
                ("heic_mirror.heic", plain, [imir(False)]),
                ("heic_mirror_rot90.hif", plain, [imir(True), irot(1)]),
                ("heic_crop.heic", plain, [clap(60, 40, 10, -6)]),
                ("heic_crop_rot90.heic", plain, [clap(60, 40, 10, -6), irot(1)]),
                ("avif_rot90.avif", plain_avif, [irot(1)]),
                ("avif_mirror.avif", plain_avif, [imir(True)])]:
            path = os.path.join(out, name)
            with_properties(path, coded, extra)
            made.append(path)

        for name in ("heic_grid.heic", "avif_grid.avif"):
            path = os.path.join(out, name)
            grid(path, odd, 150, 100, 64, [], scratch)
            made.append(path)
        # A portrait photo held sideways, as a phone's sensor reads it: tiles
        # of a phone's size, turned by the grid's own property.
        sideways = os.path.join(scratch, "sideways.png")
        picture(sideways, 1024, 768)
        path = os.path.join(out, "portrait.heic")
        grid(path, sideways, 1024, 768, 512, [], scratch, [irot(3)])
        made.append(path)
        if phone:
            photo = os.path.join(scratch, "photo.png")
            grain = ["-seed", "1", "-attenuate", "0.4", "+noise", "Gaussian"]
            picture(photo, 4032, 3024, grain + marked(4032, 3024, MARKS[0]))
            path = os.path.join(out, "phone.heic")
            grid(path, photo, 4032, 3024, 512, [], scratch)
            made.append(path)
            uhd = os.path.join(scratch, "uhd.png")
            picture(uhd, 3840, 2160, grain + marked(3840, 2160, MARKS[0]))
            made.append(heic("uhd.avif", uhd))
            # A dynamic desktop of a screen's size: cyan from midnight,
            # magenta from noon (the benchmark moves the clock).
            scenes = []
            for i, mark in enumerate(reversed(MARKS)):
                scenes.append(os.path.join(scratch, f"scene-{i}.png"))
                picture(scenes[-1], 3840, 2160, grain + marked(3840, 2160, mark))
            dynamic_desktop(os.path.join(out, "dynamic_uhd.heic"), scenes, "h24",
                            {"ti": [{"t": 0.0, "i": 0}, {"t": 0.5, "i": 1}]}, scratch)

        for path in made:
            references(path, scratch)

        solids = []
        for i, colour in enumerate(DYNAMIC_COLOURS):
            solids.append(os.path.join(scratch, f"dyn-{i}.png"))
            run("convert", "-size", "64x64", "xc:" + colour, "-depth", "8",
                "PNG24:" + solids[-1])
        # Desktops that follow the day: by the clock (midnight red, six
        # o'clock green, noon blue, six in the evening yellow), by the sun
        # (below the horizon red, morning green, noon blue, evening yellow),
        # light green and dark red, and a schedule that is not base64.
        for name, kind, plist in [
                ("dynamic_h24.heic", "h24",
                 {"ti": [{"t": 0.0, "i": 0}, {"t": 0.25, "i": 1}, {"t": 0.5, "i": 2},
                         {"t": 0.75, "i": 3}]}),
                ("dynamic_solar.heic", "solar",
                 {"si": [{"a": -30.0, "z": 0.0, "i": 0}, {"a": 20.0, "z": 90.0, "i": 1},
                         {"a": 60.0, "z": 180.0, "i": 2}, {"a": 20.0, "z": 270.0, "i": 3}],
                  "ap": {"l": 1, "d": 0}}),
                ("dynamic_apr.heic", "apr", {"l": 1, "d": 0}),
                ("dynamic_bad.heic", "h24", "YnBsaXN0MDD*not base64*")]:
            dynamic_desktop(os.path.join(out, name), solids, kind, plist, scratch)

        # What no viewer can show: a file whose pictures name none as the
        # primary one, and an image sequence (a movie's boxes, no pictures).
        still = Still(plain)
        write_heif(os.path.join(out, "no_primary.heic"),
                   [(1, still.kind, False, still.data, [p for _, p in still.properties])],
                   1, b"heic", with_primary=False)
        with open(os.path.join(out, "sequence.heic"), "wb") as f:
            f.write(box(b"ftyp", b"msf1\0\0\0\0msf1hevc") +
                    box(b"moov", full_box(b"mvhd", 0, 0, b"\0" * 96)) + box(b"mdat", b"\0" * 64))


if __name__ == "__main__":
    main()
