package org.duomatch;

/** Test-only natives: virtual clock, table server and bots, looks inside a module. */
final class TestKit {
  static {
    try {
      // libduomatch_jni first, through Module, so that its load hook runs.
      Class.forName("org.duomatch.Module");
    } catch (ClassNotFoundException e) {
      throw new IllegalStateException(e);
    }
    System.loadLibrary("duomatch_jni_testkit");
  }

  /** The scriptable host's default start time. */
  static final long START_UTC_MS = 1767225600000L;

  private TestKit() {}

  static native void installClock(long utcMs);

  static native void removeClock();

  static native void advanceClock(double seconds);

  static native long nowMs();

  static native double realSeconds();

  static native String assetsRoot();

  static native boolean isIdle(long module);

  static native boolean isPlaying(long module);

  static native String boardState(long module);

  static native boolean dragStep(long module, int square, int dx, int dy, int stage);

  static native long serverCreate(long seed, int moves, int turnSeconds);

  static native void serverDestroy(long table);

  static native String[] serverStart(long table, long nowMs);

  static native String[] serverMove(long table, int seat, int a, int b, long nowMs);

  static native String serverRefusal(long table);

  static native String[] serverTimeout(long table, long nowMs);

  /** Over, turn seat, turn number, columns, seat 0 score, seat 1 score, turn deadline. */
  static native long[] serverStatus(long table);

  static native int[] chooseSwap(long table, int who, String clientBoard);

  static native void logFromNativeThread(String line);

  static native long benchJavaHostCalls(Object activity, int op, int calls);

  static native long benchCppHostCalls(int op, int calls);

  static native long benchCppListenerCalls(long module, int op, int calls);
}
