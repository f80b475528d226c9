/*
 * Reads whatever the bytes offer and judges none of it, so damaged input can be walked as well as
 * intact input. Walk opens the data and goes through the sections; WalkBlock recurses through
 * nested blocks and has WalkValues read each field by its reported types, then WalkNumbers read
 * ascii fields a second time. What was read is folded into m_sink, and the caller gets a count and
 * the final error.
 */
#pragma once
// Opens bytes as a field file from memory and reads all of it: every section,
// every instance of every field with each value by its type, every nested
// block. Shared by the mutation test and the fuzz entry point.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "io/ZuMox.h"

namespace moxtest {

struct WalkResult
{
    bool opened = false;
    // Counts the typed pass only; the second pass over ascii fields adds nothing.
    long values = 0;
    // The first error the open or the walk left, -1 for none.
    int errorCode = -1;
    std::string errorText;
};

class MoxWalker
{
public:
    using ZuMox = moxsdk_2005_08_beta1::ZuMox;

    WalkResult Walk(const void* data, std::size_t size)
    {
        // A heap copy of just these bytes lets a memory checker notice a read past the last one.
        std::vector<char> bytes(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        ZuMox mox;
        WalkResult result;
        result.opened = mox.FileOpenMemory(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                                           false, false, nullptr);
        if (result.opened) {
            for (int section = 0; section < mox.GetSectionCount(); ++section) {
                // Appended sections are numbered from 0 after the first, so section 2 is appended
                // section 1.
                bool open = section == 0 ? mox.OpenFirstSection() : mox.OpenAppendedSection(section - 1);
                if (!open)
                    continue;
                mox.CheckPassword("password");
                WalkBlock(mox, result);
                mox.FinishSection();
            }
        }
        result.errorCode = mox.GetErrorCode();
        result.errorText = mox.GetErrorText();
        return result;
    }

private:
    void WalkBlock(ZuMox& mox, WalkResult& result)
    {
        int names = mox.GetFieldCount();
        for (int i = 0; i < names; ++i) {
            std::string name = mox.GetFieldName(i);
            int instances = mox.GetFieldInstanceCount(name.c_str());
            for (int k = 0; k < instances; ++k) {
                if (!mox.SelectField(i, k))
                    break;
                WalkValues(mox, result);
                // Ascii values are texts: read them again as numbers of each type.
                if (!mox.IsBinary() && mox.SelectField(i, k))
                    WalkNumbers(mox);
                if (mox.FieldHasBlock()) {
                    // Leaving is needed even when entering failed, since a refused block stays
                    // current, and empty, until it is left.
                    if (mox.EnterFieldBlock())
                        WalkBlock(mox, result);
                    mox.LeaveFieldBlock();
                }
                mox.EndReadField();
            }
        }
    }

    void WalkValues(ZuMox& mox, WalkResult& result)
    {
        int count = mox.GetFieldValueCount();
        std::vector<const char*> texts;
        for (int v = 0; v < count; ++v) {
            ++result.values;
            // Asked again for each value, because one field may mix types.
            switch (mox.GetValueType()) {
            case 'C':
                m_sink += mox.ReadValueChar();
                break;
            case 'I':
                m_sink += mox.ReadValueInt();
                break;
            case 'L':
                m_sink += static_cast<long>(mox.ReadValueTime().Get());
                break;
            case 'F':
                // Compared instead of converted: casting a float too large for long would be
                // undefined.
                m_sink += static_cast<long>(mox.ReadValueFloat() != 0.0f);
                break;
            case 'D':
                m_sink += static_cast<long>(mox.ReadValueDouble() != 0.0);
                break;
            case 'S':
                texts.push_back(mox.ReadValueString());
                break;
            default: {
                int length = 0;
                const unsigned char* raw = static_cast<const unsigned char*>(mox.ReadValueBytes(&length));
                // Touches both ends of the raw bytes, so a wrong length shows.
                if (raw && length > 0)
                    m_sink += raw[0] + raw[length - 1];
            }
            }
        }
        // Every text of the field is still readable once all were read.
        for (const char* text : texts)
            m_sink += static_cast<long>(std::strlen(text));
        // One read more than the field has values, which also covers a field with none.
        m_sink += mox.ReadValueInt();
    }

    void WalkNumbers(ZuMox& mox)
    {
        for (int v = mox.GetFieldValueCount(); v > 0; --v) {
            // The type follows the number of values left: five values are read as int64, int,
            // double, float and int64.
            switch (v % 4) {
            case 0:
                m_sink += mox.ReadValueInt();
                break;
            case 1:
                m_sink += static_cast<long>(mox.ReadValueInt64() & 0xFF);
                break;
            case 2:
                m_sink += static_cast<long>(mox.ReadValueFloat() > 0.0f);
                break;
            default:
                m_sink += static_cast<long>(mox.ReadValueDouble() < 0.0);
            }
        }
    }

    long m_sink = 0;
};

}  // namespace moxtest
