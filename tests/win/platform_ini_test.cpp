// The POSIX ini reader must answer exactly as GetPrivateProfileIntW/StringW do; here both read
// the same tricky files under Wine and are compared key by key.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_reader.h"
#include "platform/platform.h"
#include "platform/u16.h"

namespace {

// Joins the folder from GetTempPathW, which ends in a backslash, with the name; the
// reinterpret_cast relies on wchar_t being 16 bits, as it is on Windows.
std::u16string TempPath(const char16_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::u16string(reinterpret_cast<const char16_t*>(dir)) + name;
}

// Puts one set of bytes in front of both readers: the raw bytes are written to a temp file for the
// system calls, and ini::DecodeFile's text of the same bytes is kept for ours. The destructor
// deletes the file, so no run leaves one behind.
struct IniFile {
  std::u16string path;
  std::u16string text;
  IniFile(const char16_t* name, const std::string& utf8) : path(TempPath(name)) {
    EXPECT_TRUE(plat::WriteWholeFile(path, utf8.data(), utf8.size()));
    text = ini::DecodeFile(utf8);
  }
  ~IniFile() { plat::RemoveFile(path); }
};

// Each line is a different parsing case: hex prefixes, signs, a leading blank, trailing junk,
// quotes, inline comments, values past 32 bits, padded keys, mixed case, duplicate keys, an
// unclosed quote, a line with no '=', and sections that repeat, differ only in case or are padded.
const char kTricky[] =
    "; a comment line\r\n"
    "[OPT]\r\n"
    "hex=0x1A\r\n"
    "hexupper=0X1f\r\n"
    "lead= 12\r\n"
    "neg=-5\r\n"
    "pos=+7\r\n"
    "junk=12abc\r\n"
    "octal=010\r\n"
    "neghex=-0x10\r\n"
    "quoted=\"34\"\r\n"
    "squoted='35'\r\n"
    "inline=5 ; c\r\n"
    "word=abc\r\n"
    "empty=\r\n"
    "blanks=   \r\n"
    "big=4294967297\r\n"
    "huge=99999999999999999999\r\n"
    "  spaced key  =  spaced value  \r\n"
    "Mixed=Case\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "long=abcdefghijklmnopqrstuvwxyz0123456789\r\n"
    "list=1, 2 ,3,,4,\r\n"
    "half=\"open\r\n"
    "noequals\r\n"
    "eqonly==x\r\n"
    "[opt]\r\n"
    "late=9\r\n"
    "[ Other ]\r\n"
    "hex=0x2B\r\n"
    "[OPT]\r\n"
    "again=11\r\n"
    "dup=third\r\n";

// "mixed" and "MIXED" look up the stored "Mixed" under another case, and "missing" is in no
// section, so both readers must fall back to the default.
const char16_t* const kKeys[] = {u"hex",    u"hexupper", u"lead",   u"neg",     u"pos",        u"junk",
                                 u"octal",  u"neghex",   u"quoted", u"squoted", u"inline",     u"word",
                                 u"empty",  u"blanks",   u"big",    u"huge",    u"spaced key", u"mixed",
                                 u"MIXED",  u"dup",      u"long",   u"list",    u"half",       u"noequals",
                                 u"eqonly", u"late",     u"again",  u"missing"};

// Tries every section, key and default. "Nope" is absent, while "opt" and "Other" test section
// case and padding. Results are compared as uint32_t, so the default -3 is expected back as
// 4294967293 from both readers.
TEST(IniReader, IntegersMatchTheSystem) {
  IniFile f(u"velkor_ini_int.ini", kTricky);
  for (const char16_t* section : {u"OPT", u"opt", u"Other", u"Nope"}) {
    for (const char16_t* key : kKeys) {
      for (int32_t def : {0, -3, 77}) {
        uint32_t system = plat::IniGetInt(section, key, def, f.path);
        uint32_t ours = ini::GetInt(f.text, section, key, def);
        EXPECT_EQ(ours, system) << u16::ToUtf8(section) << "/" << u16::ToUtf8(key) << " default " << def;
      }
    }
  }
}

// Buffer sizes 1, 2 and 5 are smaller than "dflt" plus its terminator and than most values, so
// truncation must match the system's. The 36-unit "long" value is cut at 30 but fits at 50. Both
// strings are compared as UTF-8 so that failures print readably.
TEST(IniReader, StringsMatchTheSystemForEveryBufferSize) {
  IniFile f(u"velkor_ini_str.ini", kTricky);
  for (const char16_t* section : {u"OPT", u"Other", u"Nope"}) {
    for (const char16_t* key : kKeys) {
      for (size_t units : {1u, 2u, 5u, 30u, 50u, 512u}) {
        std::u16string system = plat::IniGetString(section, key, u"dflt", units, f.path);
        std::u16string ours = ini::GetString(f.text, section, key, u"dflt", units);
        EXPECT_EQ(u16::ToUtf8(ours), u16::ToUtf8(system))
            << u16::ToUtf8(section) << "/" << u16::ToUtf8(key) << " buffer " << units;
      }
    }
  }
}

// plat::IniFile reads the file once; what it answers must still be what the system reads from
// the file, whatever its encoding.
TEST(IniReader, AFileReadOnceAnswersAsTheSystem) {
  // The bytes above 0x7F, with no byte-order mark, make the result depend on how each reader
  // decodes a file without one.
  const std::string ansi = "[OPT]\r\nname=caf\xE9 cr\xE8me\r\nword=abc\r\n";
  // Writes an FF FE byte-order mark and follows each byte with a zero, which gives little-endian
  // UTF-16 for these single-byte characters.
  const std::string utf16 = [] {
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("[OPT]\r\nname=caf\xE9\r\nword=ab\r\n")) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  }();
  // The same kind of line behind an EF BB BF byte-order mark.
  const std::string utf8 = "\xEF\xBB\xBF[OPT]\r\nname=caf\xC3\xA9\r\n";
  for (const std::string& content : {std::string(kTricky), ansi, utf8, utf16}) {
    IniFile f(u"velkor_ini_once.ini", content);
    // Built once, after the file is written; the system reads the file again on each call it
    // answers.
    const plat::IniFile once(f.path);
    for (const char16_t* section : {u"OPT", u"Other"}) {
      for (const char16_t* key : {u"name", u"word", u"hex", u"dup", u"spaced key", u"list", u"missing"}) {
        EXPECT_EQ(u16::ToUtf8(once.GetString(section, key, u"dflt", 512)),
                  u16::ToUtf8(plat::IniGetString(section, key, u"dflt", 512, f.path)))
            << u16::ToUtf8(section) << "/" << u16::ToUtf8(key);
        EXPECT_EQ(once.GetInt(section, key, 7), plat::IniGetInt(section, key, 7, f.path));
      }
    }
  }
  // A plat::IniFile made from a path that does not exist must still return the default.
  EXPECT_EQ(plat::IniFile(TempPath(u"velkor_no_such.ini")).GetString(u"OPT", u"hex", u"d", 10), u"d");
}

TEST(IniReader, MissingFileGivesDefaults) {
  std::u16string path = TempPath(u"velkor_no_such.ini");
  EXPECT_EQ(plat::IniGetInt(u"OPT", u"hex", 42, path), 42u);
  // Our reader gets empty text where the system gets a missing file; both are expected to return
  // the default.
  EXPECT_EQ(ini::GetInt(u"", u"OPT", u"hex", 42), 42u);
  EXPECT_EQ(plat::IniGetString(u"OPT", u"hex", u"d", 10, path), u"d");
  EXPECT_EQ(ini::GetString(u"", u"OPT", u"hex", u"d", 10), u"d");
}

}  // namespace
