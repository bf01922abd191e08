/*
 * Keeps the help of the commands in one constant table and prints it in two ways: PrintUsage walks
 * the whole table for the usage lines, and PrintCommandHelp searches it for one name and prints
 * that entry in full. The texts are stored already laid out, so both functions add only headings,
 * indents and line ends. Nothing ties the table to the option parsers, so a changed option, range
 * or default has to be changed in both places.
 */
#include "help_text.h"

#include <array>
#include <string_view>

namespace duomatch::tools {

namespace {

// The fields are views and own no text: what they point at must outlive the table, as the string
// literals below do.
struct CommandHelp {
  // The key PrintCommandHelp looks up. It must be unique, because the search stops at the first
  // match.
  std::string_view name;
  // Has no "usage:" prefix and no final line end, since the two printers put different text around
  // it. A second form follows a line break and brings its own two-space indent, as in "host",
  // because PrintUsage indents only the start of the text.
  std::string_view usage;
  // Printed as it stands, so each line carries its own indent and line end, the last one included.
  // Descriptions start after 21 characters: "  --seed N" takes 10 and is padded with 11 spaces,
  // and a continued description starts with 21 spaces.
  std::string_view options;
};

// The array's length is deduced from its entries, so a new command needs only a new entry, and
// their order is the order of the usage list. Adjacent literals are joined with nothing between
// them, so a piece that another one follows must end in its own space or line end. The "host"
// entry repeats the defaults of HostOptions, such as 60 frames per second and a 1080x1920 screen.
constexpr std::array kCommands{
    CommandHelp{"play",
                "duomatch play [--seed N] [--moves N] [--turn-time S] [--bot random|greedy] "
                "[--lang en|hi] [--window] [--screenshot PATH] [--transcript PATH]",
                "  --seed N           table seed (default 1)\n"
                "  --moves N          moves per seat, 1 to 1000 (default 10)\n"
                "  --turn-time S      seconds per turn, 1 to 600 (default 15)\n"
                "  --bot KIND         random or greedy (default greedy)\n"
                "  --lang en|hi       the module's language (default en)\n"
                "  --window           a person plays seat 0 with the mouse in a window\n"
                "  --screenshot PATH  write the last frame as a PNG\n"
                "  --transcript PATH  write every event and host call as JSON lines\n"},
    CommandHelp{
        "sim",
        "duomatch sim [--matches N] [--seed S] [--jobs J] [--moves N] [--turn-time S] "
        "[--bot random|greedy] [--levels plain|mixed|FILE...] [--faults all|LIST] "
        "[--progress|--no-progress] [--async-hosts]",
        "  --matches N        matches to play, seeds S, S+1, ... (default 10)\n"
        "  --seed S           first seed (default 1)\n"
        "  --jobs J           matches at a time, 1 to 256 (default 1)\n"
        "  --moves N          moves per seat, 1 to 1000 (default 10)\n"
        "  --turn-time S      seconds per turn, 1 to 600 (default 15)\n"
        "  --bot KIND         random or greedy (default greedy)\n"
        "  --levels WHAT      plain (9 x 9, default); mixed: seeded levels of 3 x 3 to\n"
        "                     12 x 12 flowing down, up, left or right, or in lines\n"
        "                     flowing opposite ways, with holes, undestroyable blocks,\n"
        "                     teleports and entry squares at most chain heads; or level\n"
        "                     files (holes, undestroyable blocks, directions, teleports,\n"
        "                     entry squares at chain heads, plain pieces), dealt in turn\n"
        "  --faults LIST      all, or some of pause,reconnect,restart,late,clock,leave:\n"
        "                     each match gets one class in turn, struck at seeded\n"
        "                     moments; prints per class matches, faults injected,\n"
        "                     freezes and unexplained mismatches\n"
        "  --replay-dir DIR   where failing matches write replay files (default sim-failures/)\n"
        "  --record-all       every match writes its replay file\n"
        "  --replay FILE      play every host process of a recorded match again and\n"
        "                     compare what each writes with the recording\n"
        "  --progress         progress on standard error even when it is not a terminal\n"
        "  --no-progress      no progress, even on a terminal\n"
        "  --async-hosts      the host processes run with --async\n"},
    CommandHelp{
        "host",
        "duomatch host [--no-bridge] [--prefs PATH] [--seed N] [--utc-ms N] [--fps N] "
        "[--screen WxH] [--window] [--async] < script.jsonl\n"
        "  duomatch host --replay FILE [--host I]",
        "  --no-bridge        run without the host bridge\n"
        "  --prefs PATH       preference file (default: a fresh temporary one)\n"
        "  --seed N           the module's random seed\n"
        "  --utc-ms N         the virtual clock's start, ms since 1970\n"
        "  --fps N            frames per second of the virtual clock, 1 to 1000 (default 60)\n"
        "  --screen WxH       screen size in pixels (default 1080x1920)\n"
        "  --window           show the match in a window, real-time frames\n"
        "  --async            host calls run on the host thread while frames go on\n"
        "  --replay FILE      run host process I (default 0) of a sim replay file with\n"
        "                     its options and lines; it prints what that host printed\n"
        "  --host I           which host process of the replay\n"},
    CommandHelp{"level", "duomatch level FILE [--json | --scan | --settle]",
                "  --json             the built board as JSON\n"
                "  --scan             the records and announcements of one match scan\n"
                "  --settle           the board strings once the start-up clean-up settled\n"},
    CommandHelp{"genlevel", "duomatch genlevel SEED [--size WxH | --max-side N] [--table-info]",
                "  --size WxH         a fixed grid, each side 3 to 12\n"
                "  --max-side N       largest side drawn, 3 to 12 (default 12)\n"
                "  --table-info       print the level as a table info event\n"},
    CommandHelp{
        "soak",
        "duomatch soak [--matches N] [--seed S] [--jobs J] [--turns T] [--max-s S] "
        "[--max-side N | --size WxH] [--max-wall S] [--out DIR]",
        "  --matches N        matches to play (default 100)\n"
        "  --seed S           first seed (default 1)\n"
        "  --jobs J           matches at a time, 1 to 64 (default 1)\n"
        "  --turns T          moves per match (default 4)\n"
        "  --max-s S          game seconds an event may take to come to rest (default 60)\n"
        "  --max-side N       largest side of the generated levels, 3 to 12\n"
        "  --size WxH         a fixed grid for every level\n"
        "  --max-wall S       wall seconds a match may take (default 120)\n"
        "  --out DIR          where failing levels and scripts go (default soak-failures/)\n"},
};

}  // namespace

void PrintUsage(std::ostream& out) {
  out << "usage:\n";
  for (const CommandHelp& command : kCommands)
    out << "  " << command.usage << '\n';
  // Not taken from the table, so it carries the two-space indent itself to line up with the
  // commands above.
  out << "  duomatch COMMAND --help   the options of one command\n";
}

bool PrintCommandHelp(const std::string& command, std::ostream& out) {
  for (const CommandHelp& help : kCommands) {
    // The whole name must match, case included, so "level" and "genlevel" cannot be confused and a
    // shortened name finds nothing.
    if (help.name == command) {
      // For "level" this gives its usage line, an empty line, "options:" and three option lines.
      // The options text ends its own last line, so none is added.
      out << "usage: " << help.usage << "\n\noptions:\n" << help.options;
      return true;
    }
  }
  // Nothing has been written to out at this point, so the caller can still print an error or the
  // general usage instead.
  return false;
}

}  // namespace duomatch::tools
