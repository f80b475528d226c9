#pragma once

#include "objects/ZuDataType.h"

// The five kinds. Each registers under its name and is its own base type;
// every other type derives from one of them and inherits its text forms.

// One double; text "%.Nf" with N the process's decimals setting.
class ZuDataTypeNumber : public ZuDataType
{
public:
    explicit ZuDataTypeNumber(const char* name);
    bool SetDefaultValue(void* value) const override;
    bool FromText(const char* text, void* value) const override;
    bool ToText(char* text, int length, const void* value) const override;
    const char* GetComponentName(int index) const override;
};

// Three doubles; text "{x,y,z}".
class ZuDataTypeVector : public ZuDataType
{
public:
    explicit ZuDataTypeVector(const char* name);
    bool SetDefaultValue(void* value) const override;
    bool FromText(const char* text, void* value) const override;
    bool ToText(char* text, int length, const void* value) const override;
    const char* GetComponentName(int index) const override;
};

// Four doubles; text "{x,y,z,w}".
class ZuDataTypeVector4 : public ZuDataType
{
public:
    explicit ZuDataTypeVector4(const char* name);
    bool SetDefaultValue(void* value) const override;
    bool FromText(const char* text, void* value) const override;
    bool ToText(char* text, int length, const void* value) const override;
    const char* GetComponentName(int index) const override;
};

// One ZuTime; the time text of the default time mode and protocol.
class ZuDataTypeTime : public ZuDataType
{
public:
    explicit ZuDataTypeTime(const char* name);
    bool SetDefaultValue(void* value) const override;
    bool FromText(const char* text, void* value) const override;
    bool ToText(char* text, int length, const void* value) const override;
    const char* GetComponentName(int index) const override;
};

// Sixteen doubles in storage order; text of sixteen fields in braces.
class ZuDataTypeMatrix : public ZuDataType
{
public:
    explicit ZuDataTypeMatrix(const char* name);
    bool SetDefaultValue(void* value) const override;
    bool FromText(const char* text, void* value) const override;
    bool ToText(char* text, int length, const void* value) const override;
    const char* GetComponentName(int index) const override;
};

// A named type of one kind, with the kind's component names or its own
// (names past its own list are "?").
template <class Kind>
class ZuDataTypeLeafTemplate : public Kind
{
public:
    ZuDataTypeLeafTemplate(const char* name, ZuDataType* kind, const char* const* names = nullptr, int nameCount = 0)
        : Kind(name), m_names(names), m_nameCount(nameCount)
    {
        this->m_baseType = kind;
    }
    const char* GetComponentName(int index) const override
    {
        if (!m_names)
            return Kind::GetComponentName(index);
        return index >= 0 && index < m_nameCount ? m_names[index] : "?";
    }

private:
    const char* const* m_names;
    int m_nameCount;
};
