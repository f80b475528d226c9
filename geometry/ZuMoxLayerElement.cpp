/*
 * Turns mode numbers into their texts and holds the texture element's copying and alpha clamping.
 * The texts sit in tables indexed by the mode value, all read through one range-checked lookup.
 */
#include "geometry/ZuMoxLayerElement.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The order of each table must follow the values of its enum, as the value is the index.
const char* const kMappingModeTexts[] = {"NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon",
                                         "AllSame"};
const char* const kReferenceModeTexts[] = {"Direct", "Index", "IndexToDirect"};
const char* const kBlendModeTexts[] = {"Translucent", "Add", "Modulate", "Modulate2", "MaxBlend"};

// N comes from the table itself. Reference mode 7 or -1 gives entry 0, "Direct".
template <int N>
const char* TextOf(const char* const (&texts)[N], int value)
{
    return texts[value >= 0 && value < N ? value : 0];
}

} // namespace

const char* ZuMoxLayerElement::GetMappingModeText(int mode)
{
    return TextOf(kMappingModeTexts, mode);
}

const char* ZuMoxLayerElement::GetReferenceModeText(int mode)
{
    return TextOf(kReferenceModeTexts, mode);
}

const char* ZuMoxLayerElementTexture::GetBlendModeText(int mode)
{
    return TextOf(kBlendModeTexts, mode);
}

bool ZuMoxLayerElementTexture::CopyFrom(const ZuMoxLayerElementTexture& other)
{
    if (&other == this)
        return true;
    // Copied before the arrays, so these two are taken over even when the arrays run out of
    // memory.
    m_blendMode = other.m_blendMode;
    m_alpha = other.m_alpha;
    // The qualified name reaches the base version; a bare CopyFrom would call this method again
    // without end.
    return ZuMoxLayerElementTemplate<ZuMoxTexture*>::CopyFrom(other);
}

void ZuMoxLayerElementTexture::SetAlpha(double alpha)
{
    // Written so that NaN, which fails every comparison, ends at 0.
    m_alpha = alpha > 1.0 ? 1.0 : (alpha >= 0.0 ? alpha : 0.0);
}

} // namespace moxsdk_2005_08_beta1
