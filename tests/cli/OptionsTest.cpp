// The command line of `pullback`: commands, options with their values in
// either spelling, and the mistakes that must stop it before anything runs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Options.h"

namespace pb::cli {
namespace {

using Args = std::vector<std::string>;

// Joins the arguments with single spaces for the failure messages, so a failing table row shows
// the command line it tried. The separator depends on whether the text so far is empty, which
// avoids a leading space; an empty list gives an empty text.
std::string Joined(const Args& args) {
    std::string s;
    for (const auto& a : args) {
        s += (s.empty() ? "" : " ") + a;
    }
    return s;
}

// Gives each value as the word after its option. ValuesAfterAnEqualsSign covers the other
// spelling.
TEST(CliOptions, RunTakesEveryOption) {
    CommandLine cl =
        ParseCommandLine({"run", "--content", "c", "--save", "s.sqlite", "--seed", "42", "--script",
                          "p.script", "--seconds", "2.5", "--trace", "t.jsonl"});
    // A fatal check, because after a refusal the fields below would only produce misleading
    // follow-up failures.
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.command, Command::Run);
    EXPECT_FALSE(cl.help);
    EXPECT_EQ(cl.run.contentDir, "c");
    EXPECT_EQ(cl.run.saveFile, "s.sqlite");
    // Has to be false here: --save is given, and the two options exclude each other.
    EXPECT_FALSE(cl.run.fresh);
    EXPECT_EQ(cl.run.seed, 42u);
    EXPECT_EQ(cl.run.scriptFile, "p.script");
    // The value is optional, so its presence must be established before it is dereferenced below.
    ASSERT_TRUE(cl.run.seconds.has_value());
    EXPECT_DOUBLE_EQ(*cl.run.seconds, 2.5);
    EXPECT_EQ(cl.run.traceFile, "t.jsonl");
}

// Repeats --ad in both spellings and expects one list in the order given. Order matters because a
// later setting can override an earlier one for the same target.
TEST(CliOptions, AdvertSettingsKeepTheirOrder) {
    CommandLine cl = ParseCommandLine({"run", "--ad", "rewarded nofill gone", "--ad=banner delay 2",
                                       "--ad", "placement:video ready after 1"});
    ASSERT_EQ(cl.error, "");
    // Must stop the test on a wrong count, since the lines below index up to element 2.
    ASSERT_EQ(cl.run.adSettings.size(), 3u);
    // The source keeps the whole setting as typed, while the text holds only the failure reason
    // that follows "nofill".
    EXPECT_EQ(cl.run.adSettings[0].source, "rewarded nofill gone");
    EXPECT_EQ(cl.run.adSettings[0].text, "gone");
    // This one came through "--ad=banner delay 2": everything after the equals sign, spaces
    // included, is one value.
    EXPECT_EQ(cl.run.adSettings[1].kind, AdKind::Banner);
    EXPECT_DOUBLE_EQ(cl.run.adSettings[1].seconds, 2);
    EXPECT_EQ(cl.run.adSettings[2].placement, "video");
    EXPECT_EQ(cl.run.adSettings[2].what, AdSetting::What::Ready);
    EXPECT_TRUE(ParseCommandLine({"run"}).run.adSettings.empty());
}

// Pins what a bare "run" means. The empty strings and the unset seconds let later code tell "not
// given" from a given value.
TEST(CliOptions, RunDefaults) {
    CommandLine cl = ParseCommandLine({"run"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.run.contentDir, "") << "empty means the build's content";
    EXPECT_EQ(cl.run.saveFile, "");
    EXPECT_FALSE(cl.run.fresh);
    EXPECT_EQ(cl.run.seed, 1u);
    EXPECT_EQ(cl.run.scriptFile, "");
    EXPECT_FALSE(cl.run.seconds.has_value()) << "5 s without a script is the runner's default";
    // The same value as an explicit "--trace=-", so leaving the option out and writing the dash
    // are equivalent.
    EXPECT_EQ(cl.run.traceFile, "-");
}

TEST(CliOptions, ValuesAfterAnEqualsSign) {
    CommandLine cl = ParseCommandLine(
        {"run", "--seed=7", "--fresh", "--trace=-", "--seconds=0", "--content=a=b"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.run.seed, 7u);
    EXPECT_TRUE(cl.run.fresh);
    EXPECT_EQ(cl.run.traceFile, "-");
    // Zero seconds is a real request and must not look like a missing option. The fallback of -1
    // makes the two differ: an unset value would read -1 here, not 0.
    EXPECT_EQ(cl.run.seconds.value_or(-1), 0.0);
    // The limit itself is accepted; 86400.5 is refused in MistakesAreRefused.
    EXPECT_EQ(ParseCommandLine({"run", "--seconds=86400"}).run.seconds.value_or(-1), 86400.0)
        << "one day of game time is the longest run";
    EXPECT_EQ(cl.run.contentDir, "a=b") << "only the first '=' splits";
}

// Asking for help is no mistake, so the error stays empty while the help flag is set. The command
// tells which text to show: Usage when no command was named, otherwise the named one, even when
// another option such as --fresh comes before -h.
TEST(CliOptions, HelpForEachCommand) {
    struct Case {
        Args args;
        Command command;
    };
    const Case cases[] = {
        {{"--help"}, Command::Usage},
        {{"-h"}, Command::Usage},
        {{"help"}, Command::Usage},
        {{"run", "--help"}, Command::Run},
        {{"run", "--fresh", "-h"}, Command::Run},
        {{"validate", "--help"}, Command::Validate},
        {{"autoplay", "--help"}, Command::Autoplay},
    };
    for (const Case& c : cases) {
        CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.error, "") << Joined(c.args);
        EXPECT_TRUE(cl.help) << Joined(c.args);
        EXPECT_EQ(cl.command, c.command) << Joined(c.args);
    }
}

// The directory goes into the command's own options, validate.contentDir, not into those of run.
TEST(CliOptions, ValidateTakesAContentDirectory) {
    CommandLine cl = ParseCommandLine({"validate", "--content", "somewhere"});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.command, Command::Validate);
    EXPECT_EQ(cl.validate.contentDir, "somewhere");
}

// The two parses cover the two modes separately, because --level and --all cannot be combined and
// each has options of its own: --out belongs to a single level, --table and --scripts to all of
// them.
TEST(CliOptions, AutoplayTakesALevelOrAll) {
    CommandLine one = ParseCommandLine({"autoplay", "--level", "7", "--seed=3", "--out", "s.txt",
                                        "--jobs", "2", "--content", "c"});
    ASSERT_EQ(one.error, "");
    EXPECT_EQ(one.command, Command::Autoplay);
    EXPECT_EQ(one.autoplay.level, 7);
    EXPECT_FALSE(one.autoplay.all);
    EXPECT_EQ(one.autoplay.seed, 3u);
    EXPECT_EQ(one.autoplay.out, "s.txt");
    EXPECT_EQ(one.autoplay.jobs, 2);
    EXPECT_EQ(one.autoplay.contentDir, "c");

    CommandLine all =
        ParseCommandLine({"autoplay", "--all", "--table", "--scripts", "d", "--max-shots", "12"});
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.autoplay.all);
    EXPECT_TRUE(all.autoplay.table);
    EXPECT_EQ(all.autoplay.scriptsDir, "d");
    EXPECT_EQ(all.autoplay.maxShots, 12);
    // Zero stands only for "not given": an explicit "--jobs 0" is refused in MistakesAreRefused,
    // so the two cannot be confused.
    EXPECT_EQ(all.autoplay.jobs, 0) << "one per core unless given";
}

// Each row is one faulty command line with the part of the message that identifies the mistake.
// Matching only a part leaves the rest of the wording free to change.
TEST(CliOptions, MistakesAreRefused) {
    struct Case {
        Args args;
        const char* reason;  // part of the message
    };
    // Some rows sit right at a limit. 18446744073709551616 is 2 to the 64th, one more than an
    // unsigned 64-bit seed can hold. 1e300 is a readable number, so it gets the message about the
    // limit, while -1 gets the one about needing a number. The --save and --fresh conflict appears
    // in both orders because it must not depend on which comes first.
    const Case cases[] = {
        {{}, "no command"},
        {{"play"}, "unknown command \"play\""},
        {{"run", "--speed", "2"}, "unknown option \"--speed\""},
        {{"run", "content"}, "unknown option \"content\""},
        {{"validate", "--fresh"}, "unknown option \"--fresh\" for validate"},
        {{"run", "--seed"}, "--seed needs a value"},
        {{"run", "--seed", "-1"}, "--seed needs a whole number"},
        {{"run", "--seed", "1.5"}, "--seed needs a whole number"},
        {{"run", "--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"run", "--seconds", "-1"}, "--seconds needs a number"},
        {{"run", "--seconds", "soon"}, "--seconds needs a number"},
        {{"run", "--seconds="}, "--seconds needs a value"},
        {{"run", "--seconds", "86400.5"}, "--seconds is at most 86400 (one day"},
        {{"run", "--seconds", "1e300"}, "--seconds is at most 86400"},
        {{"run", "--trace"}, "--trace needs a value"},
        {{"run", "--script"}, "--script needs a value"},
        {{"run", "--save"}, "--save needs a value"},
        {{"run", "--content"}, "--content needs a value"},
        {{"validate", "--content"}, "--content needs a value"},
        {{"run", "--fresh=yes"}, "--fresh takes no value"},
        {{"run", "--save", "s", "--fresh"}, "--save and --fresh exclude each other"},
        {{"run", "--fresh", "--save=s"}, "--save and --fresh exclude each other"},
        {{"--help", "run"}, "pullback run --help"},
        {{"autoplay"}, "either --level N or --all"},
        {{"autoplay", "--level", "2", "--all"}, "either --level N or --all"},
        {{"autoplay", "--level", "0"}, "--level needs a whole number from 1"},
        {{"autoplay", "--level", "two"}, "--level needs a whole number"},
        {{"autoplay", "--all", "--out", "f"}, "--out goes with --level"},
        {{"autoplay", "--level", "1", "--table"}, "--table and --scripts go with --all"},
        {{"autoplay", "--all", "--jobs", "0"}, "--jobs needs a whole number from 1"},
        {{"autoplay", "--all=yes"}, "--all takes no value"},
        {{"autoplay", "--fresh"}, "unknown option \"--fresh\" for autoplay"},
        {{"run", "--ad"}, "--ad needs a value"},
        {{"run", "--ad", "rewarded"}, "--ad \"rewarded\": an advert setting is"},
        {{"run", "--ad=video ready"}, "--ad \"video ready\": an advert setting is"},
    };
    for (const Case& c : cases) {
        CommandLine cl = ParseCommandLine(c.args);
        // An accepted command line also fails here: its error is empty, and no reason can be found
        // in an empty text.
        EXPECT_NE(cl.error.find(c.reason), std::string::npos)
            << "'" << Joined(c.args) << "' gave: '" << cl.error << "'";
    }
}

// Runs each word through both number readers. A word must be a number from its first character to
// its last, so "1 " and "1,5" fail although they begin with a digit.
TEST(CliOptions, NumbersMustBeWholeWords) {
    struct Case {
        const char* word;
        bool isDecimal;
        bool isInt32;
    };
    // The columns differ where the readers do. "+3" and "1e3" are decimals but not accepted as
    // integers, and 2147483648 is one more than the largest 32-bit value, so only the decimal
    // reader takes it.
    const Case cases[] = {
        {"0", true, true},          {"-12", true, true},         {"+3", true, false},
        {"2147483647", true, true}, {"2147483648", true, false}, {"1.5", true, false},
        {".5", true, false},        {"5.", true, false},         {"1e3", true, false},
        {"1E-3", true, false},      {"", false, false},          {" 1", false, false},
        {"1 ", false, false},       {"1e", false, false},        {"0x10", false, false},
        {"inf", false, false},      {"nan", false, false},       {"1,5", false, false},
        {"-", false, false},        {"e3", false, false},
    };
    for (const Case& c : cases) {
        // Fresh targets for each word; only the returned verdicts are compared, not the numbers
        // read.
        double d = 0;
        std::int32_t i = 0;
        EXPECT_EQ(ParseDecimal(c.word, d), c.isDecimal) << "'" << c.word << "'";
        EXPECT_EQ(ParseInt32(c.word, i), c.isInt32) << "'" << c.word << "'";
    }
}

// The help functions are given the default content directory and must print it, so a user can see
// which folder is used when --content is left out.
TEST(CliOptions, HelpTextsNameEveryOption) {
    const std::string run = RunHelp("/somewhere/content");
    for (const char* word : {"--content", "--save", "--fresh", "--seed", "--script", "--seconds",
                             "--trace", "--help", "/somewhere/content"}) {
        EXPECT_NE(run.find(word), std::string::npos) << word;
    }
    const std::string validate = ValidateHelp("/somewhere/content");
    // A shorter list than for run, since validate refuses run's options such as --fresh.
    for (const char* word : {"--content", "--help", "/somewhere/content"}) {
        EXPECT_NE(validate.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace pb::cli
