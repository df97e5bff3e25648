// A list of callbacks invoked together (button clicks, scene-bound events without arguments).
#pragma once

#include <functional>
#include <vector>

namespace engine {

class Event {
public:
    using Listener = std::function<void()>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // Calls every listener in the order added; a listener added meanwhile waits for the next call.
    void Invoke() const {
        size_t n = listeners_.size();
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            Listener l = listeners_[i];
            l();
        }
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
