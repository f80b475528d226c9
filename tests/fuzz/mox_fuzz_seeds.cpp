// Writes a few field files, binary and ascii, into a folder, as a starting
// corpus for mox_fuzz.
#include <cstdio>
#include <string>

#include "io/ZuMox.h"
#include "io/ZuMoxHeaderInfo.h"

using moxsdk_2005_08_beta1::ZuMox;

static bool Write(const std::string& path, bool binary, bool encrypted, int sections)
{
    ZuMox mox;
    if (!mox.FileCreate(path.c_str(), binary, encrypted, nullptr))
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
        mox.WriteValueString("with, comma {brace}");
        mox.EndField();
        mox.WriteComment(" a comment");
        mox.BeginField("Two words");
        mox.WriteValueTime(ZuTime(-5));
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
    bool ok = Write(folder + "/plain.mox", true, false, 1) && Write(folder + "/sections.mox", true, false, 3) &&
              Write(folder + "/encrypted.mox", true, true, 2) && Write(folder + "/ascii.mox", false, false, 1);
    return ok ? 0 : 1;
}
