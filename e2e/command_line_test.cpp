/*
 * Runs the tool as a child process with chosen arguments and compares its output text, error
 * stream and exit code with exact expected values. The tables of argument rows feed parameterised
 * tests that make one run per row, while the path and load-error tests stage small files first and
 * then run on them. Expected texts are put together from a few shared constants and two helpers,
 * so a change of wording in the tool is followed in one place. Several tests also compare
 * snapshots of the files before and after, to show that a run wrote nothing.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "app/knobflip_version.h"
#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "loader/brx_model.h"

namespace {

// The text is compared character for character, line breaks and spacing included, so an edit to
// the tool's help needs the same edit here.
const char kUsageAfterBanner[] =
    "Usage:\n"
    "    Knobflip [options] filename [filename2, filename3, ...]\n\n"
    "Options:\n"
    "    -d   Delete .kfs and .kf2 files created by a previous run of Knobflip\n"
    "         for the specified filename or filenames.  (Cannot be used with -s.)\n"
    "    -s   Safe mode.  Do not overwrite existing .kfs and .kf2 files.  If you\n"
    "         have run the file before, this will probably produce no new output.\n"
    "         (Cannot be used with -d.)\n"
    "    -v   Give verbose error and status messages.  Error messages will include\n"
    "         errors that don't effect the functionality of Knobflip, but\n"
    "         might prevent both the original file and the .kfs file from rendering\n"
    "         correctly.\n"
    "    -m   Correct MPD files too (files that hold several models in 0 FILE\n"
    "         sections).  Without -m such files are refused.\n"
    "    -l   Write the copies of library files into the folder of the model\n"
    "         file instead of into the LDraw library, for a library that you\n"
    "         cannot or would rather not write to.\n"
    "    -a   Also correct hollow studs (stud2.dat), on which some renderers\n"
    "         draw a logo too.\n"
    "    --   No more options follow.  Use this as the final option to process a\n"
    "         file with a filename that begins with '-'.\n\n"
    "Multiple options must be separated by spaces.\n"
    "Filenames cannot include wildcard characters (such as '*' and '?').\n"
    "If you don't have an ldraw.ini file that specifies your LDraw directory, set\n"
    "the LDRAWDIR environment variable to contain the full path to your LDraw\n"
    "directory.\n";
// Built when the program starts, and copied into the case tables below at that time too. Objects
// of one source file are initialised in the order they are defined, so this must stay above the
// tables.
const std::string kUsage = std::string("Knobflip v") + KNOBFLIP_SHORT_VERSION + "\n\n" + kUsageAfterBanner;

// The literals are joined by the compiler, which works only while the version macro is itself a
// string literal.
const char kVersion[] = "knobflip " KNOBFLIP_VERSION "\n";

// A plain array cannot be added to another array or literal with +, which is why the rows wrap one
// operand in std::string.
const char kBothModes[] = "Warning: -s and -d both specified; ignoring -d.\n";

// A file argument whose directory does not exist gives the same output at every stage of the tool,
// which keeps these tests about the command line alone.
std::string notFound(const std::string& argument) {
  // The argument is repeated exactly as typed, backslashes included, not as a resolved path.
  return "Couldn't find directory for file " + argument + "\n";
}

// What a file argument that resolves but does not open prints; FULLPATH is the path that was opened.
std::string missingFile(const std::string& fullPath, const std::string& argument) {
  // The two names differ when the argument has a folder part: one/a.dat started in "start" gives
  // the full path in the first line and one/a.dat in the last. A bare name such as e.dat is
  // printed the same in both places.
  return "File not found error in: " + fullPath + ":\n    Could not find main model file.\nFailed to load " +
         argument + "\n";
}

using CommandLineTest = EndToEndTest;

// With nothing to do the tool explains itself on standard output and still counts as successful,
// so the exit code is 0.
TEST_F(CommandLineTest, NoArgumentsPrintsTheUsage) {
  EXPECT_EQ(kUsage, Run({}));
  EXPECT_EQ("", Stderr());
  EXPECT_EQ(0, ExitCode());
}

// One run of the tool: the arguments in order and what must come back. The output is compared
// whole, so messages must be listed in the order they are printed.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;
  // In the tables this is 1 for rows where a named file cannot be reached or opened, and 0 for
  // rows that end in the usage or version text. An unknown option alone does not make it 1.
  int exitCode;
};

// Rows without a file name end in the usage text, after any warnings. Options are matched whole,
// so -sv is unknown rather than -s with -v, and a refused -S is reported as -s. After a file name
// options are refused, but "--" still works there: in none/a.dat -- -v -- the first "--" ends the
// options, and both -v and the second "--" are then taken as files.
const CommandLineCase kCases[] = {
    {"OnlyOptions", {"-s", "-v"}, kUsage, 0},
    {"OnlyEndOfOptions", {"--"}, kUsage, 0},
    {"UnknownOption", {"-x"}, std::string("Unknown option: -x\n") + kUsage, 0},
    {"UnknownOptionsInOrder",
     {"-q", "-", "-sv"},
     std::string("Unknown option: -q\nUnknown option: -\nUnknown option: -sv\n") + kUsage,
     0},
    {"DeleteThenSafe", {"-d", "-s"}, kBothModes + std::string(kUsage), 0},
    {"SafeThenDelete", {"-s", "-d"}, kBothModes + std::string(kUsage), 0},
    {"UpperCaseOptions", {"-S", "-D", "-V", "-M", "-A"}, kBothModes + std::string(kUsage), 0},
    {"MPDOptionWithTheOthers", {"-m", "-d", "-v", "-m"}, kUsage, 0},
    {"HollowStudOptionWithTheOthers", {"-a", "-s", "-m", "-a", "-v"}, kUsage, 0},
    {"RefusedAfterFilename",
     {"none/a.dat", "-s", "-d", "-v", "-S", "-m", "-M", "-a", "-A"},
     notFound("none/a.dat") + "Error: -s specified after a filename; ignoring.\n" +
         "Error: -d specified after a filename; ignoring.\n" +
         "Error: -v specified after a filename; ignoring.\n" +
         "Error: -s specified after a filename; ignoring.\n" +
         "Error: -m specified after a filename; ignoring.\n" +
         "Error: -m specified after a filename; ignoring.\n" +
         "Error: -a specified after a filename; ignoring.\n" +
         "Error: -a specified after a filename; ignoring.\n",
     1},
    {"ModelFolderOptionWithTheOthers", {"-l", "-L", "-d", "-v", "-m"}, kUsage, 0},
    {"ModelFolderOptionRefusedAfterFilename",
     {"-l", "none/a.dat", "-l", "-L"},
     notFound("none/a.dat") + "Error: -l specified after a filename; ignoring.\n" +
         "Error: -l specified after a filename; ignoring.\n",
     1},
    {"UnknownAfterFilename", {"none/a.dat", "-x"}, notFound("none/a.dat") + "Unknown option: -x\n", 1},
    {"EndOfOptionsAfterFilename",
     {"none/a.dat", "--", "-v", "--"},
     notFound("none/a.dat") + missingFile("-v", "-v") + missingFile("--", "--"),
     1},
    {"DashFileAfterEndOfOptions", {"--", "-none/x.dat"}, notFound("-none/x.dat"), 1},
    {"EveryArgumentAfterEndOfOptionsIsAFile",
     {"-v", "--", "-s", "none/a.dat", "--", "-x/b.dat"},
     missingFile("-s", "-s") + notFound("none/a.dat") + missingFile("--", "--") + notFound("-x/b.dat"),
     1},
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a row in its
// messages, which would otherwise show the raw bytes of the struct.
void PrintTo(const CommandLineCase& row, std::ostream* out) { *out << row.name; }

// Joins the end-to-end fixture with the parameter interface, so a row is available through
// GetParam while Run and its companions stay usable.
class CommandLineTableTest : public EndToEndTest, public ::testing::WithParamInterface<CommandLineCase> {};

// Run comes first because the error stream and exit code checked afterwards are those of that run.
TEST_P(CommandLineTableTest, PrintsAndExits) {
  const CommandLineCase& row = GetParam();
  EXPECT_EQ(row.output, Run(row.arguments));
  EXPECT_EQ("", Stderr());
  EXPECT_EQ(row.exitCode, ExitCode());
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTableTest, ::testing::ValuesIn(kCases), RowName());

// Help and version are answered alone, whatever else the command line holds before "--": the rows
// name car.dat, which a run would correct, and files that are not there.
const CommandLineCase kHelpAndVersionCases[] = {
    {"Help", {"--help"}, kUsage, 0},
    {"ShortHelp", {"-h"}, kUsage, 0},
    {"QuestionMark", {"-?"}, kUsage, 0},
    {"Version", {"--version"}, kVersion, 0},
    {"AnyLetterCase", {"--HeLP"}, kUsage, 0},
    {"ShortHelpInUpperCase", {"-H"}, kUsage, 0},
    {"VersionInUpperCase", {"--VERSION"}, kVersion, 0},
    {"HelpBeforeAFile", {"-h", "car.dat"}, kUsage, 0},
    {"HelpAfterAFile", {"car.dat", "--help"}, kUsage, 0},
    {"VersionBetweenFiles", {"none/a.dat", "--version", "car.dat"}, kVersion, 0},
    // Their warnings and refusals are not printed either.
    {"AfterOptionsThatWouldWarn", {"-d", "-s", "-x", "-?", "car.dat"}, kUsage, 0},
    {"AfterOptionsRefusedAfterAFile", {"car.dat", "-v", "-q", "--Version"}, kVersion, 0},
    {"BeforeEndOfOptions", {"-v", "--version", "--", "car.dat"}, kVersion, 0},
    {"FirstOneMetDecides", {"-?", "--version", "--help"}, kUsage, 0},
    {"FirstOneMetDecidesAfterAFile", {"car.dat", "--version", "-h"}, kVersion, 0},
    {"FileNamesAfterEndOfOptions",
     {"none/a.dat", "--", "--help", "-h", "--version"},
     notFound("none/a.dat") + missingFile("--help", "--help") + missingFile("-h", "-h") +
         missingFile("--version", "--version"),
     1},
    {"LookalikesAreUnknownOptions",
     {"-help", "--h", "-hv", "-version", "--versions", "-??"},
     std::string("Unknown option: -help\nUnknown option: --h\nUnknown option: -hv\n") +
         "Unknown option: -version\nUnknown option: --versions\nUnknown option: -??\n" + kUsage,
     0},
};

class HelpAndVersionTest : public EndToEndTest, public ::testing::WithParamInterface<CommandLineCase> {
 protected:
  // The base set-up runs before the files are written. The matrix in car.dat begins with -1 and
  // has determinant -1, so the stud is mirrored and an ordinary run would have something to
  // correct; without that, an unchanged tree would prove little.
  void SetUp() override {
    EndToEndTest::SetUp();
    Write("car.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 stud.dat\n");
    WriteLibrary("p/stud.dat", "0 Stud\n");
  }
};

TEST_P(HelpAndVersionTest, PrintsAndExitsTouchingNoFile) {
  const CommandLineCase& row = GetParam();
  // Taken before the run and including the library, since a correction may write copies there as
  // well as beside the model.
  const Tree before = SnapshotWithLibrary();
  EXPECT_EQ(row.output, Run(row.arguments));
  EXPECT_EQ("", Stderr());
  EXPECT_EQ(row.exitCode, ExitCode());
  EXPECT_EQ(before, SnapshotWithLibrary());
}

INSTANTIATE_TEST_SUITE_P(Arguments, HelpAndVersionTest, ::testing::ValuesIn(kHelpAndVersionCases), RowName());

// After "--" the names of the two are file names like any other: such files are corrected.
TEST_F(HelpAndVersionTest, FilesNamedLikeThemAreCorrectedAfterEndOfOptions) {
  // This test shares the fixture but is not parameterised, so it must not call GetParam. It reuses
  // the mirrored stud line from the set-up, which guarantees that both new files need a copy.
  const std::string mirrored = Read("car.dat");
  Write("--help", mirrored);
  Write("--version.ldr", mirrored);
  // The copy's extension replaces an existing one and is added where there is none: --version.ldr
  // gives --version.kfs, and --help gives --help.kfs.
  EXPECT_EQ("File created or updated: --help.kfs.\nFile created or updated: --version.kfs.\n",
            Run({"--", "--help", "--version.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_TRUE(Exists("--help.kfs"));
  EXPECT_TRUE(Exists("--version.kfs"));
}

using PathTest = EndToEndTest;

TEST_F(PathTest, MissingDirectoryIsReportedAsGiven) {
  // Only "sub" exists, so the second argument fails at its inner folder, while the first fails at
  // once.
  MakeFolder("sub");
  EXPECT_EQ(notFound("missing\\car.dat") + notFound("sub/missing/car.dat"),
            Run({"missing\\car.dat", "sub/missing/car.dat"}));
  EXPECT_EQ(1, ExitCode());
}

// Every '\' is read as '/', so a path typed with backslashes enters the same folder.
TEST_F(PathTest, BackslashesSeparateFolders) {
  Write("sub/inner/car.dat", "0 car\n");
  Tree before = Snapshot();
  // Messages about the argument keep its backslashes, while the opened path is shown in resolved
  // form. The third file is absent from a folder that does exist, so it gets the missing-file
  // message and not the missing-directory one.
  EXPECT_EQ("No changes needed for sub\\inner\\car.dat.\nNo changes needed for sub\\inner/car.dat.\n" +
                missingFile(Path("sub/inner/gone.dat"), "sub\\inner\\gone.dat"),
            Run({"sub\\inner\\car.dat", "sub\\inner/car.dat", "sub\\inner\\gone.dat"}));
  // One file that cannot be opened is enough for exit code 1, although the two before it were
  // handled.
  EXPECT_EQ(1, ExitCode());
  EXPECT_EQ(before, Snapshot());
}

TEST_F(PathTest, PathsThatDoNotFitAreRefused) {
  MakeFolder("sub");
  const std::string longName(1100, 'x');
  // The first name has no folder part at all, and the second has one that exists; both still get
  // the missing-directory message, because a path of this length is refused in the same words.
  EXPECT_EQ(notFound(longName) + notFound("sub/" + longName), Run({longName, "sub/" + longName}));
  EXPECT_EQ(1, ExitCode());
}

// The argument is short, but the folder it enters is not: the full path would not fit.
TEST_F(PathTest, FullPathThatDoesNotFitIsRefused) {
  std::string deep = "d";
  // Five levels of 200 letters make the path 1 + 5 * 201 = 1006 characters below the work folder.
  // The length is spread over levels because file systems commonly limit a single name to 255.
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(200, 'a' + i);
  MakeFolder(deep);
  std::error_code error;
  // Creating a link can be forbidden, for example on Windows without the needed privilege. The
  // error code form reports that without throwing, and the test is then skipped.
  std::filesystem::create_directory_symlink(Path(deep), Path("link"), error);
  if (error) GTEST_SKIP() << "no folder links here: " << error.message();
  // The folder exists and can be entered through the link, so the refusal comes from the length of
  // the resolved path and not from a missing folder.
  EXPECT_EQ(notFound("link/car.dat"), Run({"link/car.dat"}));
  EXPECT_EQ(1, ExitCode());
}

// The root is entered for an empty directory part (on Windows, a drive), and its separator is not
// doubled.
TEST_F(PathTest, FileInTheRoot) {
  // The root name is empty on POSIX, giving /knobflip-missing.dat, and a drive such as C: on
  // Windows, giving C:/knobflip-missing.dat.
  const std::string file = std::filesystem::path(Path()).root_name().string() + "/knobflip-missing.dat";
  // The opened path is expected with the platform's own separators, whereas the argument is
  // repeated with the slash it was given.
  EXPECT_EQ(missingFile(std::filesystem::path(file).make_preferred().string(), file), Run({file}));
  EXPECT_EQ(1, ExitCode());
}

// Each file is resolved from the folder the tool was started in, whatever the file before entered.
TEST_F(PathTest, WorkingDirectoryIsRestoredAfterEachFile) {
  MakeFolder("start/one");
  MakeFolder("start/two");
  MakeFolder("elsewhere");
  // The order of the arguments matters: a folder left entered after one file would make the next
  // relative path fail. The missing folder in the middle checks that a failed attempt also leaves
  // the starting folder in place, and the last two names follow a step out through "..".
  EXPECT_EQ(missingFile(Path("start/one/a.dat"), "one/a.dat") +
                missingFile(Path("start/two/b.dat"), "two/b.dat") + notFound("one/missing/a.dat") +
                missingFile(Path("start/two/c.dat"), "two/c.dat") +
                missingFile(Path("elsewhere/d.dat"), "../elsewhere/d.dat") + missingFile("e.dat", "e.dat") +
                missingFile(Path("start/one/f.dat"), "one\\f.dat"),
            RunIn("start", {"one/a.dat", "two/b.dat", "one/missing/a.dat", "two/c.dat", "../elsewhere/d.dat",
                            "e.dat", "one\\f.dat"}));
  EXPECT_EQ(1, ExitCode());
}

using ShownLoadErrorTest = EndToEndTest;

// The matrix is the identity, so nothing is mirrored and the missing reference is the only thing
// to report. The line is also quoted in the expected warning, its line break included.
const char kMissingSubFile[] = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 missing.dat\n";

// Warnings are shown only in verbose mode, and -v counts only before the first file name.
TEST_F(ShownLoadErrorTest, WarningsNeedVerbose) {
  Write("car.dat", kMissingSubFile);
  const std::string kNoChanges = "No changes needed for car.dat.\n";
  const std::string warning =
      "File not found error on line 1 in: car.dat:\n    Error loading submodel missing.dat\n    " +
      std::string(kMissingSubFile);
  struct Row {
    std::vector<std::string> arguments;
    std::string output;
  };
  // The third row reaches the same file through sub\.., and the warning then names the resolved
  // full path, while the result line keeps the argument as typed. In the last row -v comes too
  // late and is refused, so the warning stays hidden.
  const Row rows[] = {
      {{"car.dat"}, kNoChanges},
      {{"-v", "car.dat"}, warning + kNoChanges},
      {{"-V", "sub\\..\\car.dat"},
       "File not found error on line 1 in: " + Path("car.dat") +
           ":\n    Error loading submodel missing.dat\n    " + kMissingSubFile +
           "No changes needed for sub\\..\\car.dat.\n"},
      {{"car.dat", "-v"}, kNoChanges + "Error: -v specified after a filename; ignoring.\n"},
  };
  // The third row's path passes through this folder, so it has to exist before the runs.
  MakeFolder("sub");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.front());
    EXPECT_EQ(row.output, Run(row.arguments));
    // Neither a missing sub-file nor an option refused after the file name makes the run fail.
    EXPECT_EQ(0, ExitCode());
  }
}

TEST_F(ShownLoadErrorTest, MissingLibraryIsAlwaysShown) {
  // The expected message needs a machine on which no library is found, so the test is skipped
  // where this folder exists.
  if (std::filesystem::exists("/usr/share/ldraw/parts")) GTEST_SKIP() << "a library is installed";
  Write("car.dat", "0 car\n");
  UnsetEnv("LDRAWDIR");
  // No -v is given: unlike the warnings above, this error stops the load and is printed anyway.
  EXPECT_EQ("General error in: car.dat:\n    Could not find LDraw directory.\nFailed to load car.dat\n",
            Run({"car.dat"}));
  EXPECT_EQ(1, ExitCode());
}

// The loader goes on past a reference nested too deep, but reports it as an error: the file's
// correction is incomplete and the run fails.
TEST_F(ShownLoadErrorTest, ErrorDuringASuccessfulLoadFailsTheRun) {
  const int depth = BRXModel::kMaxNestingDepth;
  // Makes a chain in which each file refers to the next. With a limit of 3 it would write f0 to
  // f4: f3 refers to f4, one level too deep, and that is reported. Since f4 exists, the message
  // can only come from the depth and not from a missing file.
  for (int i = 0; i <= depth + 1; ++i) {
    Write("f" + std::to_string(i) + ".dat",
          "1 16 0 0 0 1 0 0 0 1 0 0 0 1 f" + std::to_string(i + 1) + ".dat\n");
  }
  Write("plain.dat", "0 plain\n");
  // The error names the file holding the refused reference, not the one given as argument. The
  // second file is still processed and gets its usual result line.
  EXPECT_EQ(
      "General error in: f" + std::to_string(depth) + ".dat:\n    Sub-file f" + std::to_string(depth + 1) +
          ".dat is nested more than " + std::to_string(depth) +
          " levels deep: not loaded.\nCorrection incomplete for f0.dat.\nNo changes needed for plain.dat.\n",
      Run({"f0.dat", "plain.dat"}));
  EXPECT_EQ(1, ExitCode());
  // Run alone, the plain file succeeds, which shows that the exit code 1 above came from the
  // nested file and that a later good file does not clear it.
  EXPECT_EQ("No changes needed for plain.dat.\n", Run({"plain.dat"}));
  EXPECT_EQ(0, ExitCode());
}

}  // namespace
