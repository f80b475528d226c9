#pragma once
// The host's bitmap manager: images described by a bitmap info, loaded and
// written as TIFF through libtiff or as uncompressed 24- or 32-bit TGA by
// the stand-in itself, the format picked by the name's extension (a write
// with an empty device name; named devices are not modelled). Other
// formats are refused with a non-zero status and a fault; an image whose
// width x height x 4 bytes passes 1 GiB is refused before anything is
// allocated. A write goes to a new file, to one the stand-in wrote, or to an
// empty regular file of the user's own, never through a link.
#include "platform/hostsdk/Animatable.h"

#include <string>
#include <vector>

// Status values of loads and writes.
constexpr int kBitmapOk = 0;
constexpr int kBitmapError = 1;
constexpr int kBitmapFormatNotModelled = 2;
// The frame number of the single image of a file.
constexpr int kSingleFrame = -2000000;

class BitmapInfo
{
public:
    void SetName(const char* name) { mName = name ? name : ""; }
    void SetDevice(const char* device) { mDevice = device ? device : ""; }
    void SetWidth(int width) { mWidth = width; }
    void SetHeight(int height) { mHeight = height; }
    const char* Name() const { return mName.c_str(); }
    const char* Device() const { return mDevice.c_str(); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    std::string mName, mDevice;
    int mWidth = 0, mHeight = 0;
};

class Bitmap : public Animatable
{
public:
    Bitmap(int width, int height);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // RGBA, 8 bits each, rows from the top.
    const std::vector<unsigned char>& Pixels() const { return mPixels; }
    std::vector<unsigned char>& Pixels() { return mPixels; }

    int OpenOutput(BitmapInfo* info);
    int Write(BitmapInfo* info, int frame = kSingleFrame);
    int CloseAll(int flag = 0);

private:
    int mWidth, mHeight;
    std::vector<unsigned char> mPixels;
    std::vector<std::string> mOutputs;
};

class BitmapManager
{
public:
    // The bitmap, or null with a non-zero status.
    Bitmap* Load(BitmapInfo* info, int* status);
};

extern BitmapManager* TheManager;
