// k2760: the desktop manager of the K2760 wireless card.
#include <QApplication>
#include <QStringList>

#include <cstdio>

#include "core/app_context.h"
#include "core/app_settings.h"
#include "core/app_startup.h"
#include "core/app_state.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/command_line.h"
#include "core/command_registry.h"
#include "core/database.h"
#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"
#include "core/pages/main_window.h"
#include "core/pages/page_factory.h"
#include "core/startup_steps.h"
#include "core/status_command.h"
#include "feature_set.h"
#include "platform/command_client.h"
#include "platform/command_server.h"
#include "platform/gui/message_box_prompter.h"
#include "platform/gui/suspend_watcher.h"
#include "platform/gui/termination_signals.h"
#include "ui/theme.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toUtf8().constData(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // Help, version and a mistyped argument are answered without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const k2760::CommandLine commandLine = k2760::ParseCommandLine(arguments);
  const QString usage =
      k2760::CommandLineUsage(k2760::FeatureSet::CommandUsages(), k2760::CommandSocketPath());
  if (!commandLine.error.isEmpty()) {
    Print(stderr, QStringLiteral("k2760: %1\n").arg(commandLine.error) + usage);
    return 2;
  }
  if (commandLine.help) {
    Print(stdout, usage);
    return 0;
  }
  if (!commandLine.clientCommand.isEmpty()) {
    return k2760::RunCommandClient(k2760::CommandSocketPath(), commandLine.clientCommand, stdin,
                                   stdout, stderr);
  }
  if (commandLine.version) {
    Print(stdout, QStringLiteral("k2760 %1\n").arg(QStringLiteral(K2760_VERSION)));
    return 0;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("k2760"));
  QApplication::setApplicationVersion(QStringLiteral(K2760_VERSION));
  // The desktop matches the window with its entry (name, icon) by this.
  QApplication::setDesktopFileName(QStringLiteral("k2760"));
  // The notifiers and message boxes are windows too: the program ends when the main window's
  // close sequence says so, not when some window happens to be the last one.
  QApplication::setQuitOnLastWindowClosed(false);

  const k2760::CardLibrary& card = k2760::ProgramCardLibrary();
  if (const QStringList missing = card.MissingExports(); !missing.isEmpty()) {
    Print(stderr, QStringLiteral("k2760: the card library lacks %1\n").arg(missing.join(u' ')));
    return 1;
  }

  k2760::ApplyTheme(application);

  k2760::AppSettings settings;
  k2760::RunFacts facts;
  k2760::AppState state;
  k2760::Database database;
  k2760::QtClock clock;
  k2760::MessageBoxPrompter prompter(settings);
  prompter.SetInteractive(!commandLine.exitWhenReady);
  k2760::ThreadCardQueue cardQueue(card);
  k2760::AppContext context{settings, facts, state, database, card, cardQueue, clock, prompter};

  k2760::AppStartup startup(context);
  k2760::StartupOptions options;
  options.commandLine = commandLine;
  if (startup.Prepare(options) == k2760::AppStartup::Outcome::Exit) {
    // A second start hands its link to the running program, or brings its window to the front;
    // a login start finds it running already and leaves it as it is.
    if (startup.SecondCopy() && !commandLine.link.isEmpty()) {
      const QStringList open{QString::fromLatin1(k2760::kOpenUsage.name), commandLine.link};
      return k2760::RunCommandClient(k2760::CommandSocketPath(), open, stdin, stdout, stderr);
    }
    if (startup.SecondCopy()) std::fprintf(stderr, "k2760: k2760 is already running\n");
    if (startup.SecondCopy() && !commandLine.tray) {
      k2760::RunCommandClient(k2760::CommandSocketPath(),
                              {QString::fromLatin1(k2760::kShowUsage.name)}, stdin, stdout, stderr);
    }
    return startup.ExitCode();
  }

  // From here on a request to end goes through the program's own shutdown, also while the card
  // start-up still runs.
  k2760::TerminationSignals termination;
  k2760::CardEventBridge bridge;
  k2760::MainWindowController controller(context);
  k2760::PageFactory pages;
  k2760::FeatureLinks links;
  k2760::CommandRegistry commands;
  k2760::StartupSteps startupSteps;
  k2760::FeatureHost host{context,  links,        controller.Dispatch(), pages,
                          commands, startupSteps, controller};
  const k2760::FeatureSet features(host);
  k2760::RegisterStatusCommand(commands, context, links.connection);
  controller.Exit().SetConnectionCloser(links.connectionCloser);
  k2760::CommandServer commandServer(commands, clock);
  k2760::MainWindow window(context, controller, pages);
  prompter.SetParentWindow(&window);
  commands.Register({k2760::kShowUsage, {},
                     [&](const k2760::CommandRequest&, const k2760::CommandResponder& reply) {
                       controller.RestoreFromTray();
                       window.showNormal();
                       window.raise();
                       window.activateWindow();
                       reply({});
                     }});

  k2760::SuspendWatcher suspendWatcher;
  QObject::connect(&suspendWatcher, &k2760::SuspendWatcher::suspending, &controller.Exit(),
                   &k2760::ExitSequence::OnSystemSuspend);
  suspendWatcher.Start();

  QObject::connect(
      &controller.Exit(), &k2760::ExitSequence::closeRequested, &application,
      [&suspendWatcher] {
        suspendWatcher.ReleaseSleepDelay();
        QApplication::quit();
      },
      Qt::QueuedConnection);
  // Asked to end from outside (logout, kill): release the card without asking anything.
  QObject::connect(&termination, &k2760::TerminationSignals::terminationRequested,
                   &controller.Exit(), &k2760::ExitSequence::ShutdownAndClose);
  if (commandLine.exitWhenReady) {
    // Ready means the page buttons are up: release the card and end at once.
    QObject::connect(&controller, &k2760::MainWindowController::ready, &controller.Exit(),
                     &k2760::ExitSequence::ShutdownAndClose, Qt::QueuedConnection);
  }

  // The window with its start-up backdrop is up at once; the card's answers arrive meanwhile.
  // Started at login it waits in the tray instead.
  if (commandLine.tray) {
    controller.MinimizeToTray();
  } else {
    window.show();
  }
  if (!commandLine.link.isEmpty()) {
    // Opened as the socket's `open` would (it waits for the card's readiness); a refused link is
    // said in a message box, since a link clicked on the desktop has no terminal to print to.
    QMetaObject::invokeMethod(
        &application,
        [&] {
          const k2760::CommandEntry* open =
              commands.Find(QString::fromLatin1(k2760::kOpenUsage.name));
          open->handler({{commandLine.link}, {}, {}}, [&](const k2760::CommandReply& reply) {
            if (reply.status == k2760::kCommandDone) return;
            prompter.ShowMessage(reply.errors.join(u'\n'), QStringLiteral("K2760"),
                                 k2760::Prompter::Icon::Warning);
          });
        },
        Qt::QueuedConnection);
  }
  startup.StartCard(startupSteps, [&](k2760::AppStartup::Outcome outcome) {
    if (outcome == k2760::AppStartup::Outcome::OpenWindow) {
      controller.Open(bridge);
      // Scripts reach the program once its card events are registered.
      if (!commandServer.Listen(k2760::CommandSocketPath())) {
        Print(stderr, QStringLiteral("k2760: no command socket: %1\n").arg(commandServer.ErrorText()));
      }
      return;
    }
    window.hide();
    QApplication::exit(startup.ExitCode());
  });
  const int status = QApplication::exec();
  // Closing the port releases a command still waiting for the card, so the card thread ends now.
  card.ClosePort();
  cardQueue.Stop();
  database.Close();
  return status;
}
