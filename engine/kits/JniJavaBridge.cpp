/*
 * Calls static Java methods through JNI and carries Java's calls on proxied interfaces back to
 * native objects. Constructing the bridge attaches the thread and fills a process-wide set of
 * classes and method IDs, registering two native callbacks on the way; CallStatic refuses to work
 * until that has succeeded. CallStatic turns each argument into a jvalue while building the JNI
 * signature from the same types, then looks the method up and calls it. A proxy argument crosses
 * as a numeric handle into a shared table, which NativeInvoke uses to find the object and
 * NativeRelease uses to drop it.
 */
#include "engine/kits/JniJavaBridge.h"

#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/kits/MainThread.h"

namespace engine {

namespace {

constexpr const char* kProxyClass = "gearshift/engine/NativeProxy";

// --- Text: Java strings are UTF-16; ours are UTF-8. Bad sequences become U+FFFD both ways, so
// no input can reach the JVM's modified-UTF-8 entry points (which abort on malformed text).

std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    // A byte yields at most one UTF-16 unit (four bytes give two), so the string never has to
    // grow.
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    // The bounds test comes first, so a sequence cut off at the end of the input fails here and is
    // never read past.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Unless a branch below accepts the sequence, one byte is consumed and replaced, and
        // decoding resumes at the very next byte: E2 82 41 becomes U+FFFD, U+FFFD, 'A'.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            // Leads C0 and C1 are left out of the range because they could only spell ASCII in two
            // bytes. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
            // Overlong forms and encoded surrogates are refused, but len stays 3, so ED A0 80
            // becomes one U+FFFD rather than three.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
            // Lead F4 can still reach past Unicode's end: F4 90 80 80 decodes to 0x110000 and is
            // replaced.
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000 into a surrogate pair: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Does no checking of its own, so the caller must already have replaced lone surrogates, as ToUtf8
// does. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string ToUtf8(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // The length test must precede the look at s[i + 1]; a high surrogate at the very end
        // falls through to the replacement branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half has been used up, so the loop must step over it or it would be replaced
            // as a lone surrogate.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// Pushes a frame of local references for the scope, so calls from attached native threads (which
// never return to Java) do not pile up references.
class LocalFrame {
public:
    // PushLocalFrame answers 0 on success. On failure there is no frame to pop, hence ok_, and the
    // exception stays pending for the caller to take.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), ok_(env->PushLocalFrame(capacity) == 0) {}
    ~LocalFrame() {
        // Popping frees the local references made since the push, so whatever must outlive the
        // scope has to be a global reference or copied to a native value first.
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

// Classes and methods the bridge and its native callbacks use; set up once per process (there is
// only one VM) and kept as global references for the process's life.
struct Runtime {
    // Serialises SetUpRuntime, so two bridges made on different threads do not fill the fields at
    // once.
    std::mutex mutex;
    // Set as the last step of setup; after a failed attempt it is still false, and the next bridge
    // tries again.
    bool ready = false;
    jclass proxyClass = nullptr;
    jobject loader = nullptr;
    jmethodID create = nullptr;
    jmethodID loadClass = nullptr;
    jmethodID toString = nullptr;
    jclass integerClass = nullptr, shortClass = nullptr, byteClass = nullptr, booleanClass = nullptr;
    jclass stringClass = nullptr;
    // intValue is looked up on Number, so the one ID serves Integer, Short and Byte.
    jmethodID intValue = nullptr, booleanValue = nullptr;
};
Runtime& Rt() {
    static Runtime r;
    return r;
}

// Proxies handed to Java, by the handle the Java object carries.
struct ProxyTable {
    std::mutex mutex;
    std::unordered_map<jlong, std::shared_ptr<JavaProxy>> proxies;
    // Handles count up and are not reused, so a late call with a released handle finds nothing
    // instead of someone else's proxy.
    jlong next = 1;
};
ProxyTable& Table() {
    static ProxyTable t;
    return t;
}

// The table shares ownership, which keeps the native object alive for as long as Java may call it
// through the handle.
jlong HoldProxy(std::shared_ptr<JavaProxy> p) {
    std::lock_guard lock(Table().mutex);
    jlong h = Table().next++;
    Table().proxies.emplace(h, std::move(p));
    return h;
}

// Answers an owning copy rather than a reference into the map, so the proxy survives a
// ReleaseProxy on another thread while the caller is still using it.
std::shared_ptr<JavaProxy> FindProxy(jlong h) {
    std::lock_guard lock(Table().mutex);
    auto it = Table().proxies.find(h);
    return it == Table().proxies.end() ? nullptr : it->second;
}

// An unknown handle is ignored, so releasing twice does no harm.
void ReleaseProxy(jlong h) {
    std::shared_ptr<JavaProxy> p;
    {
        std::lock_guard lock(Table().mutex);
        auto it = Table().proxies.find(h);
        if (it == Table().proxies.end()) return;
        // Moved out so that the object's destructor runs after the lock is dropped. On the main
        // thread RunOrPost runs it at once, and a destructor that reached the table would
        // otherwise deadlock on the mutex.
        p = std::move(it->second);
        Table().proxies.erase(it);
    }
    // The game's object ends on the main thread, like every other game object.
    MainThread::RunOrPost([p = std::move(p)]() mutable { p.reset(); });
}

// Null and empty strings both come back empty; a caller that must tell them apart tests for null
// first, as CallStatic does with its result.
std::string FromJString(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize n = env->GetStringLength(s);
    std::u16string units(static_cast<size_t>(n), u'\0');
    // Copies the raw UTF-16 units into our own buffer, so there is no JVM buffer to release on any
    // path.
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return ToUtf8(units);
}

// A new local string, or null with an exception pending.
jstring NewJString(JNIEnv* env, const std::string& s) {
    std::u16string units = ToUtf16(s);
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// Takes the pending exception, if any, and describes it; the VM is clear afterwards.
std::string TakeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    jthrowable t = env->ExceptionOccurred();
    // Must come before the toString call below, since JNI forbids calling Java methods while an
    // exception is pending.
    env->ExceptionClear();
    std::string text = "a Java exception";
    // The ID is still null if setup fails before finding it; the general text then stands in.
    if (t && Rt().toString) {
        // toString is Java code and may throw in turn. That second exception is cleared too,
        // keeping the promise that the VM is clear on return.
        auto s = static_cast<jstring>(env->CallObjectMethod(t, Rt().toString));
        if (env->ExceptionCheck())
            env->ExceptionClear();
        else if (s)
            text = FromJString(env, s);
        if (s) env->DeleteLocalRef(s);
    }
    if (t) env->DeleteLocalRef(t);
    return text;
}

// Signatures name classes with slashes: "a.b.Listener" becomes "a/b/Listener".
std::string Slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// The JNIEnv of the calling thread, attaching it (until it ends) when it is not a Java thread.
JNIEnv* EnvFor(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread that is already attached is left as it is: no detacher is armed here, so a thread
    // Java owns is not detached behind its back.
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs attach{JNI_VERSION_1_6, const_cast<char*>("gearshift-native"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach) != JNI_OK) return nullptr;
    // Its thread-local instance is destroyed when the thread ends. Android's runtime aborts if a
    // native thread exits while still attached.
    struct Detacher {
        JavaVM* vm = nullptr;
        ~Detacher() {
            if (vm) vm->DetachCurrentThread();
        }
    };
    thread_local Detacher detacher;
    // Armed only after a successful attach; later calls on this thread return early through
    // GetEnv.
    detacher.vm = vm;
    return env;
}

// Integer, Short and Byte become int32_t, Boolean becomes 1 or 0, and String becomes UTF-8. Other
// types, Long and Double among them, arrive as an empty value with a warning, as does a number
// whose getter throws. The method IDs are only valid on objects of their class, so the
// IsInstanceOf tests must come first.
JavaValue FromJObject(JNIEnv* env, jobject o) {
    const Runtime& rt = Rt();
    if (!o) return {};
    if (env->IsInstanceOf(o, rt.integerClass) || env->IsInstanceOf(o, rt.shortClass) ||
        env->IsInstanceOf(o, rt.byteClass)) {
        jint v = env->CallIntMethod(o, rt.intValue);
        if (env->ExceptionCheck()) {
            MainThread::PostLog(LogLevel::Warning, "A Java argument could not be read: " + TakeException(env));
            return {};
        }
        return static_cast<int32_t>(v);
    }
    if (env->IsInstanceOf(o, rt.booleanClass)) {
        jboolean v = env->CallBooleanMethod(o, rt.booleanValue);
        if (env->ExceptionCheck()) {
            MainThread::PostLog(LogLevel::Warning, "A Java argument could not be read: " + TakeException(env));
            return {};
        }
        return static_cast<int32_t>(v ? 1 : 0);
    }
    if (env->IsInstanceOf(o, rt.stringClass)) return FromJString(env, static_cast<jstring>(o));
    MainThread::PostLog(LogLevel::Warning, "A Java argument of an unsupported type arrives as null");
    return {};
}

// gearshift.engine.NativeProxy.invoke0: a Java call on a proxy's interface.
void JNICALL NativeInvoke(JNIEnv* env, jclass, jlong handle, jstring method, jobjectArray args) {
    // Runs on whichever Java thread made the call. The try covers the whole body because a C++
    // exception must not pass through the JVM's frames.
    try {
        std::shared_ptr<JavaProxy> proxy = FindProxy(handle);
        // Read before the proxy is tested so that the warning can name the method.
        std::string name = FromJString(env, method);
        if (!proxy) {
            MainThread::PostLog(LogLevel::Warning, "Java called " + name + " on a proxy that was already let go");
            return;
        }
        JavaArgs values;
        jsize n = args ? env->GetArrayLength(args) : 0;
        for (jsize i = 0; i < n; ++i) {
            jobject o = env->GetObjectArrayElement(args, i);
            if (env->ExceptionCheck()) {
                MainThread::PostLog(LogLevel::Warning, "A Java argument could not be read: " + TakeException(env));
                // An empty value holds the place, so the arguments after it keep their positions.
                values.emplace_back();
                continue;
            }
            values.push_back(FromJObject(env, o));
            // Freed in each round so that a long argument list does not fill the local reference
            // table.
            if (o) env->DeleteLocalRef(o);
        }
        // The table's lock is not held here, so the receiver may itself make Java calls that add
        // or release proxies.
        proxy->Receive(std::move(name), std::move(values));
    } catch (const std::exception& e) {
        MainThread::PostLog(LogLevel::Error, std::string("A Java call on a proxy failed: ") + e.what());
    } catch (...) {
        MainThread::PostLog(LogLevel::Error, "A Java call on a proxy failed");
    }
}

// gearshift.engine.NativeProxy.release: Java collected the proxy's object.
void JNICALL NativeRelease(JNIEnv*, jclass, jlong handle) {
    try {
        ReleaseProxy(handle);
    } catch (...) {
        // Nothing may unwind into the JVM; a proxy that cannot be let go stays held.
    }
}

// A global reference to a class found by name, or null with an exception pending.
jclass GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Sets up Rt() once; answers why it failed, or empty.
std::string SetUpRuntime(JNIEnv* env) {
    Runtime& rt = Rt();
    std::lock_guard lock(rt.mutex);
    if (rt.ready) return {};
    LocalFrame frame(env, 32);
    if (!frame.ok()) return TakeException(env);

    jclass objectClass = env->FindClass("java/lang/Object");
    if (!objectClass) return TakeException(env);
    rt.toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    if (!rt.toString) return TakeException(env);

    struct Boxed {
        jclass* slot;
        const char* name;
    };
    for (Boxed b : {Boxed{&rt.integerClass, "java/lang/Integer"}, Boxed{&rt.shortClass, "java/lang/Short"},
                    Boxed{&rt.byteClass, "java/lang/Byte"}, Boxed{&rt.booleanClass, "java/lang/Boolean"},
                    Boxed{&rt.stringClass, "java/lang/String"}}) {
        // A slot filled by an earlier failed attempt is kept, so a retry does not leak a second
        // global reference.
        if (!*b.slot && !(*b.slot = GlobalClass(env, b.name))) return TakeException(env);
    }
    jclass numberClass = env->FindClass("java/lang/Number");
    if (!numberClass) return TakeException(env);
    rt.intValue = env->GetMethodID(numberClass, "intValue", "()I");
    if (!rt.intValue) return TakeException(env);
    rt.booleanValue = env->GetMethodID(rt.booleanClass, "booleanValue", "()Z");
    if (!rt.booleanValue) return TakeException(env);

    // FindClass is used here because the helper's loader is not known yet. On Android the first
    // bridge must therefore be made on a thread that can see the app's classes, such as one that
    // came from Java.
    if (!rt.proxyClass && !(rt.proxyClass = GlobalClass(env, kProxyClass)))
        return "cannot load gearshift.engine.NativeProxy: " + TakeException(env);
    // Takes the interface name and the proxy's handle, and answers the Java object that stands for
    // the proxy.
    rt.create = env->GetStaticMethodID(rt.proxyClass, "create", "(Ljava/lang/String;J)Ljava/lang/Object;");
    if (!rt.create) return TakeException(env);
    // Names and descriptors must match the native methods declared in the Java class. Registering
    // by pointer lets the functions stay in this anonymous namespace instead of being exported
    // under JNI names.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("invoke0"), const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)V"),
         reinterpret_cast<void*>(&NativeInvoke)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&NativeRelease)},
    };
    if (env->RegisterNatives(rt.proxyClass, natives, 2) != JNI_OK) return TakeException(env);

    // Classes are looked up through the helper's loader: on Android a natively attached thread
    // sees only the system classes through FindClass, never the app's.
    jclass classClass = env->FindClass("java/lang/Class");
    if (!classClass) return TakeException(env);
    jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (!getLoader) return TakeException(env);
    // The class itself is the receiver here, since getClassLoader is an instance method of
    // java.lang.Class.
    jobject loader = env->CallObjectMethod(rt.proxyClass, getLoader);
    if (env->ExceptionCheck()) return TakeException(env);
    // Java answers null for a class from the bootstrap loader, and loadClass needs a real object
    // to be called on.
    if (!loader) return "gearshift.engine.NativeProxy has no class loader";
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!loaderClass) return TakeException(env);
    rt.loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (!rt.loadClass) return TakeException(env);
    // CallStatic uses the loader later and from other threads, so the local reference would not
    // do.
    rt.loader = env->NewGlobalRef(loader);
    if (!rt.loader) return "out of global references";
    rt.ready = true;
    return {};
}

}  // namespace

JavaVM* JniJavaBridge::StartVm(const std::vector<std::string>& classPath, const std::vector<std::string>& options,
                               std::string* error) {
    JavaVM* vm = nullptr;
    jsize count = 0;
    // A running VM is answered as it is; classPath and options have no effect on it.
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) == JNI_OK && count > 0) return vm;

    std::string path = "-Djava.class.path=";
    // Entries are joined with the Unix separator: "a.jar" and "b" give
    // "-Djava.class.path=a.jar:b".
    for (size_t i = 0; i < classPath.size(); ++i) path += (i ? ":" : "") + classPath[i];
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions;
    // The options point into the strings of texts, so texts must not change or go away before
    // JNI_CreateJavaVM returns.
    for (std::string& t : texts) vmOptions.push_back(JavaVMOption{t.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail rather than being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    // On success the calling thread is attached, so EnvFor on it finds its environment at once.
    jint r = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (r != JNI_OK) {
        if (error) *error = "the JVM did not start (JNI_CreateJavaVM answered " + std::to_string(r) + ")";
        return nullptr;
    }
    return vm;
}

JniJavaBridge::JniJavaBridge(JavaVM* vm) : vm_(vm) {
    JNIEnv* env = EnvFor(vm_);
    if (!env) {
        // Written straight to the log rather than through PostLog, so the bridge must be made on
        // the main thread.
        Log::Error("The Java bridge has no JVM to call; Java calls take their fallbacks");
        return;
    }
    std::string why = SetUpRuntime(env);
    if (!why.empty()) {
        Log::Error("The Java bridge cannot start: " + why + "; Java calls take their fallbacks");
        return;
    }
    ready_ = true;
}

// The table belongs to the process, so this counts the proxies of all bridges together.
size_t JniJavaBridge::HeldProxyCount() {
    std::lock_guard lock(Table().mutex);
    return Table().proxies.size();
}

JavaResult JniJavaBridge::CallStatic(const std::string& className, const std::string& method, JavaType returns,
                                     const JavaArgs& args) {
    // The one way out on failure: it takes the pending exception so the VM is clear for the next
    // call, and adds its text to the log line. env is null where the thread has no usable
    // environment.
    auto fail = [&](JNIEnv* env, const std::string& why) {
        std::string pending = env ? TakeException(env) : std::string();
        MainThread::PostLog(LogLevel::Error, "Java call " + JavaCallText(className, method, returns, args) +
                                                 " failed: " + why + (pending.empty() ? "" : ": " + pending));
        return JavaResult::Failed();
    };
    if (!ready_) return fail(nullptr, "the Java bridge is not running");
    JNIEnv* env = EnvFor(vm_);
    if (!env) return fail(nullptr, "this thread cannot attach to the JVM");
    const Runtime& rt = Rt();
    // Each argument needs at most two references, a proxy's interface name and its Java object;
    // the 8 cover the class name, the class and the result. Three arguments make room for 14.
    LocalFrame frame(env, static_cast<jint>(8 + 2 * args.size()));
    if (!frame.ok()) return fail(env, "out of local references");

    jstring jname = NewJString(env, className);
    if (!jname) return fail(env, "cannot pass the class name");
    auto cls = static_cast<jclass>(env->CallObjectMethod(rt.loader, rt.loadClass, jname));
    if (env->ExceptionCheck() || !cls) return fail(env, "class not found");

    // Grows in step with values, so each jvalue member set below matches its type letter. An int
    // and a string with an int result end as "(ILjava/lang/String;)I".
    std::string signature = "(";
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        if (const int32_t* v = AsInt(a)) {
            signature += "I";
            values[i].i = static_cast<jint>(*v);
        } else if (const std::string* s = AsString(a)) {
            signature += "Ljava/lang/String;";
            if (!(values[i].l = NewJString(env, *s))) return fail(env, "cannot pass a string");
        } else if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&a); p && *p) {
            // The Java method must declare exactly this interface as its parameter type, because
            // JNI matches signatures literally and does not try supertypes.
            signature += "L" + Slashed((*p)->interfaceName()) + ";";
            jstring iface = NewJString(env, (*p)->interfaceName());
            if (!iface) return fail(env, "cannot pass the proxy's interface name");
            // Held before the Java object exists, so the handle is already valid should Java call
            // the proxy as soon as it is created.
            jlong handle = HoldProxy(*p);
            values[i].l = env->CallStaticObjectMethod(rt.proxyClass, rt.create, iface, handle);
            if (env->ExceptionCheck() || !values[i].l) {
                // No Java object came back to release the handle later, so the hold is undone
                // here.
                ReleaseProxy(handle);
                return fail(env, "cannot make a Java object for " + (*p)->interfaceName());
            }
        } else {
            // The signature is built from the values alone, and a null value gives no hint of
            // which parameter type to name.
            return fail(env, "a null argument has no Java type");
        }
    }
    signature += ")";
    signature += returns == JavaType::Void ? "V" : returns == JavaType::Int ? "I" : "Ljava/lang/String;";

    jmethodID m = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (env->ExceptionCheck() || !m) return fail(env, "no static method " + method + signature);

    // JNI has a separate call function for each kind of result, and it must agree with the
    // signature's return type. The A forms take the arguments as an array, which suits a count
    // known only at run time.
    switch (returns) {
        case JavaType::Void:
            env->CallStaticVoidMethodA(cls, m, values.data());
            if (env->ExceptionCheck()) return fail(env, "threw");
            return JavaResult::Returned();
        case JavaType::Int: {
            jint r = env->CallStaticIntMethodA(cls, m, values.data());
            // After a throw r holds no meaningful value, so the exception is checked before it is
            // used.
            if (env->ExceptionCheck()) return fail(env, "threw");
            return JavaResult::Returned(static_cast<int32_t>(r));
        }
        case JavaType::String: {
            auto r = static_cast<jstring>(env->CallStaticObjectMethodA(cls, m, values.data()));
            if (env->ExceptionCheck()) return fail(env, "threw");
            // A null string is a success without a value, kept apart from an empty string.
            if (!r) return JavaResult::Returned();
            return JavaResult::Returned(FromJString(env, r));
        }
    }
    return fail(env, "unknown result type");
}

}  // namespace engine
