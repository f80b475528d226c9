/*
 * Builds DXF text in memory as pairs of lines, a code and then its value, and puts the sample
 * drawings together from them. The builder appends to one string and returns itself, so a drawing
 * is written as a chain in file order. It doesn't check that order: the caller opens and closes
 * sections and blocks and puts the end of file last. Sample functions either extend a builder
 * handed to them or return finished text, and the parts of a drawing can be built apart and joined
 * as strings.
 */
#pragma once
// DXF drawings built from group-code pairs, and the sample drawings the
// reader's tests and its fuzz corpus share.
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dxftest {

using Point = std::array<double, 3>;

// Group-code pairs: the code right-aligned in three columns, as drawings
// usually have it.
class Dxf
{
public:
    Dxf& operator()(int code, const std::string& value)
    {
        char text[32];
        // The width of three is a minimum: 0 becomes "  0", 62 becomes " 62", and a longer code is
        // written in full.
        std::snprintf(text, sizeof text, "%3d\n", code);
        m_text += text + value + "\n";
        return *this;
    }
    Dxf& operator()(int code, double value)
    {
        std::ostringstream out;
        // Seventeen significant digits bring any finite double back unchanged when parsed, so 0.1
        // goes out as 0.10000000000000001 while 1.0 is just 1.
        out.precision(17);
        out << value;
        return (*this)(code, out.str());
    }
    Dxf& Int(int code, long long value) { return (*this)(code, std::to_string(value)); }
    // Appended as it stands, so the text must hold whole pairs; an odd number of lines would turn
    // later codes into values.
    Dxf& Raw(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    Dxf& Section(const char* name) { return (*this)(0, "SECTION")(2, name); }
    Dxf& End() { return (*this)(0, "ENDSEC"); }
    Dxf& Eof() { return (*this)(0, "EOF"); }
    // Code 11 puts x, y and z under 11, 21 and 31.
    Dxf& Point3(int code, const Point& p) { return (*this)(code, p[0])(code + 10, p[1])(code + 20, p[2]); }
    // An optional colour: INT_MIN leaves out code 62.
    Dxf& Colour(long long colour)
    {
        return colour == kNoColour ? *this : Int(62, colour);
    }
    Dxf& Layers(const std::vector<std::pair<std::string, long long>>& layers)
    {
        // Writes a whole TABLES section of its own, so it must not be called inside an open
        // section. A negative colour keeps its sign, which marks the layer as turned off.
        Section("TABLES")(0, "TABLE")(2, "LAYER");
        for (const auto& [name, colour] : layers)
            (*this)(0, "LAYER")(2, name).Colour(colour);
        return (*this)(0, "ENDTAB").End();
    }
    Dxf& Line(const Point& a, const Point& b, const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "LINE")(8, layer).Colour(colour);
        return Point3(10, a).Point3(11, b);
    }
    Dxf& Face(const std::vector<Point>& corners, const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "3DFACE")(8, layer).Colour(colour);
        // Corner k uses 10 + k for x, so four corners take 10 to 13. Nothing fills in a missing
        // fourth; the samples make a triangle by repeating the third corner.
        for (size_t k = 0; k < corners.size(); ++k)
            Point3(int(10 + k), corners[k]);
        return *this;
    }
    // A polyface mesh: its points, then faces of 1-based indices.
    Dxf& Polyface(const std::vector<Point>& points, const std::vector<std::vector<long long>>& faces,
                  const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "POLYLINE")(8, layer).Colour(colour).Int(66, 1).Int(70, 64);
        // Points carry 192, which is 64 + 128, and face records 128 alone; that flag tells the two
        // kinds of VERTEX apart.
        for (const Point& p : points)
            (*this)(0, "VERTEX")(8, layer).Point3(10, p).Int(70, 192);
        for (const auto& face : faces) {
            (*this)(0, "VERTEX")(8, layer).Point3(10, {0, 0, 0}).Int(70, 128);
            // Indices go under 71, 72 and so on: {-1, 2, 3} writes -1, 2 and 3 under 71 to 73 and
            // no 74. The minus sign hides the edge that starts at that corner.
            for (size_t k = 0; k < face.size(); ++k)
                Int(int(71 + k), face[k]);
        }
        return (*this)(0, "SEQEND");
    }
    // The flag is 8 for a 3D polyline plus 1 when closed, so the first point is not repeated at
    // the end.
    Dxf& Polyline3d(const std::vector<Point>& points, bool closed, const std::string& layer = "0",
                    long long colour = kNoColour)
    {
        (*this)(0, "POLYLINE")(8, layer).Colour(colour).Int(66, 1).Int(70, closed ? 9 : 8);
        for (const Point& p : points)
            (*this)(0, "VERTEX")(8, layer).Point3(10, p).Int(70, 32);
        return (*this)(0, "SEQEND");
    }
    Dxf& Insert(const std::string& block, const Point& at = {0, 0, 0}, const Point& scale = {1, 1, 1},
                double rotation = 0)
    {
        (*this)(0, "INSERT")(8, "0")(2, block).Point3(10, at);
        // Scale and rotation are written only when they differ from 1 and 0, so a plain insertion
        // also exercises the reader's defaults.
        if (scale != Point{1, 1, 1})
            (*this)(41, scale[0])(42, scale[1])(43, scale[2]);
        if (rotation != 0)
            (*this)(50, rotation);
        return *this;
    }
    // Leaves the block open: entities appended next belong to it until EndBlock.
    Dxf& Block(const std::string& name, const Point& base = {0, 0, 0})
    {
        return (*this)(0, "BLOCK")(8, "0")(2, name).Int(70, 0).Point3(10, base);
    }
    Dxf& EndBlock() { return (*this)(0, "ENDBLK"); }

    // Refers to the builder's own string, so text from a temporary builder must be copied within
    // the same expression.
    const std::string& Text() const { return m_text; }

    // Lies below the range of a 32-bit int, so any such value can still be written as a colour.
    static constexpr long long kNoColour = -(1ll << 62);

private:
    std::string m_text;
};

// Blocks nested three deep, the last inserting the second again.
inline Dxf& NestedBlocks(Dxf& d)
{
    // Door inserts Knob, Knob inserts Loop and Loop inserts Knob, so following insertions without
    // a stop would never end. Door and Knob also name blocks defined further down.
    return d.Section("BLOCKS")
        .Block("Door", {1, 1, 0})
        .Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, "Walls", 3)
        .Insert("Knob", {0.5, 0.5, 0}, {2, 2, 2}, 45)
        .EndBlock()
        .Block("Knob")
        .Line({0, 0, 0}, {0, 0, 1}, "roof")
        .Insert("Loop")
        .EndBlock()
        .Block("Loop")
        .Insert("Knob")
        .Polyline3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, "Beams", 7)
        .EndBlock()
        .End();
}

// A drawing with every kind the reader knows: layers, lines, faces,
// polyface meshes, 3D polylines, and blocks nested and inserting each other.
inline std::string EveryKindDrawing()
{
    Dxf d;
    d.Section("HEADER")(9, "$ACADVER")(1, "AC1009").End();
    d.Layers({{"Walls", -3}, {"roof", 5}, {"Beams", 250}});
    NestedBlocks(d);
    d.Section("ENTITIES")
        .Line({0, 0, 0}, {1, 2, 3}, "Walls")
        .Line({1, 2, 3}, {4, 5, 6}, "roof", 1)
        .Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, "Beams")
        .Polyface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}, {-1, 2, 3}, {1, 2}}, "roof", 256)
        .Polyline3d({{0, 0, 1}, {2, 0, 1}}, false, "Walls")
        .Insert("Door", {5, 5, 0}, {1, 2, 3}, 90)
        .Insert("Loop", {1, 0, 0})
        .End()
        .Eof();
    return d.Text();
}

// The samples by name: the drawing of every kind, and its layers, entities,
// blocks and insertions in parts: blocks after the entities that insert
// them, insertions of missing and empty names, a layer turned off and a
// hidden polyface edge.
inline std::vector<std::pair<std::string, std::string>> SampleDrawings()
{
    Dxf tables;
    // Beams has no colour pair here, unlike in the drawing of every kind.
    tables.Layers({{"Walls", -3}, {"roof", 5}, {"Beams", Dxf::kNoColour}});
    Dxf entities;
    entities.Line({0, 0, 0}, {1, 2, 3}, "Walls").Line({1, 2, 3}, {4, 5, 6}, "roof", 1);
    entities.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, "Beams");
    // The last two points are swapped against the other drawing, so face 1, 2, 3, 4 crosses
    // itself; face {1, 2} has too few corners to enclose an area.
    entities.Polyface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3, 4}, {-1, 2, 3}, {1, 2}}, "roof", 256);
    entities.Polyline3d({{0, 0, 1}, {1, 1, 1}, {2, 4, 1}}, true, "Walls");
    Dxf blocks;
    NestedBlocks(blocks);
    Dxf inserts;
    inserts.Insert("Door", {5, 5, 0}, {1, 2, 3}, 90).Insert("Loop", {1, 0, 0}).Insert("Missing").Insert("");
    const std::string header = Dxf().Section("HEADER")(9, "$ACADVER")(1, "AC1009").End().Text();
    // Ends both the section and the file, so the last sample, with blocks still to come, closes
    // its entities separately.
    const std::string open = Dxf().Section("ENTITIES").Text(), close = Dxf().End().Eof().Text();
    return {
        {"every_kind", EveryKindDrawing()},
        {"entities", header + tables.Text() + open + entities.Text() + close},
        {"blocks", tables.Text() + blocks.Text() + open + inserts.Text() + close},
        {"blocks_after", open + inserts.Text() + Dxf().End().Text() + blocks.Text() + Dxf().Eof().Text()},
    };
}

}  // namespace dxftest
