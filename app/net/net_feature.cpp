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
               return ReadInterfaceCounters(interface, SystemRootFromEnvironment());
             }),
      manager_(host.context, dialer_, meter_),
      records_(host.context.database) {
  host.links.connection = &manager_;
  host.links.connectionCloser = &manager_;
  RegisterNetCommands(host.commands, manager_);
  AppContext& context = host.context;
  host.pages.SetCreator(kConnectPage, [this, &context](QWidget* parent) {
    return new ConnectPage(context, manager_, meter_, parent);
  });
  const QDate today = context.clock.Now().toLocalTime().date();
  recordsFilter_ = {today.addDays(-kRecordDays), today};
  host.pages.SetCreator(kNetRecordPage, [this, &context](QWidget* parent) {
    return new NetRecordsPage(context, records_, recordsFilter_, parent);
  });
  MainWindowController& window = host.window;
  QObject::connect(&meter_, &TrafficMeter::warningFired, &meter_,
                   [&window](const FiredWarning& fired) {
                     window.ShowNotifier(MainWindowController::Notifier::UsageWarning, fired.text);
                   });
}

}  // namespace k2760
