/*
 * Turns one advert setting, written as words, into an AdSetting and applies it to one of two
 * simulated advert services. ParseAdSetting eats the text from the front: the target first, then
 * the setting, then whatever that setting allows. ApplyAdSetting reads the target's current
 * configuration, changes the fields the setting names and hands it back, so settings given one
 * after another add up. A reward is no part of that configuration and goes straight to the
 * network.
 */
#include "AdSettings.h"

#include <vector>

#include "Options.h"
#include "Words.h"

namespace pb::cli {

namespace {

// Replaces rest with what follows the word, so the order of the calls is the order of the words in
// the text.
std::string_view TakeWord(std::string_view& rest) { return FirstWord(Trim(rest), rest); }

// A NaN would fail the comparison too. A negative number is already in out when this returns
// false; ParseAdSetting can afford that because it fills a local setting.
bool Seconds(std::string_view word, double& out) { return ParseDecimal(word, out) && out >= 0; }

// "[after S]", or nothing.
bool After(std::string_view rest, double& seconds, std::string& error, std::string_view what) {
    if (rest.empty()) {
        // Without the optional words the time is zero: "ends finish" ends the advert as soon as it
        // has opened.
        seconds = 0;
        return true;
    }
    std::string_view word = TakeWord(rest);
    // The tests must run left to right: the number is taken only once "after" has matched, and the
    // last test sees what follows the number. "after 2" gives 2, "after 2 x" is refused.
    if (word == "after" && Seconds(TakeWord(rest), seconds) && rest.empty()) {
        return true;
    }
    error = std::string(what) + " takes only \"after S\" (S seconds, 0 or more) after it";
    return false;
}

std::string Usage() {
    return "an advert setting is TARGET SETTING: TARGET banner, interstitial, rewarded, "
           "placements or placement:NAME; SETTING delay S, fill, nofill [MESSAGE], ends wait, "
           "ends finish|skip|fail [after S], pays TYPE AMOUNT (rewarded), ready [after S] "
           "(placement:NAME)";
}

}  // namespace

bool ParseAdSetting(std::string_view text, AdSetting& out, std::string& error) {
    // Filled here and moved to out only at the end, so a refused text leaves the caller's setting
    // as it was.
    AdSetting s;
    std::string_view rest = Trim(text);
    s.source = rest;
    const std::string_view target = TakeWord(rest);
    if (target == "banner" || target == "interstitial" || target == "rewarded") {
        s.target = AdSetting::Target::Network;
        s.kind = target == "banner"         ? AdKind::Banner
                 : target == "interstitial" ? AdKind::Interstitial
                                            : AdKind::Rewarded;
    } else if (target == "placements") {
        s.target = AdSetting::Target::AllPlacements;
    } else if (target.rfind("placement:", 0) == 0 && target.size() > 10) {
        s.target = AdSetting::Target::Placement;
        // "placement:" is 10 characters long and the condition asks for more than that, so the
        // name is never empty: "placement:video" gives "video".
        s.placement = target.substr(10);
    } else {
        error = Usage();
        return false;
    }
    const std::string_view what = TakeWord(rest);
    if (what == "delay") {
        s.what = AdSetting::What::Delay;
        if (!Seconds(TakeWord(rest), s.seconds) || !rest.empty()) {
            error = "delay needs one number of seconds, 0 or more";
            return false;
        }
    } else if (what == "fill") {
        s.what = AdSetting::What::Fill;
        if (!rest.empty()) {
            error = "fill takes nothing after it";
            return false;
        }
    } else if (what == "nofill") {
        s.what = AdSetting::What::NoFill;
        // The message is the whole remainder, not one word, so it may contain spaces.
        s.text = rest.empty() ? std::string_view("no fill") : rest;
    } else if (what == "ends") {
        s.what = AdSetting::What::Ends;
        const std::string_view how = TakeWord(rest);
        if (how == "wait" && rest.empty()) {
            s.outcome.reset();
        } else if (auto outcome = ParseAdOutcome(how)) {
            s.outcome = outcome;
            // The joined string is a temporary that lives until After returns, and After copies it
            // into error, so passing it as a view is fine.
            if (!After(rest, s.seconds, error, "ends " + std::string(how))) {
                return false;
            }
        } else {
            error = "ends needs wait, or finish, skip or fail with an optional \"after S\"";
            return false;
        }
    } else if (what == "pays") {
        s.what = AdSetting::What::Pays;
        s.text = TakeWord(rest);
        // Both tests are needed: kind starts out as Rewarded and stays so for placement targets,
        // so "placements pays coins 5" would pass a test of the kind alone.
        if (s.target != AdSetting::Target::Network || s.kind != AdKind::Rewarded) {
            error = "only rewarded pays";
            return false;
        }
        if (s.text.empty() || !ParseDecimal(TakeWord(rest), s.amount) || !rest.empty()) {
            error = "pays needs a reward type and an amount";
            return false;
        }
    } else if (what == "ready") {
        s.what = AdSetting::What::Ready;
        if (s.target != AdSetting::Target::Placement) {
            error = "only placement:NAME can be made ready";
            return false;
        }
        if (!After(rest, s.seconds, error, "ready")) {
            return false;
        }
    } else {
        error = Usage();
        return false;
    }
    out = std::move(s);
    return true;
}

// A named placement and the default for all placements belong to the same service, so only the
// Network target needs telling apart.
std::string_view AdSettingService(const AdSetting& setting) {
    return setting.target == AdSetting::Target::Network ? SimulatedAdNetwork::kServiceName
                                                        : SimulatedPlacementService::kServiceName;
}

// Works on a copy of the configuration and puts it back whole. After "banner delay 2", a "banner
// nofill" sets the failure and still keeps the 2 seconds.
void ApplyAdSetting(const AdSetting& s, SimulatedAdNetwork& network,
                    SimulatedPlacementService& placements) {
    // Returns before any Configure call, so a new reward leaves loads and shows alone. The Pays
    // case further down only completes the switch.
    if (s.what == AdSetting::What::Pays) {
        network.SetReward(s.text, s.amount);
        return;
    }
    SimulatedAdConfig config;
    switch (s.target) {
        case AdSetting::Target::Network:
            config = network.Config(s.kind);
            break;
        case AdSetting::Target::Placement:
            config = placements.Config(s.placement);
            break;
        case AdSetting::Target::AllPlacements:
            config = placements.DefaultConfig();
            break;
    }
    switch (s.what) {
        case AdSetting::What::Delay:
            config.loadDelay = s.seconds;
            break;
        case AdSetting::What::Fill:
            config.failure.clear();
            break;
        case AdSetting::What::NoFill:
            config.failure = s.text;
            break;
        case AdSetting::What::Ends:
            config.autoOutcome = s.outcome;
            // For "ends wait" the parser leaves seconds at 0 and outcome empty, so a show time
            // from an earlier setting is cleared as well.
            config.showTime = s.seconds;
            break;
        case AdSetting::What::Ready:
            // An earlier "nofill" must go, or the placement would still fail when its delay is
            // over.
            config.failure.clear();
            config.loadDelay = s.seconds;
            break;
        case AdSetting::What::Pays:
            break;
    }
    switch (s.target) {
        case AdSetting::Target::Network:
            network.Configure(s.kind, std::move(config));
            break;
        case AdSetting::Target::Placement:
            placements.Configure(s.placement, std::move(config));
            break;
        case AdSetting::Target::AllPlacements:
            placements.ConfigureDefault(std::move(config));
            break;
    }
}

// Describes the grammar that ParseAdSetting accepts, as Usage does in short; a new setting has to
// be added to all three. The 0.5 seconds and "coins 10" are literal text, so a change of either
// default must be copied here by hand.
std::string AdSettingsHelp() {
    return "  TARGET delay S                 its loads take S seconds (placements: to fill,\n"
           "                                 and to refill after each show; default 0.5)\n"
           "  TARGET fill                    its loads fill (the default)\n"
           "  TARGET nofill [MESSAGE]        its loads fail with MESSAGE (default \"no fill\")\n"
           "  TARGET ends wait               a shown advert waits for `ad finish|skip|fail`\n"
           "                                 (the default)\n"
           "  TARGET ends finish|skip|fail [after S]\n"
           "                                 a shown advert ends so by itself, S seconds after\n"
           "                                 it opened\n"
           "  rewarded pays TYPE AMOUNT      what a finished network video reports (coins 10)\n"
           "  placement:NAME ready [after S] the placement fills S seconds from now\n"
           "TARGET: banner, interstitial or rewarded (the advert network's kinds),\n"
           "placement:NAME (one placement of the second service, e.g. placement:video or\n"
           "placement:rewardedVideo), placements (every placement not named).\n"
           "Network settings apply to loads and shows that start afterwards; any setting of\n"
           "a named placement starts its fill over.\n";
}

}  // namespace pb::cli
