// What the local ad service draws over the game: the banner at its edge of the screen and the
// full-screen house-advert video with its countdown and close control. Main thread only.
#pragma once

#include <vector>

namespace platform {

class AdService;
class GameObject;
class Image;
class Text;

class AdOverlay {
  public:
    AdOverlay();
    // Follows the service's state: banner shown or not, video open, countdown, close caption.
    void update(AdService& service);

  private:
    void build(AdService& service);

    GameObject* root_ = nullptr;
    GameObject* banner_ = nullptr;
    GameObject* video_ = nullptr;
    Text* countdown_ = nullptr;
    Text* close_ = nullptr;
    Text* headline_ = nullptr;
    Image* progress_ = nullptr;
    std::vector<GameObject*> blocks_;  // the advert's tower, which topples as the video runs
};

}  // namespace platform
