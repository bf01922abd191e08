package org.duomatch;

import java.util.ArrayList;
import java.util.List;

/** Keeps the module's log lines with their levels and threads. */
final class LogRecorder implements LogListener {
  static final class Line {
    final int level;
    final String text;
    final String thread;

    Line(int level, String text, String thread) {
      this.level = level;
      this.text = text;
      this.thread = thread;
    }
  }

  private final List<Line> lines = new ArrayList<>();

  @Override
  public synchronized void log(int level, String line) {
    lines.add(new Line(level, line, Thread.currentThread().getName()));
  }

  synchronized List<Line> lines() {
    return new ArrayList<>(lines);
  }

  /** Lines at {@code level} that contain every one of {@code needles}. */
  synchronized List<Line> find(int level, String... needles) {
    List<Line> found = new ArrayList<>();
    for (Line line : lines) {
      boolean all = line.level == level;
      for (String needle : needles) {
        all = all && line.text.contains(needle);
      }
      if (all) {
        found.add(line);
      }
    }
    return found;
  }
}
