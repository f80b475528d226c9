#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "scene/ZuRenamingStrategy.h"

#include <string>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

// Brings names between a host that allows duplicates and case-only clashes
// and a scene whose names must differ without regard to case. Encoding
// marks an exact duplicate "_ncl1_" with a number and a case-only clash
// "_ncl2_" with the case pattern of the first name ("ul" the positions that
// are upper case there, "lu" those that are lower case); decoding undoes
// both and the bracket marker "Name(12)".
class ZuMoxPluginRenamingStrategy : public ZuRenamingStrategy
{
public:
    enum EMode : int
    {
        eBothClashes = 0,
        eExactDuplicates = 1,
        eCaseClashes = 2,
    };

    // Direction non-zero decodes, zero encodes.
    ZuMoxPluginRenamingStrategy(int direction, bool brackets);
    ~ZuMoxPluginRenamingStrategy() override;

    void Clear() override {}
    // Decodes or encodes by the direction; true when the current name
    // changed.
    bool Rename(ZuObjectName& name) override;
    ZuRenamingStrategy* Clone() override { return nullptr; }
    // Marks the current name when it clashes with a name seen before; every
    // name is seen, marked or not.
    virtual bool EncodeName(ZuObjectName& name);
    // The decoded name becomes the current name, the name as read the
    // initial one.
    virtual bool DecodeName(ZuObjectName& name);
    // Every character that is not a letter or a digit becomes the
    // replacement's first one.
    virtual void CleanName(ZuString& name, const char* replacement);

    // A new mode forgets the names seen.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    int GetDirection() const { return m_direction; }
    // For the factory slots of a manager: the names come with their type
    // prefix, which is set aside while the rest is decoded or encoded.
    void SetTypePrefixed(bool prefixed) { m_typePrefixed = prefixed; }
    int GetSeenCount() const { return m_seen.GetCount(); }

private:
    struct Seen
    {
        ZuString name;
        int count;
    };
    // Per name folded to lower case: its first record and the first record
    // whose exact text differs from that one's, which are the records the
    // in-order search would stop at.
    struct Folded
    {
        int first = -1;
        int firstOther = -1;
    };

    bool RenamePlain(ZuObjectName& name);
    void ForgetSeen();
    int FindClash(const ZuString& name, const std::string& folded) const;

    int m_direction;
    int m_mode = eBothClashes;
    ZuArrayTemplate<Seen*> m_seen{16};
    bool m_brackets;
    bool m_typePrefixed = false;
    std::unordered_map<std::string, Folded> m_folded;
    std::unordered_map<std::string, int> m_exact;
};

// The plug-in's strategy: names keep every character.
class MoxMaxRenamingStrategy : public ZuMoxPluginRenamingStrategy
{
public:
    using ZuMoxPluginRenamingStrategy::ZuMoxPluginRenamingStrategy;
    void CleanName(ZuString& name, const char* replacement) override;
};

}  // namespace moxsdk_2005_08_beta1
