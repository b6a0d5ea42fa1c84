#pragma once
// The interface hub of a play scene: holds every panel, prompt and label,
// writes the balance defaults, drives the progress slider and handles the
// buttons that lead back to play. The four reward flags say which feature
// asked for the rewarded video being shown.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace pullback {

class UI_Handler : public pb::Behaviour {
  public:
    static inline pb::Ref<UI_Handler> instance;

    pb::Ref<pb::SceneObject> startPanel;
    pb::Ref<pb::SceneObject> gamePanel;
    pb::Ref<pb::SceneObject> failPanel;
    pb::Ref<pb::SceneObject> completepanel;
    pb::Ref<pb::SceneObject> chestboxpanel;
    pb::Ref<pb::SceneObject> Shoppanel;
    pb::Ref<pb::SceneObject> revivepanel;
    pb::Ref<pb::SceneObject> spinpanel;
    pb::Ref<pb::SceneObject> perfecttext;
    pb::Ref<pb::SceneObject> tutorialFirsttext;
    pb::Ref<pb::SceneObject> tutorialtouchtext;
    pb::Ref<pb::SceneObject> tutorialtext;
    pb::Ref<pb::SceneObject> tutorialstoptext;
    pb::Ref<pb::SceneObject> keyShow;
    pb::Ref<pb::Text> cointext;
    pb::Ref<pb::Text> startext;
    pb::Ref<pb::Text> keytext;
    pb::Ref<pb::Text> pulltext;
    pb::Ref<pb::Text> stoptext;
    pb::Ref<pb::Slider> slider;
    bool clickSpin = false;
    bool clickAdCoin = false;
    bool clickRevive = false;
    bool clickKey = false;

    void Init() override;
    void Begin() override;
    void Tick() override;
    void Btn_Click(const std::string& name);
    void time_remuse();
    static void Declare(pb::Declaration<UI_Handler>& d);

  private:
    void getEndPoint();
    pb::Ref<pb::SceneObject> endPoint;
    pb::Ref<pb::SceneObject> player;
};

}  // namespace pullback
