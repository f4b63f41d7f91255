// `deckhand frames`: boots an empty scene, steps it and prints the frame statistics.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "app/Command.h"
#include "engine/core/Engine.h"

namespace dh::app {
namespace {

// Parses its own options, then runs one engine to the end; the engine's code becomes the exit
// code. With the defaults, 120 frames at a target of 60 per second take about two seconds when
// paced.
int RunFrames(std::vector<std::string> args) {
    CLI::App cli{"Boot an empty scene and step it", "deckhand frames"};
    int64_t frames = 120;
    bool fast = false;
    int fps = 60;
    cli.add_option("--frames", frames, "number of frames to run");
    cli.add_option("--fps", fps, "target frame rate");
    cli.add_flag("--fast", fast, "step as fast as possible instead of pacing real time");
    // CLI11 takes a vector of arguments from the back, so they must be reversed first.
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        // Also reached for --help, which CLI11 throws as a ParseError; exit prints the text and
        // returns the matching code.
        return cli.exit(e);
    }
    engine::Engine engine;
    engine.SetTargetFrameRate(fps);
    engine.LoadSceneNow("Empty");
    engine::RunOptions options;
    options.maxFrames = frames;
    options.fast = fast;
    int code = engine.Run(options);
    const auto& t = engine.GetTime();
    std::printf("frames %lld, time %.3f s, real %.3f s, fixed steps to %.3f s\n",
                static_cast<long long>(t.frameCount), t.time, t.realtimeSinceStartup, t.fixedTime);
    return code;
}

// Its constructor adds the command to Commands() during static initialisation.
const CommandRegistration registration{
    {"frames", "boot an empty scene for N frames and print frame stats", RunFrames}};

}  // namespace
}  // namespace dh::app
