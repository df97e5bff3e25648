package com.orv.Interface;

/** Test double of the partner SDK's callback interface: advert results as AdState values. */
public interface NativeCallback {
    void onResult(int adState);
}
