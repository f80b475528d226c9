/*
 * Checks the text form of the host's state and the limits on its mesh arrays. Numbers go through
 * DumpNumber directly, while a mesh is built, hung on a scene node and then looked for in the
 * output of DumpText. Fnv recomputes on its own the digest that the dump prints for a bulk array,
 * so the two must agree on every byte. The last test feeds bad counts and indexes to the mesh
 * classes and reads the faults through HasFault.
 */
#include "HostFixture.h"

#include "platform/hostrun/HostRun.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Mesh.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using DumpTest = HostTest;

// 64-bit FNV-1a over each entry's exact text and a zero.
std::uint64_t Fnv(const std::vector<std::string>& entries)
{
    // The state runs on from entry to entry, so the digest depends on their order as well as their
    // text.
    std::uint64_t h = 14695981039346656037ull;
    for (const std::string& e : entries) {
        // The bound takes in the terminating zero, which marks where an entry ends: "ab", "c" and
        // "a", "bc" would otherwise hash alike.
        for (std::size_t i = 0; i <= e.size(); ++i) {
            h ^= static_cast<unsigned char>(e.c_str()[i]);
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

// Plain mode keeps six significant digits, so -1234567 becomes -1.23457e+06, while exact mode
// keeps all seven. Negative zero loses its sign in both modes.
TEST_F(DumpTest, NumbersInBothModes)
{
    struct Case
    {
        double value;
        const char* plain;
        const char* exact;
    } cases[] = {
        {-0.0, "0", "0"},
        {1e-7, "1e-07", "1e-07"},
        {1.0 / 3, "0.333333", "0.3333333333333333"},
        {1e30, "1e+30", "1e+30"},
        {std::nan(""), "nan", "nan"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {2.5, "2.5", "2.5"},
        {-1234567.0, "-1.23457e+06", "-1234567"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sbhost::DumpNumber(c.value, false), c.plain) << c.value;
        EXPECT_EQ(sbhost::DumpNumber(c.value, true), c.exact) << c.value;
    }
    // Floats print their own shortest form.
    EXPECT_EQ(sbhost::DumpNumber(0.1f, true), "0.1");
    EXPECT_EQ(sbhost::DumpNumber(-0.0f, false), "0");
}

TEST_F(DumpTest, BulkArraysPrintCountDigestAndEnds)
{
    TriangleObject* tri = CreateNewTriObject();
    Mesh& mesh = tri->GetMesh();
    ASSERT_TRUE(mesh.setNumVerts(10));
    for (int i = 0; i < 10; ++i)
        mesh.setVert(i, Point3(float(i), 0.5f, -1.0f));
    ImportInterface ii;
    ImportNodeHandle* h = ii.CreateNode();
    h->SetName("Mesh");
    h->SetObjectReference(tri);
    ii.AddNodeToScene(h);
    std::string dump = sbhost::DumpText(sbhost::DumpInput());
    char digest[32];
    std::vector<std::string> exact;
    // Small whole numbers, 0.5 and -1 read the same in both number modes, so these strings serve
    // for the digest and match the listed lines too.
    for (int i = 0; i < 10; ++i)
        exact.push_back("(" + std::to_string(i) + " 0.5 -1)");
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Fnv(exact)));
    // Of ten entries the first four and the last four are listed, with dots for 4 and 5. The
    // digest covers all ten, so a change in the two hidden ones still shows.
    EXPECT_NE(dump.find(std::string("      vertices 10 digest ") + digest + "\n        0 (0 0.5 -1)\n"
                        "        1 (1 0.5 -1)\n        2 (2 0.5 -1)\n        3 (3 0.5 -1)\n        ...\n"
                        "        6 (6 0.5 -1)\n        7 (7 0.5 -1)\n        8 (8 0.5 -1)\n        9 (9 0.5 -1)\n"),
              std::string::npos)
        << dump;
    // Sections in their fixed order.
    std::size_t at = 0;
    // Each search starts where the last section was found, so a section that comes too early is
    // missed and reported.
    for (const char* section : {"dialogs\n", "scripts\n", "listener\n", "scene\n", "materials\n", "log\n", "faults\n"}) {
        std::size_t found = dump.find(section, at);
        EXPECT_NE(found, std::string::npos) << section;
        at = found;
    }
}

TEST_F(DumpTest, BulkCountsAndIndexesAreChecked)
{
    MNMesh poly;
    EXPECT_FALSE(poly.VAlloc(-1));
    EXPECT_TRUE(HasFault("MNMesh::VAlloc: count below zero -1"));
    EXPECT_FALSE(poly.FAlloc(1 << 30));
    EXPECT_TRUE(HasFault("MNMesh::FAlloc: count beyond 256 MiB 1073741824"));
    ASSERT_TRUE(poly.FAlloc(1));
    poly.setNumFaces(2);
    // FAlloc(1) made room for one face, and the count may not pass what was allocated.
    EXPECT_TRUE(HasFault("MNMesh::setNumFaces: count outside the allocated elements: 2"));
    int corners[6] = {0, 1, 2, 3, 4, 5};
    // Even a bad index answers a pointer that can be called through; the mistake shows as a fault.
    poly.F(7)->MakePoly(6, corners);
    EXPECT_TRUE(HasFault("MNMesh::F: index outside the faces: 7"));
    poly.F(0)->MakePoly(6, corners);
    EXPECT_EQ(poly.F(0)->Corner(5), 5);
    EXPECT_EQ(poly.F(0)->Corner(6), -1);
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.setNumFaces(2);
    mesh.face(0).setVerts(0, 1, 2);
    // This face names vertex 0 twice, so it is dropped and one of two faces is left. The second
    // call finds nothing to remove and answers false.
    mesh.face(1).setVerts(0, 0, 2);
    EXPECT_TRUE(mesh.RemoveIllegalFaces());
    EXPECT_EQ(mesh.getNumFaces(), 1);
    EXPECT_FALSE(mesh.RemoveIllegalFaces());
}
