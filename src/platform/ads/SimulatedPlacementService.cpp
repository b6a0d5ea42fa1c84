/*
 * Runs placement adverts on game time: an entry in placements_ goes from filling to ready to on
 * screen and back to filling. Initialize, Configure and End start fills, Advance counts them down,
 * DoShow takes a ready entry, and End hands the result to that show's callback. At most one show
 * runs, held as an index in showing_ with its callback and timer beside it. Until Initialize has
 * run, no time counts and nothing is ready.
 */
#include "platform/ads/SimulatedPlacementService.h"

#include <cassert>
#include <utility>

namespace pb {

namespace {

// See SimulatedAdNetwork: summed frame times fall a hair short of a delay.
constexpr double kDueEpsilon = 1e-9;

ShowResult ResultOf(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finish:
            return ShowResult::Finished;
        case AdOutcome::Skip:
            return ShowResult::Skipped;
        case AdOutcome::Fail:
            return ShowResult::Failed;
    }
    return ShowResult::Failed;
}

std::string_view ResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Failed:
            return "failed";
    }
    return "?";
}

}  // namespace

void SimulatedPlacementService::Initialize(std::string_view gameId, bool testMode) {
    if (initialized_) {
        // A repeated call keeps the first id and mode and restarts no fill.
        Notify({"init ", gameId, ": already initialised"});
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    sinceInit_ = 0;
    Notify({"init ", gameId, testMode ? " test" : ""});
    // Placements configured before this call have not begun to fill, so their delays start here.
    for (Placement& placement : placements_) {
        StartFill(placement);
    }
}

bool SimulatedPlacementService::IsReady(std::string_view placement) const {
    if (!initialized_) {
        return false;
    }
    if (const Placement* known = Find(placement)) {
        return known->ready;
    }
    // A name with no entry has no timer of its own, so the time since Initialize stands in: with a
    // loadDelay of 0.5 it is ready once sinceInit_ reaches 0.5.
    return defaultConfig_.failure.empty() && sinceInit_ + kDueEpsilon >= defaultConfig_.loadDelay;
}

void SimulatedPlacementService::Configure(std::string_view placement, SimulatedAdConfig config) {
    assert(config.loadDelay >= 0 && config.showTime >= 0 && "negative advert delay");
    Placement& entry = FindOrAdd(placement);
    entry.config = std::move(config);
    entry.configured = true;
    // A fill started now would count down during the show, so the placement on screen is left for
    // End to refill with the new configuration.
    const bool onScreen = showing_ && &placements_[*showing_] == &entry;
    if (initialized_ && !onScreen) {
        StartFill(entry);
    }
}

void SimulatedPlacementService::ConfigureDefault(SimulatedAdConfig config) {
    assert(config.loadDelay >= 0 && config.showTime >= 0 && "negative advert delay");
    // Fills already counting keep their fillLeft, but names without an entry change at once: 0.6
    // seconds in, raising loadDelay from 0.5 to 2 makes them unready again.
    defaultConfig_ = std::move(config);
}

const SimulatedAdConfig& SimulatedPlacementService::Config(std::string_view placement) const {
    const Placement* known = Find(placement);
    return known != nullptr ? ConfigOf(*known) : defaultConfig_;
}

void SimulatedPlacementService::Advance(double dt) {
    assert(dt >= 0 && "negative frame time");
    ++advances_;
    if (!initialized_) {
        return;
    }
    sinceInit_ += dt;
    // Fills before the automatic ending, so the refill it starts counts from the next frame.
    for (Placement& placement : placements_) {
        if (placement.filling) {
            placement.fillLeft -= dt;
            // Ten steps of 0.1 taken from a delay of 1.0 leave about 1.4e-16, not 0; the epsilon
            // ends the fill on the tenth frame instead of the eleventh.
            if (placement.fillLeft <= kDueEpsilon) {
                FinishFill(placement);
            }
        }
    }
    // A show begun inside this Advance, say by the observer when a fill ends, carries the current
    // advances_ value and is not charged for this frame. One begun between frames carries an older
    // value by the next call and is counted then.
    if (showing_ && autoOutcome_ && showStartedAt_ != advances_) {
        showLeft_ -= dt;
        if (showLeft_ <= kDueEpsilon) {
            End(*autoOutcome_, true);
        }
    }
}

std::string_view SimulatedPlacementService::Showing() const {
    return showing_ ? std::string_view(placements_[*showing_].name) : std::string_view();
}

bool SimulatedPlacementService::Settle(AdOutcome outcome) {
    if (!showing_) {
        Notify({"settle ", AdOutcomeName(outcome), ": nothing on screen"});
        return false;
    }
    End(outcome, false);
    return true;
}

void SimulatedPlacementService::DoShow(std::string_view placement, ShowCallback onFinish) {
    // Nothing to show means no callback either: the asker simply sees no result.
    if (!IsReady(placement)) {
        Notify({"show ", placement, ": not ready"});
        return;
    }
    if (showing_) {
        Notify({"show ", placement, ": ", placements_[*showing_].name, " on screen"});
        return;
    }
    Placement& entry = FindOrAdd(placement);
    entry.ready = false;
    // An index, since a later FindOrAdd may grow the vector and move its entries.
    showing_ = static_cast<std::size_t>(&entry - placements_.data());
    onFinish_ = std::move(onFinish);
    const SimulatedAdConfig& config = ConfigOf(entry);
    // The ending is copied, so a Configure during the show cannot change it.
    autoOutcome_ = config.autoOutcome;
    showLeft_ = config.showTime;
    showStartedAt_ = advances_;
    Notify({"show ", placement});
}

const SimulatedPlacementService::Placement* SimulatedPlacementService::Find(
    std::string_view name) const {
    for (const Placement& placement : placements_) {
        if (placement.name == name) {
            return &placement;
        }
    }
    return nullptr;
}

SimulatedPlacementService::Placement& SimulatedPlacementService::FindOrAdd(std::string_view name) {
    for (Placement& placement : placements_) {
        if (placement.name == name) {
            return placement;
        }
    }
    // A placement first named by a show is ready by the default configuration.
    const bool ready = IsReady(name);
    Placement& added = placements_.emplace_back();
    added.name = name;
    added.ready = ready;
    return added;
}

const SimulatedAdConfig& SimulatedPlacementService::ConfigOf(const Placement& placement) const {
    return placement.configured ? placement.config : defaultConfig_;
}

void SimulatedPlacementService::StartFill(Placement& placement) {
    placement.ready = false;
    placement.filling = true;
    placement.fillLeft = ConfigOf(placement).loadDelay;
}

void SimulatedPlacementService::FinishFill(Placement& placement) {
    placement.filling = false;
    const std::string& failure = ConfigOf(placement).failure;
    if (failure.empty()) {
        placement.ready = true;
        Notify({placement.name, " ready"});
    } else {
        // No retry: the placement stays empty until it is configured again.
        Notify({placement.name, " fill failed: ", failure});
    }
}

// Callers must have checked that showing_ holds a value. The show's state is cleared and its
// callback moved out before anything is called, so a callback that starts another show finds the
// screen free and its new onFinish_ survives.
void SimulatedPlacementService::End(AdOutcome outcome, bool automatic) {
    Placement& placement = placements_[*showing_];
    showing_.reset();
    ShowCallback onFinish = std::move(onFinish_);
    onFinish_ = nullptr;
    // Refilling before the callback means it finds this placement unready even with a zero
    // loadDelay.
    StartFill(placement);
    const ShowResult result = ResultOf(outcome);
    Notify({automatic ? "auto " : "settle ", AdOutcomeName(outcome)});
    Notify({placement.name, " ", ResultName(result)});
    // Last: the callback may show again or configure placements.
    if (onFinish) {
        onFinish(result);
    }
}

void SimulatedPlacementService::Notify(std::initializer_list<std::string_view> parts) const {
    if (!observer_) {
        return;
    }
    std::string what;
    for (std::string_view part : parts) {
        what += part;
    }
    // The view lasts only for this call, so an observer must copy what it keeps.
    observer_(kServiceName, what);
}

}  // namespace pb
