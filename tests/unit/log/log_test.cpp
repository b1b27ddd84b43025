/*
 * Tests the logging functions against the value of g_Debug: 0 writes nothing, 1 sends plain text
 * to the debugger, and 2 appends time-stamped entries to Log.txt in the desktop folder. The
 * fixture points the platform's known-folder lookup at a temporary folder and gathers debugger
 * output as UTF-8 strings. It also fixes the clock at 14:07:03.045 so every stamp is predictable.
 * LogInit must run after g_Debug is set, because it may redirect LogPrint. TearDown therefore
 * restores g_Debug, LogPrint and the hooks before the next test.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/u16.h"
#include "records/profile_record.h"
#include "unit/temp_folder.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  TempFolder desktop{"velkor-log"};
  // Every line sent to the debugger, in order, already converted to UTF-8.
  std::vector<std::string> debugger;

  void SetUp() override {
    plat::ResetTestHooks();
    plat::TestHooks().knownFolder = [this](plat::KnownFolder, std::u16string& out) {
      out = desktop.U16Path();
      return true;
    };
    plat::TestHooks().debugOutput = [this](const std::u16string& s) { debugger.push_back(u16::ToUtf8(s)); };
    plat::TestHooks().localTime = [] {
      plat::LocalTime t;
      t.hour = 14;
      t.minute = 7;
      t.second = 3;
      t.milliseconds = 45;
      return t;
    };
  }
  void TearDown() override {
    g_Debug = 0;
    // LogPrint is a settable function pointer that LogInit can redirect, so it is put back to the
    // debugger sink for later tests.
    LogPrint = LogToDebugger;
    plat::ResetTestHooks();
  }
  std::string LogPath() const { return desktop.Path("Log.txt"); }
  std::string FileText() const {
    std::vector<uint8_t> bytes = desktop.Read("Log.txt");
    return std::string(bytes.begin(), bytes.end());
  }
  // True only when Log.txt exists at all.
  bool FileExists() const { return std::ifstream(LogPath()).good(); }
};

TEST_F(LogTest, DebugZeroWritesNothingAnywhere) {
  g_Debug = 0;
  LogInit();
  LogPrint(u"hello %d", 1);
  uint8_t bytes[3] = {1, 2, 3};
  // Hex dumps and the profile dump must stay just as silent at level 0.
  LogHexDump(bytes, 3, 32, u"Macro: ");
  PROFILEINFO record = {};
  DumpProfileSettings(&record);
  EXPECT_TRUE(debugger.empty());
  EXPECT_FALSE(FileExists());
}

TEST_F(LogTest, DebugOneGoesToTheDebuggerWithoutStampsOrFile) {
  g_Debug = 1;
  LogInit();
  LogPrint(u"Mk AppData=%s", u"C:\\x\\");
  // A 600-unit argument overflows the formatting buffer and is cut short rather than dropped.
  LogPrint(u"%s", std::u16string(600, u'a').c_str());
  ASSERT_EQ(debugger.size(), 2u);
  EXPECT_EQ(debugger[0], "Mk AppData=C:\\x\\");
  EXPECT_EQ(debugger[1].size(), 511u);  // the 512-unit buffer keeps its terminator
  EXPECT_FALSE(FileExists());
}

TEST_F(LogTest, DebugTwoWritesStampedEntriesInTextMode) {
  g_Debug = 2;
  LogInit();
  LogPrint(u"Launch %04d", 2026);
  LogPrint(u"Driver exit");
  // Each entry: "\r\n" through a text-mode stream (CR CR LF), minute:second.millis, three blanks.
  EXPECT_EQ(FileText(), "\r\r\n07:03.045   Launch 2026\r\r\n07:03.045   Driver exit");
  // At level 2, while the file is open, nothing goes to the debugger.
  EXPECT_TRUE(debugger.empty());
}

TEST_F(LogTest, AnOversizedLogIsEmptiedAtStartUpOnly) {
  // 600000 bytes is over the size limit, so LogInit empties the file before the first entry.
  std::ofstream(LogPath(), std::ios::binary) << std::string(600000, 'x');
  g_Debug = 2;
  LogInit();
  EXPECT_EQ(FileText(), "");
  LogPrint(u"a");
  EXPECT_EQ(FileText(), "\r\r\n07:03.045   a");

  // The 16-byte entry plus 511000 more gives 511016 bytes, which the second LogInit leaves in
  // place.
  std::ofstream(LogPath(), std::ios::binary | std::ios::app) << std::string(511000, 'y');
  g_Debug = 2;
  LogInit();  // at or under the limit: kept
  EXPECT_EQ(FileText().size(), 16u + 511000u);
}

TEST_F(LogTest, AnUnwritableDesktopFallsBackToTheDebugger) {
  plat::TestHooks().knownFolder = [this](plat::KnownFolder, std::u16string& out) {
    // This folder does not exist, so opening Log.txt fails. The debugger gets "Open Log failed",
    // and later entries go there instead.
    out = desktop.U16Path("missing/folder");
    return true;
  };
  g_Debug = 2;
  LogInit();
  LogPrint(u"later %d", 7);
  EXPECT_EQ(debugger, (std::vector<std::string>{"Open Log failed", "later 7"}));
}

TEST_F(LogTest, WritingAnEntryKeepsTheCallersErrorCode) {
  g_Debug = 2;
  LogInit();
  // The log file's own trouble must not stand in for the failure being logged.
  plat::TestHooks().failWrite = [](const std::u16string&) { return plat::kErrAccessDenied; };
  // 31 is simply a code distinct from the write failure; the check below shows it survives the
  // failing write.
  plat::SetLastError(31);
  LogPrint(u"Set mode1 matrix error, err=0x%x", plat::LastError());
  EXPECT_EQ(plat::LastError(), 31u);
  // Only the open failure reached the debugger; the entry itself is not repeated there.
  EXPECT_EQ(debugger, (std::vector<std::string>{"Open Log failed"}));
}

TEST_F(LogTest, HexDumpSplitsLinesAndCarriesThePrefix) {
  g_Debug = 1;
  LogInit();
  std::vector<uint8_t> bytes(41);
  // The bytes take the varied values i*7, which wrap past 255 from i=37 on.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  // 41 bytes at 32 per line give one line of 32 and one of 9. The first entry starts with a line
  // break, and each carries the prefix followed by a blank.
  LogHexDump(bytes.data(), 41, 32, u"LED(Save): ");
  ASSERT_EQ(debugger.size(), 2u);
  std::string first = "\nLED(Save):  ";
  for (int i = 0; i < 32; ++i) first += u16::ToUtf8(u16::Format(u"%02x ", bytes[i]));
  std::string second = "LED(Save):  ";
  for (int i = 32; i < 41; ++i) second += u16::ToUtf8(u16::Format(u"%02x ", bytes[i]));
  EXPECT_EQ(debugger[0], first);
  EXPECT_EQ(debugger[1], second);

  debugger.clear();
  LogHexDump(bytes.data(), 32, 32, nullptr);  // an exact line still ends with an (empty) entry
  ASSERT_EQ(debugger.size(), 2u);
  EXPECT_EQ(debugger[1], "");
  // A null byte pointer prints nothing, so the count stays at 2.
  LogHexDump(nullptr, 4, 32, u"x");
  EXPECT_EQ(debugger.size(), 2u);
}

TEST_F(LogTest, TwoThreadsLoggingAtOnceLoseNothing) {
  g_Debug = 2;
  LogInit();
  auto writer = [](char16_t tag) {
    // Each thread writes 200 entries; 400 CR CR LF separators show none was lost or merged.
    for (int i = 0; i < 200; ++i) LogPrint(u"%c%03d", tag, i);
  };
  std::thread a(writer, u'A'), b(writer, u'B');
  a.join();
  b.join();
  std::string text = FileText();
  size_t entries = 0;
  for (size_t at = text.find("\r\r\n"); at != std::string::npos; at = text.find("\r\r\n", at + 1)) ++entries;
  EXPECT_EQ(entries, 400u);
  EXPECT_NE(text.find("A199"), std::string::npos);
  EXPECT_NE(text.find("B199"), std::string::npos);
  EXPECT_TRUE(debugger.empty());
}

TEST_F(LogTest, ProfileDumpGoesToTheDebuggerOnly) {
  g_Debug = 2;
  LogInit();
  PROFILEINFO record = {};
  record.nCurLedMode = 3;
  record.LedParam[3] = LEDPARAM{4, 1, 5, 0, 6, 1};
  record.nCurGameGroup = 4;
  DumpProfileSettings(&record);
  EXPECT_EQ(debugger,
            (std::vector<std::string>{"-------------Cfg---------------", "nCurLedMode= 3 (GaoShou)",
                                      "    nSpeed=0x4, nDirect=0x1, nLight=0x5, nColor=0x6, bRandomColor=0x1",
                                      "nCurGameGroup= 4"}));
  // Even at level 2 the profile dump adds nothing to Log.txt.
  EXPECT_EQ(FileText(), "");
}

TEST(LedModeName, NamesTheTenModesAndNothingElse) {
  // Indexes 0 to 9 have names; 10 and anything above, up to 0xFFFFFFFF, give UnKnown.
  EXPECT_EQ(std::u16string(LedModeName(0)), u"Breathe");
  EXPECT_EQ(std::u16string(LedModeName(9)), u"LiuGuang");
  EXPECT_EQ(std::u16string(LedModeName(10)), u"UnKnown");
  EXPECT_EQ(std::u16string(LedModeName(0xFFFFFFFF)), u"UnKnown");
}

}  // namespace
