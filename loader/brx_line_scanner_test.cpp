#include "loader/brx_line_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/printf_format.h"
#include "loader/library_archive_testing.h"

// Every read of the scanner is compared with the C library's formatted input on the same text:
// the count, every stored value to the bit (floats by their bit patterns, so NaN signs and payloads
// count), what stays unwritten, the name and the characters consumed after each field.
namespace {

const int kMaxFloats = 12;
const int kNameCapacity = 1024;

// The fields read from one line: a model line has twelve numbers and a name, the geometry lines
// six, nine or twelve numbers.
struct Shape {
  int floats;
  bool name;
};

const Shape kModelLine = {12, true};
const Shape kShapes[] = {{6, false}, {9, false}, {12, false}, kModelLine};

// What one reading left behind; fields that were not stored keep their initial values.
struct Reading {
  Reading() {
    std::memset(floatBits, 0xA5, sizeof floatBits);
    std::strcpy(name, "(unset)");
    for (int& position : positions) position = -1;
  }

  int count = -2;
  int32_t integers[2] = {0x5A5A5A5A, 0x5A5A5A5A};
  uint32_t floatBits[kMaxFloats];
  char name[kNameCapacity];
  // The characters consumed after each field: the line type, the colour, the floats, the name.
  int positions[2 + kMaxFloats + 1];

  float* floatAt(int index) { return reinterpret_cast<float*>(&floatBits[index]); }

  bool operator==(const Reading& other) const {
    return count == other.count && std::memcmp(integers, other.integers, sizeof integers) == 0 &&
           std::memcmp(floatBits, other.floatBits, sizeof floatBits) == 0 &&
           std::strcmp(name, other.name) == 0 &&
           std::memcmp(positions, other.positions, sizeof positions) == 0;
  }

  std::string describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "count %d, integers %" PRId32 " %" PRId32 ", floats", count, integers[0],
                  integers[1]);
    std::string result = text;
    for (uint32_t bits : floatBits) {
      std::snprintf(text, sizeof text, " %08" PRIx32, bits);
      result += text;
    }
    result += ", positions";
    for (int position : positions) result += " " + std::to_string(position);
    return result + ", name '" + std::string(name, strnlen(name, 64)) + "'";
  }
};

// The format of SHAPE, with a %n after every field.
std::string formatOf(Shape shape) {
  std::string format = "%d%n %i%n";
  for (int k = 0; k < shape.floats; ++k) format += " %f%n";
  if (shape.name) format += " %1023s%n";
  return format;
}

Reading readWithLibrary(const char* text, Shape shape) {
  Reading r;
  int* p = r.positions;
  // Formats with fewer fields leave the trailing arguments alone.
  r.count =
      std::sscanf(text, formatOf(shape).c_str(), &r.integers[0], &p[0], &r.integers[1], &p[1], r.floatAt(0),
                  &p[2], r.floatAt(1), &p[3], r.floatAt(2), &p[4], r.floatAt(3), &p[5], r.floatAt(4), &p[6],
                  r.floatAt(5), &p[7], r.floatAt(6), &p[8], r.floatAt(7), &p[9], r.floatAt(8), &p[10],
                  r.floatAt(9), &p[11], r.floatAt(10), &p[12], r.floatAt(11), &p[13], r.name, &p[14]);
  return r;
}

Reading readWithScanner(const char* text, Shape shape) {
  Reading r;
  BRXLineScanner scanner(text);
  int field = 0;
  const auto note = [&](bool read) {
    if (read) r.positions[field] = scanner.position();
    ++field;
  };
  note(scanner.readDecimal(&r.integers[0]));
  note(scanner.readInteger(&r.integers[1]));
  for (int k = 0; k < shape.floats; ++k) note(scanner.readFloat(r.floatAt(k)));
  if (shape.name) note(scanner.readWord(r.name, sizeof r.name));
  r.count = scanner.count();
  return r;
}

// Compares both readings of TEXT in SHAPE; reports the first few differences in full.
class Differ {
 public:
  void compare(const std::string& text, Shape shape) {
    ++compared;
    const Reading expected = readWithLibrary(text.c_str(), shape);
    const Reading actual = readWithScanner(text.c_str(), shape);
    if (expected == actual) return;
    if (++differences <= 20) {
      ADD_FAILURE() << "text '" << text << "' with " << shape.floats << " floats"
                    << (shape.name ? " and a name" : "") << "\n  library: " << expected.describe()
                    << "\n  scanner: " << actual.describe();
    }
  }
  void compareInEveryShape(const std::string& text) {
    for (Shape shape : kShapes) compare(text, shape);
  }

  long compared = 0;
  long differences = 0;
};

// The comparisons with the C library, which only the GNU C library passes: others read some partial
// and out-of-range fields differently, and the scanner reads them as the GNU C library does.
class LineScannerLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef __GLIBC__
    GTEST_SKIP() << "the C library is not the GNU C library that the scanner follows";
#endif
  }
};

// Cases where the formatted input behaves unlike strtof or strtol, or is easy to get wrong.
TEST_F(LineScannerLibraryTest, AgreesWithTheLibraryOnTrickyFields) {
  const char* const fields[] = {
      // Signs, blanks and the end of the text.
      "", " ", "\t\v\f\r\n", "+", "-", "+-1", "- 1", "--1", "+0", "-0", "-0.0", "+.5", "-.", ".", "..5", "5.",
      "5..5", "1.2.3", "\2001", "1\x80",
      // Exponents, with and without digits.
      "1e", "1E", "1e+", "1e-", "1ex", "1e+x", "1e5", "1E+05", "1e-5", ".5e3", ".e3", "e3", "0e5", "1.5e3.2",
      "1e+-2", "1e5e5", "1e0000000000000000000003", "1e99999999999", "1e-99999999999", "1e38", "1e39",
      "3.4028235e38", "3.4028236e38", "1e-38", "1e-45", "1e-46", "7e-46", "1.4e-45",
      // Hexadecimal.
      "0x", "0X", "0x.", "0x.p1", "0xp1", "0x1p", "0x1p+", "0x1p-2", "0X1.8P1", "0x.8", "0xg", "-0x", "-0x1",
      "0x1e", "0x1e+2", "0x1.fffffffffffffffffp0", "0x1.000001p0", "0x1.0000008p0", "0x1.00000081p0",
      "0xffffffff", "0x7fffffff", "0x80000000", "0xffffffffffffffffff", "00x1", "0b101", "08", "010", "0777",
      "0009",
      // Words.
      "inf", "INF", "iNfInItY", "infinity", "infinityx", "infinit", "infi", "infx", "in", "i", "-inf", "+Inf",
      "nan", "NaN", "-nan", "+nan", "nan(123)", "nan(", "nan()", "na", "n", "nanx", "-n",
      // Integer limits: strtol saturates at the long range, the int keeps the low bits.
      "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "4294967297",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "99999999999999999999", "-99999999999999999999", "0x8000000000000000", "-0x8000000000000000",
      "01777777777777777777777", "02000000000000000000000",
      // Rounding: ties between floats, long mantissas, many zeros.
      "16777216", "16777217", "16777218", "16777219", "33554434", "33554435", "9007199254740993",
      "9007199254740992", "9007199254740994", "18446744073709551615", "1844674407370955161500", "0.1", "0.3",
      "0.707107", "-0.707107", "0.9999999", "0.99999997", "0.999999970197677612304687",
      "0.000000000000000000000000000000000000000000001", "100000000000000000000000", "1e22", "1e23",
      "123456789012345678901234567890", "0.00000000000000000000000000000000000000000000000000000000001e60",
      "1.00000005960464477539062500000000000000000000000000000000001", "1.000000059604644775390625",
      "340282356779733661637539395458142568448", "340282356779733661637539395458142568447",
      // Where a decimal stops without white space, or leaves the float range below or above.
      "-.5", "1.5x", "1.5,2", "2.5(", "7-", "1.5e3\v", "1e-40", "-1e-46", "-1e39", "1.17549435e-38"};
  Differ differ;
  for (const char* field : fields) {
    for (const std::string& line : {std::string(field), "1 " + std::string(field),
                                    "1 16 " + std::string(field) + " 2 3 4 5 6 7 8 9 10 11 12 a.dat",
                                    "3 16 1 2 3 4 5 6 7 8 " + std::string(field)}) {
      differ.compareInEveryShape(line);
    }
  }
  // Names: cut to the buffer, ended by any white space, right after a number.
  const std::string head = "1 16 0 0 0 1 0 0 0 1 0 0 0 1";
  for (const std::string& tail :
       std::vector<std::string>{" a.dat", "a.dat", "\ta.dat\vb", " a.dat\rb", " " + std::string(1022, 'n'),
                                " " + std::string(1023, 'n'), " " + std::string(1024, 'n'),
                                " " + std::string(1500, 'n') + " b", std::string(" \xC3\xA9.dat")}) {
    differ.compare(head + tail, kModelLine);
  }
  EXPECT_EQ(0, differ.differences) << "of " << differ.compared;
}

// The fields where the formatted input is neither strtof nor strtol, spelled out, so that they hold
// also where no C library reads them the same.
TEST(LineScannerTest, ReadsPartialFieldsAsTheFormattedInputDoes) {
  const struct {
    const char* text;
    char conversion;
    bool read;
    uint32_t bits;
    int position;
  } rows[] = {
      // An exponent or hexadecimal prefix without digits is taken but not converted.
      {"1e", 'f', true, 0x3F800000, 2},
      {"1e+x", 'f', true, 0x3F800000, 3},
      {"0x", 'f', false, 0, 0},
      {"0x.", 'f', true, 0, 3},
      {"-0x", 'f', false, 0, 0},
      {"0x", 'i', true, 0, 2},
      {"0xg", 'i', true, 0, 2},
      {"08", 'i', true, 0, 1},
      {"- 5", 'i', false, 0, 0},
      // A NaN payload is left in the text; a word cut short is no number.
      {"nan(1)", 'f', true, 0x7FC00000, 3},
      {"-NaN", 'f', true, 0xFFC00000, 4},
      {"infinit", 'f', false, 0, 0},
      {"infx", 'f', true, 0x7F800000, 3},
      // A tie between two floats goes to the even one.
      {"16777217", 'f', true, 0x4B800000, 8},
      {"16777219", 'f', true, 0x4B800002, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    BRXLineScanner scanner(row.text);
    uint32_t bits = 0;
    if (row.conversion == 'f') {
      float value = 0;
      EXPECT_EQ(row.read, scanner.readFloat(&value));
      std::memcpy(&bits, &value, sizeof bits);
    } else {
      int32_t value = 0;
      EXPECT_EQ(row.read, scanner.readInteger(&value));
      bits = static_cast<uint32_t>(value);
    }
    EXPECT_EQ(row.read ? 1 : 0, scanner.count());
    EXPECT_EQ(row.bits, bits);
    EXPECT_EQ(row.position, scanner.position());
  }
}

TEST(LineScannerTest, EveryReadAfterAFailureFails) {
  BRXLineScanner scanner("2 x 1 2");
  int32_t integer = 7;
  float number = 7;
  EXPECT_TRUE(scanner.readDecimal(&integer));
  EXPECT_FALSE(scanner.readInteger(&integer));
  EXPECT_FALSE(scanner.readFloat(&number));
  EXPECT_EQ(1, scanner.count());
  EXPECT_EQ(2, integer);
  EXPECT_EQ(7, number);
}

TEST(LineScannerTest, NullTextReadsAsEmpty) {
  BRXLineScanner scanner(nullptr);
  int32_t integer = 0;
  EXPECT_FALSE(scanner.readDecimal(&integer));
  EXPECT_EQ(-1, scanner.count());
  EXPECT_EQ(0, scanner.position());
}

// Random lines built from pieces that reach every way a field can end, then mutated by single
// characters, so that also the partial and misplaced forms come up.
class LineGenerator {
 public:
  explicit LineGenerator(uint64_t seed) : random(seed) {}

  std::string line() {
    std::string text = below(10) == 0 ? integer() : pick({"1", "2", "3", "4", "5", "0", "-1", "01", "0x3"});
    const int fields = below(16);
    for (int k = 0; k < fields; ++k) text += separator() + (k == 0 ? integer() : field());
    if (below(2) == 0) text += separator() + name();
    if (below(3) == 0) mutate(&text);
    return text;
  }

 private:
  int below(int bound) { return static_cast<int>(random() % static_cast<uint64_t>(bound)); }
  const char* pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + below(static_cast<int>(choices.size())));
  }
  std::string digits(int most) {
    std::string text;
    for (int count = below(most + 1); count > 0; --count) text += static_cast<char>('0' + below(10));
    return text;
  }
  std::string print(const char* format, ...) KNOBFLIP_PRINTF_FORMAT(2) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
  }
  std::string sign() { return pick({"", "", "", "-", "+"}); }
  std::string separator() { return pick({" ", " ", " ", " ", "  ", "\t", " \v", "\f", "\r", "\n ", ""}); }
  // Random case, so the words come in every spelling.
  std::string anyCase(std::string word) {
    for (char& c : word) {
      if (below(2) == 0) c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
  }
  float anyFloat() {
    const uint32_t bits = static_cast<uint32_t>(random());
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The double halfway between a random float and its neighbour, which only exact rounding gets right.
  double halfway() {
    const float value = std::fabs(anyFloat());
    if (!std::isfinite(value)) return 0.5;
    return (static_cast<double>(value) + std::nextafter(value, std::numeric_limits<float>::infinity())) / 2;
  }

  std::string integer() {
    switch (below(6)) {
      case 0:
        return sign() + digits(3);
      case 1:
        return sign() + print("%" PRIu64, static_cast<uint64_t>(random()) >> below(64));
      case 2:
        return sign() + pick({"0x", "0X"}) + print("%" PRIx64, static_cast<uint64_t>(random()) >> below(64));
      case 3:
        return sign() + "0" + print("%" PRIo64, static_cast<uint64_t>(random()) >> below(64));
      case 4:
        return sign() +
               pick({"0x", "0xg", "08", "0", "00", "0b1", "2147483648", "4294967296", "9223372036854775808"});
      default:
        return sign() + digits(30);
    }
  }

  std::string field() {
    switch (below(12)) {
      case 0:
      case 1:
      case 2:
        // The plain decimals of real files.
        return sign() + digits(4) + pick({"", ".", "."}) + digits(7);
      case 3:
        return sign() + digits(3) + pick({"", "."}) + digits(3) + pick({"e", "E"}) + sign() + digits(3);
      case 4:
        return print(pick({"%.9g", "%.6g", "%.8e", "%a", "%.3a", "%.12g"}), anyFloat());
      case 5:
        return print("%.*g", 6 + below(60), halfway());
      case 6:
        return print("%" PRIu64, (static_cast<uint64_t>(random()) >> below(40)) | (uint64_t(1) << 24));
      case 7:
        return sign() + anyCase(pick({"inf", "infinity", "nan", "infinit", "infin", "in", "na", "nan(1)"}));
      case 8:
        return sign() + pick({"0x", "0X"}) + pick({"", "1", "f.8", ".", "1p", "ep-3"}) + digits(3) +
               pick({"", "p", "P+", "p-"}) + digits(2);
      case 9:
        return sign() + pick({"", "0", "."}) + pick({"e", "e+", "E-", ".", "x", ""}) + digits(2);
      case 10:
        return integer();
      default:
        return pick({"-", "+", ".", "e", "x", "(", "a.dat", "\xFF"});
    }
  }

  std::string name() {
    // Long names around the buffer size of 1024.
    const std::string text = below(8) == 0
                                 ? std::string(1000 + below(50), 'n')
                                 : pick({"a.dat", "stud.dat", "s\\x.dat", "3001.DAT", "1", "\x81\x82"});
    return text + pick({"", " trailing", "\v", "\r\n"});
  }

  // Deletes, inserts or replaces one character, or cuts the line short.
  void mutate(std::string* text) {
    static const char kAlphabet[] = "0123456789+-.eExXpPiInNfFaAtTyY() \t\v\f\r\n\x80\xFF";
    for (int edits = 1 + below(3); edits > 0 && !text->empty(); --edits) {
      const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(text->size())));
      const char c = kAlphabet[below(sizeof kAlphabet - 1)];
      switch (below(4)) {
        case 0:
          text->erase(at, 1);
          break;
        case 1:
          text->insert(at, 1, c);
          break;
        case 2:
          (*text)[at] = c;
          break;
        default:
          text->resize(at);
      }
    }
  }

  std::mt19937_64 random;
};

TEST_F(LineScannerLibraryTest, AgreesWithTheLibraryOnGeneratedLines) {
  LineGenerator generator(20240611);
  Differ differ;
  for (int k = 0; k < 300000; ++k) differ.compare(generator.line(), kShapes[k % 4]);
  EXPECT_EQ(0, differ.differences) << "of " << differ.compared;
}

// Compares every line of type 1 to 5 in CONTENTS, cut at its line end as the model reader cuts it,
// in the shape of its type.
void compareLinesOfFile(const std::string& contents, Differ* differ) {
  const Shape shapeOfType[] = {{0, false}, kModelLine, {6, false}, {9, false}, {12, false}, {12, false}};
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::size_t kept = end;
    while (kept > start && contents[kept - 1] == '\r') --kept;
    const std::string line = contents.substr(start, kept - start);
    start = end + 1;
    int type = -1;
    if (std::sscanf(line.c_str(), "%d", &type) == 1 && type >= 1 && type <= 5) {
      differ->compare(line, shapeOfType[type]);
    }
  }
}

// Over five million lines: the files are compared in batches on every core while the archive unpacks.
TEST_F(LineScannerLibraryTest, AgreesWithTheLibraryOnEveryLineOfTheCompleteLibrary) {
  const std::string archive = completeLibraryArchive();
  if (archive.empty()) GTEST_SKIP() << "no archive of the complete library";
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Differ> differs(workers);
  std::vector<std::string> batch;
  std::size_t batchSize = 0;
  const auto compareBatch = [&] {
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker) {
      threads.emplace_back([&, worker] {
        for (std::size_t k = worker; k < batch.size(); k += workers)
          compareLinesOfFile(batch[k], &differs[worker]);
      });
    }
    for (std::thread& thread : threads) thread.join();
    batch.clear();
    batchSize = 0;
  };
  const bool read = forEachFileOfArchive(archive, [&](const std::string&, const std::string& contents) {
    batch.push_back(contents);
    batchSize += contents.size();
    if (batchSize >= (32 << 20)) compareBatch();
  });
  compareBatch();
  Differ total;
  for (const Differ& differ : differs) {
    total.compared += differ.compared;
    total.differences += differ.differences;
  }
  EXPECT_TRUE(read);
  EXPECT_GT(total.compared, 5000000);
  EXPECT_EQ(0, total.differences) << "of " << total.compared;
}

}  // namespace
