// The command line as users type it: options, their mistakes, standard input, help, and dry
// runs that say what a cut would.
// Each runs the built program in a fresh folder and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "testimages/d88_builder.h"
#include "tests/support/marlsplit_e2e.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fault_fs_mount.h"
#endif

namespace {

using namespace marlsplitE2e;

// Every entry under `dir`, by its path below it: a file's bytes, or "<folder>" for a folder.
std::map<std::string, Bytes> everythingUnder(const std::filesystem::path& dir) {
  // The walk is recursive and folders get an entry of their own, so a folder made by mistake shows
  // up in a comparison even when it is empty.
  std::map<std::string, Bytes> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // Keys are relative and use forward slashes on Windows too, so they match the keys that
    // under() builds by hand.
    const std::string path = entry.path().lexically_relative(dir).generic_string();
    const std::string folder = "<folder>";
    entries[path] = entry.is_directory() ? Bytes(folder.begin(), folder.end())
                                         : testSupport::readFile(entry.path());
  }
  return entries;
}

// The same files, each under `folder`, with the folders that hold them.
std::map<std::string, Bytes> under(const std::string& folder, const Files& files) {
  std::map<std::string, Bytes> entries;
  const std::string marker = "<folder>";
  // Grows by one component per turn, as a nested folder brings its parents with it: "new/deeper"
  // gives the entries "new" and "new/deeper". An empty folder has no components, so no marker is
  // added and the names stay bare.
  std::string above;
  for (const auto& part : std::filesystem::path(folder)) {
    above = above.empty() ? part.string() : above + "/" + part.string();
    entries[above] = Bytes(marker.begin(), marker.end());
  }
  for (const auto& [name, bytes] : files) {
    entries[folder.empty() ? name : folder + "/" + name] = bytes;
  }
  return entries;
}

// Command lines as users type them: options in the forms getopt_long reads, in any place, and
// their mistakes, which cut nothing.
TEST_F(CutTest, TheCommandLineTakesOptionsAsGetoptLongDoes) {
  const Image a = d88Build::setDisk(0);
  Image damaged = a;
  damaged.tracks[71][0].r = 9;  // no sector 1 on track 71: MA100 is not whole
  const Files filesOfA = filesOfDisk(a, 0);
  Files filesOfDamaged = filesOfA;
  // The lost sector keeps its place: 1024 zeros stand for sector 1 and sectors 2 to 5 follow at
  // their usual offsets, so the file still has its full 5120 bytes.
  filesOfDamaged["MA100"] =
      d88Build::concatenate({zeros(1024), sectorsOf(a, {{71, 2}, {71, 3}, {71, 4}, {71, 5}})});
  // The two numbers are the bytes filled with zeros and the length of the file: one sector of 1024
  // out of five.
  const std::string damageLine = notWholeLine("MA100", "track 71 sector 1 missing", 1024, 5120);
  // Ends the error text of a mistake in the command line itself. A folder that cannot be cut into,
  // or a file that is not whole, is reported without it.
  const std::string usage = linesOf(
      {"Usage: marlsplit [OPTION]... FILE...", "Try 'marlsplit --help' for more information."});
  // Given as escaped bytes so that the check does not depend on the encoding this source is saved
  // or compiled in. A hex escape takes in every hex digit after it, so a letter from a to f or a
  // digit put right behind one would change the byte.
  const std::string recognisedUtf8 =
      "Disk A \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3"
      "\x81\x9F.";
  std::vector<std::string> linesOfA = linesOfDisk(0);
  std::vector<std::string> linesOfAInUtf8 = linesOfA;
  // Of the lines for this disk, just the first differs between the two encodings; the rest are
  // expected byte for byte the same.
  linesOfAInUtf8[0] = recognisedUtf8;
  // A file in the way of a folder to be made.
  const std::string blocked = "blocker/x";
  struct Case {
    std::vector<std::string> args;
    // 1 covers mistakes in the command line, a folder that cannot be used and a file that is not
    // whole alike; the error text is what tells them apart.
    int status;
    std::string out, err;
    std::map<std::string, Bytes> left;  // besides the inputs
  };
  // A long option may be cut short while it fits one name: "--dir" is --directory, but "--d" fits
  // --dry-run as well and is refused. A mistake after the file name still stops the run before it
  // prints or cuts anything. A dry run of the damaged disk ends with 1 as the cut does, and leaves
  // no "not-made" folder. "Shift_JIS" is accepted though the message lists it in small letters,
  // and gives the same output as no option.
  const Case cases[] = {
      {{"-C", "out", "a.d88"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"--directory=new/deeper", "a.d88"},
       0,
       linesOf(linesOfA),
       "",
       under("new/deeper", filesOfA)},
      {{"a.d88", "--dir", "out"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"-Cout", "a.d88"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"-C", blocked, "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into " + blocked + ": " + std::strerror(ENOTDIR)}),
       {}},
      {{"-C", "", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into '': " + std::string(std::strerror(ENOENT))}),
       {}},
      {{"-n", "--directory=", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into '': " + std::string(std::strerror(ENOENT))}),
       {}},
      {{"-n", "damaged.d88"}, 1, linesOf(linesOfA), linesOf({damageLine}), {}},
      {{"damaged.d88", "--dry-run", "-C", "not-made"},
       1,
       linesOf(linesOfA),
       linesOf({damageLine}),
       {}},
      {{"damaged.d88"}, 1, linesOf(linesOfA), linesOf({damageLine}), under("", filesOfDamaged)},
      {{"--", "-a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"./-a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"--encoding=utf-8", "a.d88"}, 0, linesOf(linesOfAInUtf8), "", under("", filesOfA)},
      {{"--encoding", "Shift_JIS", "a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"--lisst", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: unrecognized option '--lisst'"}) + usage,
       {}},
      {{"a.d88", "-x"}, 1, "", linesOf({"marlsplit: invalid option -- 'x'"}) + usage, {}},
      {{"--d", "out", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: option '--d' is ambiguous; possibilities: '--directory' '--dry-run'"}) +
           usage,
       {}},
      {{"a.d88", "-C"},
       1,
       "",
       linesOf({"marlsplit: option requires an argument -- 'C'"}) + usage,
       {}},
      {{"a.d88", "--directory"},
       1,
       "",
       linesOf({"marlsplit: option '--directory' requires an argument"}) + usage,
       {}},
      {{"--dry-run=yes", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: option '--dry-run' doesn't allow an argument"}) + usage,
       {}},
      {{"--encoding=latin1", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: invalid argument 'latin1' for '--encoding': valid arguments are "
                "'utf-8' and 'shift_jis'"}) +
           usage,
       {}},
      {{"-n"}, 1, "", linesOf({"marlsplit: missing file operand"}) + usage, {}},
      {{"-V"}, 0, linesOf({"marlsplit " PROJECT_VERSION}), "", {}},
      {{"--vers"}, 0, linesOf({"marlsplit " PROJECT_VERSION}), "", {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) {
      shown += arg + " ";
    }
    SCOPED_TRACE(shown);
    // A folder for each case, not the fixture's own, so that files cut by one case cannot pass for
    // those of the next.
    TempDir dir;
    // The same four files are laid out whichever the case names, so a single check can tell that
    // inputs stay intact and that nothing else appears.
    const std::map<std::string, Bytes> inputs = {{"a.d88", a.bytes()},
                                                 {"-a.d88", a.bytes()},
                                                 {"damaged.d88", damaged.bytes()},
                                                 {"blocker", Bytes{'x'}}};
    for (const auto& [name, bytes] : inputs) {
      testSupport::writeFile(dir.work() / name, bytes);
    }
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    std::map<std::string, Bytes> left = everythingUnder(dir.work());
    for (const auto& [name, bytes] : inputs) {
      // An input that has gone missing is read here as an empty entry, which fails the comparison
      // instead of ending the test.
      EXPECT_EQ(left[name], bytes) << name;
      left.erase(name);
    }
    // With the inputs taken out, the maps must be equal both ways: a missing output, a stray file
    // and an unexpected folder each fail.
    EXPECT_EQ(left, c.left);
  }
}

// "-" is standard input, a pipe or a file, named "standard input" in the lines; a file named
// "-" is reached as "./-". Standard input is an input of the run like any other: never written.
TEST_F(CutTest, ADashIsStandardInput) {
  const Image a = d88Build::setDisk(0), b = d88Build::setDisk(1);
  Image withoutThird = a;
  // Index 2 holds sector 3. Numbered 9 it is no longer found as sector 3, so MA100 can be whole
  // only with that sector from another image of the same disk.
  withoutThird.tracks[71][2].r = 9;
  struct DashCase {
    const char* what;
    std::vector<std::string> args;
    Bytes standardInput;
    bool asTheFile;  // standard input is the file MA100 rather than a pipe
    int status;
    std::vector<std::string> out, err;
  };
  // Where sector 3 is borrowed, the complete image comes first in the run, and the status stays 0
  // although a line goes to the error stream. In the last case MA100 is refused twice, once when
  // the set's first disk is cut and once when standard input itself is.
  const DashCase cases[] = {
      {"a pipe", {"-"}, a.bytes(), false, 0, linesOfDisk(0), {}},
      {"a pipe after a file",
       {"a.d88", "-"},
       withoutThird.bytes(),
       false,
       0,
       joined({linesOfDisk(0), linesOfDisk(0)}),
       {"marlsplit: MA100: whole; track 71 sector 3 taken from image 0 of a.d88"}},
      {"a pipe before a file",
       {"-", "lacking.d88"},
       a.bytes(),
       false,
       0,
       joined({linesOfDisk(0), linesOfDisk(0)}),
       {"marlsplit: MA100: whole; track 71 sector 3 taken from image 0 of standard input"}},
      {"a file named -", {"./-"}, {}, false, 0, linesOfDisk(1), {}},
      {"the file MA100, after a set that writes MA100",
       {"ab.d88", "-"},
       a.bytes(),
       true,
       1,
       joined({linesOfDisk(0), linesOfDisk(1), linesOfDisk(0)}),
       {cannotWriteLine("MA100", "it is the input file"),
        cannotWriteLine("MA100", "it is the input file")}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testSupport::writeFile(dir.work() / "a.d88", a.bytes());
    testSupport::writeFile(dir.work() / "lacking.d88", withoutThird.bytes());
    testSupport::writeFile(dir.work() / "ab.d88", d88Build::concatenate({a.bytes(), b.bytes()}));
    // Holds disk 1 while the dumps given on standard input are of disk 0, so the output shows
    // which of the two was read.
    testSupport::writeFile(dir.work() / "-", b.bytes());
    testSupport::RunOptions options;
    // The bytes for a pipe are kept outside the working folder, where they cannot be counted among
    // the files of the run. For the file case the path is the very name the cut wants to write.
    options.standardInput = (c.asTheFile ? dir.work() / "MA100" : dir.root() / "in").string();
    options.standardInputIsTheFile = c.asTheFile;
    testSupport::writeFile(options.standardInput, c.standardInput);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args, options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, linesOf(c.out));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files files = testSupport::filesIn(dir.work());
    // True for all cases but "./-", which reads the file of disk 1 alone.
    const bool cutsA = c.out.front() == linesOfDisk(0).front();
    // Looking up a name that is not there yields empty bytes, so the empty value stands for a file
    // that was not made.
    EXPECT_EQ(files["MA100"], c.asTheFile ? a.bytes()
                              : cutsA     ? filesOfDisk(a, 0).at("MA100")
                                          : Bytes{});
    // MA200 comes from disk 1, so it is expected from "./-" and from the set ab.d88, and not from
    // the three cases with a pipe.
    EXPECT_EQ(files["MA200"], cutsA && !c.asTheFile ? Bytes{} : filesOfDisk(b, 1).at("MA200"));
    EXPECT_EQ(files["-"], b.bytes());
  }
}

// Help is the usage, what the program does, and every option.
TEST_F(MarlsplitTest, HelpShowsEveryOption) {
  for (const char* asked : {"--help", "-h", "--he"}) {
    SCOPED_TRACE(asked);
    // The file named here does not exist. Status 0 and an empty error stream show that help is
    // answered without trying to open it.
    const RunResult help = run({asked, "whatever.d88"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so the usage line has
    // to come first.
    EXPECT_EQ(help.out.rfind(linesOf({"Usage: marlsplit [OPTION]... FILE..."}), 0), 0u) << help.out;
    // The last two are phrases of the text, not options.
    for (const char* option : {"-C, --directory=DIR", "-n, --dry-run", "--encoding=ENC",
                               "-h, --help", "-V, --version", "current directory", "./-FILE"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(testSupport::filesIn(temp.work()).empty());
  }
}

#ifndef _WIN32

// What stands in a folder, each entry by its path below it: a file's bytes, "<folder>", the
// target of a symbolic link, or "<other>" for any other kind (never opened: a FIFO would wait).
std::map<std::string, std::string> entriesUnder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().lexically_relative(dir).generic_string();
    // Must be asked before the other kinds: those questions follow a link, so a link to a file
    // would be recorded as that file's bytes and a replaced link could go unnoticed.
    if (entry.is_symlink()) {
      entries[path] = "-> " + fs::read_symlink(entry.path()).generic_string();
    } else if (entry.is_directory()) {
      entries[path] = "<folder>";
    } else if (entry.is_regular_file()) {
      const Bytes bytes = testSupport::readFile(entry.path());
      entries[path] = std::string(bytes.begin(), bytes.end());
    } else {
      entries[path] = "<other>";
    }
  }
  return entries;
}

// A dry run says what the cut would say and ends with its status wherever that can be known
// without writing: what stands under an output name, and whether the folder may be written
// into. It writes nothing; the cut after it, with the same arguments, meets what it said.
TEST_F(MarlsplitTest, ADryRunEndsAsTheCutWould) {
  namespace fs = std::filesystem;
  const Image a = d88Build::setDisk(0);
  // Permission bits do not keep root from writing into a folder, so the case of the closed folder
  // expects success there. The read-only file is expected to be refused for root as well.
  const bool root = geteuid() == 0;
  std::vector<std::string> tenRefusals;
  // One refusal for each file of the disk, in the order of the catalogue rows, since a closed
  // folder stops them all.
  for (const CutEntry* entry : rowsOf(0)) {
    tenRefusals.push_back(cannotWriteLine(entry->name, std::strerror(EACCES)));
  }
  struct DryCase {
    const char* what;
    // Prepares the working folder once a.d88 is in it.
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> args;  // without -n
    int status;
    std::vector<std::string> err;
  };
  // What matters is what stands at the output name: a folder, a read-only file or the input is
  // refused, a FIFO gives way. In the last case the output goes to new/MA100, so the input MA100
  // beside it is no obstacle, and the dry run has to accept a folder that does not exist yet
  // without making it.
  const DryCase cases[] = {
      {"a folder at an output name",
       [](const fs::path& work) { fs::create_directory(work / "MA100"); },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", std::strerror(EISDIR))}},
      {"a read-only file at an output name",
       [](const fs::path& work) {
         testSupport::writeFile(work / "MA100", Bytes(10, 'x'));
         fs::permissions(work / "MA100",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", std::strerror(EACCES))}},
      {"a FIFO at an output name, which the cut replaces",
       [](const fs::path& work) { mkfifo((work / "MA100").c_str(), 0666); },
       {"a.d88"},
       0,
       {}},
      {"a link to the input at an output name",
       [](const fs::path& work) { fs::create_symlink("a.d88", work / "MA100"); },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", "it is the input file")}},
      {"a folder that may not be written into (no obstacle to root)",
       [](const fs::path& work) {
         fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
       },
       {"a.d88"},
       root ? 0 : 1,
       root ? std::vector<std::string>{} : tenRefusals},
      {"a folder not made yet, from an input named MA100 here",
       [&a](const fs::path& work) { testSupport::writeFile(work / "MA100", a.bytes()); },
       {"-C", "new", "MA100"},
       0,
       {}},
  };
  for (const DryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testSupport::writeFile(dir.work() / "a.d88", a.bytes());
    // Comes after a.d88 is written, because one case takes away the permission to write into the
    // folder.
    c.setUp(dir.work());
    // Taken after the set-up, so that what the case itself put there does not count as a change.
    const std::map<std::string, std::string> before = entriesUnder(dir.work());
    std::vector<std::string> dryArgs = c.args;
    dryArgs.insert(dryArgs.begin(), "-n");
    // The dry run goes first, as the cut changes the folder and would leave it a different state
    // to judge.
    const RunResult dry = testSupport::runProgram(MARLSPLIT_EXE, dir, dryArgs);
    EXPECT_EQ(dry.status, c.status);
    EXPECT_EQ(dry.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(dry.err, linesOf(c.err));
    EXPECT_EQ(entriesUnder(dir.work()), before) << "a dry run writes nothing";
    const RunResult cut = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args);
    // Compared with the dry run's own results, so a failure here shows directly where the two
    // part.
    EXPECT_EQ(cut.status, dry.status);
    EXPECT_EQ(cut.out, dry.out);
    EXPECT_EQ(cut.err, dry.err);
    // Files cannot be removed from a folder without write permission, except by root, so it is
    // given back before the folder is cleared. The checks above do not leave the loop when they
    // fail, so this line is still reached.
    fs::permissions(dir.work(), fs::perms::owner_all);
  }
}

#endif

}  // namespace
