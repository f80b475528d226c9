"""Writes a corpus of DXF drawings with ezdxf, and beside each drawing the
faces a reader of its 3D geometry is expected to give: world points in the
file's axes, in the corner order the reader stores, each with its colour
number. Insertions are expanded through ezdxf's insertion matrices. Beside
the drawings of placed blocks go the names of the nodes a reader makes of
them, by each grouping.

    dxf_corpus.py FOLDER      writes FOLDER/NAME.dxf and FOLDER/NAME.faces,
                              and FOLDER/NAME.names for the placed ones
    dxf_corpus.py --list FILE lists the polyface vertices and faces of FILE
"""
import math
import random
import sys

import ezdxf
from ezdxf.math import Matrix44


def layer_colour(doc, name):
    if name not in doc.layers:
        return 0
    value = abs(doc.layers.get(name).dxf.color)
    return value if 1 <= value <= 255 else 0


def colour_of(doc, value, layer, given=True):
    if given and 1 <= value <= 255:
        return value
    if not given or value in (0, 256, 257):
        return layer_colour(doc, layer)
    return 0


def entity_colour(doc, e):
    given = e.dxf.hasattr("color")
    return colour_of(doc, e.dxf.color if given else 0, e.dxf.layer, given)


def same(a, b):
    return a[0] == b[0] and a[1] == b[1] and a[2] == b[2]


def faces_of(doc, e, out, m=None):
    """Faces of e in world space; an INSERT walks its block through the
    insertion's matrix (nested ones chained), which stays exact where a
    rotated insertion inside a non-uniformly scaled one would shear."""
    kind = e.dxftype()

    def at(p):
        return tuple(m.transform(p)) if m else tuple(p)

    if kind == "INSERT":
        inner = e.matrix44()
        inner = Matrix44.chain(inner, m) if m else inner
        for v in doc.blocks.get(e.dxf.name):
            faces_of(doc, v, out, inner)
    elif kind == "LINE":
        a, b = at(e.dxf.start), at(e.dxf.end)
        out.append((entity_colour(doc, e), [a, b, a]))
    elif kind == "3DFACE":
        c = [tuple(e.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        n = 3 if same(c[3], c[2]) else 4
        out.append((entity_colour(doc, e), [at(p) for p in reversed(c[:n])]))
    elif kind == "POLYLINE":
        colour = entity_colour(doc, e)
        vertices = list(e.vertices)
        if e.is_poly_face_mesh:
            points = [v for v in vertices if v.dxf.flags == 192]
            for f in vertices:
                if f.dxf.flags != 128:
                    continue
                index = [f.dxf.get(k, 0) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
                if index[0] == 0 or index[1] == 0:
                    continue
                value = f.dxf.color if f.dxf.hasattr("color") else colour
                c = colour_of(doc, value, f.dxf.layer)
                if index[2] == 0:
                    order = [index[0], index[1], index[0]]
                elif index[3] == 0:
                    order = [index[2], index[1], index[0]]
                else:
                    order = [index[3], index[2], index[1], index[0]]
                out.append((c, [at(points[abs(i) - 1].dxf.location) for i in order]))
        elif e.is_3d_polyline:
            points = [at(v.dxf.location) for v in vertices]
            for k in range(1, len(points)):
                v = vertices[k]
                value = v.dxf.color if v.dxf.hasattr("color") else colour
                out.append((value if 1 <= value <= 255 else 0, [points[k], points[k - 1], points[k]]))
            if e.dxf.flags == 9 and points:
                out.append((colour, [points[0], points[-1], points[0]]))


class Filler:
    """Random lines, 3D faces, a polyface mesh and 3D polylines on the
    given layers."""

    def __init__(self, rnd, layers):
        self.rnd = rnd
        self.layers = layers

    def point(self):
        rnd = self.rnd
        return (rnd.uniform(-50, 50), rnd.uniform(-50, 50), rnd.uniform(-5, 5))

    def attribs(self, allow_zero=True):
        rnd = self.rnd
        colours = [256, 256, 1, 7, 33, 151, 255, rnd.randint(1, 255)] + ([0] if allow_zero else [])
        a = {"layer": rnd.choice(self.layers)}
        c = rnd.choice(colours + [None])
        if c is not None:
            a["color"] = c
        return a

    def fill(self, space, allow_zero):
        point, attribs = self.point, self.attribs
        for _ in range(4):
            space.add_line(point(), point(), dxfattribs=attribs(allow_zero))
        for k in range(4):
            a, b, c = point(), point(), point()
            space.add_3dface([a, b, c, c] if k % 2 else [a, b, c, point()], dxfattribs=attribs(allow_zero))
        mesh = space.add_polyface(dxfattribs=attribs(allow_zero))
        corners = [point() for _ in range(6)]
        mesh.append_faces([corners[0:4], corners[2:5], corners[3:6]],
                          dxfattribs={"color": self.rnd.choice([1, 5, 256])})
        space.add_polyline3d([point() for _ in range(4)], close=True, dxfattribs=attribs(allow_zero))
        space.add_polyline3d([point() for _ in range(3)], close=False, dxfattribs=attribs(allow_zero))


def drawing(version, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new(version)
    doc.layers.add("Walls", color=3)
    roof = doc.layers.add("Roof", color=5)
    roof.off()
    doc.layers.add("Beams", color=250)
    doc.layers.add("Glass", color=131)
    filler = Filler(rnd, ["Walls", "Roof", "Beams", "Glass", "Loose"])
    point, fill = filler.point, filler.fill

    # Blocks: named layers and no colour 0 inside, so that an expansion of
    # them keeps what the reader sees.
    window = doc.blocks.new(name="Window", base_point=(1, 1, 0))
    fill(window, False)
    door = doc.blocks.new(name="Door", base_point=(0.5, 0, 2))
    fill(door, False)
    door.add_blockref("Window", (1, 2, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "zscale": 3, "rotation": 30,
                                                       "layer": "Walls"})
    door.add_blockref("Window", (-3, 1, 1), dxfattribs={"rotation": 90, "layer": "Walls"})
    msp = doc.modelspace()
    fill(msp, True)
    for k in range(6):
        msp.add_blockref("Door" if k % 2 else "Window", point(),
                         dxfattribs={"xscale": rnd.uniform(0.5, 2), "yscale": rnd.uniform(0.5, 2),
                                     "zscale": rnd.uniform(0.5, 2), "rotation": rnd.uniform(0, 360),
                                     "layer": "Beams"})
    return doc


def placed(version):
    """Blocks and layers whose names hold blanks and share their first
    words, entities on a layer of an empty name, and insertions with
    extrusion directions: flipped at several rotations and scales, tilted,
    and nested in one another."""
    rnd = random.Random(7)
    doc = ezdxf.new(version)
    doc.layers.add("Ground Floor", color=3)
    doc.layers.add("Ground Level", color=5)
    filler = Filler(rnd, ["Ground Floor", "Ground Level", ""])
    first = doc.blocks.new(name="Water Supply First Floor", base_point=(1, 2, 0.5))
    filler.fill(first, False)
    second = doc.blocks.new(name="Water Supply Second Floor")
    filler.fill(second, False)
    pump = doc.blocks.new(name="Pump Room", base_point=(-2, 0, 1))
    filler.fill(pump, False)
    flipped = (0, 0, -1)
    pump.add_blockref("Water Supply First Floor", (3, -1, 2),
                      dxfattribs={"extrusion": flipped, "rotation": 45, "xscale": 2, "yscale": 0.5, "zscale": 1.5})
    pump.add_blockref("Water Supply Second Floor", (-4, 2, 0), dxfattribs={"extrusion": (0.6, 0, 0.8), "rotation": 20})
    msp = doc.modelspace()
    filler.fill(msp, True)
    blocks = ["Water Supply First Floor", "Water Supply Second Floor"]
    for k, (rotation, scale) in enumerate([(0, (1, 1, 1)), (30, (2, 0.5, 3)), (90, (1, 1, 1)), (135, (-1, 1, 1)),
                                           (270, (0.5, 2, -1)), (200, (1.5, 1.5, 1.5))]):
        msp.add_blockref(blocks[k % 2], filler.point(),
                         dxfattribs={"extrusion": flipped, "rotation": rotation, "xscale": scale[0],
                                     "yscale": scale[1], "zscale": scale[2], "layer": "Ground Floor"})
    for k, extrusion in enumerate([(0, -1, 0), (1, 2, 3), (0.01, 0.005, -1), (-0.3, 0.4, 0)]):
        msp.add_blockref(blocks[k % 2], filler.point(),
                         dxfattribs={"extrusion": extrusion, "rotation": 40 * k + 10, "xscale": 1 + k,
                                     "yscale": 1, "zscale": 0.5})
    msp.add_blockref("Pump Room", (10, 20, 3),
                     dxfattribs={"extrusion": flipped, "rotation": 60, "xscale": 1, "yscale": -2, "zscale": 1})
    msp.add_blockref("Pump Room", (-10, 5, -3), dxfattribs={"rotation": 15, "xscale": 0.5, "yscale": 0.5, "zscale": 2})
    return doc


def numbered(bases):
    """The names a reader gives nodes of these names in turn: a repeat gets
    a number after it."""
    seen = {}
    names = []
    for base in bases:
        count = seen.get(base, 0)
        seen[base] = count + 1
        names.append(base if count == 0 else "%s%d" % (base, count))
    return names


def node_names(doc):
    """The names of the nodes a reader makes of the drawing by the three
    choices of grouping (0 by layer, 1 by block, 2 by entity). Insertions
    are named in the order they are met, nested ones right after the one
    they are in; types, layers and blocks share no names, so their order
    among each other does not count."""
    inserts = []

    def walk(entities):
        for e in entities:
            if e.dxftype() == "INSERT":
                inserts.append(e.dxf.name)
                walk(doc.blocks.get(e.dxf.name))

    walk(doc.modelspace())
    geometry = [e for e in doc.modelspace() if e.dxftype() in ("LINE", "3DFACE", "POLYLINE")]
    layers = sorted(set(e.dxf.layer for e in geometry))
    return {0: numbered(inserts + layers), 1: numbered(["ENTITIES"] + inserts),
            2: numbered([e.dxftype() for e in geometry] + inserts)}


def write_drawing(folder, name, doc, names=False):
    doc.saveas("%s/%s.dxf" % (folder, name))
    faces = []
    for e in doc.modelspace():
        faces_of(doc, e, faces)
    with open("%s/%s.faces" % (folder, name), "w") as out:
        for colour, points in faces:
            out.write("%d %d %s\n" % (colour, len(points), " ".join("%.17g %.17g %.17g" % p for p in points)))
    if names:
        with open("%s/%s.names" % (folder, name), "w") as out:
            for choice, given in sorted(node_names(doc).items()):
                for n in given:
                    out.write("%d\t%s\n" % (choice, n))


def write_corpus(folder):
    for version in ("R12", "R2000"):
        for seed in (1, 2):
            write_drawing(folder, "%s_%d" % (version.lower(), seed), drawing(version, seed))
        write_drawing(folder, "%s_placed" % version.lower(), placed(version), True)


def list_polyfaces(path):
    for e in ezdxf.readfile(path).modelspace():
        if e.dxftype() != "POLYLINE":
            continue
        print("polyline %s %d" % (e.dxf.layer, e.dxf.flags))
        for v in e.vertices:
            if v.dxf.flags == 192:
                print("point %.6f %.6f %.6f" % tuple(v.dxf.location))
            elif v.dxf.flags == 128:
                print("face " + " ".join(str(v.dxf.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")))


if __name__ == "__main__":
    if sys.argv[1] == "--list":
        list_polyfaces(sys.argv[2])
    else:
        write_corpus(sys.argv[1])
