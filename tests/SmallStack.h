#pragma once
// Runs a function on a thread whose stack is that small: a walk or climb that
// recursed once per level of a deep hierarchy would overflow it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace scenetest {

inline ::testing::AssertionResult RunOnSmallStack(std::size_t bytes, void* (*function)(void*), void* data)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, function, data);
    if (!failed)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return failed ? ::testing::AssertionFailure() << "no thread" : ::testing::AssertionSuccess();
}

// The same for a job that captures what it needs.
inline ::testing::AssertionResult RunOnSmallStack(const std::function<void()>& job, std::size_t bytes = 64 * 1024)
{
    auto run = [](void* data) -> void* {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    return RunOnSmallStack(bytes, run, const_cast<std::function<void()>*>(&job));
}

}  // namespace scenetest
