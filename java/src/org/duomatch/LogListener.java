package org.duomatch;

/**
 * Receives the module's log lines, on the thread that logs (which may be a native
 * thread attached for the call). Without one the lines go to logcat on Android and to
 * standard error elsewhere; so do lines this listener throws on.
 */
public interface LogListener {
  int DEBUG = 0;
  int WARNING = 1;
  int ERROR = 2;

  void log(int level, String line);
}
