#pragma once
// How `pullback run` sets up its simulated advert services: the value of a
// `--ad` option, or what follows `ad` on a script line. One setting a time:
//
//   TARGET delay S                loads (placements: fills and refills) take S seconds
//   TARGET fill                   loads fill
//   TARGET nofill [MESSAGE]       loads fail with MESSAGE (default "no fill")
//   TARGET ends wait              a shown advert stays until `ad finish|skip|fail`
//   TARGET ends OUTCOME [after S] a shown advert ends by itself with finish, skip or
//                                 fail, S seconds after it opened (default 0)
//   rewarded pays TYPE AMOUNT     what a finished network video reports
//   placement:NAME ready [after S]  the placement fills, S seconds from now (default 0)
//
// TARGET is a kind of network advert (banner, interstitial, rewarded), one
// placement of the second service (placement:NAME), or `placements` for every
// placement not named. Network settings apply to loads and shows that start
// afterwards; any setting of a named placement starts its fill over.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/ads/SimulatedPlacementService.h"

namespace pb::cli {

struct AdSetting {
    enum class Target { Network, Placement, AllPlacements };
    enum class What { Delay, Fill, NoFill, Ends, Pays, Ready };

    Target target = Target::Network;
    AdKind kind = AdKind::Rewarded;  // Network
    std::string placement;           // Placement
    What what = What::Fill;
    double seconds = 0;                // Delay; Ends and Ready: after
    std::string text;                  // NoFill: the message; Pays: the reward type
    std::optional<AdOutcome> outcome;  // Ends: none waits for a script
    double amount = 0;                 // Pays
    std::string source;                // the words as given, for the trace
};

// The whole text must be one setting; otherwise `error` says what is wrong.
bool ParseAdSetting(std::string_view text, AdSetting& out, std::string& error);

// Which service a setting is for: "network" or "placements".
std::string_view AdSettingService(const AdSetting& setting);

void ApplyAdSetting(const AdSetting& setting, SimulatedAdNetwork& network,
                    SimulatedPlacementService& placements);

// The settings' part of the help text, indented for `pullback run --help`.
std::string AdSettingsHelp();

}  // namespace pb::cli
