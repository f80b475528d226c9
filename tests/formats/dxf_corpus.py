"""Writes a corpus of DXF drawings with ezdxf, and beside each drawing the
faces a reader of its 3D geometry is expected to give: world points in the
file's axes, in the corner order the reader stores, each with its colour
number. Insertions are expanded through ezdxf's insertion matrices.

    dxf_corpus.py FOLDER      writes FOLDER/NAME.dxf and FOLDER/NAME.faces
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


def drawing(version, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new(version)
    doc.layers.add("Walls", color=3)
    roof = doc.layers.add("Roof", color=5)
    roof.off()
    doc.layers.add("Beams", color=250)
    doc.layers.add("Glass", color=131)
    layers = ["Walls", "Roof", "Beams", "Glass", "Loose"]

    def point():
        return (rnd.uniform(-50, 50), rnd.uniform(-50, 50), rnd.uniform(-5, 5))

    def attribs(allow_zero=True):
        colours = [256, 256, 1, 7, 33, 151, 255, rnd.randint(1, 255)] + ([0] if allow_zero else [])
        a = {"layer": rnd.choice(layers)}
        c = rnd.choice(colours + [None])
        if c is not None:
            a["color"] = c
        return a

    def fill(space, allow_zero):
        for _ in range(4):
            space.add_line(point(), point(), dxfattribs=attribs(allow_zero))
        for k in range(4):
            a, b, c = point(), point(), point()
            space.add_3dface([a, b, c, c] if k % 2 else [a, b, c, point()], dxfattribs=attribs(allow_zero))
        mesh = space.add_polyface(dxfattribs=attribs(allow_zero))
        corners = [point() for _ in range(6)]
        mesh.append_faces([corners[0:4], corners[2:5], corners[3:6]], dxfattribs={"color": rnd.choice([1, 5, 256])})
        space.add_polyline3d([point() for _ in range(4)], close=True, dxfattribs=attribs(allow_zero))
        space.add_polyline3d([point() for _ in range(3)], close=False, dxfattribs=attribs(allow_zero))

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


def write_corpus(folder):
    for version in ("R12", "R2000"):
        for seed in (1, 2):
            name = "%s_%d" % (version.lower(), seed)
            doc = drawing(version, seed)
            doc.saveas("%s/%s.dxf" % (folder, name))
            faces = []
            for e in doc.modelspace():
                faces_of(doc, e, faces)
            with open("%s/%s.faces" % (folder, name), "w") as out:
                for colour, points in faces:
                    out.write("%d %d %s\n" % (colour, len(points),
                                              " ".join("%.17g %.17g %.17g" % p for p in points)))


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
