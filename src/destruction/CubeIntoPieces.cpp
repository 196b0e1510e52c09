// The small cubes are plain rigid bodies: no tag, never counted for completion.
#include "destruction/CubeIntoPieces.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "shooting/SoundManager.h"

namespace topple {

using platform::Vector3;

// Swaps this object for a grid of small loose cubes and pushes them outward once a "ballhit"
// collider enters its trigger. start() has to run before that, since createPiece() subtracts the
// cubesPivot it computes from each position.
CubeIntoPieces::CubeIntoPieces() {
    registerMethod("explode", &CubeIntoPieces::explode);
}

void CubeIntoPieces::start() {
    cubesPivot = Vector3(cubeSize * static_cast<float>(cubesInRow) * 0.5f);
}

void CubeIntoPieces::onTriggerEnter(platform::Collider& other) {
    if (other.gameObject().compareTag("ballhit")) explode();
}

void CubeIntoPieces::explode() {
    if (SoundManager::instance) SoundManager::instance->playHitSound();
    // The shift comes first because the pieces and the blast centre both read this position
    // afterwards.
    transform().setPosition(transform().position() + Vector3(0, 0, -1));
    gameObject().setActive(false);
    for (int x = 0; x < cubesInRow; ++x)
        for (int y = 0; y < cubesInRow; ++y)
            for (int z = 0; z < cubesInRow; ++z) createPiece(x, y, z);
    const Vector3 centre = transform().position();
    // Brings the new colliders to their set positions before the overlap query looks for them.
    // Other rigid bodies within the radius are pushed too.
    platform::Physics::syncTransforms();
    for (platform::Collider* collider : platform::Physics::overlapSphere(centre, explosionRadius))
        if (auto* body = collider->gameObject().getComponent<platform::Rigidbody>())
            body->addExplosionForce(explosionForce, centre, explosionRadius, explosionUpward);
}

void CubeIntoPieces::createPiece(int x, int y, int z) {
    platform::GameObject& piece = platform::SceneManager::createObject("piece");
    auto& mesh = piece.addComponent<platform::MeshRenderer>();
    mesh.setBox(Vector3(1.0f));
    if (auto* own = gameObject().getComponent<platform::MeshRenderer>()) mesh.material = own->material;
    piece.addComponent<platform::BoxCollider>(Vector3(1.0f));
    // Drawn anew for each piece and used for both spacing and size, so the grid is uneven: at x =
    // 2, s = 0.25 gives an offset of 0.5, s = 0.5 gives 1.0.
    const float s = platform::Random::range(0.22f, 0.51f);
    piece.transform().setPosition(transform().position() + s * Vector3(x, y, z) - cubesPivot);
    piece.transform().setLocalScale(Vector3(platform::Random::range(0.22f, 2.0f), s, s));
    // The mass ignores the drawn scale, so long and short pieces weigh the same.
    piece.addComponent<platform::Rigidbody>().setMass(cubeSize);
}

}  // namespace topple
