#pragma once

// The fixed vocabulary of characters: the 191 character node ids with their
// names, the twelve groups the scene files walk them in, the 44 effector
// names of the control set, and the parameter rows that name the character
// properties holding each solver parameter's mode and value.
//
// Constant tables; every lookup answers from them without allocating. Names
// compare byte by byte, case included, and may be of any length. Indices
// outside the tables give false, null, -1 or 0, never a read past them.

namespace moxsdk_2005_08_beta1 {

enum ECharacterTableSize : int
{
    eCharacterNodeCount = 191,
    eCharacterGroupCount = 12,
    eCharacterEffectorCount = 44,
    eCharacterAuxEffectorCount = 14,
    eCharacterParameterRowCount = 168,
};

// Ids 0 to 190: 186 stand in one row of one group, 67 ("Reference") in
// none, and 68, 69, 88 and 89 have no name.
using ECharacterNodeId = int;

struct ZuCharacterNodeRow
{
    int mId;
    const char* mName;
    // 4000 for the older node set (ids below 90), 4500 for the rest.
    int mVersion;
};

struct ZuCharacterParameterRow
{
    const char* mParameterName;
    // Either may be null.
    const char* mModeProperty;
    const char* mValueProperty;
    // Of the value within a vector property, 0 to 2.
    int mComponent;
};

// Row counts; 0 outside 0 to 11.
int GetCharacterGroupCount(int group);
// -1, null and 0 for a group or row outside the table.
int GetCharacterGroupNodeId(int group, int row);
const char* GetCharacterGroupNodeName(int group, int row);
int GetCharacterGroupNodeVersion(int group, int row);
// The first row of the name in groups 0 to group (the incoming value) when
// upToGroup, else in all groups; none for a negative group. Without a match
// group and row keep their values.
bool FindCharacterGroupRowByName(const char* name, bool upToGroup, int& group, int& row);
bool FindCharacterGroupRowByNodeId(int id, int& group, int& row);
// A group row's name or tag, or "Reference" and 4000 for 67; false, and the
// output unchanged, for an id without name.
bool GetCharacterNodeName(int id, const char*& name);
bool GetCharacterNodeVersion(int id, int& tag);
// A group row's id, or 67 for "Reference".
bool GetCharacterNodeIdFromName(const char* name, int& id);

// Null outside 0 to 43.
const char* GetEffectorName(int index);
// -1 when no effector has that name.
int GetEffectorIndex(const char* name);

// Null outside 0 to 167.
const ZuCharacterParameterRow* GetCharacterParameterRow(int index);
// The row of the parameter; the outputs are unchanged without one.
bool FindCharacterParameterProperties(const char* parameterName, const char*& valueProperty,
                                      const char*& modeProperty, int& component);
// The first row whose mode or value property has that name and whose
// component is the given one; without one the name becomes null.
bool FindCharacterParameterByProperty(const char*& parameterName, const char* propertyName, int component);

} // namespace moxsdk_2005_08_beta1
