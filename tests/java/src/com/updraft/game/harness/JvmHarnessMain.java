package com.updraft.game.harness;

import com.updraft.game.AppActivity;
import com.updraft.game.MoreGames;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Runs the game's native library on this JVM the way the app does: loads it, calls the
 * start-up hook, launches on a headless stage, passes the sound setting in from a Java thread
 * of its own, and taps the main menu's "more games" and "exit" buttons, which must reach the
 * Java side's static methods. Exits 0 when every check holds, 1 otherwise.
 */
public final class JvmHarnessMain {
    private static final int MORE_GAMES_BUTTON = 214;
    private static final int EXIT_BUTTON = 216;

    private static final List<String> failures = new ArrayList<>();

    private JvmHarnessMain() {}

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok    " : "FAIL  ") + what);
        if (!ok) failures.add(what);
    }

    private static void tapWidget(AppActivity activity, int tag) {
        float[] centre = activity.nativeWidgetCentre(tag);
        check(centre != null, "widget " + tag + " is on screen");
        if (centre != null) activity.nativeTap(centre[0], centre[1]);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: JvmHarnessMain ASSET_DIR");
            System.exit(2);
        }
        Path data = Files.createTempDirectory("updraft-jvm-harness");
        try {
            run(args[0], data);
        } finally {
            deleteTree(data);
        }
        if (!failures.isEmpty()) {
            System.err.println(failures.size() + " check(s) failed: " + failures);
            System.exit(1);
        }
        System.out.println("all checks passed");
    }

    private static void run(String assets, Path data) throws InterruptedException {
        AppActivity activity = new AppActivity();
        activity.nativeInit();
        boolean launched = activity.nativeLaunch(new String[] {assets}, data.toString());
        check(launched, "the game launches on the main menu");
        if (!launched) return;
        activity.nativeRunFrames(2);
        check(activity.nativeStoredSoundOn(), "sound is on in a fresh store");

        Thread javaSide = new Thread(() -> activity.setSoundOn(false), "java-side");
        javaSide.start();
        javaSide.join();
        check(activity.nativeStoredSoundOn(), "the setting waits for the engine's thread");
        activity.nativeRunFrames(1);
        check(!activity.nativeStoredSoundOn(), "the next frame stores sound off");

        tapWidget(activity, MORE_GAMES_BUTTON);
        activity.nativeRunFrames(1);
        check(MoreGames.openRequests() == 1, "more games reaches MoreGames.showMoreGame once");
        check(AppActivity.exitRequests() == 0, "more games does not ask to exit");

        tapWidget(activity, EXIT_BUTTON);
        activity.nativeRunFrames(1);
        check(AppActivity.exitRequests() == 1, "exit reaches AppActivity.callGameExit once");

        activity.nativeEnterBackground();
        activity.nativeRunFrames(5);
        activity.nativeEnterForeground();
        activity.nativeRunFrames(1);
        check(!activity.nativeStoredSoundOn(), "background and back keep the stored setting");
        activity.nativeShutdown();
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.deleteIfExists(p);
        }
    }
}
