// Cells are built once, all of them, when the screen opens; the lock is checked again when a
// cell is tapped, since every cell carries a listener.
#include "menus/levelsScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/HandleStages.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"

namespace topple {

using platform::GameObject;

namespace {
// Does nothing for a null object, so scene settings left unset and children the template lacks
// need no check at the call.
void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}
// A null parent gives null, as a missing child does, so lookups can be chained: a cell without a
// face has no lock and no stars, and nothing fails.
GameObject* childAt(GameObject* parent, int index) {
    platform::Transform* t = parent ? parent->transform().child(index) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
GameObject* childNamed(GameObject* parent, const char* name) {
    platform::Transform* t = parent ? parent->transform().find(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

levelsScript::levelsScript() {
    // Makes the back control's handler reachable by this name. The cells need no such entry, since
    // each button gets its own listener.
    registerMethod("goBackToMainScript", &levelsScript::goBackToMainScript);
}

void levelsScript::update() {
    using platform::Input;
    using platform::Key;
    // Unscaled time keeps the shake and the note at the same pace whatever the game's time scale.
    const float dt = platform::Time::unscaledDeltaTime();
    if (shaking_) {
        constexpr float length = 0.4f;
        shakeFor_ += dt;
        if (auto* r = shaking_->getComponent<platform::RectTransform>()) {
            // The swing shrinks linearly to nothing: 0.2 s in, fade is 0.5 and the lock moves at
            // most 4 units either way. At 50 radians a second it swings about three times in the
            // 0.4 s.
            const float fade = std::max(0.0f, 1.0f - shakeFor_ / length);
            r->anchoredPosition.x = shakeBaseX_ + 8.0f * fade * std::sin(shakeFor_ * 50.0f);
            if (shakeFor_ >= length) r->anchoredPosition.x = shakeBaseX_;
        }
        // Cleared outside the component check, so the shake ends even if the lock no longer has a
        // rectangle.
        if (shakeFor_ >= length) shaking_ = nullptr;
    }
    // The countdown runs only while positive, so the note is hidden once, in the frame that
    // reaches zero. A further refusal sets the time back to 2.5 s.
    if (noteFor_ > 0 && (noteFor_ -= dt) <= 0 && lockedNote) lockedNote->gameObject().setActive(false);
    // Placed after the shake and the note, which work without a scroll view.
    if (!scrollRect) return;
    // Speed left over from a drag would carry the list on from the place the key sends it to.
    for (const Key k : {Key::Home, Key::End, Key::PageUp, Key::PageDown})
        if (Input::getKeyDown(k)) scrollRect->velocity = platform::Vector2(0.0f);
    if (Input::getKeyDown(Key::Home)) scrollRect->setVerticalNormalizedPosition(1);
    if (Input::getKeyDown(Key::End)) scrollRect->setVerticalNormalizedPosition(0);
    // Without a viewport the page is 0 high and the page keys move nothing.
    const float page =
        scrollRect->viewRectTransform() ? scrollRect->viewRectTransform()->canvasRect().height : 0;
    if (Input::getKeyDown(Key::PageDown)) scrollRect->scrollBy({0, page});
    if (Input::getKeyDown(Key::PageUp)) scrollRect->scrollBy({0, -page});
}

// Takes the index counted from 0, while the note counts from 1: index 4 reads "Stage 5 opens once
// stage 4 is won".
void levelsScript::refuseLocked(int stage) {
    if (lockedNote) {
        // Stages open one by one: winning the one before opens this one.
        lockedNote->text =
            "Stage " + std::to_string(stage + 1) + " opens once stage " + std::to_string(stage) + " is won";
        lockedNote->gameObject().setActive(true);
        noteFor_ = 2.5f;
    }
    GameObject* lock =
        static_cast<std::size_t>(stage) < locks_.size() ? locks_[static_cast<std::size_t>(stage)] : nullptr;
    auto* r = lock ? lock->getComponent<platform::RectTransform>() : nullptr;
    // A second tap on a lock in mid-shake renews the note but not the shake: its current x is
    // displaced, and taking that as the base would leave the lock off its place.
    if (!r || shaking_ == lock) return;
    // One base position serves all locks, so a different lock still shaking is put back before the
    // base is overwritten.
    if (shaking_)
        if (auto* old = shaking_->getComponent<platform::RectTransform>())
            old->anchoredPosition.x = shakeBaseX_;
    shaking_ = lock;
    shakeBaseX_ = r->anchoredPosition.x;
    shakeFor_ = 0;
}

void levelsScript::start() {
    populate();
}

void levelsScript::populate() {
    const int stages = static_cast<int>(HandleStages::listStages().size());
    for (int i = 0; i < stages; ++i) createPrefab(i);
    startRoutine(goObject());
}

void levelsScript::createPrefab(int i) {
    if (!prefabLevel) {
        // Reported for the first cell only, so a missing template logs one line and not one per
        // stage.
        if (i == 0) platform::Log::error("levelsScript: no cell template");
        return;
    }
    GameObject& cell = gameObject().scene().instantiate(*prefabLevel, &transform());
    cell.transform().setLocalScale(platform::Vector3(1.0f));
    // The template's child order matters: child 0 is the face and child 1 the button; within the
    // face, child 2 is the lock and child 3 holds the stars. The number and the single stars are
    // found by name.
    GameObject* face = childAt(&cell, 0);
    GameObject* buttonObject = childAt(&cell, 1);
    platform::Button* button = buttonObject ? buttonObject->getComponent<platform::Button>() : nullptr;
    if (buttonObject) buttonObject->setName(std::to_string(i));

    GameObject* number = childNamed(face, "number");
    GameObject* lock = childAt(face, 2);
    // Keeps the position in locks_ equal to the stage index, with null for a cell without a lock,
    // as refuseLocked() expects.
    if (locks_.size() <= static_cast<std::size_t>(i)) locks_.resize(static_cast<std::size_t>(i) + 1, nullptr);
    locks_[static_cast<std::size_t>(i)] = lock;
    GameObject* starHolder = childAt(face, 3);
    GameObject* stars1 = childNamed(starHolder, "stars1");
    GameObject* stars2 = childNamed(starHolder, "stars2");
    GameObject* stars3 = childNamed(starHolder, "stars3");
    // Hidden first, so the result does not depend on how the template was left.
    for (GameObject* o : {stars2, lock, stars1, stars3}) setActive(o, false);
    if (auto* label = number ? number->getComponent<platform::Text>() : nullptr)
        label->text = std::to_string(i + 1);

    auto& store = platform::ProgressStore::current();
    // Index of the furthest unlocked stage, 0 when nothing is stored. With 3, cells 0 to 2 may
    // show stars, cell 3 becomes the scroll target and cells from 4 on show their lock.
    const int unlocked = store.getInt(Constantes::CURRENT_LEVEL, 0);
    if (i > unlocked)
        setActive(lock, true);
    else if (i == unlocked)
        objectCurrent = &cell;

    // The first star lit is the middle one, so one or two stars read centred.
    const int stars = store.getInt(Constantes::starsLevelKey(i), 0);
    if (stars >= 1 && i < unlocked) {
        setActive(stars2, true);
        if (stars >= 2) {
            setActive(stars1, true);
            if (stars != 2) setActive(stars3, true);
        }
    }

    if (button) SetButtonOnClickAnswer(*button, i);
    // Templates wait inactive in their scene; the copy joins the list now that it is set up.
    cell.setActive(true);
}

void levelsScript::SetButtonOnClickAnswer(platform::Button& button, int value) {
    // The index is captured by value, so each cell keeps its own.
    button.onClick.addListener([this, value] { clickStage(value); });
}

void levelsScript::clickStage(int stage) {
    auto& store = platform::ProgressStore::current();
    if (store.getInt(Constantes::CURRENT_LEVEL, 0) < stage) {
        refuseLocked(stage);
        return;
    }
    setActive(scrollViewGameObject, false);
    setActive(loading, true);
    // The choice is handed on through the store, so it is written before the scene is requested.
    store.setInt(Constantes::PLAY_LEVEL, stage);
    platform::SceneManager::loadScene("MainScene");
}

void levelsScript::SnapTo(platform::RectTransform& target) {
    if (!scrollRect || !scrollRect->content) return;
    const platform::RectTransform* viewport = scrollRect->viewRectTransform();
    if (!viewport) return;
    // Heights beyond the anchors' own span: the full height of a rectangle whose anchors meet.
    const float v = viewport->sizeDelta.y;
    const float h = scrollRect->content->sizeDelta.y;
    const float y = target.anchoredPosition.y;
    // Cell positions run downwards from 0, so these bounds are the first and last y that can sit
    // mid-viewport. With a viewport of 800 and content of 4000 they are -400 and -3600; a cell at
    // -1200 gives t = 0.25 and a scroll position of 0.75, where 1 is the top.
    const float top = -0.5f * v;
    if (y > top) return;
    const float bottom = -h - top;
    if (y < bottom) {
        scrollRect->setVerticalNormalizedPosition(0.0f);
        return;
    }
    float t = 0.0f;
    // The bounds meet when content and viewport are equally high; t then stays 0, which avoids a
    // division by zero.
    if (bottom != top) {
        t = (y - top) / (bottom - top);
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
    }
    scrollRect->setVerticalNormalizedPosition(1.0f - t);
}

platform::Routine levelsScript::goObject() {
    // The layout places the cells in the interface pass; by now it has.
    co_await platform::waitSeconds(0.3f);
    // With every stage completed no cell is current, and the list stays at its start.
    if (auto* target = objectCurrent ? objectCurrent->getComponent<platform::RectTransform>() : nullptr)
        SnapTo(*target);
    co_await platform::nextFrame();
}

void levelsScript::goBackToMainScript() {
    platform::SceneManager::loadScene(Constantes::FROM_HOME ? "HomeSene" : "MainScene");
}

}  // namespace topple
