/*
 * Reads a record body within its remaining bytes, and writes one whose length goes into the offset
 * word at its start once the end is known.
 */
#include "motion/ZuViconRecord.h"

namespace moxsdk_2005_08_beta1 {

int ZuViconRecordReader::ReadChars(char* buffer, int n)
{
    int k = m_left < n ? static_cast<int>(m_left) : n;
    int count = m_loader.ReadChars(buffer, k < 0 ? 0 : k);
    m_left -= count;
    return count;
}

void ZuViconRecordReader::SkipRest()
{
    m_loader.SkipBytes(m_left);
    m_left = 0;
}

void ZuViconRecordWriter::Begin()
{
    m_start = m_loader.Tell();
    // The offset word counts its own two bytes: a three-byte body after it gives 5.
    m_count = m_loader.WriteWord(0);
}

ZuViconDeferredWord ZuViconRecordWriter::WriteDeferredScalar(int value)
{
    WriteByte(2);
    WriteByte(0);
    ZuViconDeferredWord word = m_loader.WriteDeferredWord(value);
    if (word.offset >= 0)
        m_count += 2;
    return word;
}

bool ZuViconRecordWriter::PatchOffset()
{
    if (m_start < 0 || m_count > 0xFFFF)
        return false;
    std::int64_t end = m_loader.Tell();
    bool ok = m_loader.Seek(m_start, 0) && m_loader.WriteWord(static_cast<int>(m_count)) == 2;
    // Returns to the end even when patching failed.
    return m_loader.Seek(end, 0) && ok;
}

}  // namespace moxsdk_2005_08_beta1
