// The C interface the page calls. The module holds one game; the page creates
// it, restores the saved values, boots it and then drives it frame by frame.
// Pointers returned here stay valid until the next call that runs a frame;
// the page reads them through views over the module's memory.

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include <emscripten/emscripten.h>

#include "PackedContent.h"
#include "WebGame.h"
#include "boot/GameManager.h"
#include "boot/Tags.h"
#include "platform/core/SceneObject.h"
#include "platform/effects/SoundSource.h"
#include "platform/physics/PhysicsBody.h"

namespace {

// The module's one game, made by pb_create.
std::unique_ptr<pb::web::WebGame> game;
float carState[7];
float objectState[4];
float soundState[5];
const pb::SoundSource* lastSound = nullptr;

}  // namespace

extern "C" {

// `seed` is a whole number below 2^53 (a JavaScript number).
EMSCRIPTEN_KEEPALIVE void pb_create(double seed) {
    game.reset();
    game = std::make_unique<pb::web::WebGame>(static_cast<std::uint64_t>(seed),
                                              pb::web::kPackedContentDir, pb::web::GameHooks{},
                                              pb::web::PackedContent());
}

EMSCRIPTEN_KEEPALIVE void pb_store_restore(const char* key, int value) {
    game->store().Restore(key, value);
}

EMSCRIPTEN_KEEPALIVE int pb_boot() { return game->Boot() ? 1 : 0; }
// The page's game stands still behind a full-screen advert.
EMSCRIPTEN_KEEPALIVE void pb_frame(double dt) { game->PageFrame(dt); }

EMSCRIPTEN_KEEPALIVE void pb_pointer(int kind, float x, float y) {
    if (kind >= 0 && kind <= 3) {
        game->Pointer(static_cast<pb::web::PointerKind>(kind), {x, y});
    }
}
EMSCRIPTEN_KEEPALIVE void pb_tap(float x, float y) { game->TapScreen({x, y}); }
EMSCRIPTEN_KEEPALIVE int pb_click(int index, int generation) {
    return game->Click(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(generation))
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE int pb_ad_showing() { return game->AdvertShowing() ? 1 : 0; }
// 0 finish, 1 skip, 2 fail.
EMSCRIPTEN_KEEPALIVE int pb_ad_settle(int outcome) {
    if (outcome < 0 || outcome > 2) {
        return 0;
    }
    return game->SettleAdvert(static_cast<pb::AdOutcome>(outcome)) ? 1 : 0;
}

// 0 none, 1 interstitial, 2 rewarded video, 3 a placement's video.
EMSCRIPTEN_KEEPALIVE int pb_ad_screen() { return static_cast<int>(game->ShowingScreen()); }
// 0 none, 1 at the bottom, 2 at the top.
EMSCRIPTEN_KEEPALIVE int pb_ad_banner() { return game->BannerShown(); }
// target: 0 banner, 1 interstitial, 2 rewarded, 3 placements; mode: 0 fill,
// 1 no fill, 2 load failure, 3 failure while showing.
EMSCRIPTEN_KEEPALIVE int pb_ad_configure(int target, int mode) {
    if (target < 0 || target > 3 || mode < 0 || mode > 3) {
        return 0;
    }
    game->ConfigureAds(static_cast<pb::web::AdTarget>(target), static_cast<pb::web::AdMode>(mode));
    return 1;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* pb_events() { return game->events().records(); }
EMSCRIPTEN_KEEPALIVE int pb_event_count() { return game->events().count(); }
EMSCRIPTEN_KEEPALIVE const char* pb_event_texts() { return game->events().texts(); }
EMSCRIPTEN_KEEPALIVE const float* pb_shatters() { return game->events().shatters(); }
EMSCRIPTEN_KEEPALIVE void pb_events_clear() { game->events().Clear(); }

EMSCRIPTEN_KEEPALIVE const float* pb_view() { return game->render().view(); }
EMSCRIPTEN_KEEPALIVE const float* pb_meshes() { return game->render().meshes(); }
EMSCRIPTEN_KEEPALIVE int pb_mesh_count() { return game->render().meshCount(); }
EMSCRIPTEN_KEEPALIVE const float* pb_effects() { return game->render().effects(); }
EMSCRIPTEN_KEEPALIVE int pb_effect_count() { return game->render().effectCount(); }

EMSCRIPTEN_KEEPALIVE const char* pb_ui_tree() { return game->ui().Describe().c_str(); }
EMSCRIPTEN_KEEPALIVE int pb_ui_rebuilt() { return game->ui().rebuilt() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const float* pb_ui_values() { return game->ui().values(); }
EMSCRIPTEN_KEEPALIVE int pb_ui_count() { return game->ui().count(); }

EMSCRIPTEN_KEEPALIVE int pb_store_take_change() { return game->store().TakeChange() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* pb_store_values() { return game->store().values().c_str(); }
EMSCRIPTEN_KEEPALIVE void pb_flush() { game->Flush(); }

// What a sound event's player plays: has it, volume, pitch, loop, clip length.
// The sound is named by its event (object handle and the name in the event
// texts); pb_sound_clip and pb_sound_synth then give its clip's name and hint.
EMSCRIPTEN_KEEPALIVE const float* pb_sound(int index, int generation, int textOffset,
                                           int textLength) {
    std::fill(std::begin(soundState), std::end(soundState), 0.0f);
    lastSound = nullptr;
    const auto& events = game->events();
    if (textOffset < 0 || textLength < 0 || textOffset + textLength > events.textSize()) {
        return soundState;
    }
    std::string_view name(events.texts() + textOffset, static_cast<std::size_t>(textLength));
    for (const auto& object : game->world().objects()) {
        const pb::Handle h = object->handle();
        if (static_cast<int>(h.index) != index || static_cast<int>(h.generation) != generation) {
            continue;
        }
        for (const auto& c : object->components()) {
            const auto* s = dynamic_cast<const pb::SoundSource*>(c.get());
            if (s != nullptr && s->displayName() == name) {
                lastSound = s;
                float values[] = {1, s->volume, s->pitch, s->loop ? 1.0f : 0.0f, s->clip.length};
                std::copy(std::begin(values), std::end(values), soundState);
                return soundState;
            }
        }
    }
    return soundState;
}
EMSCRIPTEN_KEEPALIVE const char* pb_sound_clip() {
    return lastSound != nullptr ? lastSound->clip.name.c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const char* pb_sound_synth() {
    return lastSound != nullptr ? lastSound->clip.synth.c_str() : "";
}

// For the page's test hook.
EMSCRIPTEN_KEEPALIVE int pb_scene_index() { return game->world().sceneIndex(); }
EMSCRIPTEN_KEEPALIVE int pb_run_flags() {
    using pullback::GameManager;
    return (GameManager::checkstart ? 1 : 0) | (GameManager::checkOver ? 2 : 0) |
           (GameManager::checkComplete ? 4 : 0);
}
// Has car, position xyz, velocity xyz.
EMSCRIPTEN_KEEPALIVE const float* pb_car() {
    carState[0] = 0;
    if (const pb::SceneObject* car = game->world().FindWithTag(pullback::tags::Car)) {
        pb::Vec3 p = car->position();
        pb::Vec3 v;
        if (const auto* body = car->Get<pb::PhysicsBody>()) {
            v = body->velocity;
        }
        float values[] = {1, p.x, p.y, p.z, v.x, v.y, v.z};
        std::copy(std::begin(values), std::end(values), carState);
    }
    return carState;
}
// Position of the first active object of that name: has it, xyz.
EMSCRIPTEN_KEEPALIVE const float* pb_object_position(const char* name) {
    float* out = objectState;
    out[0] = 0;
    if (const pb::SceneObject* o = game->world().Find(name)) {
        pb::Vec3 p = o->position();
        out[0] = 1;
        out[1] = p.x;
        out[2] = p.y;
        out[3] = p.z;
    }
    return objectState;
}

}  // extern "C"
