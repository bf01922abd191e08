package org.duomatch;

/**
 * The host methods the module calls, on the thread that runs {@link Module#frame}. The
 * module looks each one up by name and signature on the activity object's class, so an
 * activity may also have these methods without implementing this interface. A method
 * the activity lacks is one warning and its calls are skipped; an exception a method
 * throws is one error line in the log and goes no further. No method's result is read.
 */
public interface HostActivity {
  /** Once, when the match starts: the listener to call from now on. */
  void setVexelCallback(GameplayVexelListener listener);

  /** Once, right after {@link #setVexelCallback}. */
  void onRoomReady();

  /** The local seat's move: the numbers (column + columns * row) of the swapped squares. */
  void sendUserMovedEventToServer(int draggedSqNumber, int swappedSqNumber);

  /** A turn started before any table info arrived: please send table info. */
  void sendGTIToServer(String tableId);

  void sendLeaveTableEventToServer(String tableId, int si);

  void showProfileDialog(String uid);

  void ShowTermsAndCond();

  void updateMusicPref(boolean value);

  void updateSoundPref(boolean value);

  void logNonFatalToFirebase(String data);

  void logAnalyticsEventToFirebase(String tableId, String eventName, String clientState,
      String serverState, int scorePlayer1, int scorePlayer2);

  /** {@code payload}: a JSON object with tableId, clientState, serverState and metaData. */
  void logAnalyticsEventToClevertap(String eventName, String payload);

  void onVexelSceneLoaded(long timeStamp);
}
