package updraft.testbridge;

// Static methods for the JNI bridge test: what it may call, and what it must refuse.
public final class BridgeProbe {
    public static int pokes;

    public static void poke() {
        pokes++;
    }

    public static void boom() {
        throw new IllegalStateException("boom");
    }

    public static int answer() {
        return 42;
    }

    public static void take(int value) {
        pokes += value;
    }

    public void instancePoke() {
        pokes++;
    }

    private BridgeProbe() {}
}
