package org.duomatch;

import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/** The host's own thread: listener calls run there, one at a time, and the caller waits. */
final class HostThread implements AutoCloseable {
  private final ExecutorService executor =
      Executors.newSingleThreadExecutor(runnable -> new Thread(runnable, "host"));

  void run(Runnable call) {
    try {
      executor.submit(call).get();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IllegalStateException(e);
    } catch (ExecutionException e) {
      throw new IllegalStateException("host call failed", e.getCause());
    }
  }

  @Override
  public void close() {
    executor.shutdown();
  }
}
