/* k2760.h - C interface of the K2760 modem command library (libk2760.so).
 *
 * Every integer is 32-bit; texts are NUL-terminated bytes in the card's code page (GBK).
 * Results are the K2760_* result codes below: the ones every At export shares, and a few of
 * single exports. Outside tools bind by number, so the numbers never change.
 * Once the card is gone (event K2760_EV_PORT_LOST) every command returns K2760_PORT_CLOSED at
 * once until ClosePort and InitPort open the port again.
 * The exports may be called from several threads: the library sends one command at a time, and
 * an export that sends several keeps them together, so every caller gets its own answers. A
 * caller waits while another thread's commands are under way; ClosePort does not wait for them
 * and releases a waiting command at once (K2760_PORT_CLOSED).
 * The program binds exports by ordinal through k2760_export(); the ordinal of each export
 * is given in the comment before it. */
#ifndef K2760_H
#define K2760_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define K2760_API __attribute__((visibility("default")))
#else
#define K2760_API
#endif

/* Results shared by every At export. */
enum {
  K2760_OK = 1,              /* success; for a card command: answered OK, its outputs written */
  K2760_CARD_ERROR = -2,     /* the card answered ERROR (or refused with "NO!") */
  K2760_BAD_ARGUMENT = -6,   /* argument refused before sending, or a field missing in the answer */
  K2760_TIMEOUT = -11,       /* no answer within the answer timeout set by InitComParam */
  K2760_PORT_CLOSED = -12,   /* no port open, ClosePort called meanwhile, or the card is gone */
  K2760_NO_MESSAGE = -19     /* At_RDRECMS: the card holds no message at that index */
};

/* Results of single exports. */
enum {
  K2760_OPEN_FAILED = 0,           /* InitPort: the port could not be opened or set up */
  K2760_NO_RECORD = 0,             /* At_GetCallRec, At_SearchCallRec: the card has no such record */
  K2760_NOT_HEX = -1,              /* Str2Hex: over four characters, or one not a hex digit */
  K2760_SETMIN_CODE_REFUSED = -3,  /* At_SETMIN: the code was not accepted; the MIN was not sent */
  K2760_SETMIN_FAILED = -4,        /* At_SETMIN: the MIN failed otherwise (not sent, unanswered) */
  K2760_SETMIN_MIN_REFUSED = -5    /* At_SETMIN: the card answered ERROR to the MIN */
};

/* Event codes: the wparam of every event message posted to the registered window. */
enum {
  K2760_EV_MESSAGE_STORED = 1,   /* lparam: the message's storage index */
  K2760_EV_CARD_READY = 6,
  K2760_EV_STATUS_TOKEN = 7,     /* lparam: 1 */
  K2760_EV_PORT_LOST = 11,
  K2760_EV_CODE_REQUEST = 12,
  K2760_EV_CALL_CONNECTED = 20,
  K2760_EV_REMOTE_ALERTING = 21,
  K2760_EV_CALL_CANCELLED = 22,
  K2760_EV_CALL_ENDED = 23,      /* lparam: duration in seconds */
  K2760_EV_RINGING = 24,         /* lparam: char[21] caller text, freed with DelMemory */
  K2760_EV_CALL_WAITING = 25,    /* lparam: char[21] caller text, freed with DelMemory */
  K2760_EV_ORIGINATION = 26,
  K2760_EV_TERMINATION = 27,
  K2760_EV_EARPHONE = 28
};

/* Entries of each phonebook (indexes 0 to 249); also the room At_QRYPB's output needs. */
#define K2760_PHONEBOOK_ENTRIES 250

/* One phonebook entry (UIM card or card memory). A number "EMPTY" (any case) is a free entry. */
typedef struct PbEntry {
  int32_t index;
  char number[21];
  char name[15];
} PbEntry;

/* A message read off the card (received message or voice-mail notice). */
typedef struct CardMessage {
  int32_t reserved;
  int32_t indexOrCount;
  char number[21];
  char kind[21];
  char date[6];
  char time[6];
  char text[161];
} CardMessage;

/* One record of the card's own call list. */
typedef struct CardCallRecord {
  int32_t first;
  char text[24];
  int32_t second;
  char tail[8];
} CardCallRecord;

/* The record layouts are fixed: outside tools build them by offset. Checked wherever the
 * compiler can (C++11, C11); older C compilers take the header without the checks. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define K2760_LAYOUT_CHECK(condition) static_assert(condition, #condition)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define K2760_LAYOUT_CHECK(condition) _Static_assert(condition, #condition)
#endif

#ifdef K2760_LAYOUT_CHECK
K2760_LAYOUT_CHECK(sizeof(PbEntry) == 40);
K2760_LAYOUT_CHECK(offsetof(PbEntry, index) == 0);
K2760_LAYOUT_CHECK(offsetof(PbEntry, number) == 4);
K2760_LAYOUT_CHECK(offsetof(PbEntry, name) == 25);

K2760_LAYOUT_CHECK(sizeof(CardMessage) == 224);
K2760_LAYOUT_CHECK(offsetof(CardMessage, reserved) == 0);
K2760_LAYOUT_CHECK(offsetof(CardMessage, indexOrCount) == 4);
K2760_LAYOUT_CHECK(offsetof(CardMessage, number) == 8);
K2760_LAYOUT_CHECK(offsetof(CardMessage, kind) == 29);
K2760_LAYOUT_CHECK(offsetof(CardMessage, date) == 50);
K2760_LAYOUT_CHECK(offsetof(CardMessage, time) == 56);
K2760_LAYOUT_CHECK(offsetof(CardMessage, text) == 62);

K2760_LAYOUT_CHECK(sizeof(CardCallRecord) == 40);
K2760_LAYOUT_CHECK(offsetof(CardCallRecord, first) == 0);
K2760_LAYOUT_CHECK(offsetof(CardCallRecord, text) == 4);
K2760_LAYOUT_CHECK(offsetof(CardCallRecord, second) == 28);
K2760_LAYOUT_CHECK(offsetof(CardCallRecord, tail) == 32);
#undef K2760_LAYOUT_CHECK
#endif

/* The receiver of card events. post() is called on the library's reader thread (or the caller's
 * thread for At_CHV) and must only queue the event. */
typedef struct K2760Window K2760Window;
struct K2760Window {
  void (*post)(K2760Window* self, uint32_t message, uintptr_t wparam, intptr_t lparam);
};

/* 58 */ K2760_API int32_t InitComParam(const int32_t params[2]);
/* K2760_OK with the port open and its reader running, else K2760_OPEN_FAILED. */
/* 1 */ K2760_API int32_t InitPort(const char* port, int32_t baud, int32_t byteSize, int32_t stopBits,
                                   int32_t parity);
/* 2 */ K2760_API void ClosePort(void);
/* 51 */ K2760_API int32_t ModemEventNotify(K2760Window* window, uint32_t message, int32_t option);
/* 52 */ K2760_API void DelMemory(void* block);
/* 59 */ K2760_API void deleteLog(void);
/* K2760_OK with *value set, else K2760_NOT_HEX (value untouched). */
/* 14 */ K2760_API int32_t Str2Hex(const char* text, int32_t* value);

/* Identity, status and line settings. */
/* 62 */ K2760_API int32_t At(void);
/* 29 */ K2760_API int32_t AtEx(int32_t echo);
/* 3 */ K2760_API int32_t At_CAD(void);
/* 4 */ K2760_API int32_t At_GMI(char buf[99]);
/* 5 */ K2760_API int32_t At_GMM(char first[25], char second[25]);
/* 6 */ K2760_API int32_t At_GMR(char buf[60]);
/* 7 */ K2760_API int32_t At_GSN(char buf[25]);
/* 8 */ K2760_API int32_t At_MIN(char buf[20]);
/* 9 */ K2760_API int32_t At_SPC(const char* code);
/* 10 */ K2760_API int32_t At_RESET(void);
/* 11 */ K2760_API int32_t At_WMIN(const char* min);
/* At_SPC, then At_WMIN: K2760_OK, K2760_SETMIN_*, or K2760_PORT_CLOSED. */
/* 12 */ K2760_API int32_t At_SETMIN(const char* code, const char* min);
/* 13 */ K2760_API int32_t At_TIME(char buf[20]);
/* 15 */ K2760_API int32_t At_MDN(char buf[20]);
/* 16 */ K2760_API int32_t At_SET_MDN(const char* number);
/* 21 */ K2760_API int32_t At_CSQ(int32_t q[2]);
/* 23 */ K2760_API int32_t At_SLEEP(int32_t* value, int32_t set);
/* 24 */ K2760_API int32_t At_IPR(int32_t* value, int32_t set);
/* 25 */ K2760_API int32_t At_ICF(int32_t* a, int32_t* b, int32_t set);
/* 26 */ K2760_API int32_t At_IFC(int32_t* a, int32_t* b, int32_t set);
/* 27 */ K2760_API int32_t AtCx(int32_t mode);
/* 28 */ K2760_API int32_t AtDx(int32_t mode);
/* 30 */ K2760_API int32_t AtV(char buf[2048]);
/* 31 */ K2760_API int32_t At_RSP(const char* text);
/* 32 */ K2760_API int32_t At_CRM(int32_t* value, int32_t set);
/* 33 */ K2760_API int32_t At_AINF(char buf[65]);
/* 34 */ K2760_API int32_t At_SetAINF(const char* first, const char* second);
/* 35 */ K2760_API int32_t At_CTA(int32_t* value, int32_t set);
/* 36 */ K2760_API int32_t At_SCT(int32_t* value, int32_t set);
/* 49 */ K2760_API int32_t At_SKTTIME(int32_t* value);
/* 50 */ K2760_API int32_t At_CTYPE(char* kind, char buf[20]);
/* 57 */ K2760_API int32_t At_CREG(int32_t n, int32_t* status);
/* 60 */ K2760_API int32_t At_RUIM(int32_t* status);
/* 63 */ K2760_API int32_t At_ESN(char buf[25]);
/* 65 */ K2760_API int32_t At_ROAM(int32_t* value);
/* 66 */ K2760_API int32_t At_CDMA(int32_t* service);
/* 67 */ K2760_API int32_t At_NAM(char nam[7][10]);
/* 68 */ K2760_API int32_t At_RSSI(int32_t* rssi);
/* 69 */ K2760_API int32_t At_NETINFO(int32_t info[7]);

/* Phonebooks: book non-zero = UIM card, 0 = card memory. */
/* 17 */ K2760_API int32_t At_RDPB(int32_t book, int32_t index, PbEntry* entry);
/* 18 */ K2760_API int32_t At_WRPB(int32_t book, const PbEntry* entry);
/* 19 */ K2760_API int32_t At_DelPbRecord(int32_t book, int32_t index);
/* 20 */ K2760_API int32_t At_QryFirstFreePb(int32_t book, int32_t* index);
/* Searches the UIM book: *selectorInCountOut in: 1 by name, 0 by number; out: the number of
 * records written. `out` must hold K2760_PHONEBOOK_ENTRIES entries; no more are ever written. */
/* 81 */ K2760_API int32_t At_QRYPB(int32_t* selectorInCountOut, const char* text, PbEntry* out);
/* 82 */ K2760_API int32_t At_MAXUIMNUM(int32_t* capacity);

/* Short messages and voice mail. */
/* 99 */ K2760_API int32_t At_CMGS(const char* number, const char* firstField, const char* text);
/* K2760_NO_MESSAGE for an empty index. */
/* 73 */ K2760_API int32_t At_RDRECMS(int32_t index, CardMessage* message);
/* 74 */ K2760_API int32_t At_DELRECMS(int32_t index);
/* 75 */ K2760_API int32_t At_RECMSCNT(int32_t* count);
/* 76 */ K2760_API int32_t At_RECMSTS(int32_t* value, int32_t set);
/* 70 */ K2760_API int32_t At_RDSNDMS(int32_t index, char buf[2048]);
/* 71 */ K2760_API int32_t At_DELSNDMS(int32_t index);
/* 72 */ K2760_API int32_t At_SNDMSCNT(int32_t* count);
/* 77 */ K2760_API int32_t At_SNDMSTS(int32_t* value, int32_t set);
/* 78 */ K2760_API int32_t At_DELMS(int32_t selector);
/* 79 */ K2760_API int32_t At_RDVOXMS(CardMessage* notice);
/* 80 */ K2760_API int32_t At_DELVOXMS(void);

/* Voice calls, audio and call forwarding. */
/* 53 */ K2760_API int32_t At_CDV(const char* number);
/* 56 */ K2760_API int32_t AtQCCAV(void);
/* 54 */ K2760_API int32_t At_CHV(void);
/* 44 */ K2760_API int32_t At_DTMF(const char* digits);
/* 43 */ K2760_API int32_t At_TONE(int32_t a, int32_t b, int32_t key);
/* 42 */ K2760_API int32_t At_MUTE(int32_t* value, int32_t set);
/* 45 */ K2760_API int32_t At_VOL(int32_t* value, int32_t set);
/* 64 */ K2760_API int32_t At_VMUTE(int32_t* value, int32_t set);
/* 46 */ K2760_API int32_t At_MICG(int32_t* value, int32_t set);
/* 47 */ K2760_API int32_t At_VIB(int32_t* value, int32_t set);
/* 61 */ K2760_API int32_t At_EARKEY(int32_t* value, int32_t set);
/* 41 */ K2760_API int32_t At_CID(int32_t* value, int32_t set);
/* 22 */ K2760_API int32_t At_SETVOC(int32_t* value, int32_t set);
/* 55 */ K2760_API int32_t AtS0(int32_t* value, int32_t set);
/* 83 */ K2760_API int32_t At_DIALVOX(int32_t hook);
/* 48 */ K2760_API int32_t At_FORWARD(int32_t code, const char* number, int32_t set);

/* PIN and the card's codes. PIN mode: 0/1 set, 2 read. */
/* 91 */ K2760_API int32_t At_PINSTATUS(int32_t mode, int32_t* value);
/* 92 */ K2760_API int32_t At_PININPUTSTATUS(int32_t mode, int32_t* value);
/* 93 */ K2760_API int32_t At_INPIN(const char* pin, int32_t* attemptsLeft);
/* 94 */ K2760_API int32_t At_NEWPIN(const char* pin);
/* 95 */ K2760_API int32_t At_RESETPIN(const char* text);
/* 96 */ K2760_API int32_t At_PUK(const char* puk, const char* newPin);
/* 97 */ K2760_API int32_t At_KEY(const char* text);
/* 98 */ K2760_API int32_t At_GETPINFO(char first[20], char second[20]);

/* Service mode: opened by the service code; PIN settings change only while it is open. */
/* 106 */ K2760_API int32_t At_SVROPEN(const char* code);
/* 107 */ K2760_API int32_t At_SVRCLOSE(void);

/* Alarm clock. */
/* 87 */ K2760_API int32_t At_SetClock(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
/* 88 */ K2760_API int32_t At_DelClock(void);

/* The card's short number list. */
/* 89 */ K2760_API int32_t At_ENSL(int32_t value);
/* 90 */ K2760_API int32_t At_RDSL(int32_t* list);

/* The card's own call records. */
/* K2760_OK with the record filled, K2760_NO_RECORD when the card has none. */
/* 84 */ K2760_API int32_t At_GetCallRec(int32_t index, CardCallRecord* record);
/* 85 */ K2760_API int32_t At_SearchCallRec(int32_t key, CardCallRecord* record);
/* 86 */ K2760_API int32_t At_DelCallRec(int32_t index);

/* TCP over the card. */
/* 100 */ K2760_API int32_t At_TCPIPACCOUNT(const char* user);
/* 101 */ K2760_API int32_t At_TCPIPPSW(const char* password);
/* 102 */ K2760_API int32_t AtD(const char* text);
/* 103 */ K2760_API int32_t AtOPENTCP(const char* address, int32_t port);
/* 104 */ K2760_API int32_t AtCLOSETCP(void);
/* 105 */ K2760_API int32_t AtEXITTCP(void);
/* 37 */ K2760_API int32_t At_DIP(const char* address);
/* 38 */ K2760_API int32_t At_DPORT(int32_t port);
/* 39 */ K2760_API int32_t At_CBIP(char buf[16]);
/* 40 */ K2760_API int32_t At_RPORT(int32_t* port);

/* The address of the export with this ordinal (1 to 107), NULL for any other number. */
K2760_API void* k2760_export(int32_t ordinal);

#ifdef __cplusplus
}
#endif

#endif /* K2760_H */
