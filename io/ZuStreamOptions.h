#pragma once

#include "objects/ZuObject.h"

namespace moxsdk_2005_08_beta1 {

// The base of the options objects readers and writers hand out and take
// in, with the callbacks through which they report progress to their caller
// and ask it questions.
class ZuStreamOptions : public ZuObject
{
public:
    // A phase code, its text (or null) and how far it got, 0 to 100.
    using ProgressCallback = void (*)(int code, const char* text, float percent);
    // Title, text, two button texts, a further int and the default answer;
    // returns the answer.
    using QueryCallback = int (*)(const char* title, const char* text, const char* firstButton,
                                  const char* secondButton, int reserved, int defaultAnswer);

    ZU_CLASS(ZuStreamOptions, ZuObject)

    // Every callback back to its default. Subclasses reset their own fields
    // after calling it.
    virtual void Reset();
    void CopyCallbacks(const ZuStreamOptions& other);

    // The defaults: nothing shown, and the default answer given.
    static void DefaultProgress(int code, const char* text, float percent);
    static int DefaultQuery(const char* title, const char* text, const char* firstButton, const char* secondButton,
                            int reserved, int defaultAnswer);

    ProgressCallback mProgress;
    QueryCallback mQuestion;
    QueryCallback mMessage;
    QueryCallback mQuery;

protected:
    ZuStreamOptions();
    ~ZuStreamOptions() override = default;
};

}  // namespace moxsdk_2005_08_beta1
