#pragma once

#include "base/ZuString.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuNumberRenamingStrategy.h"

namespace moxsdk_2005_08_beta1 {

// The text's first bytes, at most count of them, never ending inside a
// UTF-8 sequence: the format's name limits count bytes.
ZuString ZuCutUtf8(const char* text, int count);

// Names cut to the byte lengths of 3DS records, without their type prefix:
// a base of maxLength - 3 bytes, and a counter after it for each repeat.
// Every result handed out is kept, so no two agree, however names repeat,
// look like numbered ones or outgrow the length with their counter.
class ZuRenamingStrategy3DS : public ZuNumberRenamingStrategy
{
public:
    void Clear() override;
    // RenameToLength with 10, the length of object names.
    bool Rename(ZuObjectName& name) override;
    ZuRenamingStrategy* Clone() override;
    // True when a counter was appended.
    bool RenameToLength(ZuObjectName& name, int maxLength);

private:
    // Each base with the last counter it gave.
    ZuMoxNameSet m_bases;
    ZuMoxNameSet m_given;
};

} // namespace moxsdk_2005_08_beta1
