/*
 * Stores written fields in a tree of blocks and plays them back through the same interface.
 * Writing and reading each have their own stack of levels, starting at the root; a level knows its
 * block and its current field. A write opens a field, appends values or opens a block inside it,
 * then closes both. A read finds a field by name, takes values through a cursor and marks the
 * field ended, so the next search for that name moves on. Rewind makes the tree readable again.
 */
#pragma once

#include "base/IZuFieldFile.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <strings.h>
#include <vector>

// A field file in memory for the curve tests: what is written is kept as a
// tree of fields with typed values, which the tests inspect value by value
// and which reads back as a binary file (typed values) or, without types,
// as the ascii encoding presents itself.
namespace curvetest {

// The type letter decides which member counts: integer for 'C', 'I' and 'L', real for 'F' and 'D',
// text for 'S'. The other members are ignored by the comparison.
struct FieldValue
{
    char type = 'S'; // 'C', 'I', 'L', 'F', 'D' or 'S'
    int64_t integer = 0;
    double real = 0.0;
    std::string text;

    bool operator==(const FieldValue& other) const
    {
        // Types must match before values are looked at, so an int 5 and a tick count 5 differ. Two
        // NaNs count as equal here, unlike with plain ==, so a damaged number can be compared with
        // what was expected.
        if (type != other.type)
            return false;
        if (type == 'F' || type == 'D')
            return real == other.real || (real != real && other.real != other.real);
        return type == 'S' ? text == other.text : integer == other.integer;
    }
};

inline std::ostream& operator<<(std::ostream& out, const FieldValue& v)
{
    switch (v.type) {
    case 'C':
        return out << "C'" << char(v.integer) << "'";
    case 'F':
    case 'D':
        return out << v.type << v.real;
    case 'S':
        return out << "S\"" << v.text << "\"";
    default:
        return out << v.type << v.integer;
    }
}

// Shorthands for expected values. Flt widens to double without loss. Str needs a non-null pointer,
// which WriteValueString ensures by passing an empty text for null.
inline FieldValue Ch(char c) { return {'C', c, 0.0, {}}; }
inline FieldValue Int(int i) { return {'I', i, 0.0, {}}; }
inline FieldValue Ticks(int64_t t) { return {'L', t, 0.0, {}}; }
inline FieldValue Dbl(double d) { return {'D', 0, d, {}}; }
inline FieldValue Flt(float f) { return {'F', 0, f, {}}; }
inline FieldValue Str(const char* s) { return {'S', 0, 0.0, s}; }

// Nodes own blocks and blocks own nodes, so one of the two has to be declared ahead.
struct FieldBlock;

struct FieldNode
{
    std::string name;
    std::vector<FieldValue> values;
    std::unique_ptr<FieldBlock> block;
    // Reading state kept in the field itself: ended hides it from FindField, and cursor is the
    // index of the next value to read.
    bool ended = false;
    size_t cursor = 0;
};

struct FieldBlock
{
    // Fields stay in the order written, and a name may occur more than once. Holding them by
    // pointer keeps their addresses fixed while the vector grows, which the level stacks rely on.
    std::vector<std::unique_ptr<FieldNode>> fields;

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& f : fields)
            names.push_back(f->name);
        return names;
    }
    // The first field of that name, or null.
    const FieldNode* Field(const char* name) const
    {
        // Matches the exact case and ignores the ended mark, so inspection does not depend on how
        // far reading got. FindField differs in both.
        for (const auto& f : fields)
            if (f->name == name)
                return f.get();
        return nullptr;
    }
    std::vector<FieldValue> Values(const char* name) const
    {
        // A missing field and a field without values both give an empty list; use Field to tell
        // them apart.
        const FieldNode* f = Field(name);
        return f ? f->values : std::vector<FieldValue>();
    }
};

class FieldFileDouble : public IZuFieldFile
{
public:
    // Times are written as seconds below section version 2001, as ticks from it on.
    explicit FieldFileDouble(bool binary = true, int sectionVersion = 6000)
        : mBinary(binary), mSectionVersion(sectionVersion)
    {
        // Both stacks start with the root level. Closing and leaving refuse to pop the last level,
        // so back() is valid throughout.
        mWrite.push_back({&mRoot, nullptr});
        mRead.push_back({&mRoot, nullptr});
    }

    FieldBlock& Root() { return mRoot; }
    // Reading starts again at the root, every field unread.
    void Rewind()
    {
        // The read stack shrinks to the root and the marks are cleared through the whole tree. The
        // write position and the count of entered blocks are kept.
        mRead.assign(1, {&mRoot, nullptr});
        Reset(mRoot);
    }

    // Values of any type, for damaged keys.
    void WriteValue(const FieldValue& value)
    {
        // A value written outside a field is dropped.
        if (mWrite.back().node)
            mWrite.back().node->values.push_back(value);
    }

    void BeginField(const char* name) override
    {
        auto node = std::make_unique<FieldNode>();
        node->name = name;
        // The raw pointer is taken before the move; ownership passes to the block but the node
        // stays at its address.
        mWrite.back().node = node.get();
        mWrite.back().block->fields.push_back(std::move(node));
    }
    void EndField() override { mWrite.back().node = nullptr; }
    void OpenFieldBlock() override
    {
        FieldNode* open = mWrite.back().node;
        if (!open)
            return;
        // A second block in the same field replaces the first. The enclosing level keeps its open
        // field, so after closing the block the writer is back in that field.
        open->block = std::make_unique<FieldBlock>();
        mWrite.push_back({open->block.get(), nullptr});
    }
    void CloseFieldBlock() override
    {
        if (mWrite.size() > 1)
            mWrite.pop_back();
    }
    void WriteValueChar(char value) override { WriteValue(Ch(value)); }
    void WriteValueInt(int value) override { WriteValue(Int(value)); }
    void WriteValueDouble(double value) override { WriteValue(Dbl(value)); }
    void WriteValueString(const char* text) override { WriteValue(Str(text ? text : "")); }
    void WriteValueTime(ZuTime time) override
    {
        // The version picks the stored type: 2000 writes a 'D' in seconds, 2001 and the default
        // 6000 write an 'L' in ticks.
        WriteValue(mSectionVersion >= 2001 ? Ticks(time.Get()) : Dbl(time.ToSeconds()));
    }

    bool FindField(const char* name) override
    {
        // The search ignores case and skips ended fields, so repeated names are handed out one by
        // one in writing order. Finding a field restarts its values from the first. A failed
        // search leaves the current field as it was.
        for (const auto& f : mRead.back().block->fields) {
            if (!f->ended && strcasecmp(f->name.c_str(), name) == 0) {
                mRead.back().node = f.get();
                f->cursor = 0;
                return true;
            }
        }
        return false;
    }
    bool EndReadField() override
    {
        FieldNode* f = mRead.back().node;
        if (!f)
            return false;
        // The field stays current after this; it is merely hidden from later searches until
        // Rewind.
        f->ended = true;
        return true;
    }
    bool FieldHasBlock() override { return mRead.back().node && mRead.back().node->block; }
    bool EnterFieldBlock() override
    {
        if (!FieldHasBlock())
            return false;
        // Failed attempts are not counted. The new level has no current field, so value reads give
        // their fallbacks until FindField succeeds inside the block.
        ++mEnterCount;
        mRead.push_back({mRead.back().node->block.get(), nullptr});
        return true;
    }
    bool LeaveFieldBlock() override
    {
        if (mRead.size() < 2)
            return false;
        mRead.pop_back();
        return true;
    }
    char ReadValueChar() override
    {
        // A value of another type is consumed all the same and reads as 0. The other typed reads
        // behave alike, each with its own fallback.
        const FieldValue* v = Next();
        return v && v->type == 'C' ? char(v->integer) : 0;
    }
    double ReadValueDouble() override
    {
        const FieldValue* v = Next();
        return v && (v->type == 'D' || v->type == 'F') ? v->real : 0.0;
    }
    const char* ReadValueString() override
    {
        const FieldValue* v = Next();
        return v && v->type == 'S' ? v->text.c_str() : "";
    }
    ZuTime ReadValueTime() override
    {
        const FieldValue* v = Next();
        // The stored type decides, not the section version: 'L' is taken as ticks, 'D' and 'F' as
        // seconds, and anything else or nothing as 0 seconds.
        if (v && v->type == 'L')
            return ZuTime(v->integer);
        ZuTime t;
        t.SetFromSeconds(v && (v->type == 'D' || v->type == 'F') ? v->real : 0.0);
        return t;
    }
    int ReadFieldInt(const char* name, int defaultValue) override
    {
        // The default stands for a missing field only. A field that exists but holds no int gives
        // 0. The field is ended by the read, so asking again gives the next one of that name or
        // the default.
        if (!FindField(name))
            return defaultValue;
        const FieldValue* v = Next();
        EndReadField();
        return v && v->type == 'I' ? int(v->integer) : 0;
    }
    char ReadFieldChar(const char* name, char defaultValue) override
    {
        if (!FindField(name))
            return defaultValue;
        char c = ReadValueChar();
        EndReadField();
        return c;
    }
    const char* ReadFieldString(const char* name, const char* defaultValue) override
    {
        if (!FindField(name))
            return defaultValue;
        // The pointer refers to the text stored in the tree, so it outlives the end of the field.
        const char* s = ReadValueString();
        EndReadField();
        return s;
    }
    char GetNextValueType() override
    {
        FieldNode* f = mRead.back().node;
        // Ascii mode reports 'S' whatever is stored, and so does a field with no values left. The
        // cursor does not move. The typed reads still go by the stored type in either mode.
        if (!mBinary || !f || f->cursor >= f->values.size())
            return 'S';
        return f->values[f->cursor].type;
    }
    int GetRemainingValueCount() override
    {
        FieldNode* f = mRead.back().node;
        return f && f->cursor < f->values.size() ? int(f->values.size() - f->cursor) : 0;
    }
    bool IsBinary() override { return mBinary; }
    int GetSectionVersion(int sectionIndex) override { return sectionIndex == 0 ? mSectionVersion : 0; }
    int GetCurrentSection() override { return 0; }

    // How many blocks were entered by reads.
    int EnterCount() const { return mEnterCount; }
    // The depth of the read position: 0 at the root.
    int ReadDepth() const { return int(mRead.size()) - 1; }

private:
    struct Level
    {
        FieldBlock* block;
        FieldNode* node; // writing: the open field; reading: the current field
    };
    static void Reset(FieldBlock& block)
    {
        // Goes down into nested blocks, because a reader may have ended fields at any depth.
        for (auto& f : block.fields) {
            f->ended = false;
            f->cursor = 0;
            if (f->block)
                Reset(*f->block);
        }
    }
    const FieldValue* Next()
    {
        FieldNode* f = mRead.back().node;
        // Returns null without moving when no field is current or its values are used up;
        // otherwise steps past the value it returns.
        if (!f || f->cursor >= f->values.size())
            return nullptr;
        return &f->values[f->cursor++];
    }

    bool mBinary;
    int mSectionVersion;
    FieldBlock mRoot;
    std::vector<Level> mWrite;
    std::vector<Level> mRead;
    int mEnterCount = 0;
};

} // namespace curvetest
