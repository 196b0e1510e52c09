// Laid out on the game's 600 x 1000 portrait canvas, fitted to the screen whatever its shape,
// so the screens scale like the game's own.
#include "platform/services/ServiceScreens.h"

#include <algorithm>
#include <ctime>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/services/RatingStars.h"
#include "platform/services/ServiceOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// Builds screens in code from small helpers that nest objects, give each a rectangle and put an
// image, text or button on it. The list, the notice and the rating dialogue each start from a root
// canvas and put a ServiceOverlay on it, so a close control, a timeout and the loss of the root
// all end in that component's single notification. The listeners added here run long after the
// building call has returned and reach the screen's components through references. The builders
// return the root, so a caller can still adjust it, for instance by setting the overlay's
// onClosed.
const Color ink{0.12f, 0.14f, 0.20f, 1}, muted{0.40f, 0.43f, 0.50f, 1}, gold{0.98f, 0.76f, 0.18f, 1},
    green{0.20f, 0.68f, 0.36f, 1}, track{0.86f, 0.88f, 0.92f, 1}, closeBlue{0.22f, 0.48f, 0.86f, 1};

RectTransform& place(GameObject& o, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

GameObject& box(const std::string& name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size,
                const Color& colour) {
    GameObject& o = SceneManager::createObject(name, &parent);
    place(o, anchor, position, size);
    o.addComponent<Image>().color = colour;
    return o;
}

// Texts are no raycast targets, so a pointer over a caption still hits the button or panel beneath
// it.
Text& text(const std::string& name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size,
           const std::string& s, int fontSize, const Color& colour, TextAnchor alignment) {
    GameObject& o = SceneManager::createObject(name, &parent);
    place(o, anchor, position, size);
    auto& t = o.addComponent<Text>(s);
    t.fontSize = fontSize;
    t.color = colour;
    t.alignment = alignment;
    t.raycastTarget = false;
    return t;
}

// The image comes from box() and the button goes on the same object, so a raycast that hits the
// picture yields the button's own object, which is what RatingStars compares against. The
// caption's font is 45% of the height, cut to a whole number: a button 60 high gets size 27. An
// empty caption creates no child at all, as for the stars.
Button& button(const std::string& name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size,
               const std::string& caption, const Color& colour) {
    GameObject& o = box(name, parent, anchor, position, size, colour);
    auto& b = o.addComponent<Button>();
    if (!caption.empty())
        text("Text", o.transform(), {0.5f, 0.5f}, {0, 0}, size, caption, static_cast<int>(size.y * 0.45f),
             colors::white, TextAnchor::MiddleCenter);
    return b;
}

// A canvas above the game's, with a dimmed backdrop that keeps taps from the scene below.
GameObject& screen(const std::string& name, float dim) {
    GameObject& root = SceneManager::createObject(name);
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = ServiceScreens::sortingOrder;
    canvas.scaleMode = Canvas::ScaleMode::Expand;
    canvas.referenceResolution = {600.0f, 1000.0f};
    canvas.ignoreBottomInset = true;  // the whole screen, the banner's strip too
    root.addComponent<RectTransform>().stretch();
    // A dim of 0 creates no backdrop, which leaves the scene below open to taps; notice() relies
    // on this.
    if (dim > 0) {
        GameObject& backdrop = SceneManager::createObject("Backdrop", &root.transform());
        backdrop.addComponent<RectTransform>().stretch();
        backdrop.addComponent<Image>().color = {0.02f, 0.03f, 0.06f, dim};
    }
    return root;
}

}  // namespace

// The panel grows with the number of rows and nothing here scrolls or caps it, so a caller with
// many rows has to pass a smaller rowHeight. The overlay gets no lifetime and no onClosed here.
GameObject& ServiceScreens::list(const std::string& name, const std::string& title,
                                 const std::vector<Row>& rows, const std::string& emptyText,
                                 float rowHeight) {
    GameObject& root = screen(name, 0.55f);
    auto& overlay = root.addComponent<ServiceOverlay>();
    constexpr float width = 560;
    // Texts keep their places in proportion to the row; the full-sized row is the measure.
    const float k = std::min(1.0f, rowHeight / 80.0f);
    // Fonts shrink half as fast as the rows, to stay readable: at rowHeight 40, k is 0.5 and the
    // factor 0.75, so size 23 becomes 17 while the text's box goes from 30 to 15 high. Rows above
    // 80 keep k at 1.
    const auto font = [k](float size) { return static_cast<int>(size * (0.5f + 0.5f * k)); };
    // Room for at least two rows is kept, which also holds the empty text: at 80 a row, none, one
    // or two rows give 330 and three give 410. The fixed 170 covers the title above and the close
    // button below.
    const float height = 170 + rowHeight * static_cast<float>(std::max<std::size_t>(rows.size(), 2));
    Transform& panel =
        box("Panel", root.transform(), {0.5f, 0.5f}, {0, 0}, {width, height}, colors::white).transform();
    text("Title", panel, {0.5f, 1}, {0, -40}, {width - 40, 56}, title, 36, ink, TextAnchor::MiddleCenter);
    box("Rule", panel, {0.5f, 1}, {0, -76}, {width - 40, 2}, track);
    if (rows.empty())
        text("Empty", panel, {0.5f, 1}, {0, -80 - rowHeight}, {width - 60, rowHeight}, emptyText, 24, muted,
             TextAnchor::MiddleCenter);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // The first row starts 86 under the panel's top, below the rule. With rows of 80 the tops
        // are -86, -166, -246 and the centres 40 lower; each line is 6 shorter than its row, which
        // leaves a gap between neighbours.
        const float top = -86 - rowHeight * static_cast<float>(i);
        GameObject& lineObject =
            row.highlight ? box("Row" + std::to_string(i + 1), panel, {0.5f, 1}, {0, top - rowHeight * 0.5f},
                                {width - 40, rowHeight - 6}, Color{1.0f, 0.95f, 0.78f, 1})
                          : SceneManager::createObject("Row" + std::to_string(i + 1), &panel);
        Transform& line = lineObject.transform();
        // A highlighted line was already placed by box(); only the bare object still needs its
        // rectangle.
        if (!row.highlight)
            place(lineObject, {0.5f, 1}, {0, top - rowHeight * 0.5f}, {width - 40, rowHeight - 6});
        text("Title", line, {0, 1}, {190, -16 * k}, {380, 30 * k}, row.title, font(23), ink,
             TextAnchor::MiddleLeft);
        text("Detail", line, {0, 1}, {190, -42 * k}, {380, 24 * k}, row.detail, font(17), muted,
             TextAnchor::MiddleLeft);
        text("Status", line, {1, 1}, {-70, -16 * k}, {140, 30 * k}, row.status, font(20),
             row.done ? ink : muted, TextAnchor::MiddleRight);
        // A negative fill, the default, means no bar, while 0 still draws the empty track. The
        // fill image has the track's full size and shows only the given share of it.
        if (row.fill >= 0) {
            Transform& bar = box("Bar", line, {0.5f, 0}, {0, 10}, {width - 40, 10}, track).transform();
            GameObject& fill =
                box("Fill", bar, {0.5f, 0.5f}, {0, 0}, {width - 40, 10}, row.done ? gold : green);
            auto& image = *fill.getComponent<Image>();
            image.type = Image::Type::Filled;
            image.fillMethod = Image::FillMethod::Horizontal;
            image.setFillAmount(row.fill);
        }
    }
    button("CloseButton", panel, {0.5f, 0}, {0, 44}, {220, 60}, "Close", closeBlue)
        .onClick.addListener([&overlay] { overlay.close(); });
    return root;
}

// With seconds at 0 or below the overlay's timer never runs, and the notice has no control of its
// own, so it then stays until other code closes or destroys it.
GameObject& ServiceScreens::notice(const std::string& message, float seconds) {
    GameObject& root = screen("ServiceNotice", 0);
    root.addComponent<ServiceOverlay>().lifetimeSeconds = seconds;
    // Just under the screens' title bars, so it hides none of their controls (Back above all)
    // while it shows.
    GameObject& bar =
        box("Bar", root.transform(), {0.5f, 1}, {0, -124}, {520, 56}, {0.10f, 0.12f, 0.18f, 0.92f});
    bar.getComponent<Image>()->raycastTarget = false;  // a notice never swallows a tap
    text("Text", bar.transform(), {0.5f, 0.5f}, {0, 0}, {500, 52}, message, 26, colors::white,
         TextAnchor::MiddleCenter);
    root.dontDestroyOnLoad();
    return root;
}

// The dialogue moves between two states, asking and thanking, by changing texts and switching
// controls on and off; nothing is rebuilt. A star reports its number through `chosen` and keeps
// the dialogue open, while "Not now" reports 0 and closes it. Close reports nothing, so `closed`
// may run without `chosen` ever having been called.
GameObject& ServiceScreens::ratingDialogue(std::function<void(int)> chosen, std::function<void()> closed,
                                           int rated) {
    GameObject& root = screen("RatingDialogue", 0.55f);
    auto& overlay = root.addComponent<ServiceOverlay>();
    overlay.onClosed = std::move(closed);
    Transform& panel =
        box("Panel", root.transform(), {0.5f, 0.5f}, {0, 0}, {520, 400}, colors::white).transform();
    Text& title = text("Title", panel, {0.5f, 1}, {0, -50}, {480, 50}, "", 34, ink, TextAnchor::MiddleCenter);
    Text& question =
        text("Question", panel, {0.5f, 1}, {0, -100}, {480, 40}, "", 22, muted, TextAnchor::MiddleCenter);
    auto& row = panel.gameObject().addComponent<RatingStars>();
    for (int stars = 1; stars <= 5; ++stars) {
        // Centres lie 88 apart around the middle star: star 1 at -176, star 3 at 0, star 5 at 176.
        // At 80 wide, that leaves 8 between them.
        auto& b = button("Star" + std::to_string(stars), panel, {0.5f, 0.5f},
                         {static_cast<float>(stars - 3) * 88.0f, 16}, {80, 80}, "", row.empty);
        b.gameObject().getComponent<Image>()->sprite = "star";
        row.stars[static_cast<std::size_t>(stars - 1)] = &b;
    }
    GameObject& notNow =
        button("NotNow", panel, {0.5f, 0}, {0, 56}, {220, 60}, "Not now", {0.32f, 0.36f, 0.44f, 1})
            .gameObject();
    // Both controls occupy the same spot, so exactly one may be active at a time; ask() and
    // thank() each set both.
    GameObject& closeControl =
        button("CloseButton", panel, {0.5f, 0}, {0, 56}, {220, 60}, "Close", closeBlue).gameObject();

    auto starsText = [](int n) { return std::to_string(n) + (n == 1 ? " star" : " stars"); };
    // Asking: empty stars that fill under the pointer. Rated: the rating shown, a tap on a star
    // changes it. Thanked: the choice shown, nothing left to tap but Close.
    auto ask = [&title, &question, &row, &notNow, &closeControl, starsText](int current) {
        title.text = current ? "Your rating" : "Enjoying Topple?";
        question.text = current ? "You rated " + starsText(current) + ". Tap a star to change it."
                                : "Tap a star to rate it.";
        row.chosen = current;
        notNow.setActive(!current);
        closeControl.setActive(current != 0);
    };
    // This closure is copied into each star's listener. The references it captures name components
    // of the dialogue, not locals of this function, so they stay usable after it returns;
    // starsText is a local and is therefore captured by value.
    auto thank = [&title, &question, &row, &notNow, &closeControl, starsText](int stars) {
        title.text = "Thank you!";
        question.text = "You rated Topple " + starsText(stars) + ".";
        row.chosen = stars;
        for (Button* b : row.stars) {
            // Stars that can no longer be tapped would take the disabled tint; giving it the
            // normal colour keeps the final choice looking the same.
            b->colors.disabled = b->colors.normal;
            b->interactable = false;
        }
        notNow.setActive(false);
        closeControl.setActive(true);
    };
    ask(rated);
    // One shared callable serves all five stars and "Not now", so any state it carries is common
    // to them instead of being copied per listener.
    auto choose = std::make_shared<std::function<void(int)>>(std::move(chosen));
    for (int stars = 1; stars <= 5; ++stars)
        row.stars[static_cast<std::size_t>(stars - 1)]->onClick.addListener([choose, stars, thank] {
            // The choice is reported before the thanks appear. An empty function is allowed and
            // skipped.
            if (*choose) (*choose)(stars);
            thank(stars);
        });
    notNow.getComponent<Button>()->onClick.addListener([choose, &overlay] {
        // This has to come before close(), which runs `closed`: the owner hears the answer first
        // and the end of the dialogue second.
        if (*choose) (*choose)(0);
        overlay.close();
    });
    closeControl.getComponent<Button>()->onClick.addListener([&overlay] { overlay.close(); });
    row.update();  // the first frame already shows the stars as they stand
    return root;
}

// Gives an empty string when the time can't be converted or the text doesn't fit the buffer;
// strftime returns 0 in that case and leaves the buffer unusable. In UTC and the C locale, 0 gives
// "01 Jan 1970 00:00".
std::string ServiceScreens::dateText(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char out[32];
    return std::strftime(out, sizeof out, "%d %b %Y %H:%M", &local) ? out : "";
}

}  // namespace platform
