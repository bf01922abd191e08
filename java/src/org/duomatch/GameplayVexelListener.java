package org.duomatch;

/**
 * What the host calls on the module. The module hands its listener to the host in the
 * activity's {@code setVexelCallback}. Every operation may be called from any thread,
 * several at once; a null text is an empty text. After {@link Module#close()} the calls
 * are ignored.
 */
public interface GameplayVexelListener {
  void setGamePlayParams(String uid, int skew, int turnTime, String lang, boolean isMusicOn,
      boolean isSoundOn, boolean isDebug, int gameStuckCheckTime);

  void UpdateSkew(String uid, int skew);

  /** Hands a server event (its code and JSON text) to the module, in arrival order. */
  void javaToVexelGamePlaySocketEvent(int eventCode, String eventJson);

  void ConnectionRetry(boolean connecting);
}
