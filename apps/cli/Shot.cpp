/*
 * Turns a Shot into a flat list of touch and frame commands, and turns such a list into script
 * text. ShotCommands strings the parts together: an optional wait, the pull, an optional run and
 * an optional brake. The Append functions add to the end of the caller's vector, so the order of
 * calls is the order of play. Time passes only through the frames commands between touches.
 */
#include "Shot.h"

#include <sstream>

namespace pb::cli {

namespace {

// Touches share one x, so a drag is purely vertical.
constexpr float kTouchX = 540;
constexpr float kTouchY = 1500;
constexpr float kStep = 10;
// Held this long, the car has had a physics step to notice it is held, so the
// stopping press's release launches nothing.
constexpr std::int64_t kHoldFrames = 2;

ScriptCommand Touch(ScriptCommand::Kind kind, float y) {
    ScriptCommand c;
    c.kind = kind;
    c.at = {kTouchX, y};
    return c;
}

ScriptCommand Release() {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Release;
    return c;
}

}  // namespace

ScriptCommand FramesCommand(std::int64_t frames) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Frames;
    c.frames = frames;
    return c;
}

// Must match AppendPull: pulls + 1 moves with one frame each, plus one frame before the release.
// The default of 39 gives 41; delayFrames is not counted, as it comes before the press.
std::int64_t PullFrames(const Shot& shot) { return shot.pulls + 2; }

void AppendPress(std::vector<ScriptCommand>& out) {
    out.push_back(Touch(ScriptCommand::Kind::Press, kTouchY));
}

void AppendPull(const Shot& shot, std::vector<ScriptCommand>& out) {
    if (shot.delayFrames > 0) {
        out.push_back(FramesCommand(shot.delayFrames));
    }
    AppendPress(out);
    // Runs pulls + 1 times because the first move only sets the anchor. With 39 pulls there are 40
    // moves, and y goes from 1490 to 1100.
    for (int i = 0; i <= shot.pulls; ++i) {
        out.push_back(FramesCommand(1));
        out.push_back(
            Touch(ScriptCommand::Kind::Move, kTouchY - kStep * static_cast<float>(i + 1)));
    }
    // Gives the last move a frame of its own before the finger lifts.
    out.push_back(FramesCommand(1));
    out.push_back(Release());
}

void AppendBrake(std::vector<ScriptCommand>& out) {
    AppendPress(out);
    out.push_back(FramesCommand(kHoldFrames));
    out.push_back(Release());
    // Without this frame, a next shot with no delay would put its press in the same frame as this
    // release.
    out.push_back(FramesCommand(1));
}

std::vector<ScriptCommand> ShotCommands(const Shot& shot) {
    std::vector<ScriptCommand> out;
    AppendPull(shot, out);
    if (shot.runFrames > 0) {
        out.push_back(FramesCommand(shot.runFrames));
    }
    if (shot.brake) {
        AppendBrake(out);
    }
    return out;
}

std::string ScriptText(const std::vector<ScriptCommand>& commands) {
    using Kind = ScriptCommand::Kind;
    std::ostringstream text;
    for (const ScriptCommand& c : commands) {
        switch (c.kind) {
            // Both kinds print their frame count, so a Wait comes out as a frames line.
            case Kind::Wait:
            case Kind::Frames:
                text << "frames " << c.frames << '\n';
                break;
            case Kind::Press:
                text << "press " << c.at.x << ' ' << c.at.y << '\n';
                break;
            case Kind::Move:
                text << "move " << c.at.x << ' ' << c.at.y << '\n';
                break;
            case Kind::Release:
                text << "release\n";
                break;
            case Kind::Click:
                text << "click " << c.name << '\n';
                break;
            case Kind::Set:
                text << "set " << c.name << ' ' << c.value << '\n';
                break;
            case Kind::Call:
            case Kind::Tap:
            case Kind::Ad:
            case Kind::AdReward:
            case Kind::AdClick:
            case Kind::AdSet:
                // The bot plays with touches only.
                break;
        }
    }
    return text.str();
}

}  // namespace pb::cli
