/*
 * Wires the dial-up feature into the host at construction. Members are built in declaration order,
 * so the manager receives a ready dialler and meter, and the listener a ready channel. The
 * constructor publishes the manager and meter through host links, then registers the commands, the
 * page creators and the settings pages. When the connection goes online, the listener starts on a
 * discovered second port and stops as the connection ends. Messages it stores are remembered by
 * slot and deleted from the card once the manager reclaims its port. Meter warnings appear as a
 * notifier that opens the connect page.
 */
#include "net/net_feature.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"
#include "net/net_commands.h"
#include "net/pages/connect_page.h"
#include "net/pages/net_records_page.h"
#include "net/pages/network_settings_page.h"
#include "net/pages/online_call_window.h"
#include "net/pages/tcpip_settings_page.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "platform/interface_counters.h"
#include "platform/serial_discovery.h"

namespace k2760 {
namespace {

// The records page opens on the last thirty days.
constexpr int kRecordDays = 30;

}  // namespace

NetFeature::NetFeature(FeatureHost& host)
    : dialer_(host.context.clock, host.context.settings.English()),
      meter_(host.context,
             [](const QString& interface) {
               // The meter gets a reader of counters rather than reading them itself. The system
               // root is looked up from the environment on each call.
               return ReadInterfaceCounters(interface, SystemRootFromEnvironment());
             }),
      manager_(host.context, dialer_, meter_),
      records_(host.context.database),
      listener_(channel_, host.context.database, host.context.clock,
                [&settings = host.context.settings] { return settings.English(); }) {
  // These pointers point into this object, so they stay valid only while the NetFeature lives.
  host.links.connection = &manager_;
  host.links.connectionCloser = &manager_;
  host.links.usageWarnings = &meter_;
  RegisterNetCommands(host.commands, manager_);
  AppContext& context = host.context;
  // Pages are built on demand by creators that capture this, so the page factory must not call
  // them after the feature is gone.
  host.pages.SetCreator(kConnectPage, [this, &context](QWidget* parent) {
    return new ConnectPage(context, manager_, meter_, parent);
  });
  // With kRecordDays 30, the filter starts 30 days before today and ends today, both days
  // included.
  const QDate today = context.clock.Now().toLocalTime().date();
  recordsFilter_ = {today.addDays(-kRecordDays), today};
  host.pages.SetCreator(kNetRecordPage, [this, &context](QWidget* parent) {
    return new NetRecordsPage(context, records_, recordsFilter_, parent);
  });
  host.links.settingsPages.push_back({{"Networking", "联网设置"}, [&context](QWidget* parent) {
                                        return new NetworkSettingsPage(context, parent);
                                      }});
  host.links.settingsPages.push_back({{"TCP/IP", "TCP/IP"}, [&context](QWidget* parent) {
                                        return new TcpIpSettingsPage(context, parent);
                                      }});
  MainWindowController& window = host.window;
  // Calls and messages while online come through the card's other tty.
  auto* callWindow = new OnlineCallWindow(context, listener_);
  // The call window has no parent; it is scheduled for deletion when the manager is destroyed.
  QObject::connect(&manager_, &QObject::destroyed, callWindow, &QObject::deleteLater);
  QObject::connect(&manager_, &ConnectionManager::phaseChanged, &manager_,
                   [this, &context, &window](ConnectionManager::Phase phase) {
                     // Only the change to online starts listening; other phases are ignored here.
                     if (phase != ConnectionManager::Phase::kOnline) return;
                     const std::optional<QString> channel =
                         DiscoverChannelPort(context.facts.cardPort, SystemRootFromEnvironment());
                     // If no channel port is found or the listener fails to start, only a status
                     // panel message appears. The connection itself stays up.
                     if (!channel || !listener_.Start(*channel)) {
                       window.Status().SetPanelText(context.Text(
                           "Calls and messages cannot be received while online.",
                           "联网期间无法接收来电和短信."));
                     }
                   });
  QObject::connect(&manager_, &ConnectionManager::endingConnection, &listener_,
                   [this] { listener_.Stop(); });
  QObject::connect(&listener_, &OnlineListener::messageArrived, &listener_,
                   [this, &links = host.links](int cardIndex, const QString& number,
                                               const QString&, bool stored) {
                     // Messages that were not stored need no cleanup. Arrivals are notified only
                     // when another feature has set the link.
                     if (!stored) return;
                     storedWhileOnline_.push_back(cardIndex);
                     if (links.arrivals != nullptr) links.arrivals->MessageStored(number);
                   });
  // Messages stored while online leave the card once the port is back, so the next start does
  // not store them again.
  QObject::connect(&manager_, &ConnectionManager::portReclaimed, &manager_, [this, &context] {
    if (storedWhileOnline_.empty()) return;
    // std::exchange moves the slots into the queued job and empties the list at once, so a second
    // reclaim does not delete the same slots again.
    context.cardQueue.Run([cardSlots = std::exchange(storedWhileOnline_, {})](const CardLibrary& card) {
      for (int slot : cardSlots) card.At_DELRECMS(slot);
    });
  });
  window.SetNoticeOpener(MainWindowController::Notifier::UsageWarning,
                         [&window] { window.ShowPage(kConnectPage); });
  QObject::connect(&meter_, &TrafficMeter::warningFired, &meter_,
                   [&window](const FiredWarning& fired) {
                     window.ShowNotifier(MainWindowController::Notifier::UsageWarning, fired.text);
                   });
}

}  // namespace k2760
