// MPD files corrected with -m: hand-made trees, run through the real binary, with every copy they
// leave compared byte for byte.
#include <map>
#include <string>
#include <vector>

#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "loader/model_text_testing.h"

namespace {

// The one file given to the binary in this suite. It also stands in the first "0 FILE" line of the
// hand-made MPD texts, so the file and its own model share a name; CycleBackToTheFilesOwnModel
// depends on that when a section refers to MAIN.MPD.
const char kMain[] = "main.mpd";
// The path of the brick's copy is known only once a test has its folders, while the table is built
// before any test runs, so rows hold this mark and the test body fills it in. It is an array, not
// a pointer, because the replacement takes its length with sizeof.
const char kBrickCopyMark[] = "{brick copy}";
// The full output of a run that succeeds without further messages. Output is compared whole, so
// rows that expect a warning put it in front of this string.
const std::string kCreated = "File created or updated: main.kfs.\n";

// The runs of a case are Invocations whose arguments the file main.mpd follows, and whose output
// holds "{brick copy}" for the path of the library brick's copy.

struct MPDCase {
  const char* name;
  // The files of the work folder; those whose names begin with "ldraw/" go into the library.
  std::map<std::string, std::string> files;
  // Run in this order in one work folder, so each run meets what the earlier ones left: the second
  // safe mode run finds main.kfs already there, and a delete run finds the copies to remove.
  std::vector<Invocation> runs;
  // Every copy afterwards (.kfs and .kf2, in the work folder and in the library), as text.
  std::map<std::string, std::string> copies;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages, in
// place of the raw bytes of the struct.
void PrintTo(const MPDCase& row, std::ostream* out) { *out << row.name; }

// The library's brick holds one stud; the stud primitive is told by its name alone.
const std::string kBrick = "0 Brick\n" + referenceTo("stud.dat");

const std::string kSectionMirrored =
    section(kMain) + referenceTo("sub.ldr", kMirrorX) + section("sub.ldr") + referenceTo("stud.dat");
// Each use makes a different stud wrong. Under the plain reference it is the second stud, with
// determinant 1 * -1 = -1; under the mirrored one it is the first, with -1 * 1 = -1, while the
// second comes to -1 * -1 = 1. So sub.kfs flips the second stud and sub.kf2 the first.
const std::string kBothWays = section(kMain) + referenceTo("sub.ldr") + referenceTo("sub.ldr", kMirrorX) +
                              section("sub.ldr") + referenceTo("stud.dat") +
                              referenceTo("stud.dat", kMirrorX);
// Only the reference to a.ldr mirrors, yet the stud stands one level deeper, so the mirroring must
// be carried through a.ldr into b.ldr. Both get a .kf2 variant, and b.kf2 is expected before
// a.kf2, which refers to it.
const std::string kChain = section(kMain) + referenceTo("a.ldr", kMirrorX) + section("a.ldr") +
                           referenceTo("b.ldr") + section("b.ldr") + referenceTo("stud.dat");
// The stud to flip lies in a library file, not in a section. The sub.kf2 variant goes into
// main.kfs, but the brick's variant is a file of its own beside the brick in the library.
const std::string kLibrary =
    section(kMain) + referenceTo("sub.ldr", kMirrorX) + section("sub.ldr") + referenceTo("brick.dat");
// Two references reach one section despite differences in letter case, slash and number of blanks.
// One variant must serve both: each reference keeps its own spelling and changes only its
// extension, while the new section's name has the doubled blank reduced to one.
const std::string kSpelling = section(kMain) + referenceTo("S/MY SUB.LDR", kMirrorX) +
                              referenceTo("s\\my  sub.ldr", kMirrorX) + section("s\\My  Sub.ldr") +
                              referenceTo("stud.dat");
// Both this file and other.mpd have a section part.ldr, and each file's references must find its
// own. Here the section's stud is plain and its use mirrored, which calls for part.kf2.
const std::string kOwnSameName = section(kMain) + referenceTo("other.mpd") +
                                 referenceTo("part.ldr", kMirrorX) + section("part.ldr") +
                                 referenceTo("stud.dat");
// The counterpart: the stud is mirrored and the use plain, which calls for part.kfs. Since the two
// files need different variants, a mix-up of the sections would show in the copies.
const std::string kOtherSameName =
    section("other.mpd") + referenceTo("part.ldr") + section("part.ldr") + referenceTo("stud.dat", kMirrorX);
// SUB.LDR differs from sub.ldr only in case, so it counts as a duplicate. Its header is the fifth
// line, the one named in the expected message. The studs tell which section was used: the second
// one's mirrored stud under the mirrored reference gives -1 * -1 = 1 and would need no flip.
const std::string kDuplicate = section(kMain) + referenceTo("sub.ldr", kMirrorX) + section("sub.ldr") +
                               referenceTo("stud.dat") + section("SUB.LDR") +
                               referenceTo("stud.dat", kMirrorX);
// Lines after a NOFILE line belong to no model until the next FILE line. The mirrored stud there
// is therefore copied unflipped, and sub.kf2 holds one stud, not two. The second NOFILE has two
// blanks after the 0 and must work the same way.
const std::string kNoFile = section(kMain) + referenceTo("sub.ldr", kMirrorX) + "0 NOFILE\n" +
                            referenceTo("stud.dat", kMirrorX) + section("sub.ldr") + referenceTo("stud.dat") +
                            "0  NOFILE\n" + referenceTo("stud.dat");
// The reference from b.ldr back to a.ldr closes the cycle and is ignored with a message. The
// mirrored stud in a.ldr still calls for a.kfs, but b.ldr needs no variant, so a.kfs goes on
// naming b.ldr.
const std::string kCycle = section(kMain) + referenceTo("a.ldr") + section("a.ldr") + referenceTo("b.ldr") +
                           referenceTo("stud.dat", kMirrorX) + section("b.ldr") + referenceTo("a.ldr");
// This text has no FILE line, so main.mpd is handled as an ordinary model and accepted with or
// without -m. The blanks must stay part of the names, and "my stud.dat" must count as a stud: its
// reference is flipped in place and it gets no copy.
const std::string kBlankFileNames =
    referenceTo("my part.ldr", kMirrorX) + referenceTo("my stud.dat", kMirrorX);
// Like kBlankFileNames, but the names belong to sections. The stud is told by its name behind the
// folder part, so the reference to it is flipped and its section gets no variant.
const std::string kBlankSections = section(kMain) + referenceTo("my part.ldr", kMirrorX) +
                                   referenceTo("s\\my stud.dat", kMirrorX) + section("my part.ldr") +
                                   referenceTo("stud.dat") + section("s\\my stud.dat") +
                                   "0 a stud of the model's own\n";

// The whole output when a file with sections is given without -m, in delete mode too. The rows
// expect exit code 0 with it and no copies.
std::string refused(const std::string& name) {
  return name + " is an MPD file.  MPD files are not supported.\nProcessing aborted for " + name + ".\n";
}

const MPDCase kMPDCases[] = {
    {"MirroredStudInTheOwnModel",
     {{kMain, section(kMain) + referenceTo("stud.dat", kMirrorX) + section("unused.ldr") +
                  referenceTo("stud.dat", kMirrorX)}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + flipped("stud.dat", kMirrorX) + section("unused.ldr") +
                       referenceTo("stud.dat", kMirrorX)}}},
    {"SectionUsedMirrored",
     {{kMain, kSectionMirrored}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kf2", kMirrorX) + section("sub.ldr") +
                       referenceTo("stud.dat") + section("sub.kf2") + flipped("stud.dat")}}},
    {"SectionUsedBothWaysGetsBothVariantsInOneCopy",
     {{kMain, kBothWays}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kfs") + referenceTo("sub.kf2", kMirrorX) +
                       section("sub.ldr") + referenceTo("stud.dat") + referenceTo("stud.dat", kMirrorX) +
                       section("sub.kfs") + referenceTo("stud.dat") + flipped("stud.dat", kMirrorX) +
                       section("sub.kf2") + flipped("stud.dat") + referenceTo("stud.dat", kMirrorX)}}},
    {"ChainOfSectionsSubVariantsFirst",
     {{kMain, kChain}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("a.kf2", kMirrorX) + section("a.ldr") + referenceTo("b.ldr") +
                       section("b.ldr") + referenceTo("stud.dat") + section("b.kf2") + flipped("stud.dat") +
                       section("a.kf2") + referenceTo("b.kf2")}}},
    {"SectionReferencingALibraryPart",
     {{kMain, kLibrary}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kf2", kMirrorX) + section("sub.ldr") +
                       referenceTo("brick.dat") + section("sub.kf2") + referenceTo("brick.kf2")},
      {"ldraw/parts/brick.kf2", "0 Brick\n" + flipped("stud.dat")}}},
    {"SectionFoundInOtherCaseWithBackslashAndDoubledBlanks",
     {{kMain, kSpelling}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("S/MY SUB.kf2", kMirrorX) +
                       referenceTo("s\\my  sub.kf2", kMirrorX) + section("s\\My  Sub.ldr") +
                       referenceTo("stud.dat") + section("s\\My Sub.kf2") + flipped("stud.dat")}}},
    {"TwoFilesWithSectionsOfOneName",
     {{kMain, kOwnSameName}, {"other.mpd", kOtherSameName}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("other.kfs") + referenceTo("part.kf2", kMirrorX) +
                       section("part.ldr") + referenceTo("stud.dat") + section("part.kf2") +
                       flipped("stud.dat")},
      {"other.kfs", section("other.mpd") + referenceTo("part.kfs") + section("part.ldr") +
                        referenceTo("stud.dat", kMirrorX) + section("part.kfs") +
                        flipped("stud.dat", kMirrorX)}}},
    {"TwoSectionsClashOnAVariantName",
     {{kMain, section(kMain) + referenceTo("a.ldr", kMirrorX) + referenceTo("A.dat", kMirrorX) +
                  section("a.ldr") + referenceTo("stud.dat") + section("A.dat") + referenceTo("stud.dat")}},
     {{{"-m"},
       "Couldn't write file main.kfs: it would hold two sub-models named a.kf2\nCorrection incomplete for "
       "main.mpd.\n",
       1}},
     {}},
    {"VariantNamedLikeASectionOfTheFile",
     {{kMain, section(kMain) + referenceTo("b.ldr", kMirrorX) + section("b.ldr") + referenceTo("stud.dat") +
                  section("B.KF2") + "0 a section of its own\n"}},
     {{{"-m"},
       "Couldn't write file main.kfs: it would hold two sub-models named b.kf2\nCorrection incomplete for "
       "main.mpd.\n",
       1}},
     {}},
    {"VariantNamedLikeAFileItReferences",
     {{kMain, section(kMain) + referenceTo("x.kf2") + referenceTo("x.ldr", kMirrorX) + section("x.ldr") +
                  referenceTo("stud.dat")},
      {"x.kf2", "0 a file of that name\n"}},
     {{{"-m"},
       "Couldn't write file main.kfs: it would hold two sub-models named x.kf2\nCorrection incomplete for "
       "main.mpd.\n",
       1}},
     {}},
    // The copy's reference to x.kf2 would find the section in place of the file's copy.
    {"FileCopyNamedLikeASectionOfTheFile",
     {{kMain,
       section(kMain) + referenceTo("x.ldr", kMirrorX) + section("X.KF2") + "0 a section of its own\n"},
      {"x.ldr", referenceTo("stud.dat")}},
     {{{"-m"},
       "Couldn't write file main.kfs: it would hold two sub-models named x.kf2\nCorrection incomplete for "
       "main.mpd.\n",
       1}},
     {{"x.kf2", flipped("stud.dat")}}},
    {"DuplicatedNameKeepsItsFirstSection",
     {{kMain, kDuplicate}},
     {{{"-m", "-v"},
       "MPD error on line 5 in: main.mpd:\n    MPD sub-file already loaded: ignoring\n    0 FILE SUB.LDR\n" +
           kCreated,
       0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kf2", kMirrorX) + section("sub.ldr") +
                       referenceTo("stud.dat") + section("SUB.LDR") + referenceTo("stud.dat", kMirrorX) +
                       section("sub.kf2") + flipped("stud.dat")}}},
    {"NoFileEndsTheModelItStandsIn",
     {{kMain, kNoFile}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kf2", kMirrorX) + "0 NOFILE\n" +
                       referenceTo("stud.dat", kMirrorX) + section("sub.ldr") + referenceTo("stud.dat") +
                       "0  NOFILE\n" + referenceTo("stud.dat") + section("sub.kf2") + flipped("stud.dat")}}},
    {"CycleThroughSections",
     {{kMain, kCycle}},
     {{{"-m"}, "Circular reference to a.ldr in main.mpd ignored.\n" + kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("a.kfs") + section("a.ldr") + referenceTo("b.ldr") +
                       referenceTo("stud.dat", kMirrorX) + section("b.ldr") + referenceTo("a.ldr") +
                       section("a.kfs") + referenceTo("b.ldr") + flipped("stud.dat", kMirrorX)}}},
    {"CycleBackToTheFilesOwnModel",
     {{kMain, section(kMain) + referenceTo("sub.ldr") + referenceTo("stud.dat", kMirrorX) +
                  section("sub.ldr") + referenceTo("MAIN.MPD")}},
     {{{"-m"}, "Circular reference to main.mpd ignored.\n" + kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.ldr") + flipped("stud.dat", kMirrorX) +
                       section("sub.ldr") + referenceTo("MAIN.MPD")}}},
    {"SectionNamedLikeAStudIsAStud",
     {{kMain, section(kMain) + referenceTo("mystud.dat", kMirrorX) + section("mystud.dat") + "0 a stud\n"}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + flipped("mystud.dat", kMirrorX) + section("mystud.dat") + "0 a stud\n"}}},
    {"SectionWithoutExtensionGetsOneAppended",
     {{kMain,
       section(kMain) + referenceTo("S.X\\Sub", kMirrorX) + section("s.x\\sub") + referenceTo("stud.dat")}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("S.X\\Sub.kf2", kMirrorX) + section("s.x\\sub") +
                       referenceTo("stud.dat") + section("s.x\\sub.kf2") + flipped("stud.dat")}}},
    {"SingleSection",
     {{kMain, section(kMain) + referenceTo("stud.dat", kMirrorX)}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + flipped("stud.dat", kMirrorX)}}},
    {"SafeModeKeepsTheCopy",
     {{kMain, kSectionMirrored}},
     {{{"-s", "-m"}, kCreated, 0},
      {{"-m", "-s", "-v"}, "Already have main.kfs\nNo updates for main.mpd due to Safe Mode.\n", 0}},
     {{"main.kfs", section(kMain) + referenceTo("sub.kf2", kMirrorX) + section("sub.ldr") +
                       referenceTo("stud.dat") + section("sub.kf2") + flipped("stud.dat")}}},
    {"DeleteModeRemovesTheCopies",
     {{kMain, kLibrary}},
     {{{"-m"}, kCreated, 0},
      {{"-d", "-m", "-v"}, "Deleting file {brick copy}\nDeleting file main.kfs\nDeleted 2 files.\n", 0},
      {{"-m", "-d"}, "Deleted 0 files.\n", 0}},
     {}},
    {"WithoutTheOptionTheFileIsRefused",
     {{kMain, kLibrary}},
     {{{}, refused(kMain), 0}, {{"-d"}, refused(kMain), 0}},
     {}},
    {"BlankNamesOfFilesWithoutTheOption",
     {{kMain, kBlankFileNames},
      {"my part.ldr", referenceTo("stud.dat")},
      {"ldraw/p/my stud.dat", "0 stud\n"}},
     {{{}, kCreated, 0}},
     {{"main.kfs", referenceTo("my part.kf2", kMirrorX) + flipped("my stud.dat", kMirrorX)},
      {"my part.kf2", flipped("stud.dat")}}},
    {"BlankNamesOfFilesWithTheOption",
     {{kMain, kBlankFileNames},
      {"my part.ldr", referenceTo("stud.dat")},
      {"ldraw/p/my stud.dat", "0 stud\n"}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", referenceTo("my part.kf2", kMirrorX) + flipped("my stud.dat", kMirrorX)},
      {"my part.kf2", flipped("stud.dat")}}},
    {"BlankNamesOfSections",
     {{kMain, kBlankSections}},
     {{{"-m"}, kCreated, 0}},
     {{"main.kfs", section(kMain) + referenceTo("my part.kf2", kMirrorX) +
                       flipped("s\\my stud.dat", kMirrorX) + section("my part.ldr") +
                       referenceTo("stud.dat") + section("s\\my stud.dat") + "0 a stud of the model's own\n" +
                       section("my part.kf2") + flipped("stud.dat")}}},
    {"BlankNamesAndBackslashesOfSectionsFoundWithoutTheOption",
     {{kMain, kBlankSections + referenceTo("S/My Stud.dat")}},
     {{{"-v"}, refused(kMain), 0}},
     {}},
};

// EndToEndTest supplies the folders and the way to run the binary; WithParamInterface adds
// GetParam to it, as the base is not itself parameterised.
class MPDCorrectionTest : public EndToEndTest, public ::testing::WithParamInterface<MPDCase> {};

// Lays out the library and the row's files, records them, makes the runs, and then sorts what is
// found into originals, which must be unchanged, and copies, which must match the row exactly.
TEST_P(MPDCorrectionTest, CopiesAreExact) {
  const MPDCase& row = GetParam();
  WriteLibrary("p/stud.dat", "0 Stud\n");
  WriteLibrary("parts/brick.dat", kBrick);
  WriteFiles(row.files);
  // Taken after the last file is written and before the first run, so that whatever appears later
  // is the binary's work. The parent folder is used because it holds both the work folder and the
  // library.
  const Tree originals = Snapshot("..");
  for (const Invocation& run : row.runs) {
    std::vector<std::string> arguments = run.arguments;
    // The file name follows the options, so {"-d", "-m", "-v"} runs as -d -m -v main.mpd.
    arguments.push_back(kMain);
    std::string output = run.output;
    if (const std::size_t at = output.find(kBrickCopyMark); at != std::string::npos) {
      // sizeof counts the terminating null as well, hence 13 - 1 = 12 characters to replace. Only
      // the first mark in an output is filled in, so a row can use it once.
      output.replace(at, sizeof kBrickCopyMark - 1, LibraryPath("parts/brick.kf2"));
    }
    // An EXPECT, not an ASSERT, so a failed comparison still lets the later runs and the check of
    // the copies go ahead.
    EXPECT_EQ(output, Run(arguments));
    EXPECT_EQ(run.exitCode, ExitCode());
  }
  std::map<std::string, std::string> copies;
  for (const auto& [name, text] : Snapshot("..")) {
    // Being an original comes before looking like a copy: the x.kf2 that a row supplies itself is
    // checked here for changes and is not listed among the copies.
    if (originals.count(name) != 0) {
      EXPECT_EQ(originals.at(name), text) << "original changed: " << name;
    } else if (name.size() > 4 && name.compare(name.size() - 4, 3, ".kf") == 0) {
      // Names here are relative to the parent folder. A copy in the work folder loses its prefix,
      // so work/main.kfs becomes main.kfs, while one in the library keeps its path, as in
      // ldraw/parts/brick.kf2. These are the keys the rows use.
      const std::string inWork = name.rfind("work/", 0) == 0 ? name.substr(5) : name;
      // ReadText starts from the work folder, so it needs the full name behind "../", not the
      // shortened key.
      copies[inWork] = ReadText("../" + name);
    }
  }
  // Comparing whole maps catches a missing copy, an unexpected one and a wrong text alike. An
  // empty map in a row demands that no copy is left.
  EXPECT_EQ(row.copies, copies);
}

INSTANTIATE_TEST_SUITE_P(Trees, MPDCorrectionTest, ::testing::ValuesIn(kMPDCases), RowName());

}  // namespace
