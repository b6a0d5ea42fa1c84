#pragma once
// The key chest room: each key opens one of nine chests and counts its coins
// into the balance; after three openings a video offers three more keys.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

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
    // Closing the room mid-count pays the rest of that chest at once.
    void Deactivate() override;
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
    void AddCoins(int n) const;
    void EndCount();
    void FinishCountNow();
    int getcoin = 0;
    int boxCount = 0;
    int counted = 0;  // coins of the running count paid so far
};

}  // namespace pullback
