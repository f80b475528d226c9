/*
 * Keeps the callbacks for progress and questions, with defaults that ignore progress and give back
 * the default answer, so that they can be called before a host sets its own.
 */
#include "io/ZuStreamOptions.h"

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions::ZuStreamOptions()
    : mProgress(&DefaultProgress), mQuestion(&DefaultQuery), mMessage(&DefaultQuery), mQuery(&DefaultQuery)
{
}

void ZuStreamOptions::Reset()
{
    mProgress = &DefaultProgress;
    mQuestion = &DefaultQuery;
    mMessage = &DefaultQuery;
    mQuery = &DefaultQuery;
}

void ZuStreamOptions::CopyCallbacks(const ZuStreamOptions& other)
{
    // Just these four pointers are copied; whatever a derived class adds keeps its own values.
    mProgress = other.mProgress;
    mQuestion = other.mQuestion;
    mMessage = other.mMessage;
    mQuery = other.mQuery;
}

void ZuStreamOptions::DefaultProgress(int, const char*, float)
{
}

int ZuStreamOptions::DefaultQuery(const char*, const char*, const char*, const char*, int, int defaultAnswer)
{
    return defaultAnswer;
}

}  // namespace moxsdk_2005_08_beta1
