#pragma once
// Runs a function on a thread whose stack is that small: a walk or climb that
// recursed once per level of a deep hierarchy would overflow it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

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

}  // namespace scenetest
