package org.duomatch;

import java.util.concurrent.locks.ReentrantReadWriteLock;

/**
 * The module's listener as the host sees it. Calls go to the native module while it is
 * bound; {@link #unbind()} waits for the calls in progress and turns later ones into
 * no-ops, so that the module can be destroyed while host threads still call.
 */
final class NativeListener implements GameplayVexelListener {
  private final ReentrantReadWriteLock gate = new ReentrantReadWriteLock();
  private long target;

  /** Called by the native host activity when the module hands over its listener. */
  void bind(long nativeTarget) {
    gate.writeLock().lock();
    try {
      target = nativeTarget;
    } finally {
      gate.writeLock().unlock();
    }
  }

  void unbind() {
    bind(0);
  }

  @Override
  public void setGamePlayParams(String uid, int skew, int turnTime, String lang,
      boolean isMusicOn, boolean isSoundOn, boolean isDebug, int gameStuckCheckTime) {
    gate.readLock().lock();
    try {
      if (target != 0) {
        nSetGamePlayParams(target, uid, skew, turnTime, lang, isMusicOn, isSoundOn, isDebug,
            gameStuckCheckTime);
      }
    } finally {
      gate.readLock().unlock();
    }
  }

  @Override
  public void UpdateSkew(String uid, int skew) {
    gate.readLock().lock();
    try {
      if (target != 0) {
        nUpdateSkew(target, uid, skew);
      }
    } finally {
      gate.readLock().unlock();
    }
  }

  @Override
  public void javaToVexelGamePlaySocketEvent(int eventCode, String eventJson) {
    gate.readLock().lock();
    try {
      if (target != 0) {
        nJavaToVexelGamePlaySocketEvent(target, eventCode, eventJson);
      }
    } finally {
      gate.readLock().unlock();
    }
  }

  @Override
  public void ConnectionRetry(boolean connecting) {
    gate.readLock().lock();
    try {
      if (target != 0) {
        nConnectionRetry(target, connecting);
      }
    } finally {
      gate.readLock().unlock();
    }
  }

  private static native void nSetGamePlayParams(long target, String uid, int skew, int turnTime,
      String lang, boolean isMusicOn, boolean isSoundOn, boolean isDebug, int gameStuckCheckTime);

  private static native void nUpdateSkew(long target, String uid, int skew);

  private static native void nJavaToVexelGamePlaySocketEvent(
      long target, int eventCode, String eventJson);

  private static native void nConnectionRetry(long target, boolean connecting);
}
