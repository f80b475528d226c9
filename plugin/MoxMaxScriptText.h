#pragma once
// The one way names and numbers enter script text. Names from files and
// from the host become $'...' name literals, so that the script reads
// exactly that name and nothing in it ends the literal; numbers are written
// as the C locale writes them, whatever locale the host set. Lines grow in a
// standard string, whole: a line cut short could still be script that means
// something else.
#include "base/ZuString.h"

#include <string>

namespace moxsdk_2005_08_beta1 {

// Appends $'name' with a backslash before each backslash and single quote;
// every other byte stands for itself. False, appending nothing, for a name
// holding a control byte (0x00 to 0x1F, 0x7F), which no literal can carry.
bool ScriptNameLiteral(const ZuString& name, std::string& out);
bool ScriptNameLiteral(const char* name, std::string& out);

// ASCII letters, digits and underscores, not beginning with a digit; never
// the locale's idea of a letter.
bool IsScriptIdentifier(const ZuString& text);

// Appends "%f" of the value (six decimals); false, appending nothing, when
// it is not finite.
bool ScriptNumber(double value, std::string& out);
// Appends "%d" of the value.
void ScriptNumber(int value, std::string& out);

}  // namespace moxsdk_2005_08_beta1
