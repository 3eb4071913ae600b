// The ordinal of every export: the program binds the library through this table, so the
// numbers are part of the interface and never change.
#include <array>

#include "k2760.h"

namespace {

// One row of the export table, pairing a fixed ordinal with the address of the function bound to
// it.
struct OrdinalEntry {
  int32_t ordinal;
  void* address;
};

// F is deduced from each function's own type, so a single template turns exports of every
// signature into the same untyped pointer, and they can all share one table.
template <typename F>
void* Address(F* function) {
  return reinterpret_cast<void*>(function);
}

// The entries run from 1 to 107 in order, each ordinal once. A new export takes the next free
// number. An existing number never moves, since the program binds by number and a shifted entry
// would hand it the wrong function.
const OrdinalEntry kExports[] = {
    {1, Address(InitPort)},
    {2, Address(ClosePort)},
    {3, Address(At_CAD)},
    {4, Address(At_GMI)},
    {5, Address(At_GMM)},
    {6, Address(At_GMR)},
    {7, Address(At_GSN)},
    {8, Address(At_MIN)},
    {9, Address(At_SPC)},
    {10, Address(At_RESET)},
    {11, Address(At_WMIN)},
    {12, Address(At_SETMIN)},
    {13, Address(At_TIME)},
    {14, Address(Str2Hex)},
    {15, Address(At_MDN)},
    {16, Address(At_SET_MDN)},
    {17, Address(At_RDPB)},
    {18, Address(At_WRPB)},
    {19, Address(At_DelPbRecord)},
    {20, Address(At_QryFirstFreePb)},
    {21, Address(At_CSQ)},
    {22, Address(At_SETVOC)},
    {23, Address(At_SLEEP)},
    {24, Address(At_IPR)},
    {25, Address(At_ICF)},
    {26, Address(At_IFC)},
    {27, Address(AtCx)},
    {28, Address(AtDx)},
    {29, Address(AtEx)},
    {30, Address(AtV)},
    {31, Address(At_RSP)},
    {32, Address(At_CRM)},
    {33, Address(At_AINF)},
    {34, Address(At_SetAINF)},
    {35, Address(At_CTA)},
    {36, Address(At_SCT)},
    {37, Address(At_DIP)},
    {38, Address(At_DPORT)},
    {39, Address(At_CBIP)},
    {40, Address(At_RPORT)},
    {41, Address(At_CID)},
    {42, Address(At_MUTE)},
    {43, Address(At_TONE)},
    {44, Address(At_DTMF)},
    {45, Address(At_VOL)},
    {46, Address(At_MICG)},
    {47, Address(At_VIB)},
    {48, Address(At_FORWARD)},
    {49, Address(At_SKTTIME)},
    {50, Address(At_CTYPE)},
    {51, Address(ModemEventNotify)},
    {52, Address(DelMemory)},
    {53, Address(At_CDV)},
    {54, Address(At_CHV)},
    {55, Address(AtS0)},
    {56, Address(AtQCCAV)},
    {57, Address(At_CREG)},
    {58, Address(InitComParam)},
    {59, Address(deleteLog)},
    {60, Address(At_RUIM)},
    {61, Address(At_EARKEY)},
    {62, Address(At)},
    {63, Address(At_ESN)},
    {64, Address(At_VMUTE)},
    {65, Address(At_ROAM)},
    {66, Address(At_CDMA)},
    {67, Address(At_NAM)},
    {68, Address(At_RSSI)},
    {69, Address(At_NETINFO)},
    {70, Address(At_RDSNDMS)},
    {71, Address(At_DELSNDMS)},
    {72, Address(At_SNDMSCNT)},
    {73, Address(At_RDRECMS)},
    {74, Address(At_DELRECMS)},
    {75, Address(At_RECMSCNT)},
    {76, Address(At_RECMSTS)},
    {77, Address(At_SNDMSTS)},
    {78, Address(At_DELMS)},
    {79, Address(At_RDVOXMS)},
    {80, Address(At_DELVOXMS)},
    {81, Address(At_QRYPB)},
    {82, Address(At_MAXUIMNUM)},
    {83, Address(At_DIALVOX)},
    {84, Address(At_GetCallRec)},
    {85, Address(At_SearchCallRec)},
    {86, Address(At_DelCallRec)},
    {87, Address(At_SetClock)},
    {88, Address(At_DelClock)},
    {89, Address(At_ENSL)},
    {90, Address(At_RDSL)},
    {91, Address(At_PINSTATUS)},
    {92, Address(At_PININPUTSTATUS)},
    {93, Address(At_INPIN)},
    {94, Address(At_NEWPIN)},
    {95, Address(At_RESETPIN)},
    {96, Address(At_PUK)},
    {97, Address(At_KEY)},
    {98, Address(At_GETPINFO)},
    {99, Address(At_CMGS)},
    {100, Address(At_TCPIPACCOUNT)},
    {101, Address(At_TCPIPPSW)},
    {102, Address(AtD)},
    {103, Address(AtOPENTCP)},
    {104, Address(AtCLOSETCP)},
    {105, Address(AtEXITTCP)},
    {106, Address(At_SVROPEN)},
    {107, Address(At_SVRCLOSE)},
};

}  // namespace

// Looks up an export by ordinal. For example, 99 gives At_CMGS's address and 51 gives
// ModemEventNotify's. Zero, a negative number or anything past 107 matches no row and gives
// nullptr. The caller must cast the address back to that function's own type before calling it.
void* k2760_export(int32_t ordinal) {
  // A linear scan over at most 107 rows. Because each ordinal appears once, the first match is the
  // only match.
  for (const OrdinalEntry& e : kExports)
    if (e.ordinal == ordinal) return e.address;
  // Reached only when no row carries the ordinal.
  return nullptr;
}
