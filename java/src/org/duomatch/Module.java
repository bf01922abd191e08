package org.duomatch;

/**
 * One match scene of the game module. Create it on the thread that will run its frames
 * (the main thread), call {@link #frame} once per display refresh and {@link #setPaused}
 * when the app goes to the background and back, all on that thread. The module hands its
 * listener to the activity in {@code setVexelCallback}; host threads call that.
 *
 * <p>One Module is open per process at a time: {@link #close()} it before the next is
 * created. After close, frame and setPaused do nothing and the listener ignores calls.
 */
public final class Module implements AutoCloseable {
  static {
    System.loadLibrary("duomatch_jni");
  }

  /** Settings for a new Module; the defaults suit a phone in portrait. */
  public static final class Options {
    /** File of the preference store (for instance under the app's files folder); empty
     * keeps preferences in memory only. */
    public String prefsPath = "";
    /** Folder holding the module's assets (the repository's assets/ folder, which an app
     * copies out of its APK); empty uses the folder compiled in. */
    public String assetsPath = "";
    /** Seed of the module's random source. */
    public long seed = 1;
    public int screenWidth = 1080;
    public int screenHeight = 1920;
  }

  private final NativeListener listener = new NativeListener();
  private long handle;
  private boolean inFrame;
  private boolean closeRequested;

  /** @param activity the host activity (see {@link HostActivity}); null runs without a host */
  public Module(Object activity) {
    this(activity, new Options());
  }

  /** @throws IllegalStateException while another Module is open */
  public Module(Object activity, Options options) {
    handle = nCreate(activity, listener, options.assetsPath, options.prefsPath, options.seed,
        options.screenWidth, options.screenHeight);
  }

  /** Runs one frame of {@code seconds} of game time. */
  public void frame(double seconds) {
    if (handle == 0 || inFrame) {
      return;
    }
    inFrame = true;
    try {
      nFrame(handle, seconds);
    } finally {
      inFrame = false;
    }
    if (closeRequested) {
      close();
    }
  }

  /** The app went to the background (true) or came back (false). */
  public void setPaused(boolean paused) {
    if (handle != 0 && !inFrame) {
      nSetPaused(handle, paused);
    }
  }

  /**
   * Ends the match scene. Waits for listener calls in progress; later ones are ignored.
   * Called from a host method during a frame, it takes effect when that frame ends.
   */
  @Override
  public void close() {
    if (handle == 0) {
      return;
    }
    if (inFrame) {
      closeRequested = true;
      return;
    }
    listener.unbind();
    final long closing = handle;
    handle = 0;
    nDestroy(closing);
  }

  /** Where the module's log lines go, for every Module; null restores the platform log. */
  public static void setLogListener(LogListener logListener) {
    nSetLogListener(logListener);
  }

  /** The native module, for the test kit only. */
  long nativeHandle() {
    return handle;
  }

  private static native long nCreate(Object activity, NativeListener listener,
      String assetsPath, String prefsPath, long seed, int screenWidth, int screenHeight);

  private static native void nFrame(long handle, double seconds);

  private static native void nSetPaused(long handle, boolean paused);

  private static native void nDestroy(long handle);

  private static native void nSetLogListener(LogListener listener);
}
