#pragma once

// The description of a value that a property or an animation channel
// carries: its size, its double components and their names, its text forms
// and its kind. A type never owns a value; the caller's buffers hold them.
class ZuDataType
{
public:
    // Value size and component count start at 0; the base type is the type
    // itself. With registerType the type enters the process registry.
    ZuDataType(const char* name, bool registerType);
    virtual ~ZuDataType() = default;
    ZuDataType(const ZuDataType&) = delete;
    ZuDataType& operator=(const ZuDataType&) = delete;

    // The base class answers false (null) and touches nothing. Each call
    // refuses null buffers; ToText writes nothing for a length of 0 or less.
    virtual bool SetDefaultValue(void* value) const;
    virtual bool FromText(const char* text, void* value) const;
    // Truncates to length - 1 characters; the zero goes at length - 1.
    virtual bool ToText(char* text, int length, const void* value) const;
    virtual const char* GetComponentName(int index) const;

    int GetValueSize() const { return m_valueSize; }
    int GetComponentCount() const { return m_componentCount; }
    const char* GetName() const { return m_name; }
    ZuDataType* GetBaseType() const { return m_baseType; }
    // "Bool", "Action", "Integer", "Enum", "Camera Index" and "Visibility".
    bool IsIntegral() const;
    // The "Time" type for times, the "Number" type for every other type.
    ZuDataType* GetScalarType() const;
    // Times and types without components compare bytes; the others compare
    // each component within the tolerance.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

protected:
    int m_valueSize;
    int m_componentCount;
    // Not owned: always a literal.
    const char* m_name;
    ZuDataType* m_baseType;
};

// Data types sorted by name in byte order, with room for Capacity of them.
class ZuDataTypeRegistry
{
public:
    static constexpr int Capacity = 50;

    constexpr ZuDataTypeRegistry() : m_types(), m_count(0) {}

    // The process registry. Its storage is never destroyed.
    static ZuDataTypeRegistry& Global();

    // The type of that exact name, or null; with two of one name, either.
    ZuDataType* Find(const char* name) const;
    // Answers the type already registered under the name (null when none)
    // and adds this one even so; a full registry adds nothing.
    ZuDataType* Register(ZuDataType* type);
    int GetCount() const { return m_count; }
    // Index trusted: 0 to GetCount() - 1.
    ZuDataType* GetAt(int index) const { return m_types[index]; }

private:
    ZuDataType* m_types[Capacity];
    int m_count;
};

// The process registry, holding the 46 built-in types from its first use.
// "Trigger" is a second name of "Action".
ZuDataType* FindDataType(const char* name);
ZuDataType* RegisterDataType(ZuDataType* type);
int GetDataTypeCount();
ZuDataType* GetDataTypeAt(int index);
