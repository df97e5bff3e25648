/*
 * Gets a current OpenGL 3.3 core context that needs no display server. An attempt stores each
 * handle in the object as soon as its step succeeds, so the destructor can release a half-finished
 * attempt by looking at which members are set. Both attempts run on one object: whatever SDL
 * acquired before failing stays held while EGL is tried, and goes when the object does. The
 * context is current on the thread that created it, so rendering belongs on that thread.
 */
#include "app/OffscreenGL.h"

#include <SDL.h>
#include <epoxy/egl.h>

namespace app {

std::unique_ptr<OffscreenGL> OffscreenGL::Create(std::string& error) {
    // The constructor is private, which puts it out of reach of std::make_unique.
    std::unique_ptr<OffscreenGL> gl(new OffscreenGL());
    std::string sdlError, eglError;
    if (gl->TrySdl(sdlError)) return gl;
    if (gl->TryEgl(eglError)) return gl;
    error = "no offscreen OpenGL 3.3 context: SDL offscreen: " + sdlError + "; EGL surfaceless: " + eglError;
    return nullptr;
}

OffscreenGL* OffscreenGL::Shared(std::string& error) {
    static OffscreenGL* shared = nullptr;  // kept for the process, never torn down
    if (!shared) shared = Create(error).release();
    return shared;
}

bool OffscreenGL::TrySdl(std::string& error) {
    // Only when SDL's video is not up already (the window build has its own context).
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        error = "SDL video is already in use";
        return false;
    }
    // Headless means no display server, whatever SDL_VIDEODRIVER says.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Noted before the next steps, so that the destructor balances the subsystem's start even when
    // the window or the context fails.
    sdlVideo_ = true;
    // The attributes affect windows and contexts created afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("gearshift", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        error = SDL_GetError();
        return false;
    }
    sdlWindow_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
        error = SDL_GetError();
        return false;
    }
    sdlContext_ = c;
    kind_ = "sdl-offscreen";
    return true;
}

bool OffscreenGL::TryEgl(std::string& error) {
    if (!epoxy_has_egl()) {
        error = "EGL is not available";
        return false;
    }
    // The core eglGetPlatformDisplay aborts through epoxy on this stack; the extension works.
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
        error = "no surfaceless display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        error = "eglInitialize failed";
        return false;
    }
    // Stored once initialised, because the destructor terminates the display it finds here, also
    // when a later step fails.
    eglDisplay_ = d;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "no desktop OpenGL through EGL";
        return false;
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // With neither a config nor a surface there is no default framebuffer to draw to; callers must
    // bind a framebuffer object of their own.
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttrs);
    if (c == EGL_NO_CONTEXT) {
        error = "eglCreateContext failed";
        return false;
    }
    eglContext_ = c;
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
        error = "eglMakeCurrent failed";
        return false;
    }
    kind_ = "egl-surfaceless";
    return true;
}

OffscreenGL::~OffscreenGL() {
    if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    if (sdlWindow_) SDL_DestroyWindow(static_cast<SDL_Window*>(sdlWindow_));
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eglDisplay_) {
        EGLDisplay d = static_cast<EGLDisplay>(eglDisplay_);
        // Unbinding comes first, since EGL puts off destroying a context that is still current.
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext_) eglDestroyContext(d, static_cast<EGLContext>(eglContext_));
        eglTerminate(d);
    }
}

}  // namespace app
