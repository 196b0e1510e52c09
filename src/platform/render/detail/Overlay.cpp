// The developer overlay (F1): frame timings, counts, and the object tree of the running scenes.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "platform/core/FieldVisitor.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/detail/Interface.h"

namespace platform::detail {
namespace {
// Shows each field as an ImGui widget that edits it in place.
class OverlayFields : public FieldVisitor {
  public:
    void field(std::string_view name, bool& v) override { ImGui::Checkbox(label(name), &v); }
    void field(std::string_view name, int& v) override { ImGui::DragInt(label(name), &v); }
    void field(std::string_view name, float& v) override { ImGui::DragFloat(label(name), &v, 0.01f); }
    // ImGui edits a plain char array, so the text passes through a zeroed 256-byte buffer: at most
    // 255 characters are copied, which leaves a terminating null. v is written only when the
    // widget reports an edit, so showing a string never changes it.
    void field(std::string_view name, std::string& v) override {
        char buffer[256] = {};
        v.copy(buffer, sizeof buffer - 1);
        if (ImGui::InputText(label(name), buffer, sizeof buffer)) v = buffer;
    }
    // ImGui reads and writes three floats from &v.x on, so x, y and z must stay adjacent and in
    // this order; the Vector4 below needs the same of its four.
    void field(std::string_view name, Vector3& v) override { ImGui::DragFloat3(label(name), &v.x, 0.01f); }
    void field(std::string_view name, Vector4& v) override { ImGui::ColorEdit4(label(name), &v.x); }
    void readOnly(std::string_view name, std::string_view value) override {
        // A string_view need not end in a null, so each length goes along as the precision, which
        // printf-style formats take as an int.
        ImGui::Text("%.*s: %.*s", static_cast<int>(name.size()), name.data(), static_cast<int>(value.size()),
                    value.data());
    }

  private:
    // ImGui wants a null-terminated label. The pointer holds only until the next call, which
    // reuses the string, so each field passes it straight to one widget.
    const char* label(std::string_view name) {
        label_.assign(name);
        return label_.c_str();
    }
    std::string label_;
};

void objectNode(GameObject& object) {
    const bool active = object.activeInHierarchy();
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 150, 150, 255));
    // ImGui hides what follows ## but counts it in the widget's identity: two objects named Box,
    // with ids 7 and 9, both read "Box" yet open and close separately.
    const std::string label = object.name() + "##" + std::to_string(object.id());
    const bool open = ImGui::TreeNode(label.c_str());
    // Popped before the early return, so the push is matched on both paths and the grey stays off
    // the details and children.
    if (!active) ImGui::PopStyleColor();
    // A closed node must not reach TreePop, and its whole subtree costs nothing.
    if (!open) return;
    const Vector3 p = object.transform().position();
    ImGui::TextDisabled("tag %s  layer %d  at (%.2f, %.2f, %.2f)", object.tag().c_str(), object.layer(), p.x,
                        p.y, p.z);
    OverlayFields fields;
    for (const auto& component : object.components()) {
        const std::string type = component->typeName() + (component->enabled() ? "" : " (disabled)");
        // Components of one type share their label and field names; the address in the ID stack
        // keeps their widgets apart.
        ImGui::PushID(component.get());
        if (ImGui::TreeNode(type.c_str())) {
            component->inspect(fields);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    for (Transform* child : object.transform().children()) objectNode(child->gameObject());
    ImGui::TreePop();
}

void sceneTree(Scene& scene, const char* title) {
    const std::string label = std::string(title) + ": " + (scene.name().empty() ? "(none)" : scene.name()) +
                              " (" + std::to_string(scene.objects().size()) + " objects)";
    if (!ImGui::TreeNode(label.c_str())) return;
    // Only the roots start here, since objectNode reaches the children through their parents'
    // transforms; starting from every object would list a child twice.
    for (const auto& object : scene.objects())
        if (!object->isDestroyed() && !object->transform().parent()) objectNode(*object);
    ImGui::TreePop();
}
}  // namespace

void drawOverlay(const OverlayData& data) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // On a 1280x720 display this gives 380 by 432; one 300 wide gives 284, a margin of 8 on both
    // sides.
    ImGui::SetNextWindowSize(ImVec2(std::min(380.0f, screen.x - 16), std::min(560.0f, screen.y * 0.6f)),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    // Begin returns false when the window is collapsed, and ImGui still requires the matching End.
    if (!ImGui::Begin("Developer (F1)")) {
        ImGui::End();
        return;
    }
    const auto& s = data.stats;
    ImGui::Text("frame %.2f ms (%.0f fps)  GL thread %.2f ms", s.frameMs,
                s.frameMs > 0 ? 1000.0 / s.frameMs : 0.0, s.renderMs);
    ImGui::Text("input, physics, updates %.2f ms", s.simulationMs);
    ImGui::Text("3D pass at %.0f %% of the window (%dx%d)", s.resolutionScale * 100.0f, s.sceneWidth,
                s.sceneHeight);
    ImGui::Text("draw calls %d  instances %d  hull meshes %d  backdrop %s", s.drawCalls, s.instances,
                s.hullMeshes, s.backdropDraws ? "redrawn" : "cached");
    if (const PhysicsWorld* physics = PhysicsWorld::current()) {
        const BodyCounts c = physics->counts();
        ImGui::Text("bodies: %d dynamic, %d kinematic, %d static, %d asleep", c.dynamic, c.kinematic,
                    c.staticColliders, c.sleeping);
        ImGui::Text("physics steps %llu  solver iterations %d",
                    static_cast<unsigned long long>(physics->stepCount()), physics->solverIterations());
    }
    ImGui::Text("game time %.2f s  scale %.2f  frame %ld", Time::timeAsDouble(), Time::timeScale(),
                Time::frameCount());
    // Each entry is called anew whenever the overlay is drawn. Its text is shown unformatted, so a
    // percent sign in it is harmless.
    for (const auto& line : data.extraStats) ImGui::TextUnformatted(line().c_str());
    ImGui::Separator();
    if (Application::exists()) {
        sceneTree(Application::current().activeScene(), "scene");
        sceneTree(Application::current().persistentScene(), "persistent");
    }
    ImGui::End();
}

}  // namespace platform::detail
