// kestrine_bench_startup KESTRINE.EXE MINIMAL.EXE [RUNS]
// Start-up on Windows (or Wine): the time from CreateProcess to the first idle pass, which
// each program reports by setting the named event KESTRINE_STARTUP_EVENT names, for
// kestrine.exe and for a minimal static Qt window with one Japanese label, alternating in the
// same run. Prints the medians, the fastest runs and their ratio (goal <= 1.3). kestrine.exe
// also reports the end of that pass (the same name plus "-done"): its hotkeys, its bookmarks
// and the first reload, whose cost is the spreadsheet's calls, which the window has none of.
// An Excel (or the test server) should be running, or kestrine.exe stops at its warning box.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Times {
  double idle = -1;  // to the first idle pass, -1 when the program ended or took over 60 s
  double done = -1;  // to the end of that pass, when the program reports it
};

Times TimeStart(const std::wstring& program, int run, bool reportsDone) {
  Times times;
  const std::wstring name = L"KestrineStartupBench-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(run);
  HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, (name + L"-done").c_str());
  if (!idle || !done) {
    if (idle) CloseHandle(idle);
    if (done) CloseHandle(done);
    return times;
  }
  SetEnvironmentVariableW(L"KESTRINE_STARTUP_EVENT", name.c_str());
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const auto start = Clock::now();
  const auto since = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &info)) {
    HANDLE waits[] = {idle, info.hProcess};
    if (WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0) {
      times.idle = since();
      waits[0] = done;
      if (reportsDone && WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0)
        times.done = since();
    }
    // Its settings need no saving here.
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  CloseHandle(idle);
  CloseHandle(done);
  return times;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kestrine_bench_startup KESTRINE.EXE MINIMAL.EXE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 9;
  // One start of each first: Wine and the system caches warm up.
  if (TimeStart(argv[1], -1, true).done < 0 || TimeStart(argv[2], -2, false).idle < 0) {
    std::fprintf(stderr, "a program did not report its first idle pass\n");
    return 1;
  }
  std::vector<double> ours, oursDone, minimal;
  for (int i = 0; i < runs; ++i) {
    const Times m = TimeStart(argv[2], 2 * i, false);
    const Times o = TimeStart(argv[1], 2 * i + 1, true);
    if (m.idle < 0 || o.done < 0) {
      std::fprintf(stderr, "a program did not report its first idle pass\n");
      return 1;
    }
    minimal.push_back(m.idle);
    ours.push_back(o.idle);
    oursDone.push_back(o.done);
  }
  const auto fastest = [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  };
  const double ratio = Median(ours) / Median(minimal);
  std::printf("start-up to the first idle pass (%d runs each, alternating)\n", runs);
  std::printf("                                 median   fastest\n");
  std::printf("  Qt window with a label         %7.1f  %7.1f ms\n", Median(minimal),
              fastest(minimal));
  std::printf("  kestrine.exe                   %7.1f  %7.1f ms\n", Median(ours), fastest(ours));
  std::printf("  ratio                          %7.2f  %7.2f      goal <= 1.3   %s\n", ratio,
              fastest(ours) / fastest(minimal), ratio <= 1.3 ? "ok" : "MISSED");
  std::printf("kestrine.exe to the end of that pass (hotkeys, bookmarks, the first reload)\n");
  std::printf("  kestrine.exe                   %7.1f  %7.1f ms   (%.2f x the window)\n",
              Median(oursDone), fastest(oursDone), Median(oursDone) / Median(minimal));
  return 0;
}
