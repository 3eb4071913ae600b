/*
 * Builds and runs the modal Setting window and connects the shared PinController to the rest of
 * the program. The constructor registers OpenSettings as the opener of the setting page and
 * registers the unlock command on the same controller. It also connects the controller's signals
 * to the status panel text. OpenSettings adds its pages as factories in a fixed order, with the
 * other features' pages last. It opens on the PIN page when the modem waits for a PIN or PUK, and
 * ends the PIN session once the dialog closes.
 */
#include "settings/settings_feature.h"

#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/event_dispatch.h"
#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"
#include "settings/pages/basic_info_page.h"
#include "settings/pages/call_forward_page.h"
#include "settings/pages/individuality_page.h"
#include "settings/pages/pin_page.h"
#include "settings/pages/ring_set_page.h"
#include "settings/pages/settings_dialog.h"
#include "settings/unlock_command.h"

#include <QApplication>
#include <QFileDialog>

namespace k2760 {
namespace {

constexpr TwinText kBasicInfoTitle{"Basic info", "基本信息"};
constexpr TwinText kRingSetTitle{"Ring set", "铃声设置"};
constexpr TwinText kPinSetTitle{"PIN set", "PIN设置"};
constexpr TwinText kIndividualityTitle{"Individuality", "个性选项"};
constexpr TwinText kCallForwardTitle{"Call forward", "电话转移"};

}  // namespace

SettingsFeature::SettingsFeature(FeatureHost& host)
    : context_(host.context),
      links_(host.links),
      window_(host.window),
      pins_(host.context, [&events = host.events] { events.RefreshUimStatus(); }) {
  host.window.SetWindowOpener(kSettingPage, [this] { OpenSettings(); });
  RegisterUnlockCommand(host.commands, pins_);
  // On unlock the panel text becomes the ready state's text, in the language currently set.
  QObject::connect(&pins_, &PinController::unlocked, &pins_, [this] {
    window_.Status().SetPanelText(UimStatusText(kUimReady, context_.settings.English()));
  });
  // Fact changes touch the panel only while the modem still waits for a PIN or PUK; in any other
  // state the text is left as it is.
  QObject::connect(&pins_, &PinController::factsChanged, &pins_, [this] {
    const ModemStateValue state = context_.state.modemState;
    if (state != kModemPinNeeded && state != kModemPukNeeded) return;
    window_.Status().SetPanelText(UimStatusText(context_.state.uimStatus, context_.settings.English()));
  });
}

SettingsFeature::~SettingsFeature() = default;

void SettingsFeature::OpenSettings() {
  const bool english = context_.settings.English();
  // The page factories capture the dialog and context by reference, so they stay valid only while
  // this call is running.
  SettingsDialog dialog(english, QApplication::activeWindow());
  AppContext& context = context_;
  dialog.AddPage(Pick(kBasicInfoTitle, english),
                 [&context, this] { return new BasicInfoPage(context, nextLanguage_); });
  dialog.AddPage(Pick(kRingSetTitle, english), [&context, this, &dialog] {
    return new RingSetPage(
        context, [this](const QString& path) { window_.PlaySoundFile(path); },
        [&dialog](const QString& current) {
          // The file chooser is parented to the dialog and starts at the path the field currently
          // holds.
          return QFileDialog::getOpenFileName(&dialog, QString(), current);
        });
  });
  // The index AddPage returns is kept only for the PIN page, so the dialog can open on it below.
  const int pinPage = dialog.AddPage(Pick(kPinSetTitle, english),
                                     [&context, this] { return new PinPage(context, pins_); });
  dialog.AddPage(Pick(kIndividualityTitle, english), [&context, this] {
    return new IndividualityPage(context, links_.usageWarnings);
  });
  dialog.AddPage(Pick(kCallForwardTitle, english),
                 [&context, this] { return new CallForwardPage(context, links_.callPage); });
  for (const SettingsPageEntry& page : links_.settingsPages) {
    // Pages from other features are created with no parent; only their create function is copied
    // into the factory.
    dialog.AddPage(Pick(page.title, english), [create = page.create] { return create(nullptr); });
  }
  // A card that waits for its PIN or PUK opens on the page that unlocks it.
  const ModemStateValue state = context_.state.modemState;
  if (state == kModemPinNeeded || state == kModemPukNeeded) dialog.ShowPage(pinPage);
  dialog.exec();
  // Runs after exec() returns, whichever way the dialog was closed.
  pins_.EndSession();
}

}  // namespace k2760
