/*
 * Splits text of any length over the fixed line buffer and passes what was built to the text file.
 */
#include "motion/ZuTextFileLine.h"

#include "motion/ZuTextFile.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

ZuTextFileLine& ZuTextFileLine::Text(const char* text)
{
    for (std::size_t left = text ? std::strlen(text) : 0; left > 0;) {
        // With 100 characters used, 1500 more flush the 100, then go as 1024 and 476.
        Room(left < kSize ? left : kSize);
        const std::size_t part = left < kSize - m_used ? left : kSize - m_used;
        std::memcpy(m_text + m_used, text, part);
        m_used += part;
        text += part;
        left -= part;
    }
    return *this;
}

void ZuTextFileLine::End()
{
    if (m_used > 0)
        m_file.WriteText(m_text, m_used);
    m_used = 0;
}

}  // namespace moxsdk_2005_08_beta1
