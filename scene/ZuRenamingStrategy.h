#pragma once

class ZuObjectName;

namespace moxsdk_2005_08_beta1 {

// Makes the names of new objects unique as the library manager creates
// them: the manager hands each new object's name record to the strategy
// installed for its kind, after construction and before registration.
class ZuRenamingStrategy
{
public:
    virtual ~ZuRenamingStrategy() = default;
    // Forgets every name seen.
    virtual void Clear() = 0;
    // Makes the record's current name unique among the names seen; true
    // when it changed. The initial name stays.
    virtual bool Rename(ZuObjectName& name) = 0;
    // A new, empty strategy of the same class.
    virtual ZuRenamingStrategy* Clone() = 0;
};

} // namespace moxsdk_2005_08_beta1
