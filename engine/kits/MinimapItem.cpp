/*
 * Ties the item's listing with the minimap to its lifetime: enabling registers it, and disabling
 * or destroying unregisters it.
 */
#include "engine/kits/MinimapItem.h"

#include "engine/kits/Minimap.h"

namespace engine {

GS_DEFINE_METHODS(MinimapItem, Component, GS_M(MinimapItem, Hide), GS_M(MinimapItem, Show))

void MinimapItem::OnEnable() { Minimap::Register(this); }
void MinimapItem::OnDisable() { Minimap::Unregister(this); }
void MinimapItem::OnDestroy() { Minimap::Unregister(this); }

}  // namespace engine
