#pragma once
// The sample OBJ files the reader's tests and its fuzz corpus share: faces
// of every corner form, groups, smoothing groups, materials with textures
// from the library x.mtl, and rational B-spline and Bezier surfaces.
#include <string>
#include <vector>

namespace objtest {

struct ObjSample
{
    std::string name, obj, mtl;
};

inline std::vector<ObjSample> SampleFiles()
{
    const std::string mtl = "newmtl a\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0 0 1\nmap_Kd a.png\nd 0.5\nTr 0.2\nNs 20\n"
                            "illum 2\nnewmtl b\nKd 0 1 0\nillum 1\n";
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1 1\nv 1 0 1 1\nv 0 1 1 1\nv 1 1 1 1\n";
    return {
        {"faces",
         points + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\nf 1/1/1 2/2/1 3/3/1\nf 1//2 3//2 4//2\n"
                  "f -1 -2 -3 -4\nf 1/1 2/2 3/3\n",
         ""},
        {"groups", points + "g b\ns 1\nf 1 2 3 4\ng A\ns off\nf 5 6 7 8\ng a\ns 2\nf 1 5 6 2\n", ""},
        {"materials",
         "mtllib x.mtl\n" + points + "vt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1 3 4\n"
                                     "usemtl Red\nf 2 3 4\n",
         mtl},
        {"surface",
         points + "cstype rat bspline\ndeg 1 1\nsurf 0 1 0 1 5 6 7 8\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n"
                  "cstype bezier\nsurf 0 1 0 1 1 2 3 4\nend\ncurv 0 1 1 2\nend\n",
         ""},
        {"statements", "# comment\n  \nv 0 0 0\\\n\nv 1 0 0\r\nv 0 1 0\np 1\nl 1 2\ng a b\nf 1 2 3", ""},
    };
}

}  // namespace objtest
