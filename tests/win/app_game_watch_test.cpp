// The game watch's view of the running processes under Wine: the process snapshot finds this very
// program, by name and identifier, and a tick (snapshot and match) is quick.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/main_host_win.h"
#include "app/main_model.h"
#include "app/process_list_win.h"
#include "device/usb_driver.h"
#include "profile/profile_store.h"

namespace {

std::unique_ptr<PROFILEINFO> Linked(uint32_t id, const std::u16string& name) {
  auto p = std::make_unique<PROFILEINFO>();
  *p = PROFILEINFO{};
  p->dwId = id;
  SetLinkedProgramName(*p, name);
  return p;
}

TEST(GameWatchSnapshot, FindsThisProgramByNameAndIdentifier) {
  CUSBDriver driver;
  MainHostWin host(driver);
  ProfileList list;
  list.push_back(Linked(1, u"no-such-program-anywhere"));
  list.push_back(Linked(2, u"APP_GAME_WATCH_TEST"));
  const LinkedChoice choice = ChooseLinkedProfile(list, host.RunningProcesses());
  ASSERT_NE(choice.profile, nullptr);
  EXPECT_EQ(choice.profile->dwId, 2u);
  ASSERT_EQ(choice.matchingPids.size(), 1u);
  EXPECT_EQ(choice.matchingPids[0], GetCurrentProcessId());
}

// A copy of this program, started suspended: a process with our name that does nothing.
class SuspendedCopy {
 public:
  SuspendedCopy() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    m_started = CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &m_info) != FALSE;
  }
  ~SuspendedCopy() { End(); }
  bool started() const { return m_started; }
  void End() {
    if (!m_started) return;
    TerminateProcess(m_info.hProcess, 0);
    WaitForSingleObject(m_info.hProcess, INFINITE);
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
    m_started = false;
  }

 private:
  PROCESS_INFORMATION m_info = {};
  bool m_started = false;
};

// The list kept between ticks must never hide a program that has just started or ended.
TEST(GameWatchSnapshot, AProgramStartingOrEndingShowsAtTheNextTick) {
  CUSBDriver driver;
  MainHostWin host(driver);
  ProfileList list;
  list.push_back(Linked(1, u"APP_GAME_WATCH_TEST"));
  EXPECT_EQ(ChooseLinkedProfile(list, host.RunningProcesses()).matchingPids.size(), 1u);
  EXPECT_EQ(ChooseLinkedProfile(list, host.RunningProcesses()).matchingPids.size(), 1u);
  SuspendedCopy copy;
  ASSERT_TRUE(copy.started());
  EXPECT_EQ(ChooseLinkedProfile(list, host.RunningProcesses()).matchingPids.size(), 2u);
  copy.End();
  EXPECT_EQ(ChooseLinkedProfile(list, host.RunningProcesses()).matchingPids.size(), 1u);
}

TEST(GameWatchSnapshot, OneTickTakesMilliseconds) {
  CUSBDriver driver;
  MainHostWin host(driver);
  ProfileList list;
  for (uint32_t id = 1; id <= 3; ++id)
    list.push_back(Linked(id, u"some-game-" + std::u16string(1, u'0' + id)));
  constexpr int kTicks = 50;
  const size_t processes = host.RunningProcesses().size();
  const auto msPerTick = [&](auto&& processList) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) ChooseLinkedProfile(list, processList());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           kTicks;
  };
  const double usual = msPerTick([&] { return host.RunningProcesses(); });
  // A list made for the tick has nothing to keep: it lists everything, as after a change.
  const double full = msPerTick([] { return ProcessList().Read(); });
  std::printf("game-watch tick: %.3f ms over %u processes; with a full listing %.3f ms\n", usual,
              static_cast<unsigned>(processes), full);
  EXPECT_LT(full, 50.0);  // a loose ceiling for a loaded machine; the benchmark reports the figures
}

}  // namespace
