/*
 * Holds one state and one message shared by the whole process. Request marks a wish, TakeRequest
 * hands it over by going back to Ready, and Report ends in Saved or Failed.
 */
#include "engine/replay/ReplayKeeping.h"

namespace engine {

namespace {
struct KeepingState {
    ReplayKeeping::State state = ReplayKeeping::State::Unavailable;
    std::string message;
};
KeepingState& S() {
    static KeepingState s;
    return s;
}
}  // namespace

ReplayKeeping::State ReplayKeeping::state() { return S().state; }
const std::string& ReplayKeeping::message() { return S().message; }

bool ReplayKeeping::Request() {
    // Saved and Failed accept a new request as well; asking again before TakeRequest still yields
    // one save.
    if (S().state == State::Unavailable) return false;
    S().state = State::Requested;
    return true;
}

void ReplayKeeping::SetAvailable(bool available) {
    S().state = available ? State::Ready : State::Unavailable;
    S().message.clear();
}

bool ReplayKeeping::TakeRequest() {
    if (S().state != State::Requested) return false;
    S().state = State::Ready;
    return true;
}

void ReplayKeeping::Report(bool saved, std::string message) {
    S().state = saved ? State::Saved : State::Failed;
    S().message = std::move(message);
}

}  // namespace engine
