/*
 * Plays keyed tracks onto an object's image fill, local position, scale and rotation. Going live
 * starts the clock and writes the first pose at once; after that each FrameUpdate steps the clock,
 * writes the pose and lets Listen decide whether the component stays in the world's frames. A pose
 * can be held back while the object is far, and is then written when it comes near or stops being
 * live. Apply writes kept values again over stretches where no track changes, and otherwise
 * samples every track and works out the next such stretch.
 */
#include "platform/effects/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/content/Declaration.h"
#include "platform/core/SameBits.h"
#include "platform/core/SameText.h"
#include "platform/ui/Image.h"

namespace pb {

void AnimationKey::Declare(RecordDeclaration<AnimationKey>& d) {
    d.Field("time", &AnimationKey::time, "seconds from the start")
        .Field("value", &AnimationKey::value, "[v] or [x, y, z]");
}

void AnimationTrack::Declare(RecordDeclaration<AnimationTrack>& d) {
    d.Field("property", &AnimationTrack::property,
            "fillAmount, localPosition, localScale or localEuler")
        .Field("keys", &AnimationTrack::keys, "keys in time order");
}

// Takes the last key of each track as its latest, so it relies on keys in time order. Tracks
// ending at 1.5 and 2 give 2; no keys at all give 0.
double Animation::length() const {
    double end = 0;
    for (const auto& t : tracks) {
        if (!t.keys.empty()) {
            end = std::max(end, static_cast<double>(t.keys.back().time));
        }
    }
    return end;
}

void Animation::Validate(std::vector<std::string>& problems) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& t = tracks[i];
        std::string where = "tracks/" + std::to_string(i);
        std::size_t width = t.property == "fillAmount" ? 1 : 3;
        if (t.property != "fillAmount" && t.property != "localPosition" &&
            t.property != "localScale" && t.property != "localEuler") {
            problems.push_back(where + ": unknown property \"" + t.property + "\"");
            // The number of values a key needs depends on the property, so the keys of an unknown
            // one are not checked.
            continue;
        }
        if (t.keys.empty()) {
            problems.push_back(where + ": a track needs at least one key");
        }
        for (std::size_t k = 0; k < t.keys.size(); ++k) {
            if (t.keys[k].value.size() != width) {
                problems.push_back(where + "/keys/" + std::to_string(k) + ": value needs " +
                                   std::to_string(width) + " number(s)");
            }
            // Equal times pass: two keys at one time make the value jump there.
            if (k > 0 && t.keys[k].time < t.keys[k - 1].time) {
                problems.push_back(where + "/keys/" + std::to_string(k) + ": keys out of order");
            }
        }
    }
}

// The world's updater list holds a plain pointer to this component, so it must leave before it
// goes.
void Animation::OnDetach() { LeaveFrames(world()); }

void Animation::Listen() {
    // A held pose keeps the component in the frames even after the clock has stopped, since a
    // later Step has to write it.
    const bool wanted = clock_.playing() || held_;
    if (wanted == inFrames()) {
        return;
    }
    if (wanted) {
        JoinFramesInPlace(*this);
    } else {
        LeaveFrames(world());
    }
}

void Animation::OnLive() {
    held_ = false;
    clock_.Start(world().frame());
    Apply();
    Listen();
}

// A pose held back while far is written now, as no later frame will do it. Clearing held_ before
// Listen is what lets the component leave the frames.
void Animation::OnUnlive() {
    clock_.Stop();
    if (held_) {
        held_ = false;
        Apply();
    }
    Listen();
}

void Animation::FrameUpdate(double dt) {
    Step(dt);
    Listen();
}

void Animation::Step(double dt) {
    // Time runs from the moment it became live.
    if (!live() || !clock_.Advance(dt, world().frame())) {
        if (held_ && live() && !world().IsFar(object())) {
            held_ = false;
            Apply();  // stopped while far
        }
        return;
    }
    const double end = Know().end;
    if (clock_.Reached(end)) {
        // A length of 0 cannot be wrapped around, so such an animation stops even when loop is
        // set.
        if (loop && end > 0) {
            clock_.Loop(end);
        } else {
            clock_.StopAt(end);
        }
    }
    // Decided after the clock has moved, so time runs on while far: an object far from second 1 to
    // second 4 takes the pose of second 4 when it returns, not that of second 1.
    held_ = holdWhenFar && world().IsFar(object());
    if (!held_) {
        Apply();
    }
}

Animation::Property Animation::PropertyOf(std::string_view name) {
    if (SameText(name, "fillAmount")) {
        return Property::FillAmount;
    }
    if (SameText(name, "localPosition")) {
        return Property::LocalPosition;
    }
    if (SameText(name, "localScale")) {
        return Property::LocalScale;
    }
    if (SameText(name, "localEuler")) {
        return Property::LocalEuler;
    }
    return Property::Other;
}

void Animation::KnowAgain() {
    kept_.list = tracks;
    kept_.end = length();
    // A track beyond kKeptTracks has no slot for its still value, so a longer list counts as out
    // of order and is sampled every time.
    kept_.inOrder = tracks.size() <= kKeptTracks;
    kept_.count = std::min(tracks.size(), kKeptTracks);
    // From 1 to 0 is an empty stretch: no time passes both tests in Apply, so the next call
    // samples.
    kept_.stillFrom = 1;
    kept_.stillTo = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& keys = tracks[i].keys;
        for (std::size_t k = 1; k < keys.size(); ++k) {
            // Written so that a time that is not a number counts as out of order.
            if (!(keys[k - 1].time <= keys[k].time)) {
                kept_.inOrder = false;
            }
        }
        if (i < kKeptTracks) {
            kept_.tracks[i] = KeptTrack{};
            kept_.tracks[i].property = PropertyOf(tracks[i].property);
            kept_.tracks[i].writes = !keys.empty();
        }
    }
}

namespace {
// Value of a track at time t, linear between keys, held past the ends. The
// search for t's keys starts at `from`, which is 0 or a key not past t in a
// track whose keys are in time order: the same keys as a search from 0.
// Returns whether the value is the same for every time from the segment's
// key up to the next key (forever past the last one): two keys of one
// value, each finite, give `from + 0`, whatever the fraction of the way.
bool Sample(const AnimationTrack& track, double t, float* out, std::size_t width,
            std::size_t& segment) {
    const auto& keys = track.keys;
    // The remembered key serves only if it is not past t. When a loop takes time back to the
    // start, the search begins at 0 again.
    std::size_t i = segment < keys.size() && keys[segment].time <= t ? segment : 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) {
        ++i;
    }
    segment = i;
    const AnimationKey& a = keys[i];
    const AnimationKey& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
    double span = b.time - a.time;
    // Keys at 1 and 3 with values 10 and 20 give, at t = 1.5, f = 0.5 / 2 = 0.25 and so 12.5. Past
    // the last key both ends are the same key, the span is 0 and its value holds.
    float f = span > 0 ? static_cast<float>((t - a.time) / span) : 0.0f;
    // Before the first key the fraction is negative; clamping it gives the first key's value.
    f = Clamp01(f);
    const float* from = a.value.data();
    const float* to = b.value.data();
    const std::size_t n = std::min({width, a.value.size(), b.value.size()});
    bool still = a.time <= t;  // before the first key the time does count
    for (std::size_t k = 0; k < n; ++k) {
        out[k] = from[k] + (to[k] - from[k]) * f;
        still = still && std::isfinite(from[k]) && SameBits(from[k], to[k]);
    }
    return still;
}
}  // namespace

void Animation::Apply() {
    Know();
    const double t = clock_.elapsed();
    // The end is left out because the next key takes over there. With one track still from 1 to 3
    // and another from 2 to 5, times from 2 up to but not including 3 reuse the kept values.
    if (t >= kept_.stillFrom && t < kept_.stillTo) {
        ApplyStill();
    } else {
        SampleAll(t);
    }
}

// What SampleAll wrote at the start of the still stretch, written again.
void Animation::ApplyStill() {
    SceneObject& o = object();
    for (std::size_t i = 0; i < kept_.count; ++i) {
        const KeptTrack& k = kept_.tracks[i];
        if (!k.writes) {
            continue;
        }
        switch (k.property) {
            case Property::FillAmount:
                if (auto* image = o.Get<Image>()) {
                    image->fillAmount = k.still.x;
                }
                break;
            case Property::LocalPosition:
                o.SetLocalPosition(k.still);
                break;
            case Property::LocalScale:
                o.SetLocalScale(k.still);
                break;
            case Property::LocalEuler:
                // The turn is kept as a quaternion, which spares the conversion from Euler angles.
                o.SetLocalRotation(k.stillTurn);
                break;
            case Property::Other:
                break;
        }
    }
}

void Animation::SampleAll(double t) {
    SceneObject& o = object();
    double stillFrom = -std::numeric_limits<double>::infinity();
    double stillTo = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& track = tracks[i];
        if (track.keys.empty()) {
            continue;
        }
        const bool kept = i < kKeptTracks;
        const Property property = kept ? kept_.tracks[i].property : PropertyOf(track.property);
        std::size_t start = 0;
        // Without key order a remembered key could hide an earlier stop of the search, so those
        // tracks start from 0 each time.
        std::size_t& segment = kept && kept_.inOrder ? kept_.tracks[i].segment : start;
        const std::size_t width = property == Property::FillAmount ? 1 : 3;
        float v[3] = {0, 0, 0};
        if (Sample(track, t, v, width, segment)) {
            const auto& keys = track.keys;
            // The latest start and the earliest end over the tracks bound the stretch in which all
            // of them are still.
            stillFrom = std::max(stillFrom, static_cast<double>(keys[segment].time));
            if (segment + 1 < keys.size()) {
                stillTo = std::min(stillTo, static_cast<double>(keys[segment + 1].time));
            }
        } else {
            // One moving track is enough: later tracks can only lower this end, so no time from 0
            // up falls inside the stretch.
            stillTo = 0;
        }
        const Vec3 value{v[0], v[1], v[2]};
        if (kept) {
            kept_.tracks[i].still = value;
        }
        if (property == Property::FillAmount) {
            if (auto* image = o.Get<Image>()) {
                image->fillAmount = value.x;
            }
        } else if (property == Property::LocalPosition) {
            o.SetLocalPosition(value);
        } else if (property == Property::LocalScale) {
            o.SetLocalScale(value);
        } else if (property == Property::LocalEuler) {
            const Quat turn = Quat::FromEuler(value);
            if (kept) {
                kept_.tracks[i].stillTurn = turn;
            }
            o.SetLocalRotation(turn);
        }
    }
    const bool still = kept_.inOrder && stillFrom < stillTo;
    kept_.stillFrom = still ? stillFrom : 1;
    kept_.stillTo = still ? stillTo : 0;
}

void Animation::Declare(Declaration<Animation>& d) {
    d.Field("tracks", &Animation::tracks, "properties animated over time")
        .Field("loop", &Animation::loop, "starts again at the end")
        .Field("holdWhenFar", &Animation::holdWhenFar,
               "keeps time but holds the pose while far from the focus: for what only shows");
}

}  // namespace pb
