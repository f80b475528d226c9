#pragma once

#include "motion/ZuViconArray.h"
#include "motion/ZuViconFormat.h"

namespace moxsdk_2005_08_beta1 {

class ZuViconLoaderBase;

// One record of the parameter section: a group (negative id) or a parameter
// of the group whose id is the negative of its own, with its value.
// A record in the file: signed name length (negative when locked), id, the
// name without terminator, the offset word (bytes from its first byte to the
// next record), for parameters the value, then the description length byte
// and the description.
class ZuViconParameter
{
public:
    // Copies the name (at most 128 bytes) and keeps the rest without owning it.
    ZuViconParameter(const char* name, int id, bool locked, const char* description, ZuViconArray* data);
    ~ZuViconParameter();

    // The whole name, NUL-terminated; a name read from a file may hold NULs,
    // so it is compared with NameIs.
    const char* GetName() const { return m_name; }
    int GetNameLength() const { return m_nameLength; }
    bool NameIs(const char* name) const;
    bool IsLocked() const { return m_locked; }
    int GetId() const { return m_id; }
    ZuViconArray* GetData() const { return m_data; }
    const char* GetDescription() const { return m_description; }
    int GetDescriptionLength() const { return m_descriptionLength; }
    bool IsGroup() const { return m_id < 0; }
    bool IsParameter() const { return m_id > 0; }
    int GetGroupId() const { return m_id < 0 ? -m_id : m_id; }

    // The record at the stream's position: names are cut to 127 bytes and
    // descriptions to 255. False, writing nothing, when the value cannot be
    // written or the record would not fit its offset word.
    bool Write(ZuViconLoaderBase& loader) const;
    // The name length byte, the id and at most 127 bytes of the name.
    static void WriteHead(ZuViconLoaderBase& loader, const char* name, int length, int id, bool locked);

private:
    friend class ZuViconLoaderBase;
    ZuViconParameter();

    char m_name[ZuViconMaxNameLength + 1];
    int m_nameLength;
    bool m_locked;
    signed char m_id;
    ZuViconArray* m_data;
    char* m_description;
    int m_descriptionLength;
    bool m_ownsData;
    bool m_ownsDescription;

    ZuViconParameter(const ZuViconParameter&) = delete;
    ZuViconParameter& operator=(const ZuViconParameter&) = delete;
};

}  // namespace moxsdk_2005_08_beta1
