// What every feature needs from the program: the settings record, the process-wide state, the
// database, the card library with the card thread that runs its commands, the clock and the
// prompter. The program builds one for its whole
// run; tests build one over fakes.
#pragma once

#include "core/app_settings.h"
#include "core/app_state.h"
#include "core/run_facts.h"

#include <QString>

namespace k2760 {

class CardQueue;
class Clock;
class Database;
class Prompter;
struct CardLibrary;

struct AppContext {
  AppSettings& settings;
  RunFacts& facts;
  AppState& state;
  Database& database;
  // Card commands run only inside work handed to cardQueue; the port calls, ModemEventNotify and
  // DelMemory never wait for the card and are made on the GUI thread.
  const CardLibrary& card;
  CardQueue& cardQueue;
  Clock& clock;
  Prompter& prompter;

  // The text in the language in force: English when LANGUAGE is 1, Chinese otherwise.
  QString Text(const char* english, const char* chinese) const {
    return QString::fromUtf8(settings.English() ? english : chinese);
  }
};

}  // namespace k2760
