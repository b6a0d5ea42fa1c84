/*
 * Turns script text into a list of commands, or into errors tied to line numbers. Each line left
 * with text after comments are cut goes through its own LineParser, which appends to the shared
 * Script either one command or an error. Durations become frame counts here, so whoever plays the
 * script deals in whole frames only. CheckScript then needs the registry to test the calls, and
 * must run after parsing because it reads the commands that parsing produced. Both stages add to
 * the same error list, and the caller has to find it empty before playing anything.
 */
#include "Script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Options.h"
#include "Words.h"
#include "platform/content/ComponentRegistry.h"

namespace pb::cli {

namespace {

// Splits into words for commands with a fixed number of arguments. The views point into `s`, so
// they are valid only while its text lives.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    std::string_view rest = Trim(s);
    while (!rest.empty()) {
        words.push_back(FirstWord(rest, rest));
    }
    return words;
}

// Parses one line. The helpers return true when the command is complete, and otherwise record the
// error through Fail and return false, which keeps a half-filled command out of the list.
class LineParser {
  public:
    LineParser(Script& script, int line) : script_(script), line_(line) {}

    void Parse(std::string_view text) {
        std::string_view rest;
        std::string_view word = FirstWord(text, rest);
        ScriptCommand c;
        c.line = line_;
        // Stays false for an unknown word, so that branch only has to report.
        bool ok = false;
        if (word == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            ok = Wait(rest, c);
        } else if (word == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            ok = FrameCount(rest, c);
        } else if (word == "call") {
            c.kind = ScriptCommand::Kind::Call;
            ok = Call(rest, c);
        } else if (word == "click" || word == "tap") {
            c.kind = word == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Tap;
            c.name = rest;
            // Fail runs only when the name is missing, and its false then becomes the result.
            ok = !rest.empty() || Fail(std::string(word) + " needs an object name");
        } else if (word == "press" || word == "move") {
            c.kind = word == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Move;
            ok = Point(word, rest, c);
        } else if (word == "release") {
            c.kind = ScriptCommand::Kind::Release;
            ok = rest.empty() || Fail("release takes nothing after it");
        } else if (word == "set") {
            c.kind = ScriptCommand::Kind::Set;
            ok = Set(rest, c);
        } else if (word == "ad") {
            c.kind = ScriptCommand::Kind::Ad;
            ok = Ad(rest, c);
        } else {
            Fail("unknown command \"" + std::string(word) +
                 "\" (commands: wait, frames, call, click, press, move, release, tap, set, ad)");
        }
        if (ok) {
            script_.commands.push_back(std::move(c));
        }
    }

  private:
    // Returns false every time, so that a check can end in `|| Fail(...)` or `return Fail(...)`.
    bool Fail(std::string message) {
        script_.errors.push_back({line_, std::move(message)});
        return false;
    }

    bool Wait(std::string_view rest, ScriptCommand& c) {
        auto w = SplitWords(rest);
        double seconds = 0;
        if (w.size() != 1 || !ParseDecimal(w[0], seconds) || seconds < 0) {
            return Fail("wait needs one number of seconds, 0 or more");
        }
        // Converted before the upper limit is checked. That is harmless for a huge number, since
        // FramesFor caps its result and a command over the limit is dropped.
        c.frames = FramesFor(seconds);
        return seconds <= kMaxSeconds ||
               Fail("wait is too long: at most 86400 seconds (one day of game time)");
    }

    bool FrameCount(std::string_view rest, ScriptCommand& c) {
        auto w = SplitWords(rest);
        if (w.size() != 1 || !ParseInt64(w[0], c.frames) || c.frames < 0) {
            return Fail("frames needs one whole number, 0 or more");
        }
        return c.frames <= kMaxFrames ||
               Fail("frames is too many: at most 5184000 (one day of game time)");
    }

    bool Call(std::string_view rest, ScriptCommand& c) {
        std::string_view arg;
        std::string_view target = FirstWord(rest, arg);
        auto dot = target.find('.');
        // Exactly one dot with text on both sides is accepted: "A.b" passes, while "A", ".b", "A."
        // and "A.b.c" do not.
        if (target.empty() || dot == std::string_view::npos || dot == 0 ||
            dot + 1 == target.size() || target.find('.', dot + 1) != std::string_view::npos) {
            return Fail("call needs Class.op, then an optional argument");
        }
        c.name = target.substr(0, dot);
        c.op = target.substr(dot + 1);
        std::int32_t number = 0;
        // No argument, an integer and text are three distinct kinds of OpArg. The integer is tried
        // before text, so a number cannot be passed as text.
        if (arg.empty()) {
            c.arg = OpArg{};
        } else if (ParseInt32(arg, number)) {
            c.arg = OpArg::Int(number);
        } else {
            c.arg = OpArg::Text(std::string(arg));
        }
        return true;
    }

    bool Point(std::string_view word, std::string_view rest, ScriptCommand& c) {
        auto w = SplitWords(rest);
        double x = 0, y = 0;
        if (w.size() != 2 || !ParseDecimal(w[0], x) || !ParseDecimal(w[1], y)) {
            return Fail(std::string(word) + " needs two numbers: X Y in pixels");
        }
        c.at = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }

    bool Set(std::string_view rest, ScriptCommand& c) {
        auto w = SplitWords(rest);
        if (w.size() != 2) {
            return Fail("set needs a key and a whole number");
        }
        if (!ParseInt32(w[1], c.value)) {
            return Fail("set needs a whole number from -2147483648 to 2147483647, not \"" +
                        std::string(w[1]) + "\"");
        }
        c.name = w[0];
        return true;
    }

    // Parse has already set the kind to Ad, which stands for a plain outcome. The other forms
    // overwrite it, and the fixed words are tried before the settings, so ParseAdSetting sees only
    // what none of them matched.
    bool Ad(std::string_view rest, ScriptCommand& c) {
        if (auto outcome = ParseAdOutcome(rest)) {
            c.outcome = *outcome;
            return true;
        }
        if (rest == "reward") {
            c.kind = ScriptCommand::Kind::AdReward;
            return true;
        }
        if (rest == "click" || rest == "click banner") {
            c.kind = ScriptCommand::Kind::AdClick;
            // Only two spellings reach this line, so anything other than "click" is "click
            // banner".
            c.banner = rest != "click";
            return true;
        }
        std::string error;
        if (ParseAdSetting(rest, c.adSetting, error)) {
            c.kind = ScriptCommand::Kind::AdSet;
            return true;
        }
        return Fail("ad needs finish, skip or fail, reward, click [banner], or " + error);
    }

    Script& script_;
    int line_;
};

}  // namespace

std::int64_t FramesFor(double seconds) {
    constexpr double kSlack = 1e-9;
    const double target = seconds - kSlack;
    // Written as a negation so that NaN also ends here with 0, as do zero, negative times and
    // anything up to a nanosecond.
    if (!(target > 0)) {
        return 0;
    }
    // Far beyond any run; keeps the conversion below defined.
    if (target * kFramesPerSecond >= 9e18) {
        return INT64_MAX;
    }
    auto n = static_cast<std::int64_t>(std::ceil(target * kFramesPerSecond));
    // The product may round either way; settle on the exact smallest n.
    while (n > 0 && static_cast<double>(n - 1) / kFramesPerSecond >= target) {
        --n;
    }
    while (static_cast<double>(n) / kFramesPerSecond < target) {
        ++n;
    }
    return n;
}

Script ParseScript(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    int line = 0;
    // The test on `line` lets an empty text through once, which yields no command. A newline at
    // the very end does not start another line.
    while (!text.empty() || line == 0) {
        // Blank and comment lines are counted too, so the numbers in messages match the file.
        ++line;
        auto newline = text.find('\n');
        std::string_view content = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // The cut comes before any parsing, so a `#` cannot be part of an object name or an
        // argument.
        if (auto hash = content.find('#'); hash != std::string_view::npos) {
            content = content.substr(0, hash);
        }
        content = Trim(content);
        if (!content.empty()) {
            LineParser(script, line).Parse(content);
        }
    }
    return script;
}

// Reports at most one error per call, the first of unknown class, no slot, unknown operation.
// Whether anything occupies the slot is known only during the run, so Execute tests that.
void CheckScript(Script& script, const ComponentRegistry& registry) {
    for (const ScriptCommand& c : script.commands) {
        if (c.kind != ScriptCommand::Kind::Call) {
            continue;
        }
        const TypeInfo* type = registry.Find(c.name);
        if (type == nullptr) {
            script.errors.push_back({c.line, "unknown class \"" + c.name + "\""});
        } else if (!type->slot) {
            script.errors.push_back({c.line, c.name + " has no static slot to call"});
        } else if (type->FindOp(c.op) == nullptr) {
            script.errors.push_back({c.line, c.name + " has no operation \"" + c.op + "\""});
        }
    }
    std::stable_sort(script.errors.begin(), script.errors.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.line < b.line; });
}

std::string FormatError(const Script& script, const ScriptError& error) {
    return script.file + ":" + std::to_string(error.line) + ": " + error.message;
}

}  // namespace pb::cli
