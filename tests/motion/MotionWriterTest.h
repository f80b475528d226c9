#pragma once
// A motion writer's test: its own options, writes into the scratch folder
// with the text kept, and the names it refuses.
#include "AcclaimFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace acclaimtest {

template <class Writer, class Base>
class MotionWriterTest : public Base
{
protected:
    // At 30 frames a second from 0; destroyed with the test.
    ZuStreamOptionsMotion* Options(int frames)
    {
        owned.push_back(NewWriteOptionsOf<Writer>(this->manager, frames));
        return owned.back().get();
    }

    // Into the path, or into "out" whose text is kept.
    bool WriteOut(ZuMoxSceneContainer* from, ZuStreamOptionsMotion* options, const std::string& path = "")
    {
        text.clear();
        const std::string out = path.empty() ? this->dir.Path("out") : path;
        const bool written = WriteWith<Writer>(this->manager, from, options, out, &this->code, &error);
        if (path.empty())
            text = this->dir.ReadBytes("out");
        return written;
    }

    // A fresh scene, the scene of the fixture.
    void Restart()
    {
        this->manager->DestroyAllObjects();
        owned.clear();
        this->scene = this->manager->CreateSceneContainer();
    }

    // A write refused with the code (>= 0), or one whose text holds every
    // present part and no absent one.
    void ExpectOutcome(bool written, int expected, const std::vector<std::string>& present,
                       const std::vector<std::string>& absent)
    {
        if (expected >= 0) {
            EXPECT_FALSE(written);
            EXPECT_EQ(this->code, expected);
            return;
        }
        ASSERT_TRUE(written) << this->code;
        for (const std::string& part : present)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        for (const std::string& part : absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }

    struct NameCase
    {
        std::string name;
        const char* message;  // its head; null: written
    };

    // Each name given to the node build returns, in a scene built afresh:
    // refused with error 5, the message and nothing written, or written.
    void ExpectNames(const std::vector<NameCase>& cases, const std::function<ZuMoxNode*()>& build)
    {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(c.name.size());
            Restart();
            build()->SetName(c.name.c_str());
            const bool written = WriteOut(this->scene, Options(1));
            if (!c.message) {
                EXPECT_TRUE(written) << this->code;
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(this->code, 5);
            EXPECT_EQ(Messages::Last().substr(0, std::strlen(c.message)), c.message);
            EXPECT_EQ(text, "");
        }
    }

    std::vector<OwnedOptions> owned;
    std::string error;
    std::string text;
};

}  // namespace acclaimtest
