package org.duomatch;

import static org.duomatch.TestMain.check;
import static org.duomatch.TestMain.checkEquals;

import java.util.List;

/**
 * A whole match through the JVM binding, checked against the scriptable host. Other
 * matches: -Dduomatch.seed=N -Dduomatch.moves=N (moves per seat).
 */
final class MatchTests {
  private MatchTests() {}

  static void wholeMatch(String duomatch) throws Exception {
    final long seed = Long.getLong("duomatch.seed", 3);
    final int moves = Integer.getInteger("duomatch.moves", 4);
    List<String> javaCalls;
    List<String> script;
    try (MatchDriver driver = new MatchDriver(seed, moves, 15)) {
      String failure = driver.play();
      check(failure == null, "the match did not end: " + failure);
      check(driver.status()[0] == 1, "the server's match is not over");
      checkEquals(List.of(), driver.activity().wrongThreadCalls(),
          "host calls off the frame thread");
      check(driver.acceptedModuleMoves() > 0, "the server took no move of the module");
      javaCalls = driver.activity().calls();
      script = driver.script();
    }
    List<String> hostCalls = MatchDriver.scriptedHostCalls(duomatch, seed, script);
    int common = Math.min(javaCalls.size(), hostCalls.size());
    for (int i = 0; i < common; i++) {
      checkEquals(hostCalls.get(i), javaCalls.get(i), "host call " + i);
    }
    checkEquals(hostCalls.size(), javaCalls.size(), "number of host calls");
  }
}
