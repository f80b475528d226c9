/*
 * Looks up attributes with a bounds check and takes ownership on append, dropping null ones so
 * stored entries are non-null.
 */
#include "platform/hostsdk/CustomAttributes.h"

CustomAttribute* CustomAttributeContainer::GetCustAttrib(int index)
{
    return index >= 0 && std::size_t(index) < mAttributes.size() ? mAttributes[std::size_t(index)].get() : nullptr;
}

void CustomAttributeContainer::AppendCustAttrib(std::unique_ptr<CustomAttribute> attribute)
{
    if (attribute)
        mAttributes.push_back(std::move(attribute));
}
