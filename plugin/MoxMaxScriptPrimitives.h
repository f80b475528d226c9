#pragma once
// The two script functions that set and read the import options before an
// import: "MOXImporterSetParam" (name, value) and "MOXImporterGetParam"
// (name). The module registers them with the script engine while it is
// loaded.

class Value;

namespace moxsdk_2005_08_beta1 {

// ok, or unsupplied with nothing changed: another argument count, a name
// that is no text, a value of the wrong kind, a mode or envelope system
// that is none of its names.
Value* MOXImporterSetParam(Value** arguments, int count);
// The option's value; unsupplied for another argument count, a name that is
// no text, a name the table does not hold or may only set, and a mode or
// envelope system outside its names.
Value* MOXImporterGetParam(Value** arguments, int count);

}  // namespace moxsdk_2005_08_beta1
