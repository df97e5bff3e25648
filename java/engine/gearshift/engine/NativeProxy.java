package gearshift.engine;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Lets native code implement a Java interface: every call on the interface goes to the native
 * proxy whose handle the object carries, by method name. The native side holds its proxy until
 * this object is collected. Ships with the game (the JNI bridge loads it by name).
 */
public final class NativeProxy implements InvocationHandler {
    private static final Cleaner CLEANER = Cleaner.create();

    private final long handle;

    private NativeProxy(long handle) {
        this.handle = handle;
    }

    /** An object implementing {@code interfaceName} whose calls reach the native proxy {@code handle}. */
    public static Object create(String interfaceName, long handle) throws ClassNotFoundException {
        ClassLoader loader = NativeProxy.class.getClassLoader();
        Class<?> type = Class.forName(interfaceName, false, loader);
        Object proxy = Proxy.newProxyInstance(type.getClassLoader(), new Class<?>[] {type}, new NativeProxy(handle));
        CLEANER.register(proxy, new Release(handle));
        return proxy;
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        // Object's own methods stay on this side: identity semantics, as for any plain object.
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals":
                    return proxy == args[0];
                case "hashCode":
                    return System.identityHashCode(proxy);
                default:
                    return "NativeProxy@" + Integer.toHexString(System.identityHashCode(proxy));
            }
        }
        invoke0(handle, method.getName(), args);
        return defaultValue(method.getReturnType());
    }

    /** Native proxies answer nothing; a method with a primitive result gets its zero. */
    private static Object defaultValue(Class<?> type) {
        if (!type.isPrimitive() || type == void.class) return null;
        if (type == boolean.class) return Boolean.FALSE;
        if (type == char.class) return Character.valueOf('\0');
        if (type == byte.class) return Byte.valueOf((byte) 0);
        if (type == short.class) return Short.valueOf((short) 0);
        if (type == int.class) return Integer.valueOf(0);
        if (type == long.class) return Long.valueOf(0L);
        if (type == float.class) return Float.valueOf(0f);
        return Double.valueOf(0d);
    }

    private static native void invoke0(long handle, String method, Object[] args);

    private static native void release(long handle);

    /** Runs once the proxy object is unreachable; holds only the handle, never the proxy. */
    private static final class Release implements Runnable {
        private final long handle;

        Release(long handle) {
            this.handle = handle;
        }

        @Override
        public void run() {
            release(handle);
        }
    }
}
