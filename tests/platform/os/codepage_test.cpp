/*
 * Tests the Windows-1252 and UTF-8 conversions and the text-file helpers built on them.
 * Table-driven suites check byte-to-text mappings in both directions and the encoding guess for
 * imported files. File tests write through the helpers, then read the raw bytes with local
 * functions so the on-disk encoding is checked on its own.
 */
#include "platform/os/codepage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace ferolin::os {
namespace {

// Binary mode keeps the bytes exactly as given, with no newline translation; the temporary stream
// is flushed and closed at the end of the statement.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the file as raw bytes, so tests can check the exact on-disk encoding without going through
// the decoders under test.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each case holds both forms of one text; name becomes the test-name suffix.
struct Cp1252Case {
  const char* name;
  std::string bytes;
  std::string utf8;
};

class Cp1252Table : public ::testing::TestWithParam<Cp1252Case> {};

// Checking both directions makes every case a round trip, so the two conversions must be exact
// inverses on these inputs.
TEST_P(Cp1252Table, DecodesAndEncodesBack) {
  const auto& c = GetParam();
  EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
  EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
}

// The nul case passes explicit lengths so the embedded zero byte stays in both strings.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp1252Table,
    ::testing::Values(
        Cp1252Case{"ascii", "Clave=Valor 1,5;x", "Clave=Valor 1,5;x"},
        Cp1252Case{"latin", "Atenci\xF3n a\xF1o \xD1", "Atención año Ñ"},
        Cp1252Case{"euro_and_quotes", "\x80 \x93x\x94 \x85", "€ “x” …"},
        Cp1252Case{"y_diaeresis_and_nul", std::string("a\xFF\0b", 4), std::string("aÿ\0b", 5)},
        // Bytes Windows-1252 leaves undefined still round-trip.
        Cp1252Case{"undefined", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        Cp1252Case{"empty", "", ""}),
    [](const auto& caso) { return std::string(caso.param.name); });

// Each character with no Windows-1252 form becomes one '?', whatever its UTF-8 length: 中 (3 bytes)
// and 😀 (4 bytes) each give one.
TEST(Cp1252, CharactersWithoutAFormBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("a中b😀c"), "a?b?c");
  // Invalid UTF-8 gives one '?' per byte: the lone \xFF gives one, and the cut-off two-byte
  // sequence \xE2\x82 gives two.
  EXPECT_EQ(Utf8ToCp1252("a\xFF"
                         "b\xE2\x82"),
            "a?b??");  // each invalid byte
}

struct ImportCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class ImportDecode : public ::testing::TestWithParam<ImportCase> {};

// A leading byte-order mark is dropped. Valid UTF-8 is kept as it is; otherwise the whole file is
// decoded as Windows-1252. With a mark present, bad bytes become U+FFFD instead.
TEST_P(ImportDecode, PicksTheEncoding) {
  EXPECT_EQ(DecodeImportText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportDecode,
    ::testing::Values(ImportCase{"utf8_with_mark",
                                 "\xEF\xBB\xBF"
                                 "1001;Año",
                                 "1001;Año"},
                      ImportCase{"utf8_without_mark", "1001;Año\r\n", "1001;Año\r\n"},
                      ImportCase{"cp1252", "1001;A\xF1o\r\n", "1001;Año\r\n"},
                      // One byte that cannot be UTF-8 makes the whole file Windows-1252.
                      ImportCase{"mixed_is_cp1252", "\xC3\xB1 \xF1", "Ã± ñ"},
                      ImportCase{"overlong_is_cp1252", "\xC0\xAF", "À¯"},
                      ImportCase{"mark_with_bad_byte",
                                 "\xEF\xBB\xBF"
                                 "a\xFF"
                                 "b",
                                 "a\xEF\xBF\xBD"
                                 "b"},
                      ImportCase{"only_mark", "\xEF\xBB\xBF", ""}),
    [](const auto& caso) { return std::string(caso.param.name); });

// Text is written as Windows-1252 and read back as UTF-8. Each appended line gets "\r\n" unless
// another ending is passed.
TEST(TextFiles, WriteAppendAndReadBackThroughWindows1252) {
  testing::TempFolder tmp;
  const auto path = tmp.file("BASES.TXT").string();
  WriteTextFile(path, "Compañía,1\r\n");
  AppendTextLine(path, "Señal,2");
  AppendTextLine(path, "fin", "\n");
  EXPECT_EQ(Bytes(path),
            "Compa\xF1\xED"
            "a,1\r\nSe\xF1"
            "al,2\r\nfin\n");
  EXPECT_EQ(ReadTextFile(path), "Compañía,1\r\nSeñal,2\r\nfin\n");
  // The lines come back without their line ends.
  EXPECT_EQ(ReadTextLines(path), (std::vector<std::string>{"Compañía,1", "Señal,2", "fin"}));
  // Writing replaces the earlier contents.
  WriteTextFile(path, "nuevo");
  EXPECT_EQ(Bytes(path), "nuevo");
}

TEST(TextFiles, AppendCreatesAMissingFile) {
  testing::TempFolder tmp;
  const auto path = tmp.file("KVERR.LOG");
  AppendTextLine(path.string(), "línea");
  EXPECT_EQ(Bytes(path), "l\xEDnea\r\n");
}

// "\r\n", "\n" and "\r" each end one line. A final line end adds no empty entry, but empty lines
// in between are kept.
TEST(TextFiles, SplitsEveryKindOfLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(TextFiles, FailuresRaiseAClearError) {
  testing::TempFolder tmp;
  const auto missing = tmp.file("no-existe.txt").string();
  try {
    ReadTextFile(missing);
    FAIL() << "no error for a missing file";
  } catch (const TextFileError& e) {
    // The message must contain the missing path.
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  EXPECT_THROW(WriteTextFile(tmp.file("no/such/dir.txt").string(), "x"), TextFileError);
  // Appending fails when the path is a folder.
  EXPECT_THROW(AppendTextLine(tmp.path().string(), "x"), TextFileError);  // a folder
}

// The file is 1202 bytes of zeros with one 0xFF, and it must come back unchanged, with no
// decoding.
TEST(TextFiles, ReadsBinaryBytesUnchanged) {
  testing::TempFolder tmp;
  std::string bytes(1202, '\0');
  bytes[5] = '\xFF';
  WriteBytes(tmp.file("consultas.kvt"), bytes);
  EXPECT_EQ(ReadFileBytes(tmp.file("consultas.kvt").string()), bytes);
}

}  // namespace
}  // namespace ferolin::os
