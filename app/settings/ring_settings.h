// The Ring set page: the ring and new-message sound files and the three call sounds.
#pragma once

#include "core/app_settings.h"

#include <QString>

#include <optional>

namespace k2760 {

struct RingFields {
  QString callVoice;   // ring sound file
  QString smsVoice;    // new-message sound file
  bool connectSound = false;
  bool keySound = true;
  bool hangUpSound = false;

  bool operator==(const RingFields&) const = default;
};

// The values in use.
RingFields LoadRingFields(const AppSettings& settings);

// The Default button's values: the sound files the data directory was created with, the key
// click on, the connect and hang-up sounds off. Nothing is in use until saved.
RingFields DefaultRingFields(const QString& workDir);

// Why the fields cannot be stored (a path longer than the settings keep), or nothing.
std::optional<QString> RingRefusal(const RingFields& fields, bool english);

// Puts the fields into the record (in use at once) and writes CALL_VALUE, SMS_VALUE,
// CALL_VOICE, SMS_VOICE, CONNECT_DECLARE, DISCONNECT_DECLARE, DIAL_DECLARE. A write that fails
// leaves the record as it was and returns the message for the user.
std::optional<QString> StoreRingFields(AppSettings& settings, const RingFields& fields);

}  // namespace k2760
