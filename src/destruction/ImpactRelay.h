// Breaks the struck building at the ball's recorded point while the shot flag is up
// (ExplodeRaycast), or throws objects with the space key (ShootObjects); W switches the mode.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace topple {

class LevelSession;

class ImpactRelay : public platform::Cloneable<ImpactRelay> {
  public:
    enum class Mode { ShootObjects = 0, ExplodeRaycast = 1 };

    // The play whose shot flag and impact point it follows; handed over by the scene.
    LevelSession* session = nullptr;

    Mode ShootMode = Mode::ExplodeRaycast;
    float MouseSpeed = 0.3f;
    std::string HUDTexture;  // the crosshair picture; drawn as lines when empty
    float HUDSize = 0.03f;
    platform::Color HUDColorNormal{0, 0, 0, 0};
    platform::Color HUDColorRaycast{0, 0, 0, 0};
    platform::Transform* Weapon = nullptr;
    platform::AudioClip AudioWeaponShot;
    float WeaponShotVolume = 1.0f;
    // The blast: set by the scene, then once by the difficulty curve as the stage is placed.
    float ExplosionForce = 1.0f;
    float ExplosionRadius = 0.4f;
    // How ExplosionForce pushes: an impulse (N·s, heavy chunks barely move) or a change of speed
    // (m/s, every freed chunk is thrown clear alike).
    platform::ForceMode ExplosionMode = platform::ForceMode::Impulse;
    // What loose rubble within the blast is pushed with; negative: ExplosionForce, like the rest.
    float LooseForce = -1.0f;
    float RecoilDuration = 0.2f;
    float RecoilIntensity = 0.05f;
    platform::GameObject* ObjectToShoot = nullptr;
    // Shown while the relay throws objects instead of breaking buildings, so that a developer
    // who pressed W knows why balls break nothing.
    platform::GameObject* ModeNotice = nullptr;
    float InitialObjectSpeed = 1.0f;
    float ObjectScale = 1.0f;
    float ObjectMass = 1.0f;
    float ObjectLife = 10.0f;

    void start() override;
    void update() override;
    void onInterface() override;

    // The crosshair square in screen pixels for a screen of that size: corner and side.
    struct Square {
        int x, y, side;
    };
    Square crosshair(int screenWidth, int screenHeight) const;
    // Whether the sights met a chunk, in the frames they are looked through: while the shot flag
    // is up, and in every frame when the crosshair's two tints differ.
    bool raycastFound() const { return m_bRaycastFound; }

  private:
    void setWeaponVisible(bool visible);

    platform::Vector3 m_v3MousePosition{0.0f};
    bool m_bRaycastFound = false;
    float m_fRecoilTimer = 0;
    platform::Vector3 m_v3InitialWeaponPos{0.0f};
    platform::Quaternion m_qInitialWeaponRot{1, 0, 0, 0};
};

}  // namespace topple
