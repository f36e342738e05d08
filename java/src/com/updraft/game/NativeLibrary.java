package com.updraft.game;

/** Loads the game's native library once per process, before any native method is used. */
public final class NativeLibrary {
    /** The library's name as System.loadLibrary knows it (libupdraft_jni.so on Linux). */
    public static final String NAME = "updraft_jni";

    private static boolean loaded;

    private NativeLibrary() {}

    /** Loads the library from java.library.path; later calls do nothing. */
    public static synchronized void load() {
        if (loaded) return;
        System.loadLibrary(NAME);
        loaded = true;
    }
}
