// Laying out the interface with ImGui and drawing the copy of a frame's draw lists.
#include "platform/render/detail/InterfacePass.h"

#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstring>

namespace platform::detail {

void InterfacePass::Copy::clear() {
    for (ImDrawList* l : lists) IM_DELETE(l);
    lists.clear();
    data.Clear();
}

void InterfacePass::build(int width, int height, const OverlayData* overlay) {
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The picture's size rules, whatever the window manager reports.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    drawInterface(*list, static_cast<float>(width), static_cast<float>(height), takeGuiCommands());
    if (overlay) drawOverlay(*overlay);
    ImGui::Render();
    // A copy, so that ImGui can lay out the next frame while this one is drawn.
    const ImDrawData& from = *ImGui::GetDrawData();
    Copy& copy = copies_.gathering();
    copy.clear();
    for (int i = 0; i < from.CmdListsCount; ++i) copy.lists.push_back(from.CmdLists[i]->CloneOutput());
    copy.data = from;
    copy.data.CmdLists = copy.lists.data();
    // The picture's rows go top first, and ImGui's GL backend draws them bottom first: turn
    // the copy over, corners and clipping rectangles alike.
    const float h = static_cast<float>(height);
    for (ImDrawList* list : copy.lists) {
        for (ImDrawVert& v : list->VtxBuffer) v.pos.y = h - v.pos.y;
        for (ImDrawCmd& c : list->CmdBuffer)
            c.ClipRect = ImVec4(c.ClipRect.x, h - c.ClipRect.w, c.ClipRect.z, h - c.ClipRect.y);
    }
}

bool InterfacePass::builtAsDrawn() {
    const Copy& a = copies_.gathering();
    const Copy& b = copies_.drawn();
    if (a.lists.size() != b.lists.size()) return false;
    const auto sameBytes = [](const auto& x, const auto& y) {
        return x.Size == y.Size && (x.Size == 0 || std::memcmp(x.Data, y.Data, x.size_in_bytes()) == 0);
    };
    for (size_t i = 0; i < a.lists.size(); ++i) {
        const ImDrawList& x = *a.lists[i];
        const ImDrawList& y = *b.lists[i];
        if (!sameBytes(x.VtxBuffer, y.VtxBuffer) || !sameBytes(x.IdxBuffer, y.IdxBuffer)) return false;
        if (x.CmdBuffer.Size != y.CmdBuffer.Size) return false;
        for (int c = 0; c < x.CmdBuffer.Size; ++c) {
            const ImDrawCmd& p = x.CmdBuffer[c];
            const ImDrawCmd& q = y.CmdBuffer[c];
            if (std::memcmp(&p.ClipRect, &q.ClipRect, sizeof p.ClipRect) != 0 || p.TextureId != q.TextureId ||
                p.VtxOffset != q.VtxOffset || p.IdxOffset != q.IdxOffset || p.ElemCount != q.ElemCount ||
                p.UserCallback != q.UserCallback || p.UserCallbackData != q.UserCallbackData)
                return false;
        }
    }
    return true;
}

void InterfacePass::draw(GLuint target, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplOpenGL3_RenderDrawData(&copies_.drawn().data);
}

}  // namespace platform::detail
