/*
 * Makes one lazily built error object over a single-entry text table, and lets callers read its
 * code and text without handling the object.
 */
#include "geometry/ZuMoxTextureError.h"

#include "base/ZuError.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const TextureErrorTexts[] = {"Take node error"};

}  // namespace

ZuError* GetTextureError()
{
    static ZuError* const error = new ZuError(TextureErrorTexts, 1);
    return error;
}

int GetTextureErrorCode()
{
    return GetTextureError()->GetCode();
}

const char* GetTextureErrorText()
{
    return GetTextureError()->GetText();
}

}  // namespace moxsdk_2005_08_beta1
