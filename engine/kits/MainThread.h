// The engine's main thread and a queue of work handed to it from other threads.
//
// Everything in the engine and the game runs on the main thread. Outside callers that report from
// threads of their own (the JVM's, a platform SDK's) post their work here; the frame loop runs it
// at the input step of the next frame, before Update.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Log.h"

namespace engine {

class Engine;

class MainThread {
public:
    // Makes the calling thread the main thread and drains the queue once per frame of `engine`.
    static void Install(Engine& engine);
    // True on the main thread (before Install: the thread that started the process).
    static bool IsCurrent();
    // Queues `fn` for the next frame; safe from any thread.
    static void Post(std::function<void()> fn);
    // Runs `fn` now on the main thread, else queues it.
    static void RunOrPost(std::function<void()> fn);
    // Runs everything queued so far (work posted meanwhile waits for the next drain). Main thread
    // only; what a task throws is logged and the rest still run.
    static void Drain();
    static size_t PendingCount();
    // Writes a log line from any thread (the log itself is main-thread only).
    static void PostLog(LogLevel level, std::string text);
};

}  // namespace engine
