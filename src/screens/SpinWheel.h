#pragma once
// The prize wheel: a spin turns it two or three whole turns plus a drawn
// number of segments along an easing curve picked at random, and the
// pointer (SpinArrow) pays the segment it stops on. After a spin a watched
// video makes it ready for one more.

#include <vector>

#include "platform/content/EasingCurve.h"
#include "platform/core/Behaviour.h"

namespace pullback {

class SpinWheel : public pb::Behaviour {
  public:
    static inline pb::Ref<SpinWheel> instance;

    std::vector<int> prize;
    std::vector<pb::EasingCurve> animationCurves;
    bool spinning = false;
    bool rotateStop = false;
    int itemNumber = 0;
    pb::Ref<pb::SceneObject> spinBtn;
    pb::Ref<pb::SceneObject> SpinAgainBtn;
    pb::Ref<pb::SceneObject> coinAnim;

    void Activate() override;
    void Begin() override;
    void Spin();
    void OnSpinAgain();
    void OnCompleteVideo();
    // Hides the spin panel (its close button).
    void ClosePanel();

    float angle() const { return anglePerItem; }
    int turns() const { return randomTime; }
    int segments() const { return static_cast<int>(prize.size()); }

    static void Declare(pb::Declaration<SpinWheel>& d);
    void Validate(std::vector<std::string>& problems) const override;

  private:
    void MakeReady();
    pb::Sequence SpinTheWheel(double time, float maxAngle);
    float anglePerItem = 0;
    int randomTime = 0;
};

}  // namespace pullback
