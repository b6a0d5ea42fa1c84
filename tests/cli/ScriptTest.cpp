// The `pullback run` script: every command with its arguments, comments and
// blank lines, the mistakes it refuses with their line numbers, the rounding
// of waits to whole frames, and the registry check of `call`.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Script.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Behaviour.h"

namespace pb::cli {
namespace {

// One command as a short text, so that a table can say what each line must become.
std::string Describe(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    // Prints a number without padding. std::to_string gives six decimals, so the trailing zeros go
    // first and then a bare point: 2.500000 becomes 2.5, and 540.000000 becomes "540." and then
    // 540. The point stops the trimming, which is why the last zero of 540 itself survives.
    auto number = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
        return s;
    };
    // Spells out an advert setting as target, action and values. Only the fields that matter for
    // the action are printed, so a table row doesn't depend on leftovers in the others.
    auto DescribeSetting = [&number](const AdSetting& a) {
        using What = AdSetting::What;
        // The target decides which field is read: the advert kind for the network, the name for a
        // single placement, and neither for the defaults shared by the placements.
        std::string out =
            a.target == AdSetting::Target::Network
                ? "network " + std::string(a.kind == AdKind::Banner         ? "banner"
                                           : a.kind == AdKind::Interstitial ? "interstitial"
                                                                            : "rewarded")
            : a.target == AdSetting::Target::Placement ? "placement '" + a.placement + "'"
                                                       : std::string("placements");
        const auto seconds = number(static_cast<float>(a.seconds));
        switch (a.what) {
            case What::Delay:
                return out + " delay " + seconds;
            case What::Fill:
                return out + " fill";
            case What::NoFill:
                return out + " nofill '" + a.text + "'";
            case What::Ends:
                // An unset outcome is how "ends wait" is stored, so it must be tested before it is
                // dereferenced. A set one always prints its delay, which is why "ends finish"
                // without "after" shows as "after 0".
                return out + " ends " +
                       (a.outcome ? std::string(AdOutcomeName(*a.outcome)) + " after " + seconds
                                  : std::string("wait"));
            case What::Pays:
                return out + " pays '" + a.text + "' " + number(static_cast<float>(a.amount));
            case What::Ready:
                return out + " ready after " + seconds;
        }
        // Reached only by a value outside the cases above; the question mark then makes the
        // comparison with the expected text fail visibly.
        return out + " ?";
    };
    switch (c.kind) {
        case Kind::Wait:
            // A wait already holds frames after parsing, not seconds, so the rounding shows up in
            // the text: "wait 0.5" gives 30 frames.
            return "wait " + std::to_string(c.frames) + " frames";
        case Kind::Frames:
            return "frames " + std::to_string(c.frames);
        case Kind::Call: {
            // Shows which type the argument was read as, not just its value, so the number 2 and
            // the text "2" can't pass for each other.
            std::string arg = c.arg.kind == OpArg::Kind::None ? "none"
                              : c.arg.kind == OpArg::Kind::Int
                                  ? "int " + std::to_string(c.arg.number)
                                  : "text '" + c.arg.text + "'";
            // The spaces around the point show that class and operation were split into two
            // fields.
            return "call " + c.name + " . " + c.op + " " + arg;
        }
        case Kind::Click:
            // The quotes make stray spaces visible, so a name that wasn't trimmed fails the
            // comparison.
            return "click '" + c.name + "'";
        case Kind::Tap:
            return "tap '" + c.name + "'";
        case Kind::Press:
            return "press " + number(c.at.x) + " " + number(c.at.y);
        case Kind::Move:
            return "move " + number(c.at.x) + " " + number(c.at.y);
        case Kind::Release:
            return "release";
        case Kind::Set:
            return "set '" + c.name + "' " + std::to_string(c.value);
        case Kind::Ad:
            return std::string("ad ") + (c.outcome == AdOutcome::Finish ? "finish"
                                         : c.outcome == AdOutcome::Skip ? "skip"
                                                                        : "fail");
        case Kind::AdReward:
            return "ad reward";
        case Kind::AdClick:
            return c.banner ? "ad click banner" : "ad click";
        case Kind::AdSet:
            return "ad set " + DescribeSetting(c.adSetting);
    }
    return "?";
}

// Parses each line as a script of its own and compares the description of the single command it
// yields. The description covers the kind and the arguments, so one table can serve for the whole
// language.
TEST(CliScript, EachCommandReadsItsArguments) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // The less obvious rows: 86400 seconds at 60 frames a second is 5184000, the largest wait
    // allowed. A call argument that isn't a 32-bit whole number, such as 2x or 99999999999,
    // becomes text instead of an error. Names and failure reasons lose spaces at their ends but
    // keep those inside, as "server  busy" shows. "nofill" without a reason gets "no fill". A
    // carriage return at the end counts as space, so files with Windows line ends work.
    const Case cases[] = {
        {"wait 0.5", "wait 30 frames"},
        {"wait 0", "wait 0 frames"},
        {"wait 1e-1", "wait 6 frames"},
        {"frames 3", "frames 3"},
        {"frames 0", "frames 0"},
        {"wait 86400", "wait 5184000 frames"},
        {"frames 5184000", "frames 5184000"},
        {"call GameManager.BtnDown", "call GameManager . BtnDown none"},
        {"call UI_Handler.Load 2", "call UI_Handler . Load int 2"},
        {"call UI_Handler.Load -2", "call UI_Handler . Load int -2"},
        {"call Shop.Buy red car", "call Shop . Buy text 'red car'"},
        {"call Shop.Buy 2x", "call Shop . Buy text '2x'"},
        {"call Shop.Buy 99999999999", "call Shop . Buy text '99999999999'"},
        {"click Play", "click 'Play'"},
        {"click  Tap To Start ", "click 'Tap To Start'"},
        {"tap Chest Box", "tap 'Chest Box'"},
        {"press 540 960", "press 540 960"},
        {"move -1.5 +2e2", "move -1.5 200"},
        {"release", "release"},
        {"set Coins 25", "set 'Coins' 25"},
        {"set Coins -2147483648", "set 'Coins' -2147483648"},
        {"ad finish", "ad finish"},
        {"ad skip", "ad skip"},
        {"ad fail", "ad fail"},
        {"ad reward", "ad reward"},
        {"ad click", "ad click"},
        {"ad click banner", "ad click banner"},
        {"ad rewarded nofill", "ad set network rewarded nofill 'no fill'"},
        {"ad interstitial nofill  server  busy ",
         "ad set network interstitial nofill 'server  busy'"},
        {"ad banner delay 2.5", "ad set network banner delay 2.5"},
        {"ad rewarded fill", "ad set network rewarded fill"},
        {"ad rewarded ends wait", "ad set network rewarded ends wait"},
        {"ad rewarded ends finish", "ad set network rewarded ends finish after 0"},
        {"ad interstitial ends skip after 3", "ad set network interstitial ends skip after 3"},
        {"ad rewarded pays gems 2.5", "ad set network rewarded pays 'gems' 2.5"},
        {"ad placement:video ready", "ad set placement 'video' ready after 0"},
        {"ad placement:rewardedVideo ready after 4",
         "ad set placement 'rewardedVideo' ready after 4"},
        {"ad placement:video nofill gone", "ad set placement 'video' nofill 'gone'"},
        {"ad placements delay 1", "ad set placements delay 1"},
        {"ad placements ends fail after 2", "ad set placements ends fail after 2"},
        {"\twait\t1  ", "wait 60 frames"},
        {"wait 1\r", "wait 60 frames"},
        {"set Level 3 # the third", "set 'Level' 3"},
    };
    for (const Case& c : cases) {
        Script script = ParseScript(c.line, "s");
        // Reading the first error in the message is fine, because the message is built only when
        // the check fails, and then the list isn't empty.
        ASSERT_TRUE(script.errors.empty())
            << "'" << c.line << "': " << script.errors.front().message;
        // Must hold before the first command is read below; exactly one also rules out a line that
        // yields extra commands.
        ASSERT_EQ(script.commands.size(), 1u) << "'" << c.line << "'";
        EXPECT_EQ(Describe(script.commands[0]), c.expected) << "'" << c.line << "'";
        EXPECT_EQ(script.commands[0].line, 1);
    }
}

// Each line must be refused completely: no command is produced and exactly one error is given.
// Otherwise a half-understood line could still act, or one mistake could be reported twice.
TEST(CliScript, BadLinesAreRefusedWithAReason) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // Numbers can fail in two ways with different messages. 1e400 doesn't fit a double and so is
    // no number, while 1e99 is one but too long a wait. Likewise 9223372036854775807 fits 64 bits
    // and is refused as too many frames, while twenty nines can't be read at all. 86400.02 seconds
    // is 5184001.2 frames, just over the limit. Command words are case-sensitive, so "Wait" is
    // unknown.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"Wait 1", "unknown command \"Wait\""},
        {"wait", "wait needs one number"},
        {"wait -1", "wait needs one number"},
        {"wait 1 2", "wait needs one number"},
        {"wait abc", "wait needs one number"},
        {"wait 0x10", "wait needs one number"},
        {"wait inf", "wait needs one number"},
        {"wait nan", "wait needs one number"},
        {"wait 1e400", "wait needs one number"},
        {"wait .", "wait needs one number"},
        {"wait 1e99", "wait is too long"},
        {"wait 86400.02", "wait is too long: at most 86400 seconds"},
        {"frames 5184001", "frames is too many: at most 5184000"},
        {"frames 9223372036854775807", "frames is too many"},
        {"frames", "frames needs one whole number"},
        {"frames 1.5", "frames needs one whole number"},
        {"frames -2", "frames needs one whole number"},
        {"frames 99999999999999999999", "frames needs one whole number"},
        {"call", "call needs Class.op"},
        {"call GameManager", "call needs Class.op"},
        {"call .BtnDown", "call needs Class.op"},
        {"call GameManager.", "call needs Class.op"},
        {"call A.b.c", "call needs Class.op"},
        {"click", "click needs an object name"},
        {"tap", "tap needs an object name"},
        {"press 1", "press needs two numbers"},
        {"press 1 y", "press needs two numbers"},
        {"move 1 2 3", "move needs two numbers"},
        {"release now", "release takes nothing"},
        {"set Coins", "set needs a key and a whole number"},
        {"set Coins 1 2", "set needs a key and a whole number"},
        {"set Coins 1.5", "not \"1.5\""},
        {"set Coins 2147483648", "not \"2147483648\""},
        {"ad", "ad needs finish, skip or fail"},
        {"ad maybe", "ad needs finish, skip or fail"},
        {"ad finish now", "ad needs finish, skip or fail"},
        {"ad click twice", "ad needs finish, skip or fail"},
        {"ad video ready", "TARGET banner, interstitial, rewarded"},
        {"ad placement: ready", "TARGET banner, interstitial, rewarded"},
        {"ad rewarded", "SETTING delay S"},
        {"ad rewarded delay", "delay needs one number of seconds"},
        {"ad rewarded delay -1", "delay needs one number of seconds"},
        {"ad rewarded delay 1 2", "delay needs one number of seconds"},
        {"ad rewarded fill now", "fill takes nothing"},
        {"ad rewarded ends", "ends needs wait, or finish"},
        {"ad rewarded ends wait after 2", "ends needs wait, or finish"},
        {"ad rewarded ends finish later", "ends finish takes only \"after S\""},
        {"ad rewarded ends skip after", "ends skip takes only \"after S\""},
        {"ad banner pays coins 5", "only rewarded pays"},
        {"ad rewarded pays coins", "pays needs a reward type and an amount"},
        {"ad rewarded pays coins many", "pays needs a reward type and an amount"},
        {"ad rewarded ready", "only placement:NAME can be made ready"},
        {"ad placements ready", "only placement:NAME can be made ready"},
        {"ad placement:video ready after x", "ready takes only \"after S\""},
    };
    for (const Case& c : cases) {
        Script script = ParseScript(c.line, "s");
        EXPECT_TRUE(script.commands.empty()) << "'" << c.line << "' was taken";
        // Fatal, since the first error is read right after it.
        ASSERT_EQ(script.errors.size(), 1u) << "'" << c.line << "'";
        EXPECT_EQ(script.errors[0].line, 1);
        EXPECT_NE(script.errors[0].message.find(c.reason), std::string::npos)
            << "'" << c.line << "' gave: " << script.errors[0].message;
    }
}

// Comments and blank lines yield nothing but still count, so the numbers match what an editor
// shows. Of the nine lines, 3, 7 and 9 become commands and 6 and 8 become errors; parsing goes on
// after a bad line.
TEST(CliScript, CommentsAndBlankLinesKeepLineNumbers) {
    const char* text =
        "# a session\n"
        "\n"
        "wait 0.25   # let the boot scene settle\n"
        "   \n"
        "#click Play\n"
        "jump 3\n"
        "set Coins 5\r\n"
        "frames x\n"
        "release";  // no newline at the end
    Script script = ParseScript(text, "play.script");
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(Describe(script.commands[0]), "wait 15 frames");
    EXPECT_EQ(script.commands[1].line, 7);
    EXPECT_EQ(script.commands[2].line, 9);
    EXPECT_EQ(Describe(script.commands[2]), "release");
    ASSERT_EQ(script.errors.size(), 2u) << "every bad line is reported, not only the first";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // formatted error begins with this text: script name, line number, then the message.
    EXPECT_EQ(FormatError(script, script.errors[0]).rfind("play.script:6: unknown command", 0), 0u)
        << FormatError(script, script.errors[0]);
    EXPECT_EQ(script.errors[1].line, 8);
}

// Such a script is valid and empty, neither an error nor a command that does nothing.
TEST(CliScript, EmptyOrCommentOnlyScriptHasNothingToDo) {
    for (const char* text : {"", "\n\n", "# nothing\n  # at all\n"}) {
        Script script = ParseScript(text, "s");
        EXPECT_TRUE(script.commands.empty()) << "'" << text << "'";
        EXPECT_TRUE(script.errors.empty()) << "'" << text << "'";
    }
}

// Any real fraction of a frame costs a whole one, so a wait is never cut short, but a tiny excess
// is ignored so that floating-point error can't add a frame.
TEST(CliScript, WaitsRoundUpToWholeFrames) {
    struct Case {
        double seconds;
        std::int64_t frames;
    };
    // 0.017 s is 1.02 frames and becomes 2, while 0.0166 s is 0.996 and becomes 1. The tolerance
    // lies between two rows: 1e-10 s is 6e-9 of a frame and counts as nothing, 1e-6 s is 6e-5 and
    // counts as a frame. Values such as 0.7 and 10.1 have no exact binary form, yet must give
    // exactly 42 and 606.
    const Case cases[] = {
        {0, 0},         {1e-10, 0}, {1e-6, 1},         {1.0 / 60, 1}, {0.0166, 1},
        {0.017, 2},     {0.1, 6},   {0.25, 15},        {0.3, 18},     {0.5, 30},
        {0.7, 42},      {1, 60},    {1.0 + 1e-10, 60}, {2.5, 150},    {10.1, 606},
        {3600, 216000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramesFor(c.seconds), c.frames) << c.seconds << " s";
    }
}

// A component that a script can call: it declares both an operation and the static slot through
// which an instance is found.
class Probe : public Behaviour {
  public:
    // Stays unset throughout the test, so the check relies on what the class declares, not on a
    // live instance.
    static inline Ref<Probe> instance;
    void Ping() {}
    static void Declare(Declaration<Probe>& d) { d.Op("Ping", &Probe::Ping).Slot(&instance); }
};

// Has the same operation as Probe but declares no slot, so the missing slot is the only reason a
// call to it can be refused.
class Unslotted : public Behaviour {
  public:
    void Ping() {}
    static void Declare(Declaration<Unslotted>& d) { d.Op("Ping", &Unslotted::Ping); }
};

// Parsing accepts any well-formed Class.op; whether the class, the operation and the slot exist is
// settled afterwards by CheckScript against a registry.
TEST(CliScript, CallsAreCheckedAgainstTheRegistry) {
    ComponentRegistry registry;
    registry.Register<Probe>("Probe");
    registry.Register<Unslotted>("Unslotted");
    Script script = ParseScript(
        "call Probe.Ping\n"
        "call Probe.Pong\n"
        "call Nobody.Ping\n"
        "frames x\n"
        "call Unslotted.Ping\n"
        "call Probe.Ping 3\n",
        "s");
    // Adds its findings to the script's own error list, so it has to run after parsing and before
    // the list is read.
    CheckScript(script, registry);
    struct Expected {
        int line;
        const char* reason;
    };
    const Expected expected[] = {
        {2, "Probe has no operation \"Pong\""},
        {3, "unknown class \"Nobody\""},
        {4, "frames needs"},
        {5, "Unslotted has no static slot"},
    };
    ASSERT_EQ(script.errors.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(script.errors[i].line, expected[i].line) << "errors come in line order";
        EXPECT_NE(script.errors[i].message.find(expected[i].reason), std::string::npos)
            << script.errors[i].message;
    }
}

}  // namespace
}  // namespace pb::cli
