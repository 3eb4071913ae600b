// Identity, status and line-setting commands.
#include <cstdio>

#include "card_replies.h"
#include "command_args.h"
#include "k2760sim/card_engine.h"

namespace k2760sim {
namespace {

using reply::Error;
using reply::Field;
using reply::Info;
using reply::Ok;

// Read-only commands take no argument, or a bare "?".
bool IsQuery(std::string_view args) { return args.empty() || args == "?"; }

// Needs 1 to max characters, all ASCII digits. With max 15, "13012345678" passes, while "" and
// "+8613012345678" fail.
bool IsDigits(std::string_view text, std::size_t max) {
  if (text.empty() || text.size() > max) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A query answered with one line built from the state.
template <typename Line>
std::string Query(std::string_view args, Line line) {
  // The line is built only when the arguments are empty or "?", so an ERROR answer never reads the
  // state.
  return IsQuery(args) ? Info(line()) : Error();
}

// Joins the values with commas. Ints go through std::to_string and any other element is appended
// as a string, so {1,2,7} gives "1,2,7".
std::string Join(const auto& values) {
  std::string out;
  for (const auto& value : values) {
    // The comma test looks at the output so far, not at the position. An empty string at the front
    // adds nothing and gets no comma after it, so {"", "a"} gives "a".
    if (!out.empty()) out += ",";
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
      out += std::to_string(value);
    else
      out += value;
  }
  return out;
}

}  // namespace

void AddStatusCommands(CommandTable& table) {
  // ---> AT            <--- OK
  table[""] = [](CardEngine&, std::string_view args) { return args.empty() ? Ok() : Error(); };
  // ---> ATE0 / ATE1 / ATE
  table["E"] = [](CardEngine& card, std::string_view args) {
    // A bare ATE is accepted and turns echo off, the same as ATE0.
    if (args != "" && args != "0" && args != "1") return Error();
    card.state().line.echo = args == "1";
    return Ok();
  };
  table["&C"] = [](CardEngine& card, std::string_view args) {
    // &C and &D take the digit right after the name, with no equals sign, as in AT&C1.
    const auto value = ParseInt(args);
    if (!value || *value < 0 || *value > 2) return Error();
    card.state().line.dcd_mode = *value;
    return Ok();
  };
  table["&D"] = [](CardEngine& card, std::string_view args) {
    const auto value = ParseInt(args);
    if (!value || *value < 0 || *value > 3) return Error();
    card.state().line.dtr_mode = *value;
    return Ok();
  };
  // ---> AT&V          <--- the active configuration, a few lines
  table["&V"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    const auto& line = card.state().line;
    char first[96];
    // S0 is printed with three digits, so 2 rings shows as S0:002. snprintf cuts the line at the
    // buffer size rather than overrunning it.
    std::snprintf(first, sizeof first, "E%d Q0 V1 &C%d &D%d S0:%03d", line.echo ? 1 : 0, line.dcd_mode,
                  line.dtr_mode, card.state().audio.auto_answer_rings);
    return reply::InfoLines(
        {first, "+IPR:" + std::to_string(line.ipr),
         "+ICF:" + std::to_string(line.icf_format) + "," + std::to_string(line.icf_parity),
         "+IFC:" + std::to_string(line.ifc_dce) + "," + std::to_string(line.ifc_dte)});
  };
  // ---> AT+CAD?       <--- +CAD: 1     (1 while the network serves the card)
  table["+CAD?"] = [](CardEngine& card, std::string_view args) {
    // The key already holds the "?", so only the exact AT+CAD? is answered.
    return args.empty() ? Info("+CAD: " + std::to_string(card.state().network == 2 ? 1 : 0)) : Error();
  };
  table["+GMI"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("+GMI", card.state().identity.maker); });
  };
  // ---> AT+GMM        <--- +GMM: K2760 CDMA1X   (the library takes the two words after the label)
  table["+GMM"] = [](CardEngine& card, std::string_view args) {
    // The model is joined to "+GMM: " directly, leaving the text after the label exactly as the
    // model string holds it.
    return Query(args, [&] { return "+GMM: " + card.state().identity.model; });
  };
  table["+GMR"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("+GMR", card.state().identity.revision); });
  };
  table["+GSN"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return "+GSN: " + card.state().identity.esn; });
  };
  table["$HTRDESN"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return "$HTRDESN: " + card.state().identity.esn; });
  };
  table["+MIN?"] = [](CardEngine& card, std::string_view args) {
    // As with +CAD?, the "?" is part of the key, so any further text answers ERROR.
    return args.empty() ? Info("+MIN: " + card.state().identity.min) : Error();
  };
  // ---> AT$HTGTNO     <--- $HTGTNO:13012345678
  table["$HTGTNO"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTGTNO", card.state().identity.mdn); });
  };
  table["$HTSTNO"] = [](CardEngine& card, std::string_view args) {
    const auto number = AssignedValue(args);
    // The number must be 1 to 15 digits and is stored as given.
    if (!number || !IsDigits(*number, 15)) return Error();
    card.state().identity.mdn = std::string(*number);
    return Ok();
  };
  // The service programming code unlocks AT+WMIN.
  table["$HTSPC"] = [](CardEngine& card, std::string_view args) {
    const auto code = AssignedValue(args);
    // A wrong code answers ERROR but does not clear an earlier successful presentation.
    if (!code || *code != card.state().service_code) return Error();
    card.state().spc_presented = true;
    return Ok();
  };
  table["+WMIN"] = [](CardEngine& card, std::string_view args) {
    const auto min = AssignedValue(args);
    // The code checks the SPC flag first; none of these commands clears it once set.
    if (!card.state().spc_presented || !min || !IsDigits(*min, 20)) return Error();
    card.state().identity.min = std::string(*min);
    return Ok();
  };
  // ---> AT$HTRST      <--- OK, then the card restarts and says "$HTREADY:" (echo back on)
  table["$HTRST"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    // The restart is scheduled 500 ms ahead with After, so this OK goes out before PowerCycle
    // runs.
    card.After(std::chrono::milliseconds(500), [](CardEngine& later) { later.PowerCycle(); });
    return Ok();
  };
  // ---> AT+CSQ?       <--- +CSQ: 25,99
  table["+CSQ"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] {
      return "+CSQ: " + std::to_string(card.state().signal) + "," + std::to_string(card.state().ber);
    });
  };
  table["+SLEEP"] = [](CardEngine& card, std::string_view args) {
    // The last two arguments are the bounds passed to SetOrQuery; +IPR passes 300 to 921600, +ICF
    // and +IFC pass 0 to 7 and 0 to 3 for both numbers.
    return SetOrQuery(args, "+SLEEP", card.state().line.sleep, 0, 1);
  };
  table["+IPR"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+IPR", card.state().line.ipr, 300, 921600);
  };
  table["+ICF"] = [](CardEngine& card, std::string_view args) {
    auto& line = card.state().line;
    return SetOrQueryPair(args, "+ICF", line.icf_format, line.icf_parity, 0, 7);
  };
  table["+IFC"] = [](CardEngine& card, std::string_view args) {
    auto& line = card.state().line;
    return SetOrQueryPair(args, "+IFC", line.ifc_dce, line.ifc_dte, 0, 3);
  };
  table["+CRM"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+CRM", card.state().line.crm, 0, 255);
  };
  table["+CTA"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+CTA", card.state().line.cta, 0, 255);
  };
  table["+SCT"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+SCT", card.state().line.sct, 0, 255);
  };
  table["+RSP"] = [](CardEngine& card, std::string_view args) {
    const auto text = AssignedValue(args);
    if (!text || text->size() > 31) return Error();
    card.state().identity.rsp = std::string(*text);
    return Ok();
  };
  // ---> AT+AINF?      <--- +AINF:K2760,CDMA       ---> AT+AINF=a,b
  table["+AINF"] = [](CardEngine& card, std::string_view args) {
    // "?" reads the stored text. Otherwise the value must split into exactly two comma fields and
    // be at most 64 characters, and it is then stored whole.
    if (args == "?") return Info(Field("+AINF", card.state().identity.ainf));
    const auto texts = AssignedValue(args);
    if (!texts || SplitCommas(*texts).size() != 2 || texts->size() > 64) return Error();
    card.state().identity.ainf = std::string(*texts);
    return Ok();
  };
  // ---> AT+CREG=1     <--- +CREG: 1,1    (second number: 1 registered, 0 searching)
  table["+CREG"] = [](CardEngine& card, std::string_view args) {
    auto& line = card.state().line;
    // Both the set form and "?" answer with the mode and the registration flag; a value outside 0
    // to 2 answers ERROR and leaves the mode unchanged.
    if (args != "?") {
      const auto value = AssignedValue(args);
      const auto mode = value ? ParseInt(*value) : std::nullopt;
      if (!mode || *mode < 0 || *mode > 2) return Error();
      line.creg_mode = *mode;
    }
    return Info("+CREG: " + std::to_string(line.creg_mode) + "," +
                std::to_string(card.state().network == 2 ? 1 : 0));
  };
  table["$HTROAM"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTROAM", card.state().misc.roaming); });
  };
  table["$HTDRNI"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTDRNI", Join(card.state().identity.nam)); });
  };
  table["$HTRNET"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTRNET", Join(card.state().identity.netinfo)); });
  };
  // ---> AT*SKT*TIME   <--- *SKT*TIME:143005   (the card clock's hhmmss)
  table["*SKT*TIME"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] {
      const std::tm t = card.CardLocalTime();
      char text[40];
      // The card clock is formatted as hhmmss, so 14:30:05 gives 143005.
      std::snprintf(text, sizeof text, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
      return Field("*SKT*TIME", text);
    });
  };
  // ---> AT=CTYPE?     <--- CTYPE:OUIM
  table["=CTYPE?"] = [](CardEngine& card, std::string_view args) {
    return args.empty() ? Info(Field("CTYPE", card.state().identity.card_type)) : Error();
  };
  // ---> AT$HTUSTS     <--- $HTUSTS:2
  table["$HTUSTS"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTUSTS", card.state().uim_status); });
  };
  // ---> AT$HTPING     <--- $HTPING:2
  table["$HTPING"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTPING", card.state().network); });
  };
  // ---> AT$HTRSSI     <--- $HTRSSI:25
  table["$HTRSSI"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] { return Field("$HTRSSI", card.state().signal); });
  };
  // ---> AT$HTTIME     <--- $HTTIME: 20050612143005   (a space after this colon)
  table["$HTTIME"] = [](CardEngine& card, std::string_view args) {
    return Query(args, [&] {
      const std::tm t = card.CardLocalTime();
      char text[80];
      // std::tm counts years from 1900 and months from 0, so 12 June 2005 is held as year 105 and
      // month 5 and printed as 20050612.
      std::snprintf(text, sizeof text, "$HTTIME: %04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                    t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
      return std::string(text);
    });
  };
  // ---> ATI           <--- maker, model and revision
  table["I"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    const auto& id = card.state().identity;
    // Three lines with no labels, in the order maker, model, revision.
    return reply::InfoLines({id.maker, id.model, id.revision});
  };
}

}  // namespace k2760sim
