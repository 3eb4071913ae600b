// The library exports the program calls, bound once through k2760_export(ordinal) into typed
// functions. Every feature calls the card through a CardLibrary; tests fill one with their own
// functions (lambdas that keep their fake card's state in the test, not in globals).
#pragma once

#include <k2760.h>

#include <QStringList>

#include <functional>

namespace k2760 {

// Ordinal and name of every export the program calls.
#define K2760_PROGRAM_EXPORTS(X) \
  X(1, InitPort)                 \
  X(2, ClosePort)                \
  X(13, At_TIME)                 \
  X(17, At_RDPB)                 \
  X(18, At_WRPB)                 \
  X(19, At_DelPbRecord)          \
  X(20, At_QryFirstFreePb)       \
  X(29, AtEx)                    \
  X(42, At_MUTE)                 \
  X(43, At_TONE)                 \
  X(44, At_DTMF)                 \
  X(45, At_VOL)                  \
  X(48, At_FORWARD)              \
  X(51, ModemEventNotify)        \
  X(52, DelMemory)               \
  X(53, At_CDV)                  \
  X(54, At_CHV)                  \
  X(56, AtQCCAV)                 \
  X(58, InitComParam)            \
  X(60, At_RUIM)                 \
  X(62, At)                      \
  X(64, At_VMUTE)                \
  X(66, At_CDMA)                 \
  X(68, At_RSSI)                 \
  X(73, At_RDRECMS)              \
  X(74, At_DELRECMS)             \
  X(75, At_RECMSCNT)             \
  X(76, At_RECMSTS)              \
  X(77, At_SNDMSTS)              \
  X(81, At_QRYPB)                \
  X(91, At_PINSTATUS)            \
  X(92, At_PININPUTSTATUS)       \
  X(93, At_INPIN)                \
  X(94, At_NEWPIN)               \
  X(96, At_PUK)                  \
  X(98, At_GETPINFO)             \
  X(99, At_CMGS)                 \
  X(106, At_SVROPEN)             \
  X(107, At_SVRCLOSE)

struct CardLibrary {
#define K2760_DECLARE_EXPORT(ordinal, name) std::function<decltype(::name)> name;
  K2760_PROGRAM_EXPORTS(K2760_DECLARE_EXPORT)
#undef K2760_DECLARE_EXPORT

  // Binds every member through k2760_export(); a member whose ordinal the library does not
  // provide stays null.
  static CardLibrary BindFromLibrary();

  // Names of the members still null; empty when every export is bound.
  QStringList MissingExports() const;
};

// The process's binding of libk2760.so, made on first use.
const CardLibrary& ProgramCardLibrary();

}  // namespace k2760
