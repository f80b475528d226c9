/*
 * Takes full object names apart, puts them together and works out nested namespaces. Splitting and
 * joining use the same separators, but the part before ":::" is lost in a join. CombineNameSpace
 * puts a container's namespace in front of an object's own, and StripNameSpace takes such a
 * leading run off again.
 */
#include "objects/ZuObjectNaming.h"

#include <cstring>

namespace {

// Start of the last occurrence of pattern, each search resuming step bytes
// past the previous hit; -1 when there is none.
int FindLast(const ZuString& text, const char* pattern, int step)
{
    // With step 2, "a::::b" searched for ":::" gives 1, as the overlapping hit at 2 is passed
    // over.
    int last = -1;
    for (int at = text.Find(pattern, 0); at >= 0; at = text.Find(pattern, at + step))
        last = at;
    return last;
}

bool StartsWith(const char* text, const char* prefix, size_t length)
{
    return std::strncmp(text, prefix, length) == 0;
}

} // namespace

ZuObjectNameParts SplitObjectName(const char* text)
{
    ZuObjectNameParts parts;
    ZuString rest(text ? text : "");
    // The longest separator goes first, since each shorter one is contained in it: "x:::g::n:m"
    // gives x, g, n and m.
    int at = FindLast(rest, ":::", 2);
    if (at >= 0) {
        parts.m_first = rest.Left(at);
        rest = rest.Mid(at + 3);
    }
    at = FindLast(rest, "::", 1);
    if (at >= 0) {
        parts.m_group = rest.Left(at);
        rest = rest.Mid(at + 2);
    }
    at = rest.ReverseFind(':');
    if (at >= 0) {
        parts.m_nameSpace = rest.Left(at);
        rest = rest.Mid(at + 1);
    }
    parts.m_name = rest;
    return parts;
}

ZuString JoinObjectName(const char*, const char* group, const char* nameSpace, const char* name)
{
    ZuString text;
    if (group && *group) {
        text += group;
        text += "::";
    }
    if (nameSpace && *nameSpace) {
        text += nameSpace;
        text += ":";
    }
    text += name ? name : "";
    return text;
}

ZuString CombineNameSpace(const char* parent, const char* own)
{
    parent = parent ? parent : "";
    own = own ? own : "";
    ZuString prefixed(parent);
    prefixed += ":";
    ZuString result;
    // The parent's prefix is not added twice: parent "a" yields "a:b" from "b", ":b" and "a:b"
    // alike.
    if (!*parent || std::strstr(own, prefixed) != nullptr)
        result = own[0] == ':' ? own + 1 : own;
    else if (!*own)
        result = parent;
    else if (own[0] == ':')
        result = ZuString(parent) + own;
    else
        result = prefixed + own;
    int length = result.GetLen();
    if (length > 0 && result[length - 1] == ':')
        result = result.Left(length - 1);
    return result;
}

ZuString StripNameSpace(const char* chain, const char* nameSpace)
{
    chain = chain ? chain : "";
    nameSpace = nameSpace ? nameSpace : "";
    size_t chainLength = std::strlen(chain);
    // Candidate prefixes end at each ':' of the namespace, and at its end.
    size_t covered = 0;
    bool all = false;
    for (size_t end = 0;; ++end) {
        char c = nameSpace[end];
        if (c != ':' && c != 0)
            continue;
        // A match must end where a part of chain ends: chain "a:bc" covers only "a" of "a:b",
        // leaving "b", while chain "a:b" covers "a:b" of "a:b:c", leaving "c".
        bool partBoundary = end == chainLength || (end < chainLength && chain[end] == ':');
        if (end > 0 && end <= chainLength && partBoundary && StartsWith(chain, nameSpace, end)) {
            covered = end;
            all = c == 0;
        }
        if (c == 0)
            break;
    }
    if (all)
        return ZuString("");
    if (covered == 0)
        return ZuString(nameSpace);
    return ZuString(nameSpace + covered + 1);
}
