package org.duomatch;

/**
 * The binding's cost per call, beside the same calls made from C++: a listener call
 * from Java into the module, and a module-to-host call into a Java activity.
 * Usage: Bench [CALLS]  (default 1000000 per measurement; the best of 5 runs counts)
 */
public final class Bench {
  private static final int RUNS = 5;

  /** Does nothing in its host methods, so that only the crossing is measured. */
  public static final class QuietActivity implements HostActivity {
    volatile GameplayVexelListener listener;
    int moves;
    int requests;

    @Override public void setVexelCallback(GameplayVexelListener l) { listener = l; }
    @Override public void onRoomReady() {}
    @Override public void sendUserMovedEventToServer(int a, int b) { moves++; }
    @Override public void sendGTIToServer(String tableId) { requests++; }
    @Override public void sendLeaveTableEventToServer(String tableId, int si) {}
    @Override public void showProfileDialog(String uid) {}
    @Override public void ShowTermsAndCond() {}
    @Override public void updateMusicPref(boolean value) {}
    @Override public void updateSoundPref(boolean value) {}
    @Override public void logNonFatalToFirebase(String data) {}
    @Override public void logAnalyticsEventToFirebase(String tableId, String eventName,
        String clientState, String serverState, int scorePlayer1, int scorePlayer2) {}
    @Override public void logAnalyticsEventToClevertap(String eventName, String payload) {}
    @Override public void onVexelSceneLoaded(long timeStamp) {}
  }

  interface Loop {
    long nanos(int calls);
  }

  private Bench() {}

  static double best(Loop loop, int calls) {
    loop.nanos(calls / 5);  // warm-up: JIT, caches
    long best = Long.MAX_VALUE;
    for (int run = 0; run < RUNS; run++) {
      best = Math.min(best, loop.nanos(calls));
    }
    return (double) best / calls;
  }

  static long javaLoop(GameplayVexelListener listener, int op, int calls) {
    long start = System.nanoTime();
    for (int i = 0; i < calls; i++) {
      if (op == 0) {
        listener.ConnectionRetry(false);
      } else if (op == 1) {
        listener.UpdateSkew("player-1", i);
      } else {
        listener.javaToVexelGamePlaySocketEvent(1012, "{}");
      }
    }
    return System.nanoTime() - start;
  }

  public static void main(String[] args) {
    int calls = args.length > 0 ? Integer.parseInt(args[0]) : 1_000_000;
    String[] listenerOps = {"ConnectionRetry(false)", "UpdateSkew(uid, skew)",
        "javaToVexelGamePlaySocketEvent(1012, \"{}\") [no uid]"};
    String[] hostOps = {"sendUserMovedEventToServer(int, int)", "sendGTIToServer(text)"};
    QuietActivity activity = new QuietActivity();
    TestKit.installClock(TestKit.START_UTC_MS);
    // Listener rows: the caller is Java or C++; host rows: the activity is Java or C++.
    System.out.printf("%-62s %8s %8s%n", "ns per call, best of " + RUNS + " x " + calls, "Java",
        "C++");
    try (Module module = new Module(activity)) {
      for (int i = 0; i < 10 && activity.listener == null; i++) {
        TestKit.advanceClock(MatchDriver.FRAME_SECONDS);
        module.frame(MatchDriver.FRAME_SECONDS);
      }
      GameplayVexelListener listener = activity.listener;
      // Logging off, no user id: the calls do their work and leave no events queued.
      listener.setGamePlayParams("", 0, 15, "en", false, false, false, 30);
      for (int op = 0; op < listenerOps.length; op++) {
        final int o = op;
        double java = best(n -> javaLoop(listener, o, n), calls);
        double cpp = best(n -> TestKit.benchCppListenerCalls(module.nativeHandle(), o, n), calls);
        System.out.printf("%-62s %8.1f %8.1f%n", "listener " + listenerOps[op], java, cpp);
      }
    }
    for (int op = 0; op < hostOps.length; op++) {
      final int o = op;
      double java = best(n -> TestKit.benchJavaHostCalls(activity, o, n), calls);
      double cpp = best(n -> TestKit.benchCppHostCalls(o, n), calls);
      System.out.printf("%-62s %8.1f %8.1f%n", "host call " + hostOps[op], java, cpp);
    }
    TestKit.removeClock();
    if (activity.moves == 0 || activity.requests == 0) {
      throw new AssertionError("the host calls did not reach the activity");
    }
  }
}
