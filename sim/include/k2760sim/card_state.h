// Everything the simulated card remembers, as plain data. Commands and control lines read and
// change it; nothing here does I/O. Texts inside the card are GBK bytes, like the real card's.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace k2760sim {

inline constexpr int kPhonebookSize = 250;
inline constexpr int kMessageSlots = 23;
inline constexpr int kCallRecordSlots = 20;
inline constexpr int kPhoneNumberMax = 20;    // bytes of a phonebook or message number
inline constexpr int kPhonebookNameMax = 14;  // GBK bytes of a phonebook name
inline constexpr int kMessageTextMax = 160;   // GBK bytes of a stored message text

// UIM card states as "$HTUSTS" reports them.
enum UimStatus : int {
  kUimUnlocked = 0,
  kUimAbsent = 1,
  kUimReady = 2,
  kUimNeedsPin = 3,
  kUimNeedsPuk = 4,
  kUimBlocked = 5,
};

struct PhonebookEntry {
  std::string number;  // empty = free entry (answered as "EMPTY")
  std::string name;
  bool used() const { return !number.empty(); }
};
using Phonebook = std::array<PhonebookEntry, kPhonebookSize>;

struct StoredMessage {
  bool used = false;
  std::string number;
  std::string date;  // MM/DD
  std::string time;  // hh:mm
  std::string text;  // GBK
};
using MessageStore = std::array<StoredMessage, kMessageSlots>;

struct VoiceMailNotice {
  int count = 0;
  std::string number;
  std::string date;
  std::string time;
};

enum class CallPhase { kIdle, kDialling, kAlerting, kConnected, kRinging };

struct CallState {
  CallPhase phase = CallPhase::kIdle;
  bool outgoing = false;
  std::string number;
  int rings = 0;
  std::chrono::steady_clock::time_point connected_at{};
  // Raised for every new call, so timers left over from an earlier call do nothing.
  unsigned generation = 0;
  std::string waiting_number;
};

// The card's own call list ("$HTRDCL"), newest first.
enum CallRecordKind : int { kRecordDialled = 0, kRecordReceived = 1, kRecordMissed = 2 };
struct CardCallRecord {
  int kind = kRecordDialled;
  std::string number;
  int seconds = 0;
  std::string time;  // hh:mm of the call's end
};

struct PinState {
  bool protection = false;
  int entry_mode = 1;  // "$HTIPIN": 0 the card enters the PIN itself at start, 1 the user does
  std::string pin = "1234";
  int attempts = 3;
  std::string puk = "12345678";
  int puk_attempts = 10;
};

struct AudioSettings {
  int volume = 3;
  int mute = 0;
  int mic_gain = 2;
  int ring_mode = 0;
  int earkey = 0;
  int caller_id = 1;
  int voice_privacy = 0;      // AT+SETVOC
  int auto_answer_rings = 0;  // ATS0, 0 = never
  int hook = 0;               // AT$FXHOOK
};

struct Identity {
  std::string maker = "Tarvo";
  std::string model = "K2760 CDMA1X";  // two words
  std::string revision = "K2760_V1.06.03 2005-05-20";
  std::string esn = "8F3A21C4";
  std::string min = "1301234567";
  std::string mdn = "13012345678";
  std::array<std::string, 7> nam = {"0", "460", "03", "13824", "1", "0", "1"};
  std::array<int, 7> netinfo = {283, 13824, 1, 2, 0, 160, 25};
  std::string card_type = "OUIM";  // AT=CTYPE?
  std::string ainf = "K2760,CDMA";
  std::string rsp;
};

struct LineSettings {
  bool echo = true;
  int ipr = 115200;
  int icf_format = 3, icf_parity = 3;
  int ifc_dce = 2, ifc_dte = 2;
  int dcd_mode = 1;  // AT&C
  int dtr_mode = 2;  // AT&D
  int crm = 0, cta = 0, sct = 0;
  int sleep = 0;
  int creg_mode = 0;
};

struct TcpSettings {
  std::string user;
  std::string password;
  std::string ip = "0.0.0.0";
  int port = 0;
  std::string last_dial;  // ATD=
  bool open = false;
  std::string peer;
};

struct Misc {
  std::array<int, 5> alarm = {0, 0, 0, 0, 0};
  std::vector<int> sl_list;     // AT$HTENSL values, read back by AT$HTRDSL
  std::string master_password;  // AT$HTMPWD
  int roaming = 0;
};

// The card as a data modem. While online the main line carries the data call; the card's
// reports go to its second tty instead.
enum class DataPhase { kOffline, kOnline, kCommand };  // kCommand: online, escaped with "+++"
enum class DialFailure { kNone, kOpen, kConnect, kAuth };

struct DataCall {
  DataPhase phase = DataPhase::kOffline;
  std::string number;
  std::string account_user = "vemo";  // the account the dialler's PAP request is checked against
  std::string account_password = "vemo";
  std::string user;  // the user name the dialler presented
  bool authenticated = false;
  // Payload bytes as the computer's interface counts them: rx from the network, tx to it.
  unsigned long long rx = 0;
  unsigned long long tx = 0;
  DialFailure fail = DialFailure::kNone;
  std::string pending;  // an unfinished request line before authentication
  std::string escape_tail;  // the last bytes received, to spot "+++"
};

// Knobs of the simulation itself, set through the control language.
struct SimBehaviour {
  bool silent = false;
  int delay_ms = 0;
  bool fail_send = false;
};

struct CardState {
  int uim_status = kUimReady;
  PinState pin;
  bool service_open = false;
  bool spc_presented = false;
  std::string service_code = "315372";

  Phonebook uim_book;
  Phonebook mem_book;

  MessageStore received;
  MessageStore sent;
  int received_status = 1;
  int sent_status = 1;
  VoiceMailNotice voice_mail;

  int network = 2;               // "$HTPING": 2 = service available
  int signal = 25;               // "$HTRSSI" and the first "+CSQ" number
  int ber = 99;                  // the second "+CSQ" number
  long long clock_offset_s = 0;  // card clock = host clock + this

  CallState call;
  std::vector<CardCallRecord> call_records;
  std::map<int, std::string> forwarding;   // registered feature codes and their numbers
  std::vector<std::string> feature_codes;  // every "AT+CDV*..." in order
  std::string dtmf_sent;
  std::array<int, 3> last_tone = {0, 0, 0};

  AudioSettings audio;
  Identity identity;
  LineSettings line;
  TcpSettings tcp;
  Misc misc;
  SimBehaviour behaviour;
  DataCall data;

  // The last command line received, without its line end.
  std::string last_command;
};

// Whether a UIM card in this state lets calls, messages and UIM phonebook access through.
inline bool UimUsable(int status) { return status == kUimReady || status == kUimUnlocked; }

}  // namespace k2760sim
