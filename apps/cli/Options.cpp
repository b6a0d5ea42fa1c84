/*
 * Turns the words of a command line into a CommandLine and builds the help texts. ParseCommandLine
 * picks a parser by the first word; that parser pulls options one at a time from a Words cursor
 * and stores their values in its command's part of the CommandLine. Cursor and parser share
 * cl.error: once a message is in it, Next returns false, so parsing ends at the first mistake.
 * Rules about two options together wait until the loop is over, so the order of the words does not
 * matter to them. The number readers take a whole word or nothing.
 */
#include "Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Script.h"

namespace pb::cli {

namespace {

// Reads the word with std::from_chars, which skips no spaces and takes no leading plus sign. `out`
// is written only on success, so a default already in it survives a bad word.
template <class Int>
bool ParseWhole(std::string_view word, Int& out) {
    // A default-made string_view has a null data pointer; leaving here keeps it away from
    // from_chars.
    if (word.empty()) {
        return false;
    }
    Int value{};
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // ec reports a word without a number or a value outside Int's range; ptr short of the end
    // means leftover characters. "12x" yields 12 but stops at the x, so it is refused, and
    // "4294967296" is refused for a 32-bit Int through ec.
    if (ec != std::errc{} || ptr != end) {
        return false;
    }
    out = value;
    return true;
}

// isdigit is undefined for negative values, which a plain char can hold for bytes above 127, hence
// the cast.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// [+-]? digits [. digits]? ([eE] [+-]? digits)?  - nothing strtod would take beyond that
// (no hex, no inf/nan, no leading spaces).
bool IsPlainDecimal(std::string_view w) {
    // One cursor for the whole check; each step below moves it past the part it recognises and
    // leaves it in place otherwise.
    std::size_t i = 0;
    // Moves i past a run of digits and tells whether there was at least one. It changes the shared
    // i, so the calls must follow the order of the grammar.
    auto digits = [&] {
        std::size_t start = i;
        while (i < w.size() && IsDigit(w[i])) {
            ++i;
        }
        return i > start;
    };
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        ++i;
    }
    bool whole = digits();
    bool fraction = false;
    if (i < w.size() && w[i] == '.') {
        ++i;
        fraction = digits();
    }
    // Either side of the point may be missing, but not both: ".5" and "5." pass, while ".", "+"
    // and an empty word end here.
    if (!whole && !fraction) {
        return false;
    }
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
            ++i;
        }
        // Once an e is read, the exponent needs digits: "1e3" passes, "1e" and "1e+" do not.
        if (!digits()) {
            return false;
        }
    }
    // Leftover characters fail here: "0x10" stops at the x with i at 1 of 4.
    return i == w.size();
}

// Walks the words of one command, handing out option values.
class Words {
  public:
    // `start` is the index of the first word to hand out; the parsers pass 1 because word 0 is the
    // command's name.
    Words(const std::vector<std::string>& args, std::size_t start, std::string& error)
        : args_(args), at_(start), error_(error) {}

    // Gives the next option, with its value if that was joined by '='. Returns false at the end of
    // the words or as soon as the shared error is set, which is how a mistake in the caller's loop
    // body ends the loop.
    bool Next(std::string& option, std::optional<std::string>& inlineValue) {
        if (at_ >= args_.size() || !error_.empty()) {
            return false;
        }
        const std::string& word = args_[at_++];
        auto eq = word.find('=');
        // Only words that begin with two dashes are split, and only at the first '=': "--ad=a=b"
        // becomes "--ad" with the value "a=b".
        if (word.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
        } else {
            option = word;
            // The caller reuses one optional for all words. Without the reset, the 7 of "--seed=7"
            // would also be taken as the value of a following "--save FILE".
            inlineValue.reset();
        }
        return true;
    }
    // Fetches the value of the option Next has just given, so it must be called before the next
    // Next. On false the error is already set, and the caller should not use `out`.
    bool Value(const std::string& option, std::optional<std::string>& inlineValue,
               std::string& out) {
        if (inlineValue) {
            out = *inlineValue;
        } else if (at_ < args_.size()) {
            // The next word is taken whatever it looks like, which lets "--trace -" work; it also
            // means that "--save --fresh" names a file "--fresh".
            out = args_[at_++];
        } else {
            error_ = option + " needs a value";
            return false;
        }
        // Catches both "--seed=" and an empty word given as the value, so an accepted value has at
        // least one character.
        if (out.empty()) {
            error_ = option + " needs a value";
            return false;
        }
        return true;
    }

  private:
    // Held by reference, like the error below: both must outlive this object.
    const std::vector<std::string>& args_;
    std::size_t at_;
    std::string& error_;
};

// Fills cl.run. A repeated option overwrites the earlier value, except --ad, which adds to a list.
void ParseRun(const std::vector<std::string>& args, CommandLine& cl) {
    Words words(args, 1, cl.error);
    std::string option, value;
    std::optional<std::string> inlineValue;
    bool saveGiven = false;
    while (words.Next(option, inlineValue)) {
        if (option == "--help" || option == "-h") {
            // The loop goes on after --help, so a later unknown option still sets cl.error next to
            // cl.help.
            cl.help = true;
        } else if (option == "--fresh") {
            // A flag never calls Value, so a value joined by '=' has to be refused here; otherwise
            // "--fresh=no" would switch it on.
            if (inlineValue) {
                cl.error = "--fresh takes no value";
            }
            cl.run.fresh = true;
        } else if (option == "--content") {
            if (words.Value(option, inlineValue, value)) {
                cl.run.contentDir = value;
            }
        } else if (option == "--save") {
            if (words.Value(option, inlineValue, value)) {
                cl.run.saveFile = value;
                saveGiven = true;
            }
        } else if (option == "--seed") {
            // The number is read only if Value succeeded. For "--seed=" the && keeps the "needs a
            // value" message from being replaced by this one.
            if (words.Value(option, inlineValue, value) && !ParseUint64(value, cl.run.seed)) {
                cl.error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" +
                           value + "\"";
            }
        } else if (option == "--script") {
            if (words.Value(option, inlineValue, value)) {
                cl.run.scriptFile = value;
            }
        } else if (option == "--seconds") {
            double seconds = 0;
            if (words.Value(option, inlineValue, value)) {
                // The sign is checked here because ParseDecimal takes negative numbers: "-0.5"
                // reads well but is refused, while "0" is allowed.
                if (!ParseDecimal(value, seconds) || seconds < 0) {
                    cl.error =
                        "--seconds needs a number of seconds, 0 or more, not \"" + value + "\"";
                } else if (seconds > kMaxSeconds) {
                    cl.error =
                        "--seconds is at most 86400 (one day of game time), not \"" + value + "\"";
                } else {
                    // Set only when the option is given, so an explicit 0 stays distinct from no
                    // --seconds.
                    cl.run.seconds = seconds;
                }
            }
        } else if (option == "--ad") {
            std::string problem;
            // A new setting for each --ad, so nothing carries over from the one before and it can
            // be moved into the list.
            AdSetting setting;
            if (words.Value(option, inlineValue, value)) {
                if (ParseAdSetting(value, setting, problem)) {
                    cl.run.adSettings.push_back(std::move(setting));
                } else {
                    cl.error = "--ad \"" + value + "\": " + problem;
                }
            }
        } else if (option == "--trace") {
            if (words.Value(option, inlineValue, value)) {
                cl.run.traceFile = value;
            }
        } else {
            cl.error = "unknown option \"" + option + "\" for run";
        }
    }
    // Checked after the loop so that both orders of the two options are caught, and only without
    // an earlier error, whose message would be lost.
    if (cl.error.empty() && saveGiven && cl.run.fresh) {
        cl.error = "--save and --fresh exclude each other";
    }
}

// Same loop as ParseRun, with the content directory as the one option that takes a value.
void ParseValidate(const std::vector<std::string>& args, CommandLine& cl) {
    Words words(args, 1, cl.error);
    std::string option, value;
    std::optional<std::string> inlineValue;
    while (words.Next(option, inlineValue)) {
        if (option == "--help" || option == "-h") {
            cl.help = true;
        } else if (option == "--content") {
            if (words.Value(option, inlineValue, value)) {
                cl.validate.contentDir = value;
            }
        } else {
            cl.error = "unknown option \"" + option + "\" for validate";
        }
    }
}

// A whole number from `low` to `high`, or an error naming the option.
void ParseBounded(const std::string& option, const std::string& value, int low, int high, int& out,
                  std::string& error) {
    std::int32_t n = 0;
    // The || order matters: n is compared only after a successful read. Both bounds are allowed,
    // so with 1 to 256 the words "1" and "256" pass and "0" and "257" do not.
    if (!ParseInt32(value, n) || n < low || n > high) {
        error = option + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not \"" + value + "\"";
        return;
    }
    // Reached only with a value in range; on an error the caller's field keeps what it had.
    out = n;
}

// Fills cl.autoplay, then checks which options may go together.
void ParseAutoplay(const std::vector<std::string>& args, CommandLine& cl) {
    Words words(args, 1, cl.error);
    std::string option, value;
    std::optional<std::string> inlineValue;
    AutoplayOptions& a = cl.autoplay;
    // a.out starts as "-", so its value cannot tell an explicit "--out -" from no --out; this flag
    // can.
    bool outGiven = false;
    while (words.Next(option, inlineValue)) {
        // Shared by the options without a value. It captures by reference, so it sees the current
        // option and inline value. The target is set even when a value is refused, but the error
        // then ends the loop.
        auto flag = [&](bool& target) {
            if (inlineValue) {
                cl.error = option + " takes no value";
            }
            target = true;
        };
        if (option == "--help" || option == "-h") {
            cl.help = true;
        } else if (option == "--all") {
            flag(a.all);
        } else if (option == "--table") {
            flag(a.table);
        } else if (option == "--content") {
            if (words.Value(option, inlineValue, value)) {
                a.contentDir = value;
            }
        } else if (option == "--level") {
            if (words.Value(option, inlineValue, value)) {
                // The range starts at 1, which keeps 0 free to mean "not given" in the check after
                // the loop.
                ParseBounded(option, value, 1, 9999, a.level, cl.error);
            }
        } else if (option == "--seed") {
            if (words.Value(option, inlineValue, value) && !ParseUint64(value, a.seed)) {
                cl.error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" +
                           value + "\"";
            }
        } else if (option == "--out") {
            if (words.Value(option, inlineValue, value)) {
                a.out = value;
                outGiven = true;
            }
        } else if (option == "--scripts") {
            if (words.Value(option, inlineValue, value)) {
                a.scriptsDir = value;
            }
        } else if (option == "--jobs") {
            if (words.Value(option, inlineValue, value)) {
                // 0 is refused here too; the default of one process per core is reached by leaving
                // the option out.
                ParseBounded(option, value, 1, 256, a.jobs, cl.error);
            }
        } else if (option == "--max-shots") {
            if (words.Value(option, inlineValue, value)) {
                ParseBounded(option, value, 1, 100, a.maxShots, cl.error);
            }
        } else {
            cl.error = "unknown option \"" + option + "\" for autoplay";
        }
    }
    // Leaves before the checks on combinations, so "autoplay --help" is not blamed for lacking a
    // level, and an earlier error keeps its message.
    if (!cl.error.empty() || cl.help) {
        return;
    }
    // True when both or neither were given. With --all and --level 3 it compares true with true;
    // with no option it compares false with false. Past this branch exactly one of them is set,
    // which the next two rely on.
    if (a.all == (a.level != 0)) {
        cl.error = "autoplay needs either --level N or --all";
    } else if (a.all && outGiven) {
        // A single output file cannot be combined with --all, whose scripts go to a directory, one
        // for each level.
        cl.error = "--out goes with --level; with --all use --scripts DIR";
    } else if (!a.all && (a.table || !a.scriptsDir.empty())) {
        cl.error = "--table and --scripts go with --all";
    }
}

}  // namespace

// These three differ only in range and sign: "-5" is refused by the unsigned reader, and
// "3000000000" fits 64 bits but not ParseInt32. All refuse "+5", which ParseDecimal accepts.
bool ParseInt64(std::string_view word, std::int64_t& out) { return ParseWhole(word, out); }
bool ParseUint64(std::string_view word, std::uint64_t& out) { return ParseWhole(word, out); }
bool ParseInt32(std::string_view word, std::int32_t& out) { return ParseWhole(word, out); }

// Checks the form first and only then converts, because strtod alone would also take hex, "inf",
// "nan" and leading spaces.
bool ParseDecimal(std::string_view word, double& out) {
    if (!IsPlainDecimal(word)) {
        return false;
    }
    // strtod needs a terminated string; the program never changes its locale from "C".
    std::string text(word);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, and the value must be finite: "1e999" has a
    // valid form but overflows to infinity, so it is refused.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// The result carries any error as text instead of throwing it. `command` is set before its parser
// runs, so it names the right command even when help or an error comes back.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    if (args.empty()) {
        cl.error = "no command given";
        return cl;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        // `command` stays Usage here, which selects the general help. Further words add an error
        // but leave the help flag set.
        cl.help = true;
        if (args.size() > 1) {
            cl.error = "--help takes no further words; try \"pullback run --help\"";
        }
    } else if (first == "run") {
        cl.command = Command::Run;
        ParseRun(args, cl);
    } else if (first == "validate") {
        cl.command = Command::Validate;
        ParseValidate(args, cl);
    } else if (first == "autoplay") {
        cl.command = Command::Autoplay;
        ParseAutoplay(args, cl);
    } else {
        // Here too `command` stays Usage; only the error tells this case from a plain request for
        // help.
        cl.error = "unknown command \"" + first + "\"";
    }
    return cl;
}

std::string UsageText() {
    return "usage: pullback <command> [options]\n"
           "\n"
           "commands:\n"
           "  run       boot scene 0 and run frames at 60 Hz, optionally driven by a script,\n"
           "            writing a trace of events as JSON lines\n"
           "  validate  load every scene and template and report what is wrong\n"
           "  autoplay  let the player bot find shots that finish a level, printed as a\n"
           "            script for run\n"
           "\n"
           "\"pullback COMMAND --help\" describes the options of each command.\n";
}

// Joins fixed text around the default directory and the advert settings. The limits are typed in
// by hand: 5184000 frames are 86400 s at 60 frames a second. A changed limit, default or option
// must be changed here as well.
std::string RunHelp(std::string_view defaultContent) {
    std::string text =
        "usage: pullback run [--content DIR] [--save FILE | --fresh] [--seed N]\n"
        "                    [--script FILE] [--seconds S] [--trace FILE|-]\n"
        "                    [--ad SETTING]...\n"
        "\n"
        "Boots scene 0 and runs frames of exactly 1/60 s.\n"
        "\n"
        "options:\n"
        "  --content DIR   the scenes and templates (default: ";
    text += defaultContent;
    text +=
        ")\n"
        "  --save FILE     the progress store file (default: the user's data directory,\n"
        "                  $XDG_DATA_HOME/pullback/progress.sqlite)\n"
        "  --fresh         start from an empty store kept in memory; nothing is saved\n"
        "  --seed N        seed of the game's random numbers (default 1)\n"
        "  --script FILE   input to play, one command a line (see below)\n"
        "  --seconds S     game seconds to run in all: without a script 5 unless given;\n"
        "                  with a script, frames go on after it until S if S is given;\n"
        "                  at most 86400 (one day)\n"
        "  --trace FILE|-  where the trace goes; - is standard output (default -)\n"
        "  --ad SETTING    set up the simulated advert services before scene 0 starts\n"
        "                  (one setting each time; see \"advert settings\" below)\n"
        "  --help          this text\n"
        "\n"
        "script commands (# starts a comment, blank lines are ignored):\n"
        "  wait S               advance S seconds in whole frames (the fewest frames n\n"
        "                       with n/60 >= S); at most 86400\n"
        "  frames N             advance N frames; at most 5184000\n"
        "  call Class.op [ARG]  call an operation on the class's static slot; ARG is an\n"
        "                       integer if it reads as one, else text (the rest of the line)\n"
        "  click NAME           click the first active object named NAME with a Button\n"
        "  press X Y            finger down at pixel X Y (y up) on the active touch area\n"
        "  move X Y             finger moves to pixel X Y\n"
        "  release              finger up\n"
        "  tap NAME             a world press on the first active object named NAME\n"
        "  set KEY VALUE        write a saved integer\n"
        "  ad finish|skip|fail  settle the advert that is showing (a network advert first)\n"
        "  ad reward            the network video on screen reports its reward and stays\n"
        "                       (a second report in the same showing)\n"
        "  ad click [banner]    tap through the network advert on screen, or the banner\n"
        "  ad SETTING           change an advert setting from here on (see below)\n"
        "Input commands take effect in the next frame: follow them with wait or frames.\n"
        "The whole script is checked before anything runs.\n"
        "\n"
        "advert settings (--ad SETTING, or a script's ad SETTING):\n";
    // The settings are described by the advert code's own help text, so this list is not repeated
    // here.
    text += AdSettingsHelp();
    text +=
        "Unless set, every advert fills 0.5 s after it is asked for and a shown one\n"
        "waits for the script.\n"
        "\n"
        "trace: one JSON object per line, keys in this order: t (game seconds, to 0.0001),\n"
        "f (frame; 0 before the first), type, then by type:\n"
        "  scene  index, name             a scene was loaded (scene 0 comes first)\n"
        "  set    key, value              a saved integer changed (new key or new value)\n"
        "  ui     path, active            an interface object was shown or hidden\n"
        "  text   path, text              a label's text changed\n"
        "  sound  name, what              a sound \"start\"ed or \"stop\"ped\n"
        "  log    level, text             a log line; level \"info\" or \"error\"\n"
        "  ad     service, what           an advert service (\"network\", \"placements\") acted\n"
        "  spawn  template, position      a copy was made of a template; position [x, y, z]\n"
        "  zone   name, tag               the car entered a trigger zone\n"
        "  end    store, flags, car       always last: store {key: value}, flags {checkstart,\n"
        "                                 checkOver, checkComplete}, car {position, velocity}\n"
        "                                 or null without an active object tagged Car\n"
        "Positions and velocities are rounded to 0.0001.\n"
        "\n"
        "exit status: 0 done; 1 scene 0 did not load; 2 bad command line, script, trace\n"
        "file or content directory.\n";
    return text;
}

std::string ValidateHelp(std::string_view defaultContent) {
    std::string text =
        "usage: pullback validate [--content DIR]\n"
        "\n"
        "Loads scenes 0, 1 and 2 with their templates without starting them, and prints\n"
        "every mistake as \"file: /json/pointer: message\".\n"
        "\n"
        "options:\n"
        "  --content DIR   the scenes and templates (default: ";
    text += defaultContent;
    text +=
        ")\n"
        "  --help          this text\n"
        "\n"
        "exit status: 0 all is well; 1 mistakes found; 2 bad command line or no such\n"
        "content directory.\n";
    return text;
}

}  // namespace pb::cli

namespace pb::cli {

// The defaults shown for --seed and --max-shots repeat the initial values in AutoplayOptions, and
// "one per core" stands for its jobs value 0; keep them in step.
std::string AutoplayHelp(std::string_view defaultContent) {
    std::string text =
        "usage: pullback autoplay --level N [--out FILE|-] [--content DIR] [--seed N]\n"
        "                         [--jobs J] [--max-shots S]\n"
        "       pullback autoplay --all [--table] [--scripts DIR] [--content DIR] [--seed N]\n"
        "                         [--jobs J] [--max-shots S]\n"
        "\n"
        "The player bot plays a level of the game scene from \"Play\" with touches only:\n"
        "press, drag down, let go, and a press and release that stops the car before a\n"
        "hazard it sees ahead. It reads the scene as a front end would (the car, the\n"
        "zones along the road, the hazards' cycles) and tries candidate shots in copies\n"
        "of the running game, following the best ones until one sequence reaches the\n"
        "finish without a revive. The script it prints replays that run with\n"
        "\"pullback run --fresh --seed N --script FILE\". It starts from the save of a\n"
        "player who has finished the tutorial and reached level N (two set lines before\n"
        "the boot scene reads them); nothing else writes a saved key or calls the game.\n"
        "\n"
        "options:\n"
        "  --level N       the level to play, counted from 1\n"
        "  --all           every level of the catalogue, in parallel\n"
        "  --out FILE|-    where the script goes (default -, standard output)\n"
        "  --scripts DIR   with --all: write each level's script to DIR/level-NN.txt\n"
        "  --table         with --all: print the levels table (level, road, shots, game\n"
        "                  seconds) as Markdown instead of a line per level\n"
        "  --content DIR   the scenes and templates (default: ";
    text += defaultContent;
    text +=
        ")\n"
        "  --seed N        seed of the game's random numbers (default 1)\n"
        "  --jobs J        processes at once (default: one per core)\n"
        "  --max-shots S   give up on sequences longer than S shots (default 16)\n"
        "  --help          this text\n"
        "\n"
        "A shot is one launch; the stopping presses between shots are not counted.\n"
        "\n"
        "exit status: 0 every level asked for was finished; 1 one was not (named on\n"
        "standard error); 2 bad command line, content directory or level number.\n";
    return text;
}

}  // namespace pb::cli
