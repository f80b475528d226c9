/*
 * A hook on the heap raises one shared maximum, which each construction zeroes, so two objects
 * must not overlap.
 */
#pragma once
// Keeps the largest request made of the library's heap while in scope.
#include <cstddef>

#include "base/ZuHeap.h"

class HeapLargestRequest
{
public:
    HeapLargestRequest()
    {
        Largest() = 0;
        ZuHeapSetFailureHook([](std::size_t bytes) {
            if (bytes > Largest())
                Largest() = bytes;
            return false;
        });
    }
    ~HeapLargestRequest() { ZuHeapSetFailureHook(nullptr); }
    HeapLargestRequest(const HeapLargestRequest&) = delete;
    HeapLargestRequest& operator=(const HeapLargestRequest&) = delete;

    static std::size_t& Largest()
    {
        // Static, so that the hook, which captures nothing, reaches it and the figure outlasts the
        // object.
        static std::size_t largest = 0;
        return largest;
    }
};
