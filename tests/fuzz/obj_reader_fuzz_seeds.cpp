// Writes a starting corpus for obj_reader_fuzz: OBJ files with their MTL
// library after a line "#--mtl--", covering faces of every corner form,
// groups, smoothing groups, materials with textures and a rational B-spline
// surface.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string mtl = "#--mtl--\nnewmtl a\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0 0 1\nmap_Kd a.png\nd 0.5\nTr 0.2\n"
                            "Ns 20\nillum 2\nnewmtl b\nKd 0 1 0\nillum 1\n";
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1 1\nv 1 0 1 1\nv 0 1 1 1\nv 1 1 1 1\n";
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"faces", points + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\nf 1/1/1 2/2/1 3/3/1\nf 1//2 3//2 4//2\n"
                           "f -1 -2 -3 -4\nf 1/1 2/2 3/3\n"},
        {"groups", points + "g b\ns 1\nf 1 2 3 4\ng A\ns off\nf 5 6 7 8\ng a\ns 2\nf 1 5 6 2\n"},
        {"materials", "mtllib x.mtl\n" + points + "vt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\n"
                                                  "f 1 3 4\nusemtl Red\nf 2 3 4\n" + mtl},
        {"surface", points + "cstype rat bspline\ndeg 1 1\nsurf 0 1 0 1 5 6 7 8\nparm u 0 0 1 1\nparm v 0 0 1 1\n"
                             "end\ncstype bezier\nsurf 0 1 0 1 1 2 3 4\nend\ncurv 0 1 1 2\nend\n"},
        {"statements", "# comment\n  \nv 0 0 0\\\n\nv 1 0 0\r\nv 0 1 0\np 1\nl 1 2\ng a b\nf 1 2 3"},
    };
    for (const auto& [name, text] : seeds) {
        std::string path = folder + "/" + name + ".obj";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    return 0;
}
