/*
 * Requests for adverts, channel, screen size and remote switches become static calls on the Java
 * class CLASS_NAME, with a fallback when Java is absent or a call fails. Advert requests go
 * through Request, which wraps the callback in a new NativeCallback; if the call does not go
 * through, Fail reports ERROR instead. Some of them ask getChannel first and so also need a known
 * channel. parseInt and the convert overloads read text answers; a convert that returns false
 * leaves `out` as it was, so the caller's default survives.
 */
#include "services/Sdk.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/kits/JavaClass.h"
#include "engine/render/Screen.h"
#include "services/NativeCallback.h"

namespace Orv {

namespace {

using engine::JavaArgs;
using engine::JavaClass;
using engine::Log;

// Java is reached only on Android (or where a JVM or the simulated partner stands in for it).
bool IsAndroid() { return engine::JavaBridge::Current().available(); }

// Runs the callback inside the request itself, so a caller can get ERROR before its show call has
// returned.
void Fail(const AdCallback& callback) {
    if (callback) callback(AdState::ERROR);
}

std::shared_ptr<game::NativeCallback> MakeProxy(AdCallback callback) {
    auto proxy = std::make_shared<game::NativeCallback>();
    proxy->setListener(std::move(callback));
    return proxy;
}

// One advert request: a new proxy and a new class handle for each. False when the call failed.
bool Request(const char* method, JavaArgs args, const AdCallback& callback) {
    // The proxy gets its own copy of the callback; the caller keeps the original for Fail. It goes
    // last, after the method's own arguments.
    args.push_back(MakeProxy(callback));
    return JavaClass(Sdk::CLASS_NAME).CallStatic(method, args).ok;
}

bool CallVoid(const char* method) { return JavaClass(Sdk::CLASS_NAME).CallStatic(method).ok; }

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result points into the given text, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal 32-bit integer with optional white space around it and an optional sign.
std::optional<int32_t> ParseInt32(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Refuses empty text, a lone or second sign and inner spaces: " -12 " passes, "+-5" and "1 2"
    // do not.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX so that the digits of -2147483648 get through. Stopping
        // here also keeps a long run of digits from overflowing value.
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Refuses 2147483648 without a minus sign, which the loop let pass.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

void Sdk::showVideo(AdCallback callback) {
    // Without Java the request is not tried; either way a failure reaches the callback once.
    if (!IsAndroid() || !Request("showVideo", {}, callback)) Fail(callback);
}

void Sdk::showBanner(AdCallback callback) {
    // getChannel gives NO when Java is absent, so this covers the platform check too.
    if (getChannel() != Channel::NO && Request("showBanner", {}, callback)) return;
    Log::Info("ORV_GAME 展示Banner");
    Fail(callback);
}

void Sdk::hideBanner() {
    // Hiding asks only for Java, not for a channel as showBanner does.
    if (IsAndroid() && CallVoid("hideBanner")) return;
    Log::Info("ORV_GAME 隐藏Banner");
}

void Sdk::showInter(AdCallback callback) {
    Log::Info("展示插屏");
    if (!IsAndroid() || !Request("showInter", {}, callback)) Fail(callback);
}

void Sdk::hideInter() {
    if (IsAndroid() && CallVoid("hideInter")) return;
    Log::Info("ORV_GAME 隐藏插屏");
}

void Sdk::showInterVideo(AdCallback callback) {
    if (getChannel() == Channel::NO || !Request("showInterVideo", {}, callback)) Fail(callback);
}

void Sdk::showInner(int left, int top, int width, int height, AdCallback callback) {
    // Java receives five arguments: these four integers in this order, then the proxy.
    if (getChannel() != Channel::NO && Request("showTempInner", {left, top, width, height}, callback)) return;
    Log::Info("ORV_GAME 展示大图");
    Fail(callback);
}

void Sdk::hideInner() {
    if (IsAndroid() && CallVoid("hideTempInner")) return;
    Log::Info("ORV_GAME 隐藏大图");
}

void Sdk::showPrivacy() {
    if (IsAndroid()) CallVoid("showPrivacy");
}

void Sdk::showMoreGame() {
    if (IsAndroid()) CallVoid("jumpLeisureSubject");
}

Channel Sdk::getChannel() {
    if (!IsAndroid()) return Channel::NO;
    std::optional<int32_t> answer = JavaClass(CLASS_NAME).CallStaticInt("getChannel").integer();
    // A missing answer becomes 0 and, like an unknown number, ends as NO.
    switch (answer.value_or(0)) {
        case 1: return Channel::MI;
        case 2: return Channel::OPPO;
        case 3: return Channel::VIVO;
        default: return Channel::NO;
    }
}

std::string Sdk::getServiceEmail() {
    if (!IsAndroid()) return {};
    // Empty text stands both for no Java and for no answer; callers cannot tell them apart.
    return JavaClass(CLASS_NAME).CallStaticString("getServiceEmail").text().value_or("");
}

Size Sdk::getScreenSize() {
    Size size(engine::Screen::width(), engine::Screen::height());
    if (!IsAndroid()) return size;
    std::optional<std::string> answer = JavaClass(CLASS_NAME).CallStaticString("getScreenSize").text();
    if (!answer || answer->empty()) return size;
    // Two positive integers joined by "x"; anything else keeps the engine's size whole.
    size_t x = answer->find('x');
    std::optional<int32_t> w, h;
    // "1080x2400" splits into 1080 and 2400; a second x, as in "1x2x3", leaves both empty and
    // leads to the warning.
    if (x != std::string::npos && answer->find('x', x + 1) == std::string::npos) {
        w = ParseInt32(std::string_view(*answer).substr(0, x));
        h = ParseInt32(std::string_view(*answer).substr(x + 1));
    }
    if (!w || !h || *w <= 0 || *h <= 0) {
        Log::Warning("The partner's screen size '" + *answer + "' is not two numbers joined by x; using " +
                     std::to_string(size.Width) + "x" + std::to_string(size.Height));
        return size;
    }
    return Size(*w, *h);
}

// A missing text counts as a number, since parseInt reads it as 0.
bool Sdk::isNumber(const std::optional<std::string>& text) { return parseInt(text).has_value(); }

Sdk::RemoteAnswer Sdk::askRemoteData(RemoteDataKey name) {
    if (!IsAndroid()) return {};
    const std::string key = KeyText(name);
    engine::JavaResult r = JavaClass(CLASS_NAME).CallStaticString("getRemoteData", {key});
    if (!r.ok) return {};
    // The flag says that the call succeeded, even if Java returned no text; a default RemoteAnswer
    // is returned when it did not.
    RemoteAnswer answer{true, r.text()};
    Log::Info("ORV_GAME getRemoteData key: " + key + ", data: " + answer.text.value_or(""));
    return answer;
}

std::optional<int32_t> Sdk::parseInt(const std::optional<std::string>& text) {
    // Unlike convert, which refuses a missing text, this reads it as 0.
    if (!text) return 0;
    return ParseInt32(*text);
}

bool Sdk::convert(const std::optional<std::string>& text, bool& out) {
    if (!text) return false;
    std::string_view s = Trim(*text);
    if (EqualsIgnoringCase(s, "true")) {
        out = true;
        return true;
    }
    if (EqualsIgnoringCase(s, "false")) {
        out = false;
        return true;
    }
    return false;
}

bool Sdk::convert(const std::optional<std::string>& text, int32_t& out) {
    if (!text) return false;
    std::optional<int32_t> v = ParseInt32(*text);
    if (v) out = *v;
    return v.has_value();
}

bool Sdk::convert(const std::optional<std::string>& text, double& out) {
    if (!text) return false;
    std::string_view s = Trim(*text);
    // std::from_chars takes no leading plus, so it is removed here. The check after it stops "+-5"
    // from being read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used up, so "1.5abc" fails. from_chars also accepts "inf" and "nan",
    // which isfinite turns away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool Sdk::convert(const std::optional<std::string>& text, float& out) {
    double v = 0;
    // The bound is the largest finite float; a larger double such as 1e39 must not reach the cast,
    // whose result would be undefined.
    if (!convert(text, v) || std::fabs(v) > 3.4028234663852886e38) return false;
    out = static_cast<float>(v);
    return true;
}

bool Sdk::convert(const std::optional<std::string>& text, std::string& out) {
    // A missing answer is no text: the default stays.
    if (!text) return false;
    // Empty text is still an answer and replaces the default.
    out = *text;
    return true;
}

}  // namespace Orv
