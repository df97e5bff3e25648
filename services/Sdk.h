// The game's facade of the distribution partner's Android SDK: adverts, the channel, the privacy
// and more-games pages, the customer-service text, the screen size and remote switches.
//
// Each operation makes one static call on the Java class CLASS_NAME through the engine's java
// interop. Where Java is not reached (every platform but Android) or the call fails, the
// operation takes its fallback, so the game runs without the SDK. Results of advert requests
// arrive later through a NativeCallback made for the request, always on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "services/AdState.h"
#include "services/Channel.h"
#include "services/RemoteDataKey.h"
#include "services/Size.h"

namespace Orv {

class Sdk {
public:
    static constexpr const char* CLASS_NAME = "com.orv.mini_game.JSBridge";

    static void showVideo(AdCallback callback);
    static void showBanner(AdCallback callback);
    static void hideBanner();
    static void showInter(AdCallback callback);
    static void hideInter();
    static void showInterVideo(AdCallback callback);
    static void showInner(int left, int top, int width, int height, AdCallback callback);
    static void hideInner();
    static void showPrivacy();
    static void showMoreGame();
    static Channel getChannel();
    static std::string getServiceEmail();
    static Size getScreenSize();
    // A remote switch converted to T (bool, int32_t, double, float or std::string);
    // `defaultValue` off Android and whenever the answer does not convert.
    template <typename T>
    static T getRemoteData(RemoteDataKey name, T defaultValue);

    // Whether the text is a 32-bit signed integer: optional white space around it, an optional
    // sign. A missing text converts to 0 and counts as a number.
    static bool isNumber(const std::optional<std::string>& text);

private:
    struct RemoteAnswer {
        bool asked = false;               // Java was reached and answered
        std::optional<std::string> text;  // the answer; nothing for a Java null
    };
    static RemoteAnswer askRemoteData(RemoteDataKey name);
    static std::optional<int32_t> parseInt(const std::optional<std::string>& text);
    static bool convert(const std::optional<std::string>& text, bool& out);
    static bool convert(const std::optional<std::string>& text, int32_t& out);
    static bool convert(const std::optional<std::string>& text, double& out);
    static bool convert(const std::optional<std::string>& text, float& out);
    static bool convert(const std::optional<std::string>& text, std::string& out);
};

template <typename T>
T Sdk::getRemoteData(RemoteDataKey name, T defaultValue) {
    T result = defaultValue;
    RemoteAnswer answer = askRemoteData(name);
    if (!answer.asked) return result;
    if constexpr (std::is_same_v<T, bool>) {
        if (isNumber(answer.text)) return parseInt(answer.text).value_or(0) != 0;
    }
    T converted{};
    if (convert(answer.text, converted)) result = converted;
    return result;
}

}  // namespace Orv
