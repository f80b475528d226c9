// Writes a starting corpus for dxf_reader_fuzz: drawings with layers, every
// entity kind the reader knows, and blocks nested and inserting each other.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Dxf
{
    std::string text;
    Dxf& operator()(int code, const std::string& value)
    {
        char line[16];
        std::snprintf(line, sizeof line, "%3d\n", code);
        text += line + value + "\n";
        return *this;
    }
    Dxf& Point(int code, double x, double y, double z)
    {
        return (*this)(code, std::to_string(x))(code + 10, std::to_string(y))(code + 20, std::to_string(z));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Dxf tables;
    tables(0, "SECTION")(2, "TABLES")(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, "Walls")(62, "-3")(0, "LAYER")(2, "roof")(
        62, "5")(0, "LAYER")(2, "Beams")(0, "ENDTAB")(0, "ENDSEC");
    Dxf entities;
    entities(0, "LINE")(8, "Walls").Point(10, 0, 0, 0).Point(11, 1, 2, 3);
    entities(0, "LINE")(8, "roof")(62, "1").Point(10, 1, 2, 3).Point(11, 4, 5, 6);
    entities(0, "3DFACE")(8, "Beams").Point(10, 0, 0, 0).Point(11, 1, 0, 0).Point(12, 1, 1, 0).Point(13, 1, 1, 0);
    entities(0, "POLYLINE")(8, "roof")(62, "256")(66, "1")(70, "64");
    for (int i = 0; i < 4; ++i)
        entities(0, "VERTEX")(8, "roof").Point(10, i % 2, i / 2, 0)(70, "192");
    entities(0, "VERTEX")(8, "roof")(70, "128")(71, "1")(72, "2")(73, "3")(74, "4");
    entities(0, "VERTEX")(8, "roof")(70, "128")(71, "-1")(72, "2")(73, "3");
    entities(0, "VERTEX")(8, "roof")(70, "128")(71, "1")(72, "2");
    entities(0, "SEQEND");
    entities(0, "POLYLINE")(8, "Walls")(70, "9");
    for (int i = 0; i < 3; ++i)
        entities(0, "VERTEX")(8, "Walls").Point(10, i, i * i, 1)(70, "32");
    entities(0, "SEQEND");
    Dxf blocks;
    blocks(0, "SECTION")(2, "BLOCKS");
    blocks(0, "BLOCK")(2, "Door").Point(10, 1, 1, 0)(0, "3DFACE")(8, "Walls")(62, "3").Point(10, 0, 0, 0).Point(11, 1, 0, 0)
        .Point(12, 1, 1, 0).Point(13, 0, 1, 0)(0, "INSERT")(2, "Knob").Point(10, 0.5, 0.5, 0)(41, "2")(42, "2")(43, "2")(
            50, "45")(0, "ENDBLK");
    blocks(0, "BLOCK")(2, "Knob")(0, "LINE")(8, "roof").Point(10, 0, 0, 0).Point(11, 0, 0, 1)(0, "INSERT")(2, "Loop")(
        0, "ENDBLK");
    blocks(0, "BLOCK")(2, "Loop")(0, "INSERT")(2, "Knob")(0, "ENDBLK");
    blocks(0, "ENDSEC");
    Dxf inserts;
    inserts(0, "INSERT")(2, "Door").Point(10, 5, 5, 0)(41, "1")(42, "2")(43, "3")(50, "90");
    inserts(0, "INSERT")(2, "Loop").Point(10, 1, 0, 0)(0, "INSERT")(2, "Missing")(0, "INSERT")(2, "");
    const std::string header = Dxf()(0, "SECTION")(2, "HEADER")(9, "$ACADVER")(1, "AC1009")(0, "ENDSEC").text;
    const std::string open = Dxf()(0, "SECTION")(2, "ENTITIES").text, close = Dxf()(0, "ENDSEC")(0, "EOF").text;
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"entities", header + tables.text + open + entities.text + close},
        {"blocks", tables.text + blocks.text + open + inserts.text + close},
        {"blocks_after", open + inserts.text + Dxf()(0, "ENDSEC").text + blocks.text + Dxf()(0, "EOF").text},
        {"everything", header + tables.text + blocks.text + open + entities.text + inserts.text + close},
    };
    for (const auto& [name, text] : seeds) {
        std::string path = folder + "/" + name + ".dxf";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    return 0;
}
