// Building templates as objects: every committed file loads through Resources into a root with
// one kinematic chunk per piece, copies stand in a real world, and bad files are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/fracture/FractureFixture.h"
#include "platform/physics/ConvexCollider.h"

using namespace platform;
using fracture_test::FractureScene;

namespace {
std::filesystem::path assetFile(int n) {
    return std::filesystem::path(TOPPLE_SOURCE_DIR) / "assets" / "Buildings" / (std::to_string(n) + ".json");
}

// Points Resources at another folder for one test, and back at the real assets after it.
class ScopedAssetRoot {
  public:
    explicit ScopedAssetRoot(std::filesystem::path root) : previous_(Resources::root()) {
        Resources::clearCache();
        Resources::setRoot(std::move(root));
    }
    ~ScopedAssetRoot() {
        Resources::clearCache();
        Resources::setRoot(previous_);
    }

  private:
    std::filesystem::path previous_;
};

// Stops its body at the first contact it hears of, as the game's ball does when it bursts.
class StopOnContact : public Cloneable<StopOnContact> {
  public:
    void onCollisionEnter(const Collision&) override {
        gameObject().getComponent<Rigidbody>()->setKinematic(true);
    }
};
}  // namespace

TEST(BuildingLoader, EveryTemplateLoadsAsARootWithOneChunkPerPiece) {
    const Application run;  // whose templates they are
    registerFractureLoaders();
    for (int n = 0; n < 54; ++n) {
        SCOPED_TRACE("Buildings/" + std::to_string(n));
        const auto t = BuildingTemplate::load(assetFile(n));
        ASSERT_TRUE(t);
        GameObject* root = Resources::load("Buildings/" + std::to_string(n));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Resources::load("Buildings/" + std::to_string(n)), root);  // cached
        EXPECT_EQ(root->transform().localPosition(),
                  Vector3(t->placement.position[0], t->placement.position[1], t->placement.position[2]));
        const auto* b = root->getComponent<FracturedBuilding>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->strength(), t->strength);
        ASSERT_EQ(root->transform().childCount(), static_cast<int>(t->pieces.size()));
        ASSERT_EQ(b->chunkCount(), static_cast<int>(t->pieces.size()));
        for (size_t i = 0; i < t->pieces.size(); ++i) {
            const BuildingPiece& p = t->pieces[i];
            GameObject& o = root->transform().child(static_cast<int>(i))->gameObject();
            EXPECT_EQ(o.name(), p.name);
            EXPECT_EQ(o.tag(), "Bullet");
            EXPECT_EQ(o.transform().localPosition(), Vector3(p.position[0], p.position[1], p.position[2]));
            const auto* rb = o.getComponent<Rigidbody>();
            ASSERT_NE(rb, nullptr);
            EXPECT_TRUE(rb->isKinematic());
            EXPECT_EQ(rb->mass(), p.mass);
            if (p.shape == PieceShapeKind::Box)
                EXPECT_NE(o.getComponent<BoxCollider>(), nullptr);
            else
                EXPECT_EQ(o.getComponent<ConvexCollider>()->points().size(), p.points.size());
            const auto* c = o.getComponent<Chunk>();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->index(), static_cast<int>(i));
            EXPECT_TRUE(c->isAttached());
            EXPECT_EQ(b->isGround(static_cast<int>(i)), p.ground);
        }
        size_t bondEnds = 0;
        for (int i = 0; i < b->chunkCount(); ++i) bondEnds += b->neighbours(i).size();
        EXPECT_EQ(bondEnds, 2 * t->bonds.size());
    }
}

TEST(BuildingLoader, CopiesOfTheLargestTemplatesStandForTenSeconds) {
    FractureScene s;
    registerFractureLoaders();  // the run's, as GameRuntime registers them
    s.floor();
    std::vector<FracturedBuilding*> placed;
    float x = -45;
    for (const char* path : {"Buildings/42", "Buildings/31", "Buildings/49", "Buildings/30"}) {
        GameObject* t = Resources::load(path);
        ASSERT_NE(t, nullptr) << path;
        placed.push_back(&s.place(*t, {x, 0, 0}));
        x += 30;
    }
    s.steps(1);
    std::vector<Vector3> start;
    for (FracturedBuilding* b : placed)
        for (Chunk* c : b->chunks()) start.push_back(c->transform().position());
    s.simulate(10.0);
    size_t k = 0;
    for (FracturedBuilding* b : placed) {
        EXPECT_EQ(b->attachedCount(), b->chunkCount());
        for (Chunk* c : b->chunks()) EXPECT_EQ(c->transform().position(), start[k++]);
    }
    // Attached chunks are kinematic; nothing in the world is dynamic.
    EXPECT_EQ(s.world.counts().dynamic, 0);
    EXPECT_EQ(s.world.counts().kinematic, static_cast<int>(start.size()));
}

TEST(BuildingLoader, DamagedFileIsRefusedWithOneLineNamingFileAndField) {
    const Application run;
    registerFractureLoaders();
    const auto dir =
        std::filesystem::temp_directory_path() / ("topple-fracture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Buildings");
    std::ifstream in(assetFile(1));
    nlohmann::json file = nlohmann::json::parse(in);
    file["pieces"][3]["mass"] = -2;
    std::ofstream(dir / "Buildings" / "1.json") << file.dump();
    {
        ScopedAssetRoot root(dir);
        Log::clear();
        EXPECT_EQ(Resources::load("Buildings/1"), nullptr);
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].text.find("Buildings/1.json"), std::string::npos) << Log::lines()[0].text;
        EXPECT_NE(Log::lines()[0].text.find("pieces[3].mass"), std::string::npos) << Log::lines()[0].text;
    }
    std::filesystem::remove_all(dir);
}

TEST(BuildingLoader, ACannonBallBreaksACommittedBuildingWhereItStrikes) {
    FractureScene s;
    registerFractureLoaders();  // the run's, as GameRuntime registers them
    s.floor();
    GameObject* shed = Resources::load("Buildings/1");  // front wall pieces at z = -2, 0.8 m thick
    ASSERT_NE(shed, nullptr);
    FracturedBuilding& b = s.place(*shed);
    s.ball({0, 1.8f, -12}, {0, 0, 40}, 50, 0.3f).addComponent<StopOnContact>();
    // Up to the step of the strike: what breaks then is the struck wall by the contact. Later
    // its flying pieces may strike the rest of the shed.
    for (int k = 0; k < 50 && s.fracture.strikeCount() == 0; ++k) s.steps(1);
    EXPECT_EQ(s.fracture.strikeCount(), 1u);
    std::vector<std::string> freed;
    for (Chunk* c : b.chunks())
        if (!c->isAttached()) freed.push_back(c->gameObject().name());
    EXPECT_NE(std::find(freed.begin(), freed.end(), "front wall 4"), freed.end());
    for (const char* far :
         {"back wall 1", "back wall 2", "side wall 1", "side wall 2", "front wall 1", "front wall 6"})
        EXPECT_EQ(std::find(freed.begin(), freed.end(), far), freed.end()) << far;
}

TEST(BuildingLoader, ACollapsedBuildingSettlesIntoASleepingPile) {
    FractureScene s;
    registerFractureLoaders();  // the run's, as GameRuntime registers them
    s.floor();
    GameObject* t = Resources::load("Buildings/0");  // 90 pieces, many of them stacked slabs
    ASSERT_NE(t, nullptr);
    FracturedBuilding& b = s.place(*t);
    s.steps(1);
    for (int i = 0; i < b.chunkCount(); ++i)
        if (b.isGround(i)) b.detach(i);
    s.steps(1);
    EXPECT_EQ(b.attachedCount(), 0);
    // Left to itself a pile like this creeps for a long while; slow debris is damped until it rests.
    s.simulate(10.0);
    int asleep = 0;
    for (Chunk* c : b.chunks()) asleep += c->body()->isSleeping() ? 1 : 0;
    EXPECT_EQ(asleep, b.chunkCount());
    EXPECT_EQ(s.world.counts().sleeping, b.chunkCount());
}
