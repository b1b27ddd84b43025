/*
 * Tests VelkorCtlMain's profile commands against a profile store written into a temporary data
 * folder. SetUp writes cfg.ini and points the program-folder hook at prog/. It then builds pro.dct
 * with two profiles in slots 0 and 1. Run converts arguments to UTF-16 and captures standard
 * output and standard error through temporary files. The tests cover list output, hex report
 * dumps, status 2 for bad arguments, defaults for a missing store, link and unlink, and export and
 * import.
 */
#include "app/velkorctl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "macro/macro_record.h"
#include "platform/platform.h"
#include "platform/u16.h"
#include "profile/profile_store.h"
#include "records/profile_record.h"
#include "unit/app/stream_text.h"
#include "unit/temp_folder.h"

namespace {

class VelkorCtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.WriteText("prog/cfg.ini", "[OPT]\r\nVID=0x1a2c\r\nPID=0x0e24\r\nappdir=VelkorTest\r\n");
    plat::ResetTestHooks();
    plat::TestHooks().programFolder = [this] { return tmp_.U16Path("prog/"); };
    MacroList.RemoveAll();

    // Zeroed slots stay unlisted; only the two slots filled below appear in the listing.
    std::vector<uint8_t> store(kStoreBytes, 0);
    AddProfile(store, 0, 0x0A1B2C, u"Game");
    AddProfile(store, 1, 0x000042, u"Work");
    tmp_.Write("data/pro.dct", store);
  }
  void TearDown() override {
    plat::ResetTestHooks();
    ClearProfileList();
    MacroList.RemoveAll();
  }

  // Each profile starts zeroed, gets the magic, an identifier and a name cut to 20 characters, and
  // lighting mode 2. Its LedParam[2] carries the slot number, so the two profiles light
  // differently until an import copies one over the other. The record sits at slot times its size.
  static void AddProfile(std::vector<uint8_t>& store, int slot, uint32_t id, const char16_t* name) {
    PROFILEINFO p;
    std::memset(&p, 0, sizeof p);
    p.dwMagic = kProfileMagic;
    p.dwId = id;
    u16::CopyTruncated(p.szName, 20, name);
    p.nCurLedMode = 2;
    p.LedParam[2] = LEDPARAM{1, 2, 3, 0, static_cast<uint32_t>(slot), 0};
    std::memcpy(store.data() + slot * sizeof p, &p, sizeof p);
  }

  int Run(std::vector<std::string> args) {
    std::vector<std::u16string> wide;
    for (const std::string& a : args) wide.push_back(u16::FromUtf8(a));
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int status = VelkorCtlMain(wide, out, err);
    out_ = StreamText(out);
    err_ = StreamText(err);
    return status;
  }
  std::string Data() { return tmp_.Path("data/"); }
  // Text after the last newline is not returned.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  TempFolder tmp_{"velkor-ctl"};
  std::string out_, err_;
};

TEST_F(VelkorCtlTest, ListMarksTheStoredCurrentProfileOrElseTheFirst) {
  // With no current-profile file, the first profile is marked with "*".
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1*\t0x0A1B2C\tGame\n2\t0x000042\tWork\n");
  // The four bytes 42 00 00 00 read as identifier 0x42, so Work becomes the marked one.
  tmp_.Write("data/curid.dct", {0x42, 0, 0, 0});
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1\t0x0A1B2C\tGame\n2*\t0x000042\tWork\n");
}

TEST_F(VelkorCtlTest, ReportsPrintsEveryByteOfEachReport) {
  // Each report prints as its number, a space, and its bytes in hex; flags 2 asks for the lighting
  // report alone.
  EXPECT_EQ(Run({"reports", "--flags", "2", "--profile", "42", "--appdata", Data()}), 0);
  std::string led =
      "0a"
      "02"
      "02"
      "01"
      "03"
      "02" +
      std::string(2 * 36, '0') + "\n";
  EXPECT_EQ(out_, "10 " + led);

  EXPECT_EQ(Run({"reports", "--appdata", Data()}), 0);  // flags 7, mode 2: lighting and matrix
  ASSERT_EQ(out_.substr(0, 17), "10 0a020101030200");
  size_t second = out_.find('\n') + 1;
  EXPECT_EQ(out_.substr(second, 5), "9 090");
  // The matrix line is "9 ", 577 bytes as two hex digits each, and a newline: 2 + 1154 + 1 = 1157
  // characters.
  EXPECT_EQ(out_.size() - second, 2 + 2 * 577 + 1u);
}

TEST_F(VelkorCtlTest, FlagsAreDecimalOrHexadecimalNeverOctal) {
  // "010" is read as ten, which has the 2 bit like "2" and "0x8002"; read as octal eight it would
  // select no table. Each run expects only the lighting line.
  for (const char* flags : {"2", "0x2", "010", "0x8002"}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(Run({"reports", "--flags", flags, "--profile", "0x42", "--appdata", Data()}), 0);
    EXPECT_EQ(out_.substr(0, 3), "10 ");
    EXPECT_EQ(out_.find('\n'), out_.size() - 1);  // the lighting report alone
  }
}

TEST_F(VelkorCtlTest, BadArgumentsAndMissingThingsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command"},
      {{"list", "--flags"}, "--flags needs"},
      {{"reports", "--flags", "x1"}, "--flags needs"},
      {{"reports", "--profile", "zz"}, "--profile needs"},
      {{"reports", "--profile", "123456"}, "no profile 0x123456"},
      {{"apply"}, "Lodrex.dll could not be loaded"},
      {{"export", "--profile", "42"}, "export needs a file"},
      {{"link"}, "link needs a program name"},
      {{"unlink", "extra"}, "unknown argument extra"},
      {{"import", "--profile", "123456", "x.kbp"}, "no profile 0x123456"},
  };
  // Every case gets --appdata so that argument checking, not a missing data folder, decides the
  // status.
  for (Case& c : cases) {
    c.args.push_back("--appdata");
    c.args.push_back(Data());
    EXPECT_EQ(Run(c.args), 2) << c.reason;
    EXPECT_NE(err_.find(c.reason), std::string::npos) << err_;
  }
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("usage: velkorctl"), std::string::npos);
}

TEST_F(VelkorCtlTest, MissingOrEmptyStoreGivesTheWindowsThreeDefaultProfiles) {
  tmp_.WriteText("prog/text.xml", "<config><tc_proname>Profile </tc_proname></config>");
  // A missing store and a 10-byte store both give three defaults named from tc_proname plus a
  // number. The first is marked current, and reports still work for it.
  for (bool missing : {true, false}) {
    if (missing) std::remove(tmp_.Path("data/pro.dct").c_str());
    else tmp_.Write("data/pro.dct", std::vector<uint8_t>(10, 0));
    EXPECT_EQ(Run({"list", "--appdata", Data()}), 0) << err_;
    std::vector<std::string> names;
    for (const std::string& line : Lines(out_)) names.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3"})) << out_;
    EXPECT_EQ(out_.substr(0, 3), "1*\t");
    EXPECT_EQ(Run({"reports", "--flags", "2", "--appdata", Data()}), 0) << err_;
    EXPECT_EQ(out_.substr(0, 3), "10 ");
  }
}

// An identifier wider than six hex digits is printed in full.
TEST_F(VelkorCtlTest, ListShowsTheWholeStoredIdentifier) {
  std::vector<uint8_t> store(kStoreBytes, 0);
  AddProfile(store, 0, 0x7A0B0C0D, u"Wide");
  tmp_.Write("data/pro.dct", store);
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1*\t0x7A0B0C0D\tWide\n");
}

TEST_F(VelkorCtlTest, RunThatSendsNothingSaysWhatWasSkipped) {
  // Each case expects the exact standard-error lines and status 0. "nothing was sent" follows the
  // skip notices only when no report went out. Flags 3 still sends the matrix, so only the
  // lighting notice appears.
  struct Case {
    const char* flags;
    int mode;
    int group;
    std::vector<std::string> lines;
  } cases[] = {
      {"0",
       2,
       0,
       {"velkorctl: nothing was sent: --flags 0 names no table (1 key matrix, 2 lighting, 4 key colours)"}},
      {"2",
       12,
       0,
       {"velkorctl: lighting skipped: the profile's lighting mode 12 is out of range (0-9)",
        "velkorctl: nothing was sent"}},
      {"4",
       3,
       7,
       {"velkorctl: key colours skipped: the profile's game group 7 is out of range (0-4)",
        "velkorctl: nothing was sent"}},
      {"4",
       2,
       0,
       {"velkorctl: key colours skipped: they are sent in lighting mode 3 only, the profile's mode is 2",
        "velkorctl: nothing was sent"}},
      // Something went: only the out-of-range table is mentioned.
      {"3", 12, 0, {"velkorctl: lighting skipped: the profile's lighting mode 12 is out of range (0-9)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<uint8_t> store(kStoreBytes, 0);
    AddProfile(store, 0, 0x42, u"Odd");
    // Edits the first slot in place after AddProfile to set an out-of-range mode or game group.
    PROFILEINFO* p = reinterpret_cast<PROFILEINFO*>(store.data());
    p->nCurLedMode = static_cast<uint32_t>(c.mode);
    p->nCurGameGroup = static_cast<uint16_t>(c.group);
    tmp_.Write("data/pro.dct", store);
    EXPECT_EQ(Run({"reports", "--flags", c.flags, "--appdata", Data()}), 0);
    EXPECT_EQ(Lines(err_), c.lines);
  }
}

TEST_F(VelkorCtlTest, LinkUnlinkAndListShowTheLinkedProgram) {
  // The program is stored with the profile; the listing then shows only its file name, as a fourth
  // column.
  EXPECT_EQ(Run({"link", "--profile", "42", "C:\\Games\\Arena\\arena.exe", "--appdata", Data()}), 0) << err_;
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1*\t0x0A1B2C\tGame\n2\t0x000042\tWork\tarena.exe\n");
  EXPECT_EQ(Run({"unlink", "--profile", "42", "--appdata", Data()}), 0);
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1*\t0x0A1B2C\tGame\n2\t0x000042\tWork\n");
}

TEST_F(VelkorCtlTest, ExportThenImportCopiesTheSettingsButNotTheIdentity) {
  const std::string file = tmp_.Path("work.kbp");
  // The exported file is 17196 bytes.
  EXPECT_EQ(Run({"export", "--profile", "42", file, "--appdata", Data()}), 0) << err_;
  EXPECT_EQ(tmp_.Read("work.kbp").size(), 17196u);
  // The import target is named by bare hex digits, without 0x.
  EXPECT_EQ(Run({"import", "--profile", "0A1B2C", file, "--appdata", Data()}), 0) << err_;
  // Both profiles now light the same way; the imported one keeps its name and identifier.
  EXPECT_EQ(Run({"reports", "--flags", "2", "--profile", "42", "--appdata", Data()}), 0);
  const std::string work = out_;
  EXPECT_EQ(Run({"reports", "--flags", "2", "--profile", "0A1B2C", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, work);
  EXPECT_EQ(Run({"list", "--appdata", Data()}), 0);
  EXPECT_EQ(out_, "1*\t0x0A1B2C\tGame\n2\t0x000042\tWork\n");

  tmp_.WriteText("bad.kbp", "not a profile");
  // A file that is not a profile, and an export into a folder that does not exist, both exit 1
  // with their notices.
  EXPECT_EQ(Run({"import", tmp_.Path("bad.kbp"), "--appdata", Data()}), 1);
  EXPECT_NE(err_.find("This is not a valid profile"), std::string::npos) << err_;
  EXPECT_EQ(Run({"export", tmp_.Path("no/such/folder/x.kbp"), "--appdata", Data()}), 1);
  EXPECT_NE(err_.find("Create profile failed."), std::string::npos) << err_;
}

}  // namespace
