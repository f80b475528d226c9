#include "formats/ZuDxfLayerNames.h"

#include "formats/ZuCaseLess.h"

namespace moxsdk_2005_08_beta1 {

namespace {

bool Allowed(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '-' ||
           c == '_';
}

std::string Folded(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = ZuCaseLess::Fold(c);
    return out;
}

}  // namespace

std::string ZuDxfLayerNames::Give(const char* name)
{
    std::string clean;
    bool inSequence = false;
    for (const char* p = name ? name : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The bytes after a UTF-8 lead byte belong to its character.
        const bool continues = inSequence && (c & 0xC0) == 0x80;
        inSequence = c >= 0x80;
        if (!continues)
            clean += Allowed(*p) ? *p : '_';
    }
    if (clean.empty())
        clean.push_back('_');
    const std::string key = Folded(clean);
    if (m_given.insert(key).second)
        return clean;
    // Each number tried and found taken is a name given once, so the tries
    // over all names stay as many as the names.
    int& number = m_numbers[key];
    for (;;) {
        std::string suffix(1, '_');
        suffix += std::to_string(++number);
        if (m_given.insert(key + suffix).second)
            return clean + suffix;
    }
}

void ZuDxfLayerNames::Clear()
{
    m_numbers.clear();
    m_given.clear();
}

}  // namespace moxsdk_2005_08_beta1
