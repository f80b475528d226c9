#pragma once

#include "base/ZuTime.h"

// The field file as the layers below the scene file see it: a tree of blocks
// of named fields, each holding a list of typed values. The curve and curve
// node file forms store and retrieve themselves through it without depending
// on the I/O layer, which implements it.
//
// Writing: BeginField, values, then EndField, or OpenFieldBlock, the
// sub-fields, CloseFieldBlock and EndField. Every write does nothing once the
// file holds an error or is not open for writing.
//
// Reading: FindField, the values in the order they were written, then
// EnterFieldBlock ... LeaveFieldBlock when the field has a block, then
// EndReadField, after which FindField of the same name lands on the next
// field of that name in file order. Names compare without regard to case.
// Reads of absent fields or values give the type's zero, never fail.
class IZuFieldFile
{
public:
    virtual ~IZuFieldFile() = default;

    virtual void BeginField(const char* name) = 0;
    virtual void EndField() = 0;
    virtual void OpenFieldBlock() = 0;
    virtual void CloseFieldBlock() = 0;
    virtual void WriteValueChar(char value) = 0;
    virtual void WriteValueInt(int value) = 0;
    virtual void WriteValueDouble(double value) = 0;
    virtual void WriteValueString(const char* text) = 0;
    // Seconds as a double below section version 2001, ticks from it on.
    virtual void WriteValueTime(ZuTime time) = 0;

    virtual bool FindField(const char* name) = 0;
    virtual bool EndReadField() = 0;
    virtual bool FieldHasBlock() = 0;
    // False when the current field has no block. A block that is there but
    // cannot be read is entered empty and false is returned, so a caller that
    // knows the block is there leaves it whatever the answer.
    virtual bool EnterFieldBlock() = 0;
    virtual bool LeaveFieldBlock() = 0;
    virtual char ReadValueChar() = 0;
    virtual double ReadValueDouble() = 0;
    // Valid until the block is left, also while further values are read.
    virtual const char* ReadValueString() = 0;
    virtual ZuTime ReadValueTime() = 0;
    // Find, the first value, end; the default when the field is absent.
    virtual int ReadFieldInt(const char* name, int defaultValue) = 0;
    virtual char ReadFieldChar(const char* name, char defaultValue) = 0;
    virtual const char* ReadFieldString(const char* name, const char* defaultValue) = 0;
    // 'C', 'I', 'L', 'F', 'D', 'S' or 'R'; 'S' without a current field and
    // for every value of the ascii encoding.
    virtual char GetNextValueType() = 0;
    virtual int GetRemainingValueCount() = 0;

    virtual bool IsBinary() = 0;
    // 0 for an index outside the file's sections.
    virtual int GetSectionVersion(int sectionIndex) = 0;
    // The section being read or written; -1 when none is open.
    virtual int GetCurrentSection() = 0;
};
