#pragma once

#include "base/ZuString.h"

// The name a scene object was created or loaded with, and the name it has now.
class ZuObjectName
{
public:
    // A null name gives both strings the invalid state.
    explicit ZuObjectName(const char* name = "");
    ZuObjectName(const ZuObjectName& other) = default;
    ZuObjectName& operator=(const ZuObjectName& other) = default;
    ~ZuObjectName() = default;

    const char* GetInitialName() const { return m_initialName.Buffer(); }
    const char* GetCurrentName() const { return m_currentName.Buffer(); }
    void SetName(const char* name);
    void SetCurrentName(const char* name);
    bool IsInitialName() const { return m_initialName == m_currentName; }

private:
    ZuString m_initialName;
    ZuString m_currentName;
};
