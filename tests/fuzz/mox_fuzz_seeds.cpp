// Writes a few field files into a folder, as a starting corpus for mox_fuzz.
#include <cstdio>
#include <string>

#include "io/ZuMox.h"
#include "io/ZuMoxHeaderInfo.h"

using moxsdk_2005_08_beta1::ZuMox;

static bool Write(const std::string& path, bool encrypted, int sections)
{
    ZuMox mox;
    if (!mox.FileCreate(path.c_str(), true, encrypted, nullptr))
        return false;
    for (int s = 0; s < sections; ++s) {
        if (s > 0 && !mox.OpenNewSection(false))
            return false;
        if (s == 0)
            mox.WriteNodeId("password");
        mox.WriteIntField("Index", s);
        mox.OpenTypedFieldBlock("Model", "Model::Cube", "Mesh");
        mox.BeginField("Values");
        mox.WriteValueChar('c');
        mox.WriteValueInt64(1LL << 40);
        mox.WriteValueFloat(0.5f);
        mox.WriteValueDouble(2.5);
        mox.WriteValueString("Texture::Wood");
        mox.EndField();
        mox.WriteBytesField("Raw", "\1\2\3\4", 4);
        mox.EndFieldBlock();
        mox.FinishSection();
    }
    mox.FileClose();
    return mox.GetErrorCode() < 0;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    bool ok = Write(folder + "/plain.mox", false, 1) && Write(folder + "/sections.mox", false, 3) &&
              Write(folder + "/encrypted.mox", true, 2);
    return ok ? 0 : 1;
}
