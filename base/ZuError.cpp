/*
 * Keeps an error code and its message in step: SetCode looks the text up in the owner's table
 * through GetTableText, while SetText replaces the text alone and leaves the code as it was.
 */
#include "base/ZuError.h"

ZuError::ZuError(const char* const* texts, int textCount)
    : m_code(-1), m_textCount(textCount), m_text(""), m_texts(texts)
{
}

ZuError::~ZuError() = default;

void ZuError::SetCode(int code)
{
    m_code = code;
    m_text = GetTableText(code);
}

void ZuError::SetCodeAndText(int code, const char* text)
{
    m_code = code;
    m_text = text;
}

void ZuError::SetText(const char* text)
{
    m_text = text;
}

void ZuError::Clear()
{
    m_code = -1;
    m_text = "";
}

const char* ZuError::GetTableText(int index) const
{
    // Reading past the owner's table would be undefined; the count bounds it.
    if (!m_texts || index < 0 || index >= m_textCount)
        return nullptr;
    return m_texts[index];
}
