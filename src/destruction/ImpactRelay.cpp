// The relay's frame: mode switch, throwing, the chunk impact while the shot flag is up, recoil, look.
#include "destruction/ImpactRelay.h"

#include <cmath>

#include "level/LevelSession.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/LifeTimer.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Gui.h"
#include "platform/render/MeshRenderer.h"

namespace topple {

using platform::Input;
using platform::Vector3;

void ImpactRelay::start() {
    const platform::Vector2 pointer = Input::mousePosition();
    m_v3MousePosition = Vector3(pointer, 0);
    m_bRaycastFound = false;
    m_fRecoilTimer = 0;
    if (Weapon) {
        m_v3InitialWeaponPos = Weapon->localPosition();
        m_qInitialWeaponRot = Weapon->localRotation();
    }
}

void ImpactRelay::setWeaponVisible(bool visible) {
    if (!Weapon) return;
    if (auto* mesh = Weapon->gameObject().getComponent<platform::MeshRenderer>()) mesh->setEnabled(visible);
}

void ImpactRelay::update() {
    // The keyboard toggles are a developer's tools: in a player's game W would silently stop
    // balls breaking anything, and space would throw objects.
    const bool developer = platform::Application::isDevelopmentBuild();
    if (developer && Input::getKeyDown("W"))
        ShootMode = ShootMode == Mode::ExplodeRaycast ? Mode::ShootObjects : Mode::ExplodeRaycast;
    if (ModeNotice) ModeNotice->setActive(ShootMode == Mode::ShootObjects);

    if (ObjectToShoot && ShootMode == Mode::ShootObjects) {
        setWeaponVisible(false);
        if (developer && Input::getKeyDown("Space")) {
            platform::GameObject& thrown = platform::SceneManager::instantiate(*ObjectToShoot);
            thrown.transform().setPosition(transform().position());
            thrown.transform().setLocalScale(Vector3(ObjectScale));
            thrown.setActive(true);
            if (auto* body = thrown.getComponent<platform::Rigidbody>()) {
                body->setMass(ObjectMass);
                body->setSolverIterations(255);
                body->addForce(transform().forward() * InitialObjectSpeed,
                               platform::ForceMode::VelocityChange);
            }
            thrown.addComponent<platform::LifeTimer>().lifetime = ObjectLife;
        }
    }

    if (ShootMode == Mode::ExplodeRaycast) {
        // The shot flag: up for 0.1 s after a ball touched a piece.
        const bool bShot = session && session->shotFlag();
        setWeaponVisible(true);
        if (bShot) {
            m_fRecoilTimer = RecoilDuration;
            if (!AudioWeaponShot.empty())
                platform::AudioSource::playClipAtPoint(AudioWeaponShot, transform().position(),
                                                       WeaponShotVolume);
        }
        m_bRaycastFound = false;
        const platform::Ray sights{transform().position(), transform().forward()};
        // What lies in the sights matters while the shot flag is up (it is what breaks) and to a
        // crosshair whose two tints differ; in every other frame a ray's answer would go unused.
        // The relay brings the physics world up to date with what was moved by hand once a frame
        // all the same, since that decides the order the world sees things in.
        platform::Physics::syncTransforms();
        platform::Chunk* chunk = nullptr;
        if (bShot || HUDColorNormal != HUDColorRaycast) chunk = platform::Fracture::chunkRaycast(sights);
        if (chunk) {
            m_bRaycastFound = true;
            if (bShot)
                platform::Fracture::chunkImpact(*chunk, session->impactPoint(), ExplosionForce,
                                                ExplosionRadius, true, ExplosionMode,
                                                LooseForce < 0 ? std::nullopt : std::optional(LooseForce));
        }
    }

    if (m_fRecoilTimer > 0) {
        if (Weapon) {
            const float share = m_fRecoilTimer / RecoilDuration;
            Weapon->setLocalPosition(m_v3InitialWeaponPos + Vector3(0, 0, -share * RecoilIntensity));
            Weapon->setLocalRotation(
                m_qInitialWeaponRot *
                glm::angleAxis(glm::radians(RecoilIntensity * share * 360.0f * 0.1f), Vector3(1, 0, 0)));
        }
        m_fRecoilTimer -= platform::Time::deltaTime();
    } else if (Weapon) {
        Weapon->setLocalPosition(m_v3InitialWeaponPos);
        Weapon->setLocalRotation(m_qInitialWeaponRot);
    }

    const platform::Vector2 pointer = Input::mousePosition();
    if (Input::getMouseButton(0) && !Input::getMouseButtonDown(0)) {
        const float dx = pointer.x - m_v3MousePosition.x;
        const float dy = pointer.y - m_v3MousePosition.y;
        transform().rotate(Vector3(1, 0, 0), -dy * MouseSpeed, platform::Space::Self);
        transform().rotate(Vector3(0, 1, 0), dx * MouseSpeed, platform::Space::World);
    }
    m_v3MousePosition = Vector3(pointer, 0);
}

ImpactRelay::Square ImpactRelay::crosshair(int screenWidth, int screenHeight) const {
    // std::lrint rounds halves to even under the default rounding mode.
    const int h = static_cast<int>(std::lrint(HUDSize * static_cast<float>(screenWidth) * 0.5f));
    return {screenWidth / 2 - h, screenHeight / 2 - h, 2 * h};
}

void ImpactRelay::onInterface() {
    if (ShootMode != Mode::ExplodeRaycast || !platform::Gui::active()) return;
    const Square sq = crosshair(platform::Screen::width(), platform::Screen::height());
    const platform::Color tint = m_bRaycastFound ? HUDColorRaycast : HUDColorNormal;
    if (tint.a <= 0) return;
    // Screen pixels with the origin at the bottom left, like the pointer.
    const platform::Vector2 min(static_cast<float>(sq.x), static_cast<float>(sq.y));
    const platform::Vector2 max = min + platform::Vector2(static_cast<float>(sq.side));
    const platform::Vector2 mid = (min + max) * 0.5f;
    platform::Gui::rect(min, max, tint, 2.0f);
    platform::Gui::line({min.x, mid.y}, {max.x, mid.y}, tint, 2.0f);
    platform::Gui::line({mid.x, min.y}, {mid.x, max.y}, tint, 2.0f);
}

}  // namespace topple
