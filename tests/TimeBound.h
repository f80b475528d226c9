#pragma once
// A run of damaged files that must end within a bound: past it the program
// stops with the run's name, so a read that loops fails at once rather than
// at the suite's timeout, and says which run it was. A guard against hangs,
// not a measure of speed: the bound is many times what the run takes under
// the sanitizers on a loaded machine.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TimeBound
{
public:
    explicit TimeBound(std::string name, std::chrono::seconds bound = std::chrono::seconds(120))
        : mName(std::move(name)), mWatch([this, bound] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, bound, [this] { return mEnded; })) {
                  std::fprintf(stderr, "%s: still running after %lld s\n", mName.c_str(),
                               static_cast<long long>(bound.count()));
                  std::abort();
              }
          })
    {
    }

    ~TimeBound()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
        }
        mDone.notify_one();
        mWatch.join();
    }

    TimeBound(const TimeBound&) = delete;
    TimeBound& operator=(const TimeBound&) = delete;

private:
    std::string mName;
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mEnded = false;
    std::thread mWatch;  // last: starts once the members above exist
};
