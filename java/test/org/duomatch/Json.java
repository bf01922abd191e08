package org.duomatch;

/** Writes JSON the way the scriptable host does, so that transcripts compare as text. */
final class Json {
  private Json() {}

  static String quote(String text) {
    StringBuilder out = new StringBuilder(text.length() + 2);
    out.append('"');
    for (int i = 0; i < text.length(); i++) {
      char c = text.charAt(i);
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
          if (c < 0x20) {
            out.append(String.format("\\u%04x", (int) c));
          } else {
            out.append(c);
          }
      }
    }
    return out.append('"').toString();
  }

  /** One host call as {"call":NAME,"args":[...]}. */
  static String call(String method, Object... args) {
    StringBuilder out = new StringBuilder("{\"call\":").append(quote(method)).append(",\"args\":[");
    for (int i = 0; i < args.length; i++) {
      if (i > 0) {
        out.append(',');
      }
      Object arg = args[i];
      if (arg instanceof String) {
        out.append(quote((String) arg));
      } else if (arg instanceof GameplayVexelListener) {
        out.append("{\"listener\":true}");
      } else if (arg == null) {
        out.append("null");
      } else {
        out.append(arg);
      }
    }
    return out.append("]}").toString();
  }
}
