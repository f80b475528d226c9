/*
 * Lets scripts set and read import options by name. A call checks its argument count and name,
 * finds the name in one table shared by both directions, and branches on the row's target to pick
 * the accepted value kind and the settings accessor. Values are checked before they are stored, so
 * a refused call leaves the options as they were. Both functions work on the one object from
 * GetUserParams, so what a script sets is also what that object later saves to the registry.
 */
#include "plugin/MoxMaxScriptPrimitives.h"

#include "platform/script/Script.h"
#include "plugin/MoxMaxUserParams.h"

#include <cstring>
#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

// Decides both the accepted value kind and the accessor: Mode and SkinModifier take a word and
// have setters of their own, the others go through an option index.
enum class Target
{
    Mode,
    SkinModifier,
    Boolean,
    Number,
    NumberSetOnly,
};

struct Parameter
{
    const char* name;
    Target target;
    // Option index for SetBool, SetFloat and their getters; -1 in the rows whose target does not
    // read it.
    int entry;
};

const Parameter kParameters[] = {
    {"Mode", Target::Mode, -1},
    {"Geometries", Target::Boolean, eParamImportGeometries},
    {"Skin", Target::Boolean, eParamImportSkins},
    {"SkinModifier", Target::SkinModifier, -1},
    {"Cameras", Target::Boolean, eParamImportCameras},
    {"Lights", Target::Boolean, eParamImportLights},
    {"Markers", Target::Boolean, eParamImportMarkers},
    {"Shape", Target::Boolean, eParamImportShapes},
    {"Limbrig", Target::Boolean, eParamImportCharacter},
    {"Resampling", Target::Number, eParamImportSamplingRate},
    {"RescaleRoot", Target::Boolean, eParamImportRescaleScene},
    {"YUpZUp", Target::Boolean, eParamImportZUPRotation},
    {"Animation", Target::Boolean, eParamImportAnimation},
    {"FilterKeyReducer", Target::Boolean, eParamImportApplyCstKeyRed},
    {"FilterUnroll", Target::Boolean, eParamImportApplyUnroll},
    {"FilterKeySync", Target::Boolean, eParamImportApplyKeySync},
    {"TakeIndex", Target::NumberSetOnly, eParamImportTakeIndex},
};

// A word's position is the number handed to the settings, so "merge" is 1. Reordering the words
// changes what a script's word selects, and the bound of 3 in the getter must follow the length of
// this list.
const char* const kModes[] = {"exmerge", "merge", "create"};
const char* const kEnvelopeSystems[] = {"skin", "physique"};

bool IsText(const Value* value)
{
    return value && (value->Kind() == ValueKind::String || value->Kind() == ValueKind::Name);
}

bool IsNumber(const Value* value)
{
    return value && (value->Kind() == ValueKind::Integer || value->Kind() == ValueKind::Float);
}

// Byte by byte without regard to ASCII case, whatever the locale.
bool SameFolded(const char* name, const std::string& text)
{
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (std::strlen(name) != text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (fold(static_cast<unsigned char>(name[i])) != fold(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Needs a non-null text value: both callers test IsText first, and name is used here unchecked.
const Parameter* FindParameter(const Value* name)
{
    std::string text = name->ToText();
    for (const Parameter& p : kParameters)
        if (SameFolded(p.name, text))
            return &p;
    return nullptr;
}

// The position of the value's text among the names, -1 when none.
template <int N>
int FindName(const char* const (&names)[N], const Value* value)
{
    if (!IsText(value))
        return -1;
    std::string text = value->ToText();
    for (int i = 0; i < N; ++i)
        if (SameFolded(names[i], text))
            return i;
    return -1;
}

}  // namespace

Value* MOXImporterSetParam(Value** arguments, int count)
{
    if (count != 2 || !arguments || !IsText(arguments[0]))
        return &unsupplied;
    const Parameter* p = FindParameter(arguments[0]);
    Value* value = arguments[1];
    MoxMaxUserParams& params = GetUserParams();
    // An unknown name is accepted and ignored, so a script that sets it sees ok, while the getter
    // answers unsupplied for the same name.
    if (!p)
        return &ok;
    switch (p->target) {
    case Target::Mode: {
        int mode = FindName(kModes, value);
        if (mode < 0)
            return &unsupplied;
        params.SetLoadMode(mode);
        break;
    }
    case Target::SkinModifier: {
        int system = FindName(kEnvelopeSystems, value);
        if (system < 0)
            return &unsupplied;
        params.SetEnvelopeSystem(system);
        break;
    }
    case Target::Boolean:
        if (!value || value->Kind() != ValueKind::Boolean)
            return &unsupplied;
        params.SetBool(p->entry, value->ToBool());
        break;
    case Target::Number:
    case Target::NumberSetOnly:
        // Integers pass as well as floats; 30 given for "Resampling" is stored as a float and
        // reads back as 30.0.
        if (!IsNumber(value))
            return &unsupplied;
        params.SetFloat(p->entry, value->ToFloat());
        break;
    }
    return &ok;
}

Value* MOXImporterGetParam(Value** arguments, int count)
{
    if (count != 1 || !arguments || !IsText(arguments[0]))
        return &unsupplied;
    const Parameter* p = FindParameter(arguments[0]);
    MoxMaxUserParams& params = GetUserParams();
    if (!p)
        return &unsupplied;
    switch (p->target) {
    case Target::Mode: {
        int mode = params.GetLoadMode();
        return mode >= 0 && mode < 3 ? Name::intern(kModes[mode]) : &unsupplied;
    }
    case Target::SkinModifier: {
        int system = params.GetEnvelopeSystem();
        // The envelope system is loaded from the registry without a range check, so the index is
        // tested before it reaches the array.
        return system == 0 || system == 1 ? Name::intern(kEnvelopeSystems[system]) : &unsupplied;
    }
    case Target::Boolean:
        // The cast gives both branches the common type Value*.
        return params.GetBool(p->entry) ? static_cast<Value*>(&true_value) : &false_value;
    case Target::Number:
        return Float::intern(float(params.GetDouble(p->entry)));
    case Target::NumberSetOnly:
        break;
    }
    return &unsupplied;
}

}  // namespace moxsdk_2005_08_beta1
