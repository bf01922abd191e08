package org.duomatch;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * A host activity that writes down every call, in the scriptable host's format, and
 * notes calls that arrive on a thread other than the frame thread.
 */
class RecordingActivity implements HostActivity {
  private final List<String> calls = new ArrayList<>();
  private final List<String> wrongThread = new ArrayList<>();
  private final ArrayDeque<int[]> moves = new ArrayDeque<>();
  private volatile GameplayVexelListener listener;
  private volatile Thread frameThread;

  /** The thread that runs the frames; calls from any other are noted. */
  void expectCallsOn(Thread thread) {
    frameThread = thread;
  }

  synchronized void record(String method, Object... args) {
    calls.add(Json.call(method, args));
    Thread expected = frameThread;
    if (expected != null && Thread.currentThread() != expected) {
      wrongThread.add(method + " on " + Thread.currentThread().getName());
    }
  }

  synchronized List<String> calls() {
    return new ArrayList<>(calls);
  }

  synchronized List<String> callsNamed(String method) {
    List<String> found = new ArrayList<>();
    String prefix = "{\"call\":" + Json.quote(method) + ",";
    for (String call : calls) {
      if (call.startsWith(prefix)) {
        found.add(call);
      }
    }
    return found;
  }

  synchronized List<String> wrongThreadCalls() {
    return new ArrayList<>(wrongThread);
  }

  GameplayVexelListener listener() {
    return listener;
  }

  synchronized int[] takeMove() {
    return moves.poll();
  }

  @Override
  public void setVexelCallback(GameplayVexelListener listener) {
    this.listener = listener;
    record("setVexelCallback", listener);
  }

  @Override
  public void onRoomReady() {
    record("onRoomReady");
  }

  @Override
  public void sendUserMovedEventToServer(int draggedSqNumber, int swappedSqNumber) {
    synchronized (this) {
      moves.add(new int[] {draggedSqNumber, swappedSqNumber});
    }
    record("sendUserMovedEventToServer", draggedSqNumber, swappedSqNumber);
  }

  @Override
  public void sendGTIToServer(String tableId) {
    record("sendGTIToServer", tableId);
  }

  @Override
  public void sendLeaveTableEventToServer(String tableId, int si) {
    record("sendLeaveTableEventToServer", tableId, si);
  }

  @Override
  public void showProfileDialog(String uid) {
    record("showProfileDialog", uid);
  }

  @Override
  public void ShowTermsAndCond() {
    record("ShowTermsAndCond");
  }

  @Override
  public void updateMusicPref(boolean value) {
    record("updateMusicPref", value);
  }

  @Override
  public void updateSoundPref(boolean value) {
    record("updateSoundPref", value);
  }

  @Override
  public void logNonFatalToFirebase(String data) {
    record("logNonFatalToFirebase", data);
  }

  @Override
  public void logAnalyticsEventToFirebase(String tableId, String eventName, String clientState,
      String serverState, int scorePlayer1, int scorePlayer2) {
    record("logAnalyticsEventToFirebase", tableId, eventName, clientState, serverState,
        scorePlayer1, scorePlayer2);
  }

  @Override
  public void logAnalyticsEventToClevertap(String eventName, String payload) {
    record("logAnalyticsEventToClevertap", eventName, payload);
  }

  @Override
  public void onVexelSceneLoaded(long timeStamp) {
    record("onVexelSceneLoaded", timeStamp);
  }
}
