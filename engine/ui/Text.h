// A UI text. Rich text tags such as <color=white>...</color> and <color=#ff0000>...</color> are
// drawn in their colour when `richText` is set.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    static constexpr uint32_t kFamily = kFamilyGraphic | kFamilyText;
    std::string text;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    bool bold = false;
    // Long lines break at spaces (or between CJK characters) to fit the rect's width.
    bool horizontalWrap = true;
    float lineSpacing = 1.0f;
    Text() { raycastTarget = false; }
};

}  // namespace engine
