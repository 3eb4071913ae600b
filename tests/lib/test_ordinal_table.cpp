// Every ordinal of the shared library resolves to the export of that name: the program binds
// by ordinal, so a shifted entry would call the wrong command.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// One expected binding: the ordinal the program passes to k2760_export, and the symbol name that
// dlsym must find at the same address.
struct Ordinal {
  int ordinal;
  const char* name;
};

// The rows run from 1 to 107 with no gaps or repeats. The test below hard-codes 107 as the count
// of distinct addresses and 108 as the first ordinal past the end, so adding a row here means
// updating both.
const Ordinal kOrdinals[] = {
    {1, "InitPort"},
    {2, "ClosePort"},
    {3, "At_CAD"},
    {4, "At_GMI"},
    {5, "At_GMM"},
    {6, "At_GMR"},
    {7, "At_GSN"},
    {8, "At_MIN"},
    {9, "At_SPC"},
    {10, "At_RESET"},
    {11, "At_WMIN"},
    {12, "At_SETMIN"},
    {13, "At_TIME"},
    {14, "Str2Hex"},
    {15, "At_MDN"},
    {16, "At_SET_MDN"},
    {17, "At_RDPB"},
    {18, "At_WRPB"},
    {19, "At_DelPbRecord"},
    {20, "At_QryFirstFreePb"},
    {21, "At_CSQ"},
    {22, "At_SETVOC"},
    {23, "At_SLEEP"},
    {24, "At_IPR"},
    {25, "At_ICF"},
    {26, "At_IFC"},
    {27, "AtCx"},
    {28, "AtDx"},
    {29, "AtEx"},
    {30, "AtV"},
    {31, "At_RSP"},
    {32, "At_CRM"},
    {33, "At_AINF"},
    {34, "At_SetAINF"},
    {35, "At_CTA"},
    {36, "At_SCT"},
    {37, "At_DIP"},
    {38, "At_DPORT"},
    {39, "At_CBIP"},
    {40, "At_RPORT"},
    {41, "At_CID"},
    {42, "At_MUTE"},
    {43, "At_TONE"},
    {44, "At_DTMF"},
    {45, "At_VOL"},
    {46, "At_MICG"},
    {47, "At_VIB"},
    {48, "At_FORWARD"},
    {49, "At_SKTTIME"},
    {50, "At_CTYPE"},
    {51, "ModemEventNotify"},
    {52, "DelMemory"},
    {53, "At_CDV"},
    {54, "At_CHV"},
    {55, "AtS0"},
    {56, "AtQCCAV"},
    {57, "At_CREG"},
    {58, "InitComParam"},
    {59, "deleteLog"},
    {60, "At_RUIM"},
    {61, "At_EARKEY"},
    {62, "At"},
    {63, "At_ESN"},
    {64, "At_VMUTE"},
    {65, "At_ROAM"},
    {66, "At_CDMA"},
    {67, "At_NAM"},
    {68, "At_RSSI"},
    {69, "At_NETINFO"},
    {70, "At_RDSNDMS"},
    {71, "At_DELSNDMS"},
    {72, "At_SNDMSCNT"},
    {73, "At_RDRECMS"},
    {74, "At_DELRECMS"},
    {75, "At_RECMSCNT"},
    {76, "At_RECMSTS"},
    {77, "At_SNDMSTS"},
    {78, "At_DELMS"},
    {79, "At_RDVOXMS"},
    {80, "At_DELVOXMS"},
    {81, "At_QRYPB"},
    {82, "At_MAXUIMNUM"},
    {83, "At_DIALVOX"},
    {84, "At_GetCallRec"},
    {85, "At_SearchCallRec"},
    {86, "At_DelCallRec"},
    {87, "At_SetClock"},
    {88, "At_DelClock"},
    {89, "At_ENSL"},
    {90, "At_RDSL"},
    {91, "At_PINSTATUS"},
    {92, "At_PININPUTSTATUS"},
    {93, "At_INPIN"},
    {94, "At_NEWPIN"},
    {95, "At_RESETPIN"},
    {96, "At_PUK"},
    {97, "At_KEY"},
    {98, "At_GETPINFO"},
    {99, "At_CMGS"},
    {100, "At_TCPIPACCOUNT"},
    {101, "At_TCPIPPSW"},
    {102, "AtD"},
    {103, "AtOPENTCP"},
    {104, "AtCLOSETCP"},
    {105, "AtEXITTCP"},
    {106, "At_SVROPEN"},
    {107, "At_SVRCLOSE"},
};

TEST(OrdinalTable, EveryOrdinalResolvesToTheExportOfThatName) {
  // K2760_SHARED_LIBRARY comes from the build. RTLD_NOW resolves every undefined symbol at load
  // time, so a missing dependency fails this assertion rather than a later call.
  void* library = dlopen(K2760_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // The ordinal lookup is called as a function from int to address. Each of its results is
  // compared with what dlsym returns for the row's name.
  auto* lookup = reinterpret_cast<void* (*)(int)>(dlsym(library, "k2760_export"));
  ASSERT_NE(lookup, nullptr);
  // Holds the distinct addresses of all named exports. If two names resolve to one function, or a
  // name is listed twice, the set ends up smaller than 107.
  std::set<void*> seen;
  for (const Ordinal& o : kOrdinals) {
    void* by_name = dlsym(library, o.name);
    // ASSERT stops the test at the first name that is not exported, so the later rows are not
    // checked in that run.
    ASSERT_NE(by_name, nullptr) << o.name << " is not exported";
    EXPECT_EQ(lookup(o.ordinal), by_name) << o.ordinal << " " << o.name;
    seen.insert(by_name);
  }
  EXPECT_EQ(seen.size(), 107u);
  // Zero, a negative ordinal and one past the last row must all resolve to null.
  for (int outside : {0, -1, 108}) EXPECT_EQ(lookup(outside), nullptr) << outside;
  dlclose(library);
}

}  // namespace
