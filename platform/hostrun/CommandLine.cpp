/*
 * Turns the words of a command line into a RunOptions and supplies the help text. The first word
 * must be one of three commands; the rest are read left to right, options filling fields as they
 * are met and bare words becoming files for an import. Numbers pass through two strict readers
 * that accept a text only as a whole. What a command needs is checked after the loop, so options
 * and files may come in any order. On failure the result is false with a message in error, and o
 * keeps what was stored before the bad word.
 */
#include "platform/hostrun/HostRun.h"

#include <charconv>
#include <cmath>

namespace sbhost {

namespace {

// The end test refuses trailing text: "2.5x" parses as 2.5 but stops before the x. The isfinite
// test is needed because from_chars also reads "inf" and "nan". An empty text fails with an error
// code.
bool Number(const std::string& text, double& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Parses into a long long and checks the range before narrowing, so low and high must lie within
// int for the cast to keep the value. out is untouched on failure.
bool Whole(const std::string& text, long long low, long long high, int& out)
{
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

}  // namespace

std::string Usage()
{
    // Written by hand, apart from the branches of ParseCommandLine: an option added there has to
    // be added here too.
    return "usage: sbhost info [options]\n"
           "       sbhost import FILE... [options]\n"
           "       sbhost registry --registry FILE\n"
           "options: --plugin M --suppress-prompts --answers F --registry F --temp D --dump F --exact --trace\n"
           "         --force --host-scene F --script TEXT --script-extension M --app full|design|other\n"
           "         --units generic|inch|foot|mile|mm|cm|m|km --unit-scale X --frame-rate F --time T\n"
           "         --render W H --decline-new-scene --no-morph --no-skin --solver --character-addon\n";
}

// error should be empty on entry, since the numeric options write their own message only when it
// is.
bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& o, std::string& error)
{
    if (args.empty()) {
        error = "no command";
        return false;
    }
    o.command = args[0];
    if (o.command != "info" && o.command != "import" && o.command != "registry") {
        error = "unknown command " + o.command;
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like, so "--dump --exact" dumps to a path named
        // "--exact". Advancing i makes the loop skip the value; a still refers to the option,
        // which the messages name.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--plugin") {
            if (!value(o.plugin))
                return false;
        } else if (a == "--suppress-prompts") {
            o.suppressPrompts = true;
        } else if (a == "--answers") {
            if (!value(o.answers))
                return false;
        } else if (a == "--registry") {
            if (!value(o.registry))
                return false;
        } else if (a == "--temp") {
            if (!value(o.temp))
                return false;
        } else if (a == "--dump") {
            if (!value(o.dump))
                return false;
        } else if (a == "--exact") {
            o.exact = true;
        } else if (a == "--trace") {
            o.host.trace = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--host-scene") {
            if (!value(o.hostScene))
                return false;
        } else if (a == "--script") {
            if (!value(v))
                return false;
            // Repeated scripts and extensions add up in order, whereas a repeated single-value
            // option overwrites the earlier one.
            o.scripts.push_back(v);
        } else if (a == "--script-extension") {
            if (!value(v))
                return false;
            o.scriptExtensions.push_back(v);
        } else if (a == "--app") {
            if (!value(v))
                return false;
            if (v == "full")
                o.host.applicationId = 1;
            else if (v == "design")
                o.host.applicationId = 2;
            else if (v == "other")
                o.host.applicationId = 3;
            else {
                error = "--app takes full, design or other";
                return false;
            }
        } else if (a == "--units") {
            if (!value(v))
                return false;
            // The position in this list is the stored unit type, so the order matters: "inch"
            // gives 0, "cm" gives 4 and "generic" gives 7.
            const char* const names[] = {"inch", "foot", "mile", "mm", "cm", "m", "km", "generic"};
            int type = -1;
            for (int k = 0; k < 8; ++k)
                if (v == names[k])
                    type = k;
            if (type < 0) {
                error = "--units takes generic, inch, foot, mile, mm, cm, m or km";
                return false;
            }
            o.host.unitType = type;
        } else if (a == "--unit-scale") {
            double s = 0;
            // The upper limit keeps the value inside the range of float for the cast below.
            if (!value(v) || !Number(v, s) || !(s > 0) || s > 1e30) {
                // A missing value has already set "needs a value", which is kept; a value that was
                // there but did not parse gets the general text.
                error = error.empty() ? "--unit-scale takes a positive number" : error;
                return false;
            }
            o.host.unitScale = float(s);
        } else if (a == "--frame-rate") {
            if (!value(v) || !Whole(v, 1, 10000, o.host.frameRate)) {
                error = error.empty() ? "--frame-rate takes a whole number from 1 to 10000" : error;
                return false;
            }
        } else if (a == "--time") {
            if (!value(v) || !Whole(v, -2147483647, 2147483647, o.host.time)) {
                error = error.empty() ? "--time takes host ticks" : error;
                return false;
            }
        } else if (a == "--render") {
            std::string h;
            // Two words are consumed, width first. The tests run in order, so a bad height leaves
            // the width already stored.
            if (!value(v) || !value(h) || !Whole(v, 1, 1 << 20, o.host.renderWidth) ||
                !Whole(h, 1, 1 << 20, o.host.renderHeight)) {
                error = error.empty() ? "--render takes a width and a height" : error;
                return false;
            }
        } else if (a == "--decline-new-scene") {
            o.host.declineNewScene = true;
        } else if (a == "--no-morph") {
            o.host.noMorph = true;
        } else if (a == "--no-skin") {
            o.host.noSkin = true;
        } else if (a == "--solver") {
            o.host.solver = true;
        } else if (a == "--character-addon") {
            // Any remaining word with a leading dash is an error, so a file whose name begins with
            // one must be given with a path, as "./-a".
            o.host.characterAddon = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (o.command == "import") {
            o.files.push_back(a);
        } else {
            error = "unexpected argument " + a;
            return false;
        }
    }
    if (o.command == "import" && o.files.empty()) {
        error = "import needs a file";
        return false;
    }
    if (o.command == "registry" && o.registry.empty()) {
        error = "registry needs --registry FILE";
        return false;
    }
    return true;
}

}  // namespace sbhost
