/*
 * Carries the takes, password, switches, counts and scene information that go with a MOX read or
 * write. The take entries belong to this object, so Reset, CopyFrom and the destructor delete
 * them, while the scene information is a borrowed pointer that is only set or dropped. The
 * constructor leaves the starting values to Reset.
 */
#include "io/ZuStreamOptionsMox.h"

#include "scene/ZuMoxTakeInfo.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuStreamOptionsMox::ZuStreamOptionsMox()
    : mTakeInfo(16),
      mCurrentTakeName(""),
      mSceneInfo(nullptr),
      mPasswordProtection(false),
      mPassword(""),
      mTemplate(false),
      m_options(),
      m_counts()
{
    ZuStreamOptionsMox::Reset();
}

ZuStreamOptionsMox::~ZuStreamOptionsMox()
{
    DeleteTakeInfoArray(mTakeInfo);
}

ZuStreamOptionsMox* ZuStreamOptionsMox::Create()
{
    return new (std::nothrow) ZuStreamOptionsMox;
}

void ZuStreamOptionsMox::Reset()
{
    ZuStreamOptions::Reset();
    DeleteTakeInfoArray(mTakeInfo);
    mCurrentTakeName = "";
    mPassword = "";
    // Dropped without a delete, since this object does not own it.
    mSceneInfo = nullptr;
    mPasswordProtection = false;
    mTemplate = false;
    for (int& count : m_counts)
        count = 0;
    // Twelve of the fourteen switches come out true; 11 and 12 come out false. A switch added to
    // the enum starts on unless it is excluded here.
    for (int i = 0; i < eMoxOptionCount; ++i)
        m_options[i] = i != eMoxOptionTimeWarps && i != eMoxOptionEmbedMedia;
}

void ZuStreamOptionsMox::CopyFrom(const ZuStreamOptionsMox& other)
{
    if (&other == this)
        return;
    CopyCallbacks(other);
    // The takes held so far are owned, so they go before the copies come in.
    DeleteTakeInfoArray(mTakeInfo);
    for (int i = 0; i < other.mTakeInfo.GetCount(); ++i) {
        const ZuMoxTakeInfo* source = other.mTakeInfo[i];
        // A null entry, or one that memory fails for, is skipped, so later takes move up: from
        // three entries with the second null, two are copied.
        ZuMoxTakeInfo* copy = source ? new (std::nothrow) ZuMoxTakeInfo(*source) : nullptr;
        // A negative result means the array did not take the copy, which would otherwise leak.
        if (copy && mTakeInfo.Add(copy) < 0)
            delete copy;
    }
    mSceneInfo = other.mSceneInfo;
    mCurrentTakeName = other.mCurrentTakeName;
    mPasswordProtection = other.mPasswordProtection;
    mPassword = other.mPassword;
    mTemplate = other.mTemplate;
    for (int i = 0; i < eMoxCountCount; ++i)
        m_counts[i] = other.m_counts[i];
    for (int i = 0; i < eMoxOptionCount; ++i)
        m_options[i] = other.m_options[i];
}

int ZuStreamOptionsMox::SetOption(int index, bool value)
{
    if (index >= 0 && index < eMoxOptionCount)
        m_options[index] = value;
    return index;
}

bool ZuStreamOptionsMox::GetOption(int index) const
{
    return index >= 0 && index < eMoxOptionCount && m_options[index];
}

int ZuStreamOptionsMox::SetContentCount(int index, int value)
{
    if (index >= 0 && index < eMoxCountCount)
        m_counts[index] = value;
    return index;
}

int ZuStreamOptionsMox::GetContentCount(int index) const
{
    return index >= 0 && index < eMoxCountCount ? m_counts[index] : 0;
}

}  // namespace moxsdk_2005_08_beta1
