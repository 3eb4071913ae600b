// The program against the simulated card: process start to page buttons up (measured with
// --exit-when-ready, so each run also includes releasing the card and stopping the simulator),
// and the resident memory of the idle program once it is up.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A home of its own: settings, data and the single-instance lock never touch the user's.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k2760-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    for (const char* sub : {"config", "data", "run"})
      std::filesystem::create_directories(dir_ / sub);
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::vector<std::string> Environment() const {
    // Everything of the caller's environment but what places the program's files or card.
    const auto replaced = [](const std::string& variable) {
      for (const char* name : {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                               "K2760_HOME=", "K2760_SYSROOT=", "QT_QPA_PLATFORM="}) {
        if (variable.rfind(name, 0) == 0) return true;
      }
      return false;
    };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!replaced(*entry)) variables.emplace_back(*entry);
    }
    variables.push_back("XDG_CONFIG_HOME=" + (dir_ / "config").string());
    variables.push_back("XDG_DATA_HOME=" + (dir_ / "data").string());
    variables.push_back("XDG_RUNTIME_DIR=" + (dir_ / "run").string());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    variables.push_back(std::string("QT_QPA_PLATFORM=") +
                        (platform != nullptr ? platform : "offscreen"));
    return variables;
  }

 private:
  std::filesystem::path dir_;
};

pid_t StartProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
  std::vector<std::string> argumentTexts = {K2760_PROGRAM};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  const std::vector<std::string> environmentTexts = sandbox.Environment();
  std::vector<char*> argv;
  for (const std::string& text : argumentTexts) argv.push_back(const_cast<char*>(text.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& text : environmentTexts) envp.push_back(const_cast<char*>(text.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, K2760_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The exit status, or -1 when the program did not end normally within the time (it is then
// killed, so a hanging program fails the benchmark instead of stalling it).
int WaitForExit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// VmRSS of /proc/<pid>/status in kilobytes, 0 when it cannot be read.
long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

void BM_StartupToReady(benchmark::State& state) {
  Sandbox sandbox;
  for (auto _ : state) {
    const pid_t pid = StartProgram(sandbox, {"--simulate", "--exit-when-ready"});
    if (pid < 0 || WaitForExit(pid) != 0) {
      state.SkipWithError("the program did not come up against the simulated card");
      break;
    }
  }
}
BENCHMARK(BM_StartupToReady)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_IdleResidentMemory(benchmark::State& state) {
  Sandbox sandbox;
  long residentKb = 0;
  for (auto _ : state) {
    const pid_t pid = StartProgram(sandbox, {"--simulate"});
    if (pid < 0) {
      state.SkipWithError("the program did not start");
      break;
    }
    // Up within a fraction of a second; idle past the start-up trim and the first periodic one.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    residentKb = ResidentKilobytes(pid);
    kill(pid, SIGTERM);  // the program ends through its own shutdown
    if (residentKb == 0 || WaitForExit(pid) != 0) {
      state.SkipWithError("the program did not stay up or did not end cleanly");
      break;
    }
  }
  state.counters["VmRSS_MB"] = static_cast<double>(residentKb) / 1024.0;
}
BENCHMARK(BM_IdleResidentMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
