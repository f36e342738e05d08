package com.updraft.game;

/**
 * The app's activity as the native game sees it: it starts the game (nativeInit, the native
 * start-up hook), passes the player's sound setting in (setSoundOn, from any thread) and offers
 * callGameExit, which the main menu's exit button calls to ask the app to end.
 *
 * <p>The native methods whose names start with "native" after nativeInit are a harness that
 * stands in for a device's engine glue (stage, launch, frames, touches) so the game runs
 * under a desktop JVM.
 */
public class AppActivity {
    static {
        NativeLibrary.load();
    }

    private static final Object lock = new Object();
    private static int exitRequests;
    private static Runnable exitListener;

    /** The native start-up hook: creates the game's application object. */
    public native void nativeInit();

    /** The player's sound setting; the game applies it on its own thread. */
    public native void setSoundOn(boolean on);

    /** Called by the game's exit button: the app should end. */
    public static void callGameExit() {
        Runnable listener;
        synchronized (lock) {
            exitRequests++;
            listener = exitListener;
        }
        if (listener != null) listener.run();
    }

    /** How often the game asked the app to end. */
    public static int exitRequests() {
        synchronized (lock) {
            return exitRequests;
        }
    }

    /** Runs on every exit request (null: none); the app decides how it ends. */
    public static void setExitListener(Runnable listener) {
        synchronized (lock) {
            exitListener = listener;
        }
    }

    // --- harness (see the class comment) ---

    /** Makes the engine's stage with these asset roots and settings folder and launches. */
    public native boolean nativeLaunch(String[] assetRoots, String dataDir);

    public native void nativeRunFrames(int frames);

    /** Taps a design point (540 x 960, origin bottom-left) through the engine's touch input. */
    public native void nativeTap(float x, float y);

    /** The design-space centre of the first widget with this tag on screen, or null. */
    public native float[] nativeWidgetCentre(int tag);

    /** The sound setting as the game stored it. */
    public native boolean nativeStoredSoundOn();

    public native void nativeEnterBackground();

    public native void nativeEnterForeground();

    /** Ends the engine's stage; call before the VM exits. */
    public native void nativeShutdown();
}
