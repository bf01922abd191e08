package org.duomatch;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Plays one whole match of a Module against the reference table server, as
 * {@code duomatch play} does: seat 0 is a bot that drags through the module's touch
 * input, seat 1 the server's bot. Frames run on the calling thread, listener calls on
 * a separate host thread. Everything done to the module is written down as a script
 * for {@code duomatch host}, so that its transcript can be compared with this one.
 */
final class MatchDriver implements AutoCloseable {
  static final double FRAME_SECONDS = 1.0 / 60;
  private static final double REST_LIMIT_SECONDS = 60;
  private static final double BOT_THINK_SECONDS = 1;
  private static final double TIMEOUT_GRACE_SECONDS = 1;
  private static final String UID = "player-1";

  private final long seed;
  private final int turnTime;
  private final RecordingActivity activity = new RecordingActivity();
  private final HostThread hostThread = new HostThread();
  private final List<String> script = new ArrayList<>();
  private final long table;
  private final Module module;
  private final Path prefs;
  private int pendingFrames;
  private int[] lastMove;
  private int acceptedModuleMoves;

  MatchDriver(long seed, int moves, int turnTime) throws IOException {
    this.seed = seed;
    this.turnTime = turnTime;
    TestKit.installClock(TestKit.START_UTC_MS);
    table = TestKit.serverCreate(seed, moves, turnTime);
    activity.expectCallsOn(Thread.currentThread());
    prefs = Files.createTempFile("duomatch-java", ".json");
    Files.delete(prefs);
    Module.Options options = new Module.Options();
    options.seed = seed;
    options.prefsPath = prefs.toString();
    module = new Module(activity, options);
  }

  RecordingActivity activity() {
    return activity;
  }

  /** The host calls the script makes, as lines for {@code duomatch host}. */
  List<String> script() {
    flushFrames();
    return new ArrayList<>(script);
  }

  /** Moves of the module's seat that the server took. */
  int acceptedModuleMoves() {
    return acceptedModuleMoves;
  }

  long[] status() {
    return TestKit.serverStatus(table);
  }

  /** Plays to the end; returns why it stopped early, or null when the match ended. */
  String play() {
    String failure = setup();
    while (failure == null && status()[0] == 0) {
      failure = playTurn();
    }
    return failure;
  }

  @Override
  public void close() throws IOException {
    module.close();
    hostThread.close();
    TestKit.serverDestroy(table);
    TestKit.removeClock();
    Files.deleteIfExists(prefs);
  }

  private void frames(int count) {
    for (int i = 0; i < count; i++) {
      TestKit.advanceClock(FRAME_SECONDS);
      module.frame(FRAME_SECONDS);
    }
  }

  private void recordedFrames(int count) {
    pendingFrames += count;
    frames(count);
  }

  private void flushFrames() {
    if (pendingFrames > 0) {
      script.add("{\"op\":\"frames\",\"n\":" + pendingFrames + "}");
      pendingFrames = 0;
    }
  }

  private void recordOp(String line) {
    flushFrames();
    script.add(line);
  }

  private boolean untilIdle() {
    double limit = TestKit.realSeconds() + REST_LIMIT_SECONDS;
    while (!TestKit.isIdle(module.nativeHandle())) {
      if (TestKit.realSeconds() > limit) {
        return false;
      }
      recordedFrames(1);
    }
    return true;
  }

  private String setup() {
    for (int i = 0; i < 10 && activity.listener() == null; i++) {
      recordedFrames(1);
    }
    GameplayVexelListener listener = activity.listener();
    if (listener == null) {
      return "the module registered no listener";
    }
    recordOp("{\"op\":\"params\",\"uid\":" + Json.quote(UID) + ",\"skew\":0,\"turnTime\":"
        + turnTime + ",\"lang\":\"en\",\"music\":false,\"sound\":false,\"debug\":false,"
        + "\"stuck\":30}");
    hostThread.run(() -> listener.setGamePlayParams(UID, 0, turnTime, "en", false, false, false,
        30));
    return deliver(TestKit.serverStart(table, TestKit.nowMs()));
  }

  private String deliver(String[] events) {
    for (int i = 0; i < events.length; i += 3) {
      if (events[i].equals("1")) {
        continue;
      }
      final int code = Integer.parseInt(events[i + 1]);
      final String text = events[i + 2];
      GameplayVexelListener listener = activity.listener();
      recordOp("{\"op\":\"event\",\"code\":" + code + ",\"json\":" + Json.quote(text) + "}");
      hostThread.run(() -> listener.javaToVexelGamePlaySocketEvent(code, text));
      recordedFrames(1);
      if (!untilIdle()) {
        return "seed " + seed + ": the board did not come to rest after event " + code;
      }
    }
    return null;
  }

  private String playTurn() {
    long[] status = status();
    String[] events = status[1] == 0 ? moduleTurn(status) : serverTurn();
    if (events == null) {
      return "seed " + seed + " turn " + status[2] + ": the table server refused the "
          + TestKit.serverRefusal(table);
    }
    return deliver(events);
  }

  private String[] moduleTurn(long[] status) {
    double deadline = TestKit.realSeconds() + (status[6] - TestKit.nowMs()) / 1000.0
        + TIMEOUT_GRACE_SECONDS;
    boolean dragged = false;
    while (TestKit.realSeconds() < deadline) {
      int[] move = activity.takeMove();
      if (move != null) {
        lastMove = move;
        String[] events = TestKit.serverMove(table, 0, move[0], move[1], TestKit.nowMs());
        if (events != null) {
          acceptedModuleMoves++;
        }
        return events;
      }
      long handle = module.nativeHandle();
      if (!dragged && TestKit.isPlaying(handle) && TestKit.isIdle(handle)) {
        int[] swap = TestKit.chooseSwap(table, 0, TestKit.boardState(handle));
        drag(swap, (int) status[3]);
        dragged = true;
        continue;
      }
      recordedFrames(1);
    }
    lastMove = null;
    return TestKit.serverTimeout(table, TestKit.nowMs());
  }

  private String[] serverTurn() {
    recordedFrames((int) (BOT_THINK_SECONDS / FRAME_SECONDS));
    int[] swap = TestKit.chooseSwap(table, 1, "");
    lastMove = swap;
    return TestKit.serverMove(table, 1, swap[0], swap[1], TestKit.nowMs());
  }

  /** The scriptable host's drag: press, four moves, release, a frame after each. */
  private void drag(int[] swap, int cols) {
    int dx = 0;
    int dy = 0;
    String dir;
    if (swap[1] == swap[0] + 1) {
      dx = 1;
      dir = "right";
    } else if (swap[1] == swap[0] - 1) {
      dx = -1;
      dir = "left";
    } else if (swap[1] == swap[0] + cols) {
      dy = -1;
      dir = "down";
    } else {
      dy = 1;
      dir = "up";
    }
    recordOp("{\"op\":\"drag\",\"sq\":" + swap[0] + ",\"dir\":\"" + dir + "\"}");
    for (int stage = 0; stage <= 5; stage++) {
      if (!TestKit.dragStep(module.nativeHandle(), swap[0], dx, dy, stage)) {
        return;
      }
      frames(1);
    }
  }

  /** Runs {@code duomatch host} on the script and returns the host calls it printed. */
  static List<String> scriptedHostCalls(String duomatch, long seed, List<String> script)
      throws IOException, InterruptedException {
    Process process = new ProcessBuilder(duomatch, "host", "--seed", Long.toString(seed))
        .redirectError(ProcessBuilder.Redirect.INHERIT)
        .start();
    // Written from a thread of its own: the host's output is read meanwhile, so that
    // neither side waits on a full pipe.
    byte[] input = (String.join("\n", script) + "\n").getBytes(StandardCharsets.UTF_8);
    Thread writer = new Thread(() -> {
      try (var in = process.getOutputStream()) {
        in.write(input);
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      }
    }, "script-writer");
    writer.start();
    String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    writer.join();
    int exit = process.waitFor();
    if (exit != 0) {
      throw new IllegalStateException("duomatch host exited with " + exit);
    }
    List<String> calls = new ArrayList<>();
    for (String line : out.split("\n")) {
      if (line.startsWith("{\"call\":")) {
        calls.add(line);
      }
    }
    return calls;
  }
}
