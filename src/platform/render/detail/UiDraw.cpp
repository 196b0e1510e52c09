// Drawing of the UI controls (panels, images, filled bars, buttons, text, stars, scroll views)
// from the interface system's draw list.
#include <imgui.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/Interface.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace platform::detail {
namespace {
// Turns the interface's draw items into ImGui draw list commands. drawControls() flips each item's
// rectangle to ImGui's downward y, applies clip and button tint, and hands it to drawImage() or
// drawText(); drawPicture() draws one named picture directly. Both image paths go through
// texture(), which loads a name on first use and keeps the outcome in the shared `textures` map
// until releaseInterfaceTextures(). Where no picture was loaded, stars, padlocks, crosses or plain
// rectangles are drawn instead. If GL work has to run through a special runner, setInterfaceGl()
// must be called before the first picture is loaded.
struct Texture {
    GLuint id = 0;  // 0: the picture is missing
    int width = 0, height = 0;
};
// Keyed by picture name. Map nodes do not move on insertion, so the references texture() returns
// hold until the map is cleared.
std::map<std::string, Texture, std::less<>> textures;

// A plain substring test, so "goldStar" matches and so does "start". It decides both whether a
// missing file is reported and which fallback shape is drawn.
bool isStar(const std::string& sprite) {
    return sprite.find("star") != std::string::npos || sprite.find("Star") != std::string::npos;
}
bool isPadlock(const std::string& sprite) {
    return sprite.find("lock") != std::string::npos || sprite.find("Lock") != std::string::npos;
}

ImU32 colourOf(const Vector4& c) {
    // Clamping comes first because each channel must fit a byte; adding 0.5 rounds to nearest, so
    // 0.5 becomes 127.5 + 0.5 = 128.
    const auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

std::function<void(const std::function<void()>&)> interfaceGl;

// Failures are cached as well, with id 0, so a missing or unreadable picture is looked up once and
// not again every frame.
const Texture& texture(const std::string& name) {
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    Texture t;
    // Star and padlock pictures may be left out on purpose (they are drawn as shapes), so only
    // the others are reported missing.
    const bool plain = name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
    // Names with a path separator or ".." skip this direct probe in the pictures folder.
    const bool present = plain && std::filesystem::exists(Resources::root() / "pictures" / (name + ".png"));
    std::optional<std::filesystem::path> file;
    // A star or padlock name reaches resolve() only if its file was just found; other names go
    // there regardless, so that their absence can be reported.
    if (present || (!isStar(name) && !isPadlock(name))) file = Resources::resolve("pictures/" + name, ".png");
    if (file && std::filesystem::exists(*file)) {
        int channels = 0;
        // The final 4 asks for four channels whatever the file holds, which matches the GL_RGBA
        // upload below.
        if (unsigned char* pixels = stbi_load(file->string().c_str(), &t.width, &t.height, &channels, 4)) {
            const auto make = [&] {
                glGenTextures(1, &t.id);
                glBindTexture(GL_TEXTURE_2D, t.id);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels);
            };
            // `make` captures `t` and `pixels` by reference, and the pixels are freed right after,
            // so the runner must finish the work before it returns.
            if (interfaceGl)
                interfaceGl(make);
            else
                make();
            stbi_image_free(pixels);
        } else {
            Log::error("interface: " + file->string() + " is not a readable PNG: " + stbi_failure_reason());
        }
    }
    return textures.emplace(name, t).first->second;
}

void star(ImDrawList& list, ImVec2 centre, float radius, ImU32 colour, bool filled) {
    ImVec2 points[10];
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones at 0.45 of it, 36 degrees apart,
        // starting at the top: five tips and five notches.
        const float r = (i % 2 == 0) ? radius : radius * 0.45f;
        const float a = -1.5707963f + static_cast<float>(i) * 0.62831853f;  // ImGui's y points down
        points[i] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    if (filled) {
        // Without anti-aliased fill the fan's inner edges leave no seams; the outline smooths the rim.
        const ImDrawListFlags flags = list.Flags;
        list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
        // A star is concave, so it is filled as ten triangles around its centre rather than as one
        // convex polygon.
        for (int i = 0; i < 10; ++i) list.AddTriangleFilled(centre, points[i], points[(i + 1) % 10], colour);
        list.Flags = flags;
        list.AddPolyline(points, 10, colour, ImDrawFlags_Closed, 1.0f);
    } else {
        list.AddPolyline(points, 10, colour, ImDrawFlags_Closed, std::max(1.5f, radius * 0.1f));
    }
}

// A padlock filling the box: a shackle arch over a body with a keyhole cut in `hole`.
void padlock(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 colour, ImU32 hole) {
    const float w = b.x - a.x, h = b.y - a.y;
    const float bodyTop = a.y + h * 0.45f;
    const float r = w * 0.3f, thickness = std::max(1.5f, w * 0.16f);
    // Placed so that the stroke's outer edge touches the top of the box: for a 100 by 100 box at
    // the origin, r is 30 and thickness 16, so the arch centre is at y 38 and 38 - 30 - 8 = 0.
    const ImVec2 arch(a.x + w * 0.5f, a.y + r + thickness * 0.5f);
    // With y pointing down, pi to 2 pi is the upper half circle; the two lines below carry its
    // ends down to the body.
    list.PathArcTo(arch, r, 3.14159265f, 6.2831853f, 16);
    list.PathStroke(colour, 0, thickness);
    list.AddLine(ImVec2(arch.x - r, arch.y), ImVec2(arch.x - r, bodyTop), colour, thickness);
    list.AddLine(ImVec2(arch.x + r, arch.y), ImVec2(arch.x + r, bodyTop), colour, thickness);
    list.AddRectFilled(ImVec2(a.x, bodyTop), b, colour, w * 0.12f);
    const float kw = std::max(1.0f, w * 0.14f);
    list.AddRectFilled(ImVec2(arch.x - kw * 0.5f, bodyTop + (b.y - bodyTop) * 0.3f),
                       ImVec2(arch.x + kw * 0.5f, bodyTop + (b.y - bodyTop) * 0.72f), hole);
}

// A share of a rectangle around its centre, clockwise or not from the top.
void radialFill(ImDrawList& list, ImVec2 a, ImVec2 b, float amount, bool clockwise, ImU32 colour) {
    if (amount <= 0) return;
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // Half the diagonal, so the arc reaches past the corners; the clip rectangle trims it back to
    // the box.
    const float r = std::hypot(b.x - a.x, b.y - a.y) * 0.5f;
    const int steps = std::max(3, static_cast<int>(64 * amount));
    list.PushClipRect(a, b, true);
    list.PathLineTo(c);
    // Runs to `steps` inclusive so that both edges of the wedge get a point.
    for (int i = 0; i <= steps; ++i) {
        const float t = amount * static_cast<float>(i) / static_cast<float>(steps) * 6.2831853f;
        // Angles grow clockwise on screen because y points down: a clockwise amount of 0.25 sweeps
        // from the top to the right.
        const float angle = -1.5707963f + (clockwise ? t : -t);
        list.PathLineTo(ImVec2(c.x + r * std::cos(angle), c.y + r * std::sin(angle)));
    }
    list.PathFillConvex(colour);
    list.PopClipRect();
}

void drawImage(ImDrawList& list, const Image& image, ImVec2 a, ImVec2 b, Vector4 colour) {
    const ImU32 col = colourOf(colour);
    const Texture* tex = image.sprite.empty() ? nullptr : &texture(image.sprite);
    const bool filled = image.type == Image::Type::Filled;
    const float amount = filled ? image.fillAmount() : 1.0f;
    // Radial fills are drawn in flat colour; the picture itself is not sampled here.
    if (filled && image.fillMethod == Image::FillMethod::Radial360) {
        radialFill(list, a, b, amount, image.fillClockwise, col);
        return;
    }
    // Linear fills cut the rectangle (and the picture's texture coordinates) to their share.
    ImVec2 uv0(0, 0), uv1(1, 1);
    if (filled && image.fillMethod == Image::FillMethod::Horizontal) {
        // A 200 wide box at 0.25 keeps 50 units. Origin 0 keeps the left part with u from 0 to
        // 0.25, any other origin the right part with u from 0.75 to 1, so the picture is cut and
        // not squeezed.
        const float w = (b.x - a.x) * amount;
        if (image.fillOrigin == 0)
            b.x = a.x + w, uv1.x = amount;
        else
            a.x = b.x - w, uv0.x = 1 - amount;
    } else if (filled && image.fillMethod == Image::FillMethod::Vertical) {
        const float h = (b.y - a.y) * amount;
        if (image.fillOrigin == 0)
            a.y = b.y - h, uv0.y = 1 - amount;  // from the bottom up
        else
            b.y = a.y + h, uv1.y = amount;
    }
    // An empty fill ends here, which also keeps a zero height out of the aspect division below.
    if (b.x - a.x <= 0 || b.y - a.y <= 0) return;
    if (tex && tex->id) {
        // Filled images are left out: their rectangle is already cut, so its proportions no longer
        // say anything about the whole picture.
        if (image.preserveAspect && tex->width > 0 && tex->height > 0 && !filled) {
            const float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
            const float w = b.x - a.x, h = b.y - a.y;
            // A square picture in a 200 by 100 box is limited by height: it becomes 100 wide and
            // moves in by 50 on the left.
            if (w / h > aspect) {
                const float nw = h * aspect;
                a.x += (w - nw) * 0.5f, b.x = a.x + nw;
            } else {
                const float nh = w / aspect;
                a.y += (h - nh) * 0.5f, b.y = a.y + nh;
            }
        }
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex->id)), a, b, uv0, uv1,
                      col);
    } else if (isStar(image.sprite)) {
        // Star pictures without a file are drawn as stars; "empty"/"off" ones as outlines.
        const bool hollow =
            image.sprite.find("empty") != std::string::npos || image.sprite.find("off") != std::string::npos;
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        star(list, c, std::min(b.x - a.x, b.y - a.y) * 0.5f, col, !hollow);
    } else if (isPadlock(image.sprite)) {
        // Padlocks without a file are drawn as padlocks, the keyhole in a dark tone of the tint.
        padlock(list, a, b, col, colourOf({colour.r * 0.15f, colour.g * 0.15f, colour.b * 0.2f, colour.a}));
    } else {
        list.AddRectFilled(a, b, col);
    }
}

void drawText(ImDrawList& list, const Text& text, ImVec2 a, ImVec2 b, float scale, Vector4 colour) {
    if (text.text.empty()) return;
    const float size = std::max(1.0f, static_cast<float>(text.fontSize) * scale);
    ImFont* font = fontFor(size);
    const float width = std::max(1.0f, b.x - a.x);
    // Break into lines at newlines and where words no longer fit, as labels wrap.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.text.c_str();
    const char* end = s + text.text.size();
    // Each pass adds one line and moves `s` past it. "ab\n\ncd" gives "ab", an empty line and
    // "cd", so blank lines keep their height.
    while (s < end) {
        const char* newline = std::find(s, end, '\n');
        // Searches no further than the next newline; the font's own size is divided out because
        // this call takes a scale, not a size.
        const char* lineEnd = font->CalcWordWrapPositionA(size / font->FontSize, s, newline, width);
        // When nothing fits, one char is taken anyway so that the loop advances; at a newline the
        // line stays empty and the newline is skipped below.
        if (lineEnd == s) lineEnd = std::min(newline, s + 1);
        lines.emplace_back(s, lineEnd);
        s = lineEnd;
        while (s < end && *s == ' ') ++s;
        // Swallows only the newline that ended this line, including one reached after trailing
        // spaces; the next newline starts a line of its own.
        if (s < end && *s == '\n' && s == newline) ++s;
    }
    const float lineHeight = size;
    const float total = lineHeight * static_cast<float>(lines.size());
    // Alignment is read as row * 3 + column: 5 gives row 1, column 2, which is middle right.
    const int row = static_cast<int>(text.alignment) / 3, column = static_cast<int>(text.alignment) % 3;
    float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - total) * 0.5f : b.y - total;
    const ImU32 col = colourOf(colour);
    for (const auto& [from, to] : lines) {
        const float w = font->CalcTextSizeA(size, 1e9f, 0, from, to).x;
        const float x = column == 0 ? a.x : column == 1 ? (a.x + b.x - w) * 0.5f : b.x - w;
        list.AddText(font, size, ImVec2(x, y), col, from, to);
        y += lineHeight;
    }
}
}  // namespace

void drawControls(ImDrawList& list, float height) {
    // Without a current UISystem the items are collected here, and `owned` keeps them alive for
    // the loop.
    const std::vector<UIDrawItem> owned =
        UISystem::current() ? std::vector<UIDrawItem>{} : UISystem::collect();
    const std::vector<UIDrawItem>& items = UISystem::current() ? UISystem::current()->drawList() : owned;
    for (const UIDrawItem& item : items) {
        if (!item.graphic || !item.object) continue;
        // Item rectangles have y pointing up from the bottom. At height 600, a rectangle with y 20
        // and height 30 runs from 550 to 580 on screen.
        const ImVec2 a(item.rect.x, height - (item.rect.y + item.rect.height));
        const ImVec2 b(item.rect.x + item.rect.width, height - item.rect.y);
        if (item.clip) {
            const Rect& c = *item.clip;
            // The final true intersects with the clip already in force; the pop at the end of the
            // loop body must match this push.
            list.PushClipRect(ImVec2(c.x, height - (c.y + c.height)), ImVec2(c.x + c.width, height - c.y),
                              true);
        }
        Vector4 colour = item.graphic->color;
        // A button tints the control on its own object, showing hover and press.
        if (const Button* button = item.object->getComponent<Button>(); button && button->enabled())
            colour *= button->tint();
        // Graphics that are neither Image nor Text draw nothing.
        if (const auto* image = dynamic_cast<const Image*>(item.graphic))
            drawImage(list, *image, a, b, colour);
        else if (const auto* text = dynamic_cast<const Text*>(item.graphic))
            drawText(list, *text, a, b, item.scale, colour);
        if (item.clip) list.PopClipRect();
    }
}

// Takes corners already in ImGui's coordinates, with no flip, and stretches the picture over them
// without keeping its aspect.
void drawPicture(ImDrawList& list, const std::string& name, float ax, float ay, float bx, float by,
                 const Vector4& tint) {
    const ImVec2 a(ax, ay), b(bx, by);
    const ImU32 col = colourOf(tint);
    const Texture& tex = texture(name);
    if (tex.id) {
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex.id)), a, b, ImVec2(0, 0),
                      ImVec2(1, 1), col);
        return;
    }
    const ImVec2 c((ax + bx) * 0.5f, (ay + by) * 0.5f);
    const float r = std::min(bx - ax, by - ay) * 0.5f;
    if (isStar(name)) {
        star(list, c, r, col, true);
    } else if (name.find("cross") != std::string::npos || name.find("Cross") != std::string::npos) {
        const float t = std::max(1.5f, r * 0.08f);
        // With r 50 the ring has radius 30 and each arm runs from 50 in to 15, crossing the ring
        // and leaving the middle open.
        list.AddCircle(c, r * 0.6f, col, 0, t);
        list.AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x - r * 0.3f, c.y), col, t);
        list.AddLine(ImVec2(c.x + r * 0.3f, c.y), ImVec2(c.x + r, c.y), col, t);
        list.AddLine(ImVec2(c.x, c.y - r), ImVec2(c.x, c.y - r * 0.3f), col, t);
        list.AddLine(ImVec2(c.x, c.y + r * 0.3f), ImVec2(c.x, c.y + r), col, t);
    } else {
        list.AddRectFilled(a, b, col);
    }
}

void setInterfaceGl(std::function<void(const std::function<void()>&)> run) {
    interfaceGl = std::move(run);
}

// Deletes directly and not through interfaceGl, so the caller needs the GL context current.
// References from texture() end here; a later use loads the picture again.
void releaseInterfaceTextures() {
    for (auto& [name, t] : textures)
        if (t.id) glDeleteTextures(1, &t.id);
    textures.clear();
}

}  // namespace platform::detail
