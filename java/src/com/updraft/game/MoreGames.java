package com.updraft.game;

/** The app's "more games" page, opened by the main menu's more-games button. */
public final class MoreGames {
    private static final Object lock = new Object();
    private static int openRequests;
    private static Runnable opener;

    private MoreGames() {}

    /** Called by the game: show the page of further games. */
    public static void showMoreGame() {
        Runnable action;
        synchronized (lock) {
            openRequests++;
            action = opener;
        }
        if (action != null) action.run();
    }

    /** How often the game asked for the page. */
    public static int openRequests() {
        synchronized (lock) {
            return openRequests;
        }
    }

    /** What opens the page (null: nothing, as on a desktop without a browser). */
    public static void setOpener(Runnable action) {
        synchronized (lock) {
            opener = action;
        }
    }
}
