package org.duomatch;

import java.util.ArrayList;
import java.util.List;

/**
 * The Java test host: runs every test of the JVM binding in this JVM, one Module at a
 * time, and ends with "N passed, N failed". Usage: TestMain --duomatch PATH [NAME...]
 */
public final class TestMain {
  interface Body {
    void run() throws Exception;
  }

  static final class Case {
    final String name;
    final Body body;

    Case(String name, Body body) {
      this.name = name;
      this.body = body;
    }
  }

  private TestMain() {}

  static void check(boolean condition, String message) {
    if (!condition) {
      throw new AssertionError(message);
    }
  }

  static void checkEquals(Object expected, Object actual, String what) {
    if (expected == null ? actual != null : !expected.equals(actual)) {
      throw new AssertionError(what + ": expected " + expected + ", got " + actual);
    }
  }

  public static void main(String[] args) {
    String duomatch = null;
    List<String> only = new ArrayList<>();
    for (int i = 0; i < args.length; i++) {
      if (args[i].equals("--duomatch") && i + 1 < args.length) {
        duomatch = args[++i];
      } else {
        only.add(args[i]);
      }
    }
    if (duomatch == null) {
      System.err.println("usage: TestMain --duomatch PATH [TEST...]");
      System.exit(2);
    }
    List<Case> cases = new ArrayList<>(BindingTests.cases());
    final String tool = duomatch;
    cases.add(new Case("wholeMatchMatchesScriptedHost", () -> MatchTests.wholeMatch(tool)));
    int passed = 0;
    int failed = 0;
    for (Case c : cases) {
      if (!only.isEmpty() && !only.contains(c.name)) {
        continue;
      }
      long start = System.nanoTime();
      try {
        c.body.run();
        passed++;
        System.out.printf("[ OK ] %s (%d ms)%n", c.name, (System.nanoTime() - start) / 1000000);
      } catch (Throwable t) {
        failed++;
        System.out.printf("[FAIL] %s: %s%n", c.name, t);
        t.printStackTrace(System.out);
      }
      Module.setLogListener(null);
    }
    System.out.printf("%d passed, %d failed%n", passed, failed);
    System.exit(failed == 0 ? 0 : 1);
  }
}
