/*
 * Runs start-up as a synchronous Prepare() followed by an asynchronous chain started by
 * StartCard(). The chain is CardStartup's probe and state read, then each StartupSteps step in
 * order, then one UIM status read on the card queue, and Finish() hands the outcome to done_. Each
 * asynchronous callback holds a copy of the shared alive_ flag, which the destructor clears, so
 * replies that land after this object is gone do nothing; each callback also stops once
 * state.cardReleased is set. Fail() is the one error exit: it prompts, sets modemState, closes the
 * database, closes the port if Prepare opened it, and sets exit code 1.
 */
#include "core/app_startup.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_startup.h"
#include "core/database.h"
#include "core/prompter.h"
#include "core/work_directory.h"
#include "core/startup_steps.h"
#include "platform/serial_discovery.h"
#include "platform/simulator_process.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace k2760 {
namespace {

// Only the speed is fixed here; byte size, stop bits and parity come from the settings.
constexpr int kStartupBaudRate = 115200;

struct UimText {
  const char* english;
  const char* chinese;
};

// Indexed by the UIM status value, so the rows must stay in the order of UimStatus 0 to 5.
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
  // Rejects negatives and anything past the table. For example, status -1 (the value before
  // At_RUIM answers) or 6 gives an empty string, which OnUimStatus treats as a card error.
  if (status < 0 || status >= static_cast<int>(std::size(kUimTexts))) return {};
  return QString::fromUtf8(english ? kUimTexts[status].english : kUimTexts[status].chinese);
}

AppStartup::AppStartup(AppContext& context) : context_(context) {}

// The flag is cleared rather than freed, so queued lambdas that still hold a copy can see that
// this object is gone.
AppStartup::~AppStartup() { *alive_ = false; }

AppStartup::Outcome AppStartup::Prepare(const StartupOptions& options) {
  AppSettings& settings = context_.settings;
  AppState& state = context_.state;
  const CardLibrary& card = context_.card;
  const CommandLine& commandLine = options.commandLine;

  // Held in a member so the lock lasts exactly as long as this object.
  instance_ = std::make_unique<SingleInstance>(options.lockFile);
  switch (instance_->Acquire()) {
    case SingleInstance::LockOutcome::Acquired:
      break;
    case SingleInstance::LockOutcome::AlreadyRunning:
      secondCopy_ = true;
      exitCode_ = 0;
      return Outcome::Exit;
    case SingleInstance::LockOutcome::Failed:
      // Not a second copy: without its lock the program cannot tell whether it is alone.
      context_.prompter.ShowMessage(
          context_.Text("k2760 cannot start: %1", "k2760 无法启动: %1").arg(instance_->FailureText()),
          QStringLiteral("K2760"), Prompter::Icon::Stop);
      exitCode_ = 1;
      return Outcome::Exit;
  }
  // Set before any failure path below, so the database failure, which passes state.modemState to
  // Fail(), leaves it unknown.
  state.modemState = kModemUnknown;

  // The simulator is started only when no system root is set; with one, port discovery looks under
  // that root instead.
  if (commandLine.simulate && SystemRootFromEnvironment().isEmpty()) {
    simulator_ = std::make_unique<SimulatorProcess>();
    const QString binary = options.simulatorBinary.isEmpty() ? SimulatorProcess::DefaultBinary()
                                                             : options.simulatorBinary;
    // The simulated card dials with the simulated dialler beside it, through the same Dialer.
    if (!qEnvironmentVariableIsSet("K2760_PPPD")) {
      // Only a default: a K2760_PPPD the user already set is kept. The default names
      // k2760-sim-pppd in the directory of the simulator binary.
      qputenv("K2760_PPPD",
              QFile::encodeName(QFileInfo(binary).dir().filePath(QStringLiteral("k2760-sim-pppd"))));
    }
    // Without it discovery finds no card, and the user is told so below.
    if (!simulator_->Start(binary)) {
      std::fprintf(stderr, "k2760: simulated card: %s\n",
                   simulator_->ErrorText().toUtf8().constData());
    }
  }

  const QString workDir = ResolveWorkDirectory(commandLine.workDir);
  // A failed creation is only reported; settings and the database path still use workDir, and an
  // unusable directory then ends start-up at the database Open check.
  if (!PrepareWorkDirectory(workDir)) {
    std::fprintf(stderr, "k2760: cannot create the working directory %s\n",
                 workDir.toUtf8().constData());
  }
  LoadIniSwitches(settings, workDir);
  const QString sysroot = SystemRootFromEnvironment();
  SettingsSources sources;
  sources.workDir = workDir;
  sources.settingsFile = options.settingsFile;
  // Passed as a closure so LoadSettings decides whether to run discovery; the system root is
  // captured by value.
  sources.discover = [sysroot] { return DiscoverCardPort(sysroot); };
  sources.namedPort = commandLine.port;
  LoadSettings(settings, sources, context_.facts);

  const QString noCard = context_.Text("Can not find Wireless modem!", "找不到上网卡.");
  // The library check comes first, so a mismatched library is reported on stderr even when a card
  // would have been found.
  if (const QStringList missing = card.MissingExports(); !missing.isEmpty()) {
    // A libk2760 that does not match the program: no card operation can be trusted.
    std::fprintf(stderr, "k2760: the card library lacks %s\n",
                 missing.join(QLatin1Char(' ')).toUtf8().constData());
    return Fail(noCard, kModemNoCard);
  }
  if (!context_.facts.cardFound) return Fail(noCard, kModemNoCard);
  // Resend count first, then answer timeout: the same order ProbeCard uses.
  const int32_t engine[2] = {settings.resendTimes, settings.maxCmdTimeMs};
  card.InitComParam(engine);
  if (card.InitPort(context_.facts.cardPort.toUtf8().constData(), kStartupBaudRate,
                    settings.byteSize, settings.stopBits, settings.parity) != K2760_OK) {
    return Fail(noCard, kModemNoCard);
  }
  // Set only after InitPort succeeds, so Fail() closes the port only when it was opened here.
  portOpen_ = true;

  if (context_.database.Open(DatabasePath(workDir)) != 0) {
    return Fail(context_.Text("Can not open DataBase!", "打开数据库失败!"), state.modemState);
  }

  return Outcome::OpenWindow;
}

void AppStartup::StartCard(const StartupSteps& steps, std::function<void(Outcome)> done) {
  steps_ = &steps;
  done_ = std::move(done);
  cardStartup_ = std::make_unique<CardStartup>(context_);
  // The callback captures this without the alive flag. CardStartup guards its own replies and is
  // owned by cardStartup_, so it cannot outlive this object.
  cardStartup_->Start([this](CardStartupResult result) { OnCardStarted(result); });
}

void AppStartup::OnCardStarted(const CardStartupResult& result) {
  // The user closed the program meanwhile, so done_ is never called.
  if (context_.state.cardReleased) return;
  if (result.portLost) return FailForRemovedCard();
  // Any result other than 1 ends start-up, including a card that never answered the probes.
  if (result.result != 1) {
    Fail(context_.Text("Initialization false.Please try later on!", "初始化失败!请稍后再试."),
         kModemNoCard);
    return Finish(Outcome::Exit);
  }
  AppState& state = context_.state;
  state.lastSignal = result.signal;
  state.keepReceived = result.receivedStatus;
  state.keepSent = result.sentStatus;
  state.unreadCount = result.storedMessages;
  // Kept in a member because the steps run asynchronously after this call returns, and each step
  // is handed card_.
  card_ = result;
  RunStep(0);
}

void AppStartup::RunStep(std::size_t index) {
  // Past the last step, or with no steps at all, start-up goes straight to the UIM read.
  if (index >= steps_->Steps().size()) return ReadUimStatus();
  // Each step continues the chain by calling its continuation; a step that never calls it stalls
  // start-up before the UIM read.
  steps_->Steps()[index](card_, [this, alive = alive_, index](StepOutcome outcome) {
    if (!*alive || context_.state.cardReleased) return;
    if (outcome == StepOutcome::CardGone) return FailForRemovedCard();
    RunStep(index + 1);
  });
}

void AppStartup::ReadUimStatus() {
  struct Answer {
    int result = 0;
    int32_t status = -1;
  };
  context_.cardQueue.Submit<Answer>(
      [](const CardLibrary& card) {
        Answer answer;
        // status starts at -1, so an answer that leaves it untouched maps to no text and fails
        // below.
        answer.result = card.At_RUIM(&answer.status);
        return answer;
      },
      [this, alive = alive_](Answer answer) {
        if (*alive) OnUimStatus(answer.result, answer.status);
      });
}

void AppStartup::OnUimStatus(int result, int status) {
  if (context_.state.cardReleased) return;
  if (result == K2760_PORT_CLOSED) return FailForRemovedCard();
  AppState& state = context_.state;
  // A status outside the known six is as unusable as no answer.
  if (result != K2760_OK || UimStatusText(status, true).isEmpty()) {
    Fail(context_.Text("UIM Card Error!", "UIM卡出错!"), kModemNoCard);
    return Finish(Outcome::Exit);
  }
  state.uimStatus = status;
  // The validity check above used the English table; here the user's language picks the text
  // shown.
  const QString text = UimStatusText(status, context_.settings.English());
  switch (status) {
    case 1:  // no UIM card: nothing can be done
      Fail(text, kModemPinNeeded);
      return Finish(Outcome::Exit);
    case kUimNeedsPin:
    case kUimBlocked:
      state.modemState = kModemPinNeeded;
      break;
    case 4:
      state.modemState = kModemPukNeeded;
      break;
    default:  // 0 not locked, 2 ready
      state.modemState = kModemReady;
      break;
  }
  // Clears any exit request made during start-up, so the window opens normally.
  state.exitRequested = false;
  exitCode_ = 0;
  Finish(Outcome::OpenWindow);
  // Said once the window and the command socket are up: the card can be unlocked (the Setting
  // window, `k2760 unlock`) while the message is shown.
  if (status == kUimNeedsPin || status == kUimBlocked) {
    context_.prompter.ShowMessage(text, QStringLiteral("K2760"), Prompter::Icon::Stop);
  }
}

void AppStartup::FailForRemovedCard() {
  Fail(context_.Text("The wireless modem is pull out!", "无线上网卡被拔出!"), kModemNoCard);
  Finish(Outcome::Exit);
}

void AppStartup::Finish(Outcome outcome) {
  if (done_) done_(outcome);
}

AppStartup::Outcome AppStartup::Fail(const QString& text, ModemStateValue modemState) {
  context_.prompter.ShowMessage(text, QStringLiteral("K2760"), Prompter::Icon::Stop);
  context_.state.modemState = modemState;
  // Called on every failure path, including those that come before the database is opened.
  context_.database.Close();
  if (portOpen_) {
    context_.card.ClosePort();
    portOpen_ = false;
  }
  exitCode_ = 1;
  return Outcome::Exit;
}

}  // namespace k2760
