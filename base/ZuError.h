#pragma once

#include "base/ZuString.h"

// The error record a library object owns by value: the code of its last
// failure (an index in the owner's static message table, -1 for none) and a
// copy of the message text. The table belongs to the owner and is never freed.
class ZuError
{
public:
    explicit ZuError(const char* const* texts = nullptr, int textCount = 0);
    ~ZuError();

    // The text becomes a copy of the table entry; a code outside the table, or
    // a null entry, gives an invalid (empty-reading) text.
    void SetCode(int code);
    void SetCodeAndText(int code, const char* text);
    void SetText(const char* text);
    void Clear();

    int GetCode() const { return m_code; }
    const char* GetText() const { return m_text.Buffer(); }
    int GetTextCount() const { return m_textCount; }
    // The table entry itself; null for an index outside the table.
    const char* GetTableText(int index) const;

private:
    int m_code;
    int m_textCount;
    ZuString m_text;
    const char* const* m_texts;
};
