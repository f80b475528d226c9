#pragma once

#include "base/ZuString.h"

// The grammar of full object names: [group "::"] [namespace ":"] name. A
// text given to an object may carry a further leading part ending in ":::".

struct ZuObjectNameParts
{
    // Before the last ":::"; no object keeps it.
    ZuString m_first;
    ZuString m_group;
    ZuString m_nameSpace;
    ZuString m_name;
};

// An absent separator leaves its part empty; a null text reads as empty.
ZuObjectNameParts SplitObjectName(const char* text);
// [group "::"] [nameSpace ":"] name; the first part is not used.
ZuString JoinObjectName(const char* first, const char* group, const char* nameSpace, const char* name);
// The namespace of an object inside a container whose namespace is parent.
ZuString CombineNameSpace(const char* parent, const char* own);
// nameSpace without its longest leading run of whole ':'-separated parts
// that chain begins with: "" when chain covers all of it, all of it when
// chain covers none.
ZuString StripNameSpace(const char* chain, const char* nameSpace);
