/*
 * Fires one shot in a level and prints what followed, for a person to read, since the test body
 * sets no expectations of its own. Environment variables choose the stage and the aim point at
 * depth -128; unset ones fall back to 22, 16 and 2. After the release it steps 120 frames,
 * reporting the first frame with the shot flag set and the first with a kinematic ball, then
 * counts the chunks still attached.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "destruction/ImpactRelay.h"
#include "destruction/checkTrigger.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/Fracture.h"
#include "platform/physics/Physics.h"
#include "support/LevelRun.h"
using namespace topple;
TEST(Diag, Shot) {
    int stage = std::atoi(std::getenv("STAGE") ? std::getenv("STAGE") : "22");
    float x = std::atof(std::getenv("TX") ? std::getenv("TX") : "16"), y = std::atof(std::getenv("TY") ? std::getenv("TY") : "2");
    test::LevelRun run(stage);
    run.pointAt({x, y, -128});
    run.app().runFrames(20);
    run.release();
    bool flag=false; int burstFrame=-1;
    platform::GameObject* ball=nullptr;
    // The search runs after the release; if several active objects carry the tag, the last one in
    // the scene's list is kept.
    for (const auto& o : platform::SceneManager::activeScene().objects()) if (o->compareTag("ballhit") && o->activeSelf()) ball=o.get();
    for (int f=0; f<120; ++f) { run.app().runFrame(); if (ImpactRelay::bShot && !flag) { flag=true; printf("flag at frame %d pos %.2f %.2f %.2f\n", f, checkTrigger::instance->pos.x, checkTrigger::instance->pos.y, checkTrigger::instance->pos.z); }
      if (burstFrame<0 && ball->getComponent<platform::Rigidbody>()->isKinematic()) { burstFrame=f; auto p=ball->transform().position(); printf("burst at frame %d ball %.2f %.2f %.2f\n", f, p.x,p.y,p.z);} }
    printf("aim hit %s at %.2f %.2f %.2f\n", run.cannon().hit.gameObject ? run.cannon().hit.gameObject->name().c_str() : "-", run.cannon().hit.point.x, run.cannon().hit.point.y, run.cannon().hit.point.z);
    int attached=0; for (auto& p : run.level().placedBuildings()) for (auto* c : p.copy->transform().children()) if (auto* ch=c->gameObject().getComponent<platform::Chunk>(); ch && ch->isAttached()) ++attached;
    printf("attached %d flag %d\n", attached, flag);
}
