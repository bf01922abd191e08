package org.duomatch;

import static org.duomatch.TestMain.check;
import static org.duomatch.TestMain.checkEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.BooleanSupplier;

/** The binding's contract: threads, failing and incomplete activities, close, text. */
final class BindingTests {
  private static final String UID = "player-1";

  private BindingTests() {}

  static List<TestMain.Case> cases() {
    List<TestMain.Case> cases = new ArrayList<>();
    cases.add(new TestMain.Case("textCrossesBothWays", BindingTests::textCrossesBothWays));
    cases.add(new TestMain.Case("nullTexts", BindingTests::nullTexts));
    cases.add(new TestMain.Case("listenerCallsFromSeveralThreadsWhileFramesRun",
        BindingTests::listenerCallsFromSeveralThreads));
    cases.add(new TestMain.Case("hostMethodThatThrows", BindingTests::hostMethodThatThrows));
    cases.add(new TestMain.Case("activityMissingMethods", BindingTests::activityMissingMethods));
    cases.add(new TestMain.Case("closeWhileListenerIsCalled", BindingTests::closeWhileCalled));
    cases.add(new TestMain.Case("oneModuleAtATimeAndCloseRules", BindingTests::closeRules));
    cases.add(new TestMain.Case("assetsFolderOption", BindingTests::assetsFolderOption));
    cases.add(new TestMain.Case("nativeThreadLogsAndIsDetached",
        BindingTests::nativeThreadLogs));
    return cases;
  }

  /** A Module on a virtual clock with a log recorder; frames on the calling thread. */
  static final class Fixture implements AutoCloseable {
    final LogRecorder log = new LogRecorder();
    final Object activity;
    final Module module;

    Fixture(Object activity) {
      this.activity = activity;
      TestKit.installClock(TestKit.START_UTC_MS);
      Module.setLogListener(log);
      module = new Module(activity);
    }

    void frames(int count) {
      for (int i = 0; i < count; i++) {
        TestKit.advanceClock(MatchDriver.FRAME_SECONDS);
        module.frame(MatchDriver.FRAME_SECONDS);
      }
    }

    /** Runs frames until `done` holds; false after `limit` frames. */
    boolean framesUntil(BooleanSupplier done, int limit) {
      for (int i = 0; i < limit; i++) {
        if (done.getAsBoolean()) {
          return true;
        }
        frames(1);
      }
      return done.getAsBoolean();
    }

    @Override
    public void close() {
      module.close();
      TestKit.removeClock();
    }
  }

  static String turnStarted(String tableId) {
    return "{\"data\":{\"tbid\":" + Json.quote(tableId) + ",\"nt\":0}}";
  }

  static void params(GameplayVexelListener listener, String uid) {
    listener.setGamePlayParams(uid, 0, 15, "en", false, false, false, 30);
  }

  /** The listener the module handed over, after the frames that start the match. */
  static GameplayVexelListener started(Fixture fixture, RecordingActivity activity) {
    check(fixture.framesUntil(() -> activity.listener() != null, 10),
        "the module handed over no listener");
    return activity.listener();
  }

  // A turn start before any table info makes the module ask for table info with the
  // event's table id: text goes in as an event and comes back as a host call argument.
  private static void textCrossesBothWays() throws Exception {
    String[][] cases = {
        // sent in the table id, expected back
        {"मेज़ १ — हिन्दी", "मेज़ १ — हिन्दी"},
        {"dice 🎲 and \"quotes\"", "dice 🎲 and \"quotes\""},
        {"lone \uD800 surrogate", "lone \uFFFD surrogate"},
    };
    RecordingActivity activity = new RecordingActivity();
    try (Fixture fixture = new Fixture(activity)) {
      GameplayVexelListener listener = started(fixture, activity);
      params(listener, "उपयोगकर्ता");
      for (String[] c : cases) {
        listener.javaToVexelGamePlaySocketEvent(1012, turnStarted(c[0]));
      }
      // A NUL inside a text: JSON escapes it on the way in.
      listener.javaToVexelGamePlaySocketEvent(1012, "{\"data\":{\"tbid\":\"a\\u0000b\",\"nt\":0}}");
      check(fixture.framesUntil(() -> activity.callsNamed("sendGTIToServer").size() == 4, 600),
          "table info requests: " + activity.callsNamed("sendGTIToServer"));
      List<String> requests = activity.callsNamed("sendGTIToServer");
      for (int i = 0; i < cases.length; i++) {
        checkEquals(Json.call("sendGTIToServer", cases[i][1]), requests.get(i), "case " + i);
      }
      checkEquals(Json.call("sendGTIToServer", "a\u0000b"), requests.get(3), "NUL");
    }
  }

  // A null text is an empty one: an empty user id keeps events out, a null event text
  // fails as an empty one would, and nothing breaks.
  private static void nullTexts() throws Exception {
    RecordingActivity activity = new RecordingActivity();
    try (Fixture fixture = new Fixture(activity)) {
      GameplayVexelListener listener = started(fixture, activity);
      listener.setGamePlayParams(null, 0, 15, null, false, false, true, 30);
      listener.UpdateSkew(null, 5);
      listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("dropped"));
      fixture.frames(30);
      checkEquals(List.of(), activity.callsNamed("sendGTIToServer"), "requests without a user");
      check(!fixture.log.find(LogListener.DEBUG, "dropped: no user id").isEmpty(),
          "the dropped event was not logged");
      params(listener, UID);
      listener.javaToVexelGamePlaySocketEvent(1012, null);
      listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("kept"));
      check(fixture.framesUntil(() -> !activity.callsNamed("sendGTIToServer").isEmpty(), 300),
          "no table info request after the user id came");
      checkEquals(List.of(Json.call("sendGTIToServer", "kept")),
          activity.callsNamed("sendGTIToServer"), "requests");
    }
  }

  // Four host threads send turn starts, a fifth sends parameters, skews and retries, all
  // while frames run: every event is handled, each thread's in its order, and every
  // host call arrives on the frame thread.
  private static void listenerCallsFromSeveralThreads() throws Exception {
    final int senders = 4;
    final int eventsEach = 25;
    RecordingActivity activity = new RecordingActivity();
    activity.expectCallsOn(Thread.currentThread());
    try (Fixture fixture = new Fixture(activity)) {
      GameplayVexelListener listener = started(fixture, activity);
      params(listener, UID);
      AtomicReference<Throwable> failure = new AtomicReference<>();
      List<Thread> threads = new ArrayList<>();
      for (int t = 0; t < senders; t++) {
        final int sender = t;
        threads.add(new Thread(() -> {
          for (int i = 0; i < eventsEach; i++) {
            listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("t" + sender + "-" + i));
            Thread.yield();
          }
        }, "sender-" + t));
      }
      final boolean[] stop = {false};
      Thread other = new Thread(() -> {
        for (int i = 0; !stopped(stop); i++) {
          listener.UpdateSkew(UID, i % 7);
          listener.ConnectionRetry(false);
          params(listener, UID);
        }
      }, "params");
      for (Thread thread : threads) {
        thread.setUncaughtExceptionHandler((th, e) -> failure.set(e));
        thread.start();
      }
      other.setUncaughtExceptionHandler((th, e) -> failure.set(e));
      other.start();
      boolean all = fixture.framesUntil(
          () -> activity.callsNamed("sendGTIToServer").size() == senders * eventsEach, 5000);
      synchronized (stop) {
        stop[0] = true;
      }
      for (Thread thread : threads) {
        thread.join();
      }
      other.join();
      check(failure.get() == null, "a host thread failed: " + failure.get());
      check(all, "requests: " + activity.callsNamed("sendGTIToServer").size());
      int[] next = new int[senders];
      for (String call : activity.callsNamed("sendGTIToServer")) {
        String id = call.substring(call.indexOf("[\"t") + 3, call.indexOf("\"]"));
        int sender = Integer.parseInt(id.substring(0, id.indexOf('-')));
        int index = Integer.parseInt(id.substring(id.indexOf('-') + 1));
        checkEquals(next[sender], index, "order of sender " + sender);
        next[sender]++;
      }
      checkEquals(List.of(), activity.wrongThreadCalls(), "host calls off the frame thread");
      checkEquals(0, fixture.log.find(LogListener.ERROR).size(), "error lines");
    }
  }

  private static boolean stopped(boolean[] stop) {
    synchronized (stop) {
      return stop[0];
    }
  }

  /** A throwable whose description itself fails. */
  static final class Undescribable extends RuntimeException {
    private static final long serialVersionUID = 1L;

    @Override
    public String toString() {
      throw new IllegalStateException("no description either");
    }
  }

  // A host method that throws: one error line naming it, the frame goes on, no Java
  // exception is left behind, and the next call to it is made as usual.
  private static void hostMethodThatThrows() throws Exception {
    Object[][] cases = {
        {new IllegalArgumentException("host failure"), "IllegalArgumentException: host failure"},
        {new Undescribable(), "(no description)"},
        {new StackOverflowError(), "StackOverflowError"},
    };
    for (Object[] c : cases) {
      final Throwable thrown = (Throwable) c[0];
      RecordingActivity activity = new RecordingActivity() {
        @Override
        public void sendGTIToServer(String tableId) {
          super.sendGTIToServer(tableId);
          if (tableId.equals("boom")) {
            sneakyThrow(thrown);
          }
        }
      };
      try (Fixture fixture = new Fixture(activity)) {
        GameplayVexelListener listener = started(fixture, activity);
        params(listener, UID);
        listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("boom"));
        listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("after"));
        check(fixture.framesUntil(() -> activity.callsNamed("sendGTIToServer").size() == 2, 300),
            "requests: " + activity.callsNamed("sendGTIToServer"));
        fixture.frames(5);
        List<LogRecorder.Line> errors = fixture.log.find(LogListener.ERROR);
        checkEquals(1, errors.size(), thrown.getClass().getSimpleName() + " error lines");
        check(errors.get(0).text.contains("sendGTIToServer")
                && errors.get(0).text.contains((String) c[1]),
            "error line: " + errors.get(0).text);
      }
    }
  }

  @SuppressWarnings("unchecked")
  static <T extends Throwable> void sneakyThrow(Throwable t) throws T {
    throw (T) t;
  }

  /** Has no onRoomReady, and its sendGTIToServer takes another type than the module's. */
  public static final class IncompleteActivity {
    final List<String> calls = new ArrayList<>();
    volatile GameplayVexelListener listener;

    public void setVexelCallback(GameplayVexelListener listener) {
      this.listener = listener;
      calls.add("setVexelCallback");
    }

    public void sendGTIToServer(CharSequence tableId) {
      calls.add("sendGTIToServer " + tableId);
    }

    public void logAnalyticsEventToClevertap(String eventName, String payload) {
      calls.add("logAnalyticsEventToClevertap " + eventName);
    }
  }

  // Each host method the activity lacks is one warning, however often the module would
  // call it; those calls are skipped and the methods it has are called.
  private static void activityMissingMethods() throws Exception {
    IncompleteActivity activity = new IncompleteActivity();
    try (Fixture fixture = new Fixture(activity)) {
      check(fixture.framesUntil(() -> activity.listener != null, 10), "no listener handed over");
      params(activity.listener, UID);
      for (int i = 0; i < 3; i++) {
        activity.listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("t" + i));
      }
      fixture.frames(120);
      for (String method : new String[] {"onRoomReady", "sendGTIToServer", "ShowTermsAndCond"}) {
        checkEquals(1, fixture.log.find(LogListener.WARNING, "no method " + method).size(),
            "warnings for " + method);
      }
      checkEquals(0, fixture.log.find(LogListener.WARNING, "no method setVexelCallback").size(),
          "warnings for a method it has");
      check(activity.calls.contains("setVexelCallback"), "calls: " + activity.calls);
      check(activity.calls.contains("logAnalyticsEventToClevertap BOARD_NOT_VISIBLE"),
          "calls: " + activity.calls);
      check(activity.calls.stream().noneMatch(c -> c.startsWith("sendGTIToServer")),
          "a call with the wrong signature was made: " + activity.calls);
      checkEquals(0, fixture.log.find(LogListener.ERROR).size(), "error lines");
    }
  }

  // Host threads keep calling the listener while the module closes and after: calls in
  // progress finish first, later ones are ignored, and the next Module works.
  private static void closeWhileCalled() throws Exception {
    RecordingActivity activity = new RecordingActivity();
    AtomicLong calls = new AtomicLong();
    AtomicReference<Throwable> failure = new AtomicReference<>();
    final boolean[] stop = {false};
    List<Thread> threads = new ArrayList<>();
    long callsAtClose;
    GameplayVexelListener oldListener;
    try (Fixture fixture = new Fixture(activity)) {
      GameplayVexelListener listener = started(fixture, activity);
      oldListener = listener;
      params(listener, UID);
      for (int t = 0; t < 3; t++) {
        final int kind = t;
        Thread thread = new Thread(() -> {
          for (int i = 0; !stopped(stop); i++) {
            if (kind == 0) {
              listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("c" + i));
            } else if (kind == 1) {
              listener.UpdateSkew(UID, i % 5);
            } else {
              params(listener, UID);
            }
            calls.incrementAndGet();
          }
        }, "caller-" + t);
        thread.setUncaughtExceptionHandler((th, e) -> failure.set(e));
        threads.add(thread);
        thread.start();
      }
      fixture.frames(30);
      fixture.module.close();
      callsAtClose = calls.get();
    }
    long waitUntil = System.nanoTime() + 5_000_000_000L;
    while (System.nanoTime() < waitUntil && calls.get() < callsAtClose + 1000) {
      Thread.sleep(1);
    }
    long callsAfterClose = calls.get() - callsAtClose;
    synchronized (stop) {
      stop[0] = true;
    }
    for (Thread thread : threads) {
      thread.join();
    }
    check(failure.get() == null, "a host thread failed: " + failure.get());
    check(callsAfterClose > 0, "no listener calls were made after close");

    RecordingActivity next = new RecordingActivity();
    try (Fixture fixture = new Fixture(next)) {
      GameplayVexelListener listener = started(fixture, next);
      check(listener != oldListener, "the new module handed over the old listener");
      params(listener, UID);
      oldListener.javaToVexelGamePlaySocketEvent(1012, turnStarted("old"));
      listener.javaToVexelGamePlaySocketEvent(1012, turnStarted("new"));
      check(fixture.framesUntil(() -> !next.callsNamed("sendGTIToServer").isEmpty(), 300),
          "the next module sent no request");
      fixture.frames(30);
      checkEquals(List.of(Json.call("sendGTIToServer", "new")), next.callsNamed("sendGTIToServer"),
          "requests of the next module");
    }
  }

  // One Module at a time; after close nothing reaches the module; a close from a host
  // method during a frame takes effect when the frame ends.
  private static void closeRules() throws Exception {
    final Module[] self = {null};
    RecordingActivity activity = new RecordingActivity() {
      @Override
      public void onRoomReady() {
        super.onRoomReady();
        self[0].close();
      }
    };
    try (Fixture fixture = new Fixture(activity)) {
      self[0] = fixture.module;
      try {
        new Module(null).close();
        check(false, "a second Module opened while one is open");
      } catch (IllegalStateException expected) {
        check(expected.getMessage().contains("already open"), expected.getMessage());
      }
      fixture.frames(5);
      checkEquals(1, activity.callsNamed("onRoomReady").size(), "room ready calls");
      int callsAtClose = activity.calls().size();
      fixture.frames(120);
      fixture.module.setPaused(true);
      fixture.module.close();
      checkEquals(callsAtClose, activity.calls().size(), "host calls after close");
    }
    // Closed from inside the frame: the next one opens.
    new Module(null).close();
  }

  // The assets folder an app passes is the one the module reads; empty is the default.
  private static void assetsFolderOption() throws Exception {
    String standard = TestKit.assetsRoot();
    Module.Options options = new Module.Options();
    options.assetsPath = "/data/user/0/app/files/duomatch-assets";
    new Module(null, options).close();
    checkEquals(options.assetsPath, TestKit.assetsRoot(), "assets folder");
    new Module(null).close();
    checkEquals(standard, TestKit.assetsRoot(), "assets folder after an empty path");
    check(standard.endsWith("assets"), "default assets folder: " + standard);
  }

  // A native thread that logs is attached for the call, under its own name, and
  // detached when it ends.
  private static void nativeThreadLogs() throws Exception {
    LogRecorder log = new LogRecorder();
    Module.setLogListener(log);
    TestKit.logFromNativeThread("from a native thread ठीक");
    List<LogRecorder.Line> lines = log.find(LogListener.WARNING, "from a native thread ठीक");
    checkEquals(1, lines.size(), "lines from the native thread");
    checkEquals("duomatch-native", lines.get(0).thread, "thread name");
    boolean stillAttached = Thread.getAllStackTraces().keySet().stream()
        .anyMatch(t -> t.getName().equals("duomatch-native"));
    check(!stillAttached, "the native thread is still attached");
  }
}
