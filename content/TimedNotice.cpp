/*
 * Counts unscaled time from each enable and deactivates its own object once Seconds have passed.
 */
#include "content/TimedNotice.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace content {

using namespace engine;

// Restarts the count, so a notice shown again gets its full time.
void TimedNotice::OnEnable() { shown_ = 0.0f; }

void TimedNotice::Update() {
    shown_ += Time::unscaledDeltaTime();
    if (shown_ >= Seconds) gameObject().SetActive(false);
}

}  // namespace content
