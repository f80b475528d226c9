#pragma once
// The peer reader of the format, as an oracle for files this project's
// writer and tests make: its double build, without triangulation, with the
// OBJ file's folder as the material folder.
#define TINYOBJLOADER_USE_DOUBLE
#include <tiny_obj_loader.h>

#include <string>
#include <vector>

namespace objtest {

struct PeerFile
{
    bool ok = false;
    std::string warn, err;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
};

inline PeerFile LoadPeer(const std::string& obj, const std::string& folder)
{
    PeerFile f;
    f.ok = tinyobj::LoadObj(&f.attrib, &f.shapes, &f.materials, &f.warn, &f.err, obj.c_str(), (folder + "/").c_str(),
                            false);
    return f;
}

}  // namespace objtest
