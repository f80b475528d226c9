/*
 * Resets scene information; a text member added later must join the loop's list by hand.
 */
#include "scene/ZuMoxSceneInfo.h"

#include <initializer_list>

namespace moxsdk_2005_08_beta1 {

void ZuMoxSceneInfo::Clear()
{
    for (ZuString* text : {&mTitle, &mSubject, &mAuthor, &mKeywords, &mRevision, &mComment})
        *text = "";
    m_thumbnail = nullptr;
}

} // namespace moxsdk_2005_08_beta1
