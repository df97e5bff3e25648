/*
 * Each builder creates an object on the UI layer, gives it a UIRect and the components it needs,
 * and returns the object or its main component for further setup. Labels and buttons start from
 * MakeRect with a fixed size, while canvases, panels and button captions stretch over their parent
 * with Fill.
 */
#include "content/UiKit.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

SceneObject* MakeCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    SceneObject* o = scene.CreateObject(name);
    o->SetLayer(contract::kUILayer);
    o->AddComponent<Canvas>().sortingOrder = sortingOrder;
    o->AddComponent<UIRect>().Fill();
    return o;
}

SceneObject* MakeRect(Scene& scene, const std::string& name, Transform& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(contract::kUILayer);
    UIRect& r = o->AddComponent<UIRect>();
    // With both anchors on one point the element does not stretch with its parent, so `size` is
    // its full size: {260, 70} stays 260 by 70.
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = offset;
    r.sizeDelta = size;
    return o;
}

SceneObject* MakePanel(Scene& scene, const std::string& name, Transform& parent, Color background) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(contract::kUILayer);
    o->AddComponent<UIRect>().Fill();
    Image& bg = o->AddComponent<Image>();
    bg.sprite = MakeSprite(name + "Background", Sprite::Shape::Rect);
    bg.color = background;
    return o;
}

Text& MakeLabel(Scene& scene, const std::string& name, Transform& parent, const std::string& text, int fontSize,
                Vec2 anchor, Vec2 offset, Vec2 size, Color color) {
    SceneObject* o = MakeRect(scene, name, parent, anchor, offset, size);
    Text& t = o->AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

Button& MakeButton(Scene& scene, const std::string& name, Transform& parent, const std::string& label, Vec2 anchor,
                   Vec2 offset, std::function<void()> onClick, Vec2 size) {
    SceneObject* o = MakeRect(scene, name, parent, anchor, offset, size);
    Image& face = o->AddComponent<Image>();
    face.sprite = MakeSprite("ButtonFace", Sprite::Shape::RoundedRect);
    face.color = {0.15f, 0.45f, 0.85f, 1.0f};
    Button& b = o->AddComponent<Button>();
    // An empty callback is not registered, since calling an empty std::function throws.
    if (onClick) b.onClick.AddListener(std::move(onClick));
    // The caption is a child filling the button, named after it: "Play" gets "PlayLabel".
    SceneObject* caption = scene.CreateObject(name + "Label", &o->transform());
    caption->SetLayer(contract::kUILayer);
    caption->AddComponent<UIRect>().Fill();
    Text& t = caption->AddComponent<Text>();
    t.text = label;
    t.fontSize = 28;
    t.bold = true;
    return b;
}

}  // namespace content
