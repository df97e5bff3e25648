/*
 * Lets other threads hand work to the main thread through a task list behind a mutex. Install
 * records the calling thread as main and hooks Drain into each frame's input step, and RunOrPost
 * chooses between running a task at once and queueing it.
 */
#include "engine/kits/MainThread.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    std::thread::id main = std::this_thread::get_id();
};
QueueState& State() {
    static QueueState s;
    return s;
}
// Taken at static initialisation, which runs on the thread that starts the process.
[[maybe_unused]] const bool kMainRecorded = (State(), true);
}  // namespace

void MainThread::Install(Engine& engine) {
    {
        std::lock_guard lock(State().mutex);
        State().main = std::this_thread::get_id();
    }
    engine.AddHook(Engine::HookPoint::SampleInput, [] { Drain(); });
}

bool MainThread::IsCurrent() {
    std::lock_guard lock(State().mutex);
    return State().main == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(State().mutex);
    State().tasks.push_back(std::move(fn));
}

void MainThread::RunOrPost(std::function<void()> fn) {
    if (!fn) return;
    // IsCurrent has released the mutex by the time fn runs, so fn may post more work.
    if (IsCurrent())
        fn();
    else
        Post(std::move(fn));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(State().mutex);
        // Taking the whole list under the lock lets the tasks run without it; a task that posts
        // would otherwise deadlock. Tasks run in the order they were posted.
        tasks.swap(State().tasks);
    }
    for (auto& t : tasks) {
        try {
            t();
        } catch (const std::exception& e) {
            Log::Error(std::string("A task handed to the main thread failed: ") + e.what());
        }
    }
}

size_t MainThread::PendingCount() {
    std::lock_guard lock(State().mutex);
    return State().tasks.size();
}

void MainThread::PostLog(LogLevel level, std::string text) {
    RunOrPost([level, text = std::move(text)] { Log::Write(level, text); });
}

}  // namespace engine
