package com.orv.mini_game;

import com.orv.Interface.NativeCallback;
import java.util.HashMap;
import java.util.Map;

/**
 * Test double of the partner SDK's bridge class. It answers what the test set through the
 * test* methods, remembers the last call, and reports advert results the way the partner does:
 * at once on the calling thread (showVideo) or later from a thread of its own (showInter).
 */
public final class JSBridge {
    private static int channel;
    private static String serviceEmail;
    private static String screenSize;
    private static final Map<String, String> remoteData = new HashMap<>();
    private static String lastCall = "";
    private static Thread reporter;

    private JSBridge() {}

    public static void showVideo(NativeCallback callback) {
        lastCall = "showVideo";
        callback.onResult(2);
        callback.onResult(3);
        callback.onResult(1);
    }

    public static void showBanner(NativeCallback callback) {
        lastCall = "showBanner";
        callback.onResult(2);
    }

    public static void hideBanner() {
        lastCall = "hideBanner";
    }

    public static void showInter(NativeCallback callback) {
        lastCall = "showInter";
        reporter = new Thread(() -> {
            callback.onResult(2);
            callback.onResult(3);
        }, "partner-reporter");
        reporter.start();
    }

    public static void hideInter() {
        lastCall = "hideInter";
    }

    public static void showInterVideo(NativeCallback callback) {
        lastCall = "showInterVideo";
        throw new IllegalStateException("no interstitial video loaded");
    }

    public static void showTempInner(int left, int top, int width, int height, NativeCallback callback) {
        lastCall = "showTempInner " + left + "," + top + "," + width + "," + height;
        callback.onResult(7);
        callback.onResult(4);
    }

    public static void hideTempInner() {
        lastCall = "hideTempInner";
    }

    public static void showPrivacy() {
        lastCall = "showPrivacy";
    }

    public static void jumpLeisureSubject() {
        lastCall = "jumpLeisureSubject";
    }

    public static int getChannel() {
        return channel;
    }

    public static String getServiceEmail() {
        return serviceEmail;
    }

    public static String getScreenSize() {
        return screenSize;
    }

    public static String getRemoteData(String key) {
        return remoteData.get(key);
    }

    // --- Controls for the tests ---

    public static void testReset() throws InterruptedException {
        testJoin();
        channel = 0;
        serviceEmail = null;
        screenSize = null;
        remoteData.clear();
        lastCall = "";
    }

    public static void testSetChannel(int value) {
        channel = value;
    }

    public static void testSetServiceEmail(String value) {
        serviceEmail = value;
    }

    public static void testSetScreenSize(String value) {
        screenSize = value;
    }

    public static void testSetRemoteData(String key, String value) {
        remoteData.put(key, value);
    }

    public static String testLastCall() {
        return lastCall;
    }

    /** Waits until the last reporting thread has finished. */
    public static void testJoin() throws InterruptedException {
        if (reporter != null) reporter.join();
        reporter = null;
    }

    public static String testEcho(String text) {
        return text;
    }

    public static void testGc() {
        System.gc();
    }
}
