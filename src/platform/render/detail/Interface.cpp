// Screen-space drawing of Gui commands (and the UI controls) into an ImGui draw list.
#include "platform/render/detail/Interface.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Gui.h"

namespace platform::detail {
namespace {
// Turns Gui commands, given with the origin at the bottom left, into ImGui draw-list calls
// measured from the top left; every y is subtracted from the height on the way. Text goes through
// the `fonts` table, which loadInterfaceFonts fills and fontFor indexes, so the fonts must be
// loaded before any text is drawn. The sizes here stay in ascending order, because fontFor takes
// the first one large enough.
constexpr std::array<float, 4> bakedSizes = {16.0f, 28.0f, 48.0f, 80.0f};
// Slot i holds the font baked at bakedSizes[i]; null until loadInterfaceFonts has run.
std::array<ImFont*, 4> fonts{};

ImU32 colourOf(const Vector4& c) {
    // Clamping keeps an out-of-range channel from spilling into its neighbours; adding 0.5 rounds
    // to nearest, so 0.5 gives 128.
    const auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Star-shaped polygons (stars included) are filled as a fan around their centroid, which
// ImGui's convex fill would get wrong.
void fillStarShaped(ImDrawList& list, const std::vector<ImVec2>& points, ImU32 colour) {
    // The mean of the corners, each of which must be visible from it. The divisions need at least
    // one point; drawCommands passes three or more.
    ImVec2 centre(0, 0);
    for (const ImVec2& p : points) centre.x += p.x, centre.y += p.y;
    centre.x /= static_cast<float>(points.size());
    centre.y /= static_cast<float>(points.size());
    const ImDrawListFlags flags = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;  // no seams between the fan's triangles
    for (size_t i = 0; i < points.size(); ++i)
        list.AddTriangleFilled(centre, points[i], points[(i + 1) % points.size()], colour);
    // The list is shared with whatever is drawn next, so its flags go back as they were.
    list.Flags = flags;
    list.AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_Closed, 1.0f);
}
}  // namespace

bool loadInterfaceFonts(ImFontAtlas& atlas) {
    const std::filesystem::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(file)) {
        Log::error("interface: " + file.string() +
                   " is missing (install fonts-dejavu-core); using ImGui's font");
        // Every slot gets the fallback, so fontFor still returns a usable font although the result
        // is false.
        fonts.fill(atlas.AddFontDefault());
        return false;
    }
    ImFontConfig config;
    config.OversampleH = 2;
    for (size_t i = 0; i < bakedSizes.size(); ++i)
        fonts[i] = atlas.AddFontFromFileTTF(file.string().c_str(), bakedSizes[i], &config,
                                            atlas.GetGlyphRangesDefault());
    return fonts[0] != nullptr;
}

ImFont* fontFor(float size) {
    // A font may be enlarged by up to 5% before the next size takes over: 16.5 uses the 16 pixel
    // font, 20 the 28 pixel one scaled down.
    for (size_t i = 0; i < bakedSizes.size(); ++i)
        if (size <= bakedSizes[i] * 1.05f) return fonts[i];
    return fonts.back();
}

void drawCommands(ImDrawList& list, float height, const std::vector<GuiCommand>& commands) {
    const auto at = [&](const Vector2& p) { return ImVec2(p.x, height - p.y); };
    for (const GuiCommand& c : commands) {
        const ImU32 colour = colourOf(c.colour);
        switch (c.kind) {
            case GuiCommand::Kind::Polyline: {
                std::vector<ImVec2> points;
                for (const Vector2& p : c.points) points.push_back(at(p));
                list.AddPolyline(points.data(), static_cast<int>(points.size()), colour,
                                 c.closed ? ImDrawFlags_Closed : ImDrawFlags_None, c.thickness);
                break;
            }
            case GuiCommand::Kind::Polygon: {
                std::vector<ImVec2> points;
                for (const Vector2& p : c.points) points.push_back(at(p));
                // Fewer than three points enclose no area.
                if (points.size() >= 3) fillStarShaped(list, points, colour);
                break;
            }
            // Needs two points, minimum then maximum. With a height of 720, (10, 20) and (110, 70)
            // become (10, 650) and (110, 700).
            case GuiCommand::Kind::Rect:
            case GuiCommand::Kind::FillRect: {
                // Bottom-left/top-right in screen terms become top-left/bottom-right in ImGui's.
                const ImVec2 a(c.points[0].x, height - c.points[1].y),
                    b(c.points[1].x, height - c.points[0].y);
                if (c.kind == GuiCommand::Kind::Rect)
                    list.AddRect(a, b, colour, c.radius, ImDrawFlags_None, c.thickness);
                else
                    list.AddRectFilled(a, b, colour, c.radius);
                break;
            }
            case GuiCommand::Kind::Circle:
                // Zero segments lets ImGui choose the count from the radius.
                list.AddCircle(at(c.points[0]), c.radius, colour, 0, c.thickness);
                break;
            case GuiCommand::Kind::FillCircle:
                list.AddCircleFilled(at(c.points[0]), c.radius, colour, 0);
                break;
            case GuiCommand::Kind::Picture:
                drawPicture(list, c.text, c.points[0].x, height - c.points[1].y, c.points[1].x,
                            height - c.points[0].y, c.colour);
                break;
            case GuiCommand::Kind::Text: {
                ImFont* font = fontFor(c.radius);
                // The huge width limit and a wrap width of 0 keep the text from being cut or
                // wrapped.
                const ImVec2 size = font->CalcTextSizeA(c.radius, 1e9f, 0, c.text.c_str());
                float x = c.points[0].x;
                // The point is the left end, middle or right end of the text: 80 pixels wide at x
                // = 200, it starts at 200, 160 or 120.
                if (c.align == TextAlign::Centre) x -= size.x * 0.5f;
                if (c.align == TextAlign::Right) x -= size.x;
                // AddText wants the top-left corner, so taking off the text's height makes the
                // given point its bottom edge.
                list.AddText(font, c.radius, ImVec2(x, height - c.points[0].y - size.y), colour,
                             c.text.c_str());
                break;
            }
        }
    }
}

void drawInterface(ImDrawList& list, float /*width*/, float height, const std::vector<GuiCommand>& commands) {
    // Controls go in first, so Gui commands paint over them.
    drawControls(list, height);
    drawCommands(list, height, commands);
}

}  // namespace platform::detail
