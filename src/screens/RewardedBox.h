#pragma once
// The key chest room: each key opens one of nine chests and counts its coins
// into the balance; after three openings a video offers three more keys.

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Image.h"

namespace pullback {

class RewardedBox : public pb::Behaviour {
public:
    static inline pb::Ref<RewardedBox> instance;
    static constexpr int kChests = 9;

    std::vector<pb::Ref<pb::SceneObject>> Keys;
    pb::Ref<pb::SceneObject> watchVideoBtn;
    pb::Ref<pb::SceneObject> playAgainBtn;
    std::vector<int> BoxValue;
    std::vector<int> GetValue;
    std::vector<pb::Ref<pb::Button>> LockChest;
    std::vector<pb::Ref<pb::Image>> UnLockChest;

    void Begin() override;
    void Btn_Click(int value);
    void Nothanks();
    void WatchVideo();
    void OnComplete();
    int openingsLeft() const { return boxCount; }
    bool counting() const { return getcoin != 0; }
    static void Declare(pb::Declaration<RewardedBox>& d);

private:
    void DrawValues();
    pb::Sequence CoinCounter();
    int getcoin = 0;
    int boxCount = 0;
};

}  // namespace pullback
