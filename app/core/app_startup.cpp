#include "core/app_startup.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_startup.h"
#include "core/database.h"
#include "core/prompter.h"
#include "core/work_directory.h"
#include "messages/startup_sweep.h"
#include "platform/serial_discovery.h"
#include "platform/simulator_process.h"
#include "platform/single_instance.h"

#include <cstdio>
#include <mutex>

namespace k2760 {
namespace {

constexpr int kStartupBaudRate = 115200;

struct UimText {
  const char* english;
  const char* chinese;
};

const UimText kUimTexts[] = {
    {"UIM not Lock", "UIM卡未锁定"},
    {"Insert UIM card!", "请插入UIM卡!"},
    {"UIM is Ready", "UIM卡已就绪"},
    {"Invalid!Please press the PIN to unlock", "无效!请输入PIN码解锁"},
    {"Please press the PUK to unlock", "请输入PUK码解锁"},
    {"The UIM card has been locked forever and can't be used anymore.",
     "UIM卡已被永久锁定,无法再使用."},
};

}  // namespace

QString UimStatusText(int status, bool english) {
  if (status < 0 || status >= static_cast<int>(std::size(kUimTexts))) return {};
  return QString::fromUtf8(english ? kUimTexts[status].english : kUimTexts[status].chinese);
}

AppStartup::AppStartup(AppContext& context) : context_(context) {}

AppStartup::~AppStartup() = default;

AppStartup::Outcome AppStartup::Run(const StartupOptions& options) {
  AppSettings& settings = context_.settings;
  AppState& state = context_.state;
  const CardLibrary& card = context_.card;
  const CommandLine& commandLine = options.commandLine;

  instance_ = std::make_unique<SingleInstance>(options.lockFile);
  if (!instance_->Acquire()) {
    exitCode_ = 0;  // another copy runs: end without a word
    return Outcome::Exit;
  }
  state.modemState = kModemUnknown;

  if (commandLine.simulate && SystemRootFromEnvironment().isEmpty()) {
    simulator_ = std::make_unique<SimulatorProcess>();
    const QString binary = options.simulatorBinary.isEmpty() ? SimulatorProcess::DefaultBinary()
                                                             : options.simulatorBinary;
    // Without it discovery finds no card, and the user is told so below.
    if (!simulator_->Start(binary)) {
      std::fprintf(stderr, "k2760: simulated card: %s\n",
                   simulator_->ErrorText().toUtf8().constData());
    }
  }

  const QString workDir = ResolveWorkDirectory(commandLine.workDir);
  if (!PrepareWorkDirectory(workDir)) {
    std::fprintf(stderr, "k2760: cannot create the working directory %s\n",
                 workDir.toUtf8().constData());
  }
  LoadIniSwitches(settings, workDir);
  const QString sysroot = SystemRootFromEnvironment();
  SettingsSources sources;
  sources.workDir = workDir;
  sources.settingsFile = options.settingsFile;
  sources.discover = [sysroot] { return DiscoverCardPort(sysroot); };
  sources.namedPort = commandLine.port;
  LoadSettings(settings, sources, &card);

  const QString noCard = context_.Text("Can not find Wireless modem!", "找不到上网卡.");
  if (const QStringList missing = card.MissingExports(); !missing.isEmpty()) {
    // A libk2760 that does not match the program: no card operation can be trusted.
    std::fprintf(stderr, "k2760: the card library lacks %s\n",
                 missing.join(QLatin1Char(' ')).toUtf8().constData());
    return Fail(noCard, kModemNoCard);
  }
  if (!settings.modemFound) return Fail(noCard, kModemNoCard);
  settings.baudRate = kStartupBaudRate;
  if (card.InitPort(settings.port.toUtf8().constData(), kStartupBaudRate, settings.byteSize,
                    settings.stopBits, settings.parity) != K2760_OK) {
    return Fail(noCard, kModemNoCard);
  }
  portOpen_ = true;

  if (context_.database.Open(DatabasePath(workDir)) != 0) {
    return Fail(context_.Text("Can not open DataBase!", "打开数据库失败!"), state.modemState);
  }

  {
    std::lock_guard<std::recursive_mutex> lock(*settings.commandLock);
    const CardStartupResult startup = RunCardStartup(card, context_.clock);
    if (startup.result != 1) {
      return Fail(context_.Text("Initialization false.Please try later on!",
                                "初始化失败!请稍后再试."),
                  kModemNoCard);
    }
    state.lastSignal = startup.signal;
    state.keepReceived = startup.receivedStatus;
    state.keepSent = startup.sentStatus;
    state.unreadCount = startup.storedMessages;
    if (startup.storedMessages != 0) {
      RunStartupSweep(startup.storedMessages, context_.database, card, context_.clock);
    }
  }
  return ReadUimStatus();
}

AppStartup::Outcome AppStartup::ReadUimStatus() {
  AppState& state = context_.state;
  int32_t status = -1;
  // A status outside the known six is as unusable as no answer.
  if (context_.card.At_RUIM(&status) != K2760_OK || UimStatusText(status, true).isEmpty()) {
    return Fail(context_.Text("UIM Card Error!", "UIM卡出错!"), kModemNoCard);
  }
  const QString text = UimStatusText(status, context_.settings.English());
  switch (status) {
    case 1:  // no UIM card: nothing can be done
      return Fail(text, kModemPinNeeded);
    case 3:
    case 5:
      context_.prompter.ShowMessage(text, QStringLiteral("K2760"), Prompter::Icon::Stop);
      state.modemState = kModemPinNeeded;
      break;
    case 4:
      state.modemState = kModemPukNeeded;
      break;
    default:  // 0 not locked, 2 ready
      state.modemState = kModemReady;
      break;
  }
  state.exitRequested = false;
  exitCode_ = 0;
  return Outcome::OpenWindow;
}

AppStartup::Outcome AppStartup::Fail(const QString& text, int modemState) {
  context_.prompter.ShowMessage(text, QStringLiteral("K2760"), Prompter::Icon::Stop);
  context_.state.modemState = modemState;
  context_.database.Close();
  if (portOpen_) {
    context_.card.ClosePort();
    portOpen_ = false;
  }
  exitCode_ = 1;
  return Outcome::Exit;
}

}  // namespace k2760
