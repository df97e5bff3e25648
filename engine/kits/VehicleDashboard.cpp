/*
 * Copies the vehicle's speed to the text and dial each frame, skipping whichever reference is
 * unset.
 */
#include "engine/kits/VehicleDashboard.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/kits/Vehicle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

std::string VehicleDashboard::SpeedLabel(float kmh) {
    // The sign is dropped, so -71.6 reads "72 km/h".
    long whole = std::lround(std::fabs(kmh));
    return std::to_string(whole) + " km/h";
}

void VehicleDashboard::LateUpdate() {
    const Vehicle* v = vehicle.Get();
    if (!v) return;
    const float kmh = v->speedKmh();
    if (Text* t = speedText.Get()) t->text = SpeedLabel(kmh);
    // 80 km/h on a 160 dial fills half; a non-positive maximum leaves it empty.
    if (Image* dial = needle.Get()) dial->SetFillAmount(dialMaxKmh > 0.0f ? kmh / dialMaxKmh : 0.0f);
}

}  // namespace engine
