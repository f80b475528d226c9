/*
 * Holds two names that start out equal; SetCurrentName changes one, SetName resets both.
 */
#include "base/ZuObjectName.h"

ZuObjectName::ZuObjectName(const char* name) : m_initialName(name), m_currentName(name) {}

void ZuObjectName::SetName(const char* name)
{
    m_initialName = name;
    m_currentName = name;
}

void ZuObjectName::SetCurrentName(const char* name)
{
    m_currentName = name;
}
