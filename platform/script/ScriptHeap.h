#pragma once
// Where script values live: in the allocation frame open when they were
// made, or kept until the engine is reset.
#include "platform/script/Script.h"

#include <string>
#include <vector>

namespace sbscript {

struct Heap
{
    std::vector<std::vector<Value*>> frames;
    std::vector<Value*> loose;  // permanent, or made with no frame open

    void Adopt(Value* v);
    // Moves a value out of its frame.
    void Keep(Value* v);
    void Pop();
    void Clear();

    // Whether the value at this address was made by the engine's new.
    static bool TakeNextOnHeap(void* block);
    static void MarkNextOnHeap(void* block);
};

Heap& TheHeap();

// A float as the engine prints it: the shortest form of 7 digits, with a
// point.
std::string FloatText(double v);

}  // namespace sbscript
