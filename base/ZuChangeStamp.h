#pragma once

#include <atomic>
#include <cstdint>

// A process-wide count of changes of one kind. A reader that derived
// something at one count may keep it while the count stays, and take it
// again once the count moved: the count tells nothing of what changed, only
// that something may have. Objects of separate scenes may change on separate
// threads, so the count is atomic; it is constant-initialised.
class ZuChangeStamp
{
public:
    constexpr ZuChangeStamp() = default;
    ZuChangeStamp(const ZuChangeStamp&) = delete;
    ZuChangeStamp& operator=(const ZuChangeStamp&) = delete;

    uint64_t Get() const { return m_count.load(std::memory_order_relaxed); }
    void Touch() { m_count.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_count{0};
};
