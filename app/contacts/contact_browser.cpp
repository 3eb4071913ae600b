/*
 * Keeps the state behind the contacts screen: the place and group listed, the list model, the
 * status line, and the contact or copy form in use, announcing every change through changed().
 * Loads, searches, saves, copies, imports and deletions go to ContactStore, whose callbacks report
 * back later; a generation counter lets a newer load discard the results of an older one. After a
 * change that stored something, stored_ runs and the list reloads or moves to the place written.
 * Messages and calls go to the composer and call page from FeatureLinks, and NewRecipients filters
 * out numbers already listed.
 */
#include "contacts/contact_browser.h"

#include "contacts/card_entry_rules.h"
#include "contacts/contact_files.h"
#include "contacts/contact_form_check.h"
#include "contacts/contact_groups.h"
#include "contacts/contact_texts.h"
#include "core/app_context.h"
#include "core/card_state_texts.h"
#include "core/feature_links.h"
#include "core/prompter.h"

#include <QSet>

namespace k2760 {
namespace {

namespace text = contact_text;

// What the call records write for a hidden caller: never a number to keep.
constexpr TwinText kUnknownCall{"Unknown Call", "未知呼叫"};

constexpr TwinText kImportedInto{"Imported %1 of %2 contacts into %3.", "已导入 %1 / %2 个联系人到%3。"};
constexpr TwinText kExportedFrom{"Exported %1 contacts from %2 to %3.", "已从%2导出 %1 个联系人到 %3。"};
constexpr TwinText kCopiedTo{"Copied %1 of %2 contacts to %3.", "已复制 %1 / %2 个联系人到%3。"};
constexpr TwinText kFound{"Found %1 - ", "找到 %1 个 - "};
constexpr TwinText kSkippedHeading{"Skipped:", "已跳过:"};
// Lines of skipped contacts shown in the message box; the rest are counted.
constexpr int kShownSkips = 10;
constexpr TwinText kMoreSkipped{"... and %1 more", "... 另有 %1 个"};

}  // namespace

ContactBrowser::ContactBrowser(AppContext& context, const FeatureLinks& links,
                               ContactStore& store, std::function<void()> stored)
    : context_(context), links_(links), store_(store), stored_(std::move(stored)) {}

QString ContactBrowser::Text(const TwinText& twin) const {
  return Pick(twin, context_.settings.English());
}

void ContactBrowser::Tell(const QString& message) {
  if (!message.isEmpty()) {
    context_.prompter.ShowMessage(message, Text(text::kTipCaption), Prompter::Icon::Warning);
  }
}

void ContactBrowser::StartLoad(
    std::function<void(ContactStore::Progress, std::function<void(PlaceContents)>)> load,
    StoragePlace place) {
  // Each load takes a new generation and its callbacks keep it; if ShowPlace(UIM) is followed by
  // ShowPlace(PC) before the UIM read ends, the UIM callbacks carry 1 while generation_ is 2 and
  // are dropped.
  const std::uint64_t generation = ++generation_;
  place_ = place;
  // Only card places are read slot by slot, so only they are busy and show a progress line
  // starting at 0 of 250.
  busy_ = IsCardPlace(place);
  slotsRead_ = 0;
  status_ = busy_ ? Text(text::kReading).arg(Text(PlaceLabel(place))).arg(0).arg(kBookSlots)
                  : QString();
  // The list is emptied at once so the previous place's rows are never shown under the new status.
  model_.SetContacts({}, context_.settings.English());
  emit changed();
  load(
      [this, generation, place](int read, int total) {
        if (generation != generation_) return;
        slotsRead_ = read;
        status_ = Text(text::kReading).arg(Text(PlaceLabel(place))).arg(read).arg(total);
        emit changed();
      },
      [this, generation, place](PlaceContents contents) {
        Show(std::move(contents), place, generation);
      });
}

void ContactBrowser::Show(PlaceContents contents, StoragePlace place, std::uint64_t generation) {
  if (generation != generation_) return;
  busy_ = false;
  const QString label = Text(PlaceLabel(place));
  // A failed load shows the store's message; a card shows used slots of 250; the PC shows its
  // count, with the group name when one is chosen.
  if (!contents.outcome.Done()) {
    status_ = contents.outcome.message;
  } else if (IsCardPlace(place)) {
    status_ = Text(text::kFillCount).arg(label).arg(contents.used).arg(kBookSlots);
  } else {
    const QString shown = group_ == kAllGroups
                              ? label
                              : QStringLiteral("%1 - %2").arg(label, Text(GroupNames(group_)));
    const int listed = static_cast<int>(contents.contacts.size());
    // A group or a search lists part of the place: "PC - Friend: 3 / 8".
    status_ = listed == contents.used
                  ? Text(text::kPcCount).arg(shown).arg(contents.used)
                  : Text(text::kFillCount).arg(shown).arg(listed).arg(contents.used);
  }
  // The "Found n - " prefix goes only on a finished search, in front of the status built above.
  if (searching_ && contents.outcome.Done()) {
    status_ = Text(kFound).arg(contents.contacts.size()) + status_;
  }
  model_.SetContacts(std::move(contents.contacts), context_.settings.English());
  emit changed();
}

void ContactBrowser::ShowPlace(StoragePlace place, int group) {
  form_ = Form::kNone;
  searching_ = false;
  // Card books have no groups, so a card place always lists everything.
  group_ = IsCardPlace(place) ? kAllGroups : group;
  const int shownGroup = group_;
  StartLoad(
      [this, place, shownGroup](ContactStore::Progress progress,
                                std::function<void(PlaceContents)> done) {
        store_.Load(place, shownGroup, std::move(done), std::move(progress));
      },
      place);
}

// ShowPlace clears searching_, so a reload after a search lists the whole place rather than the
// search results.
void ContactBrowser::Reload() { ShowPlace(place_, group_); }

void ContactBrowser::Search(StoragePlace place, SearchField field, const QString& keyword) {
  const QString wanted = keyword.trimmed();
  // A blank keyword leaves the list and form as they are.
  if (wanted.isEmpty()) return;
  form_ = Form::kNone;
  group_ = kAllGroups;
  searching_ = true;
  StartLoad(
      [this, place, field, wanted](ContactStore::Progress progress,
                                   std::function<void(PlaceContents)> done) {
        store_.Search(place, field, wanted, std::move(done), std::move(progress));
      },
      place);
}

void ContactBrowser::NewContact(const QString& number) {
  formContact_ = Contact{};
  formContact_.place = place_;
  const QString given = number.trimmed();
  const TwinText unknown = kUnknownCall;
  // The hidden-caller text is matched in both languages, so it is never taken as a number
  // whichever language is set.
  if (given != QString::fromUtf8(unknown.english) && given != QString::fromUtf8(unknown.chinese)) {
    formContact_.mobile = given;
  }
  // True only when a real number came in; SaveForm then uses that number as the name when none is
  // typed.
  savingNumber_ = !formContact_.mobile.isEmpty();
  form_ = Form::kContact;
  emit changed();
}

void ContactBrowser::EditContact(const Contact& contact) {
  // An entry without a key is stored nowhere and cannot be edited.
  if (!contact.IsStored()) return;
  savingNumber_ = false;
  formContact_ = contact;
  form_ = Form::kContact;
  emit changed();
}

void ContactBrowser::CloseForm() {
  form_ = Form::kNone;
  emit changed();
}

bool ContactBrowser::CancelForm() {
  if (!context_.prompter.AskOkCancel(Text(text::kAbandonInput), Text(text::kTipCaption),
                                     Prompter::Icon::Question)) {
    return false;
  }
  CloseForm();
  return true;
}

std::optional<Contact> ContactBrowser::FitForCardBook(const Contact& contact) {
  // Three checks in order: the store may refuse the place outright, the contact may not fit, and a
  // shortened name must be accepted; each refusal is shown and gives nullopt.
  if (const QString refusal = store_.CardRefusal(contact.place); !refusal.isEmpty()) {
    Tell(refusal);
    return std::nullopt;
  }
  const FittedContact fitted = store_.Fit(contact, contact.place);
  if (!fitted.problem.isEmpty()) {
    Tell(fitted.problem);
    return std::nullopt;
  }
  // The user sees the shortened name before it is written.
  if (fitted.nameShortened &&
      !context_.prompter.AskOkCancel(Text(text::kNameShortened).arg(fitted.contact.name),
                                     Text(text::kTipCaption), Prompter::Icon::Question)) {
    return std::nullopt;
  }
  return fitted.contact;
}

void ContactBrowser::SaveForm(const Contact& typed, std::function<void(bool)> done) {
  const auto finish = [done](bool saved) {
    if (done) done(saved);
  };
  Contact contact = typed;
  // A new contact goes where the form says; a stored one stays in its own place.
  contact.place = formContact_.IsStored() ? formContact_.place : typed.place;
  // The key comes from the form, so an edit overwrites the same entry and a new contact keeps
  // kNoKey.
  contact.key = formContact_.key;
  // A number saved from a message or a call is its own name when none is typed.
  if (savingNumber_ && contact.name.trimmed().isEmpty()) contact.name = contact.mobile.trimmed();
  // From here on check.contact, not contact, is what gets fitted and saved.
  FormCheck check = CheckContactForm(contact, context_.settings.English());
  if (!check.problem.isEmpty()) {
    Tell(check.problem);
    finish(false);
    return;
  }
  if (IsCardPlace(contact.place)) {
    // Adding a card entry is refused while online; changing one already stored goes ahead.
    if (!contact.IsStored() && context_.state.modemState == kModemOnline) {
      Tell(Text(text::kSurfingNoStore).arg(Text(PlaceLabel(contact.place))));
      finish(false);
      return;
    }
    const std::optional<Contact> fitted = FitForCardBook(check.contact);
    if (!fitted) {
      finish(false);
      return;
    }
    check.contact = *fitted;
  }
  // On success stored_ runs first, then the list reloads when the contact landed in the listed
  // place, or moves to its place otherwise.
  store_.Save(check.contact, [this, finish](StoreOutcome outcome, Contact saved) {
    if (!outcome.Done()) {
      Tell(outcome.message);
      finish(false);
      return;
    }
    if (stored_) stored_();
    // The list shows where the contact went.
    if (saved.place == place_) {
      Reload();
    } else {
      ShowPlace(saved.place);
    }
    finish(true);
  });
}

void ContactBrowser::StartCopy(const Contact& contact) { StartCopy(ContactList{contact}); }

void ContactBrowser::StartCopy(const ContactList& contacts) {
  copying_.clear();
  // Contacts without a key are dropped; if none remain the form does not open.
  for (const Contact& contact : contacts)
    if (contact.IsStored()) copying_.push_back(contact);
  if (copying_.empty()) return;
  // The form shows the first contact even when several are copied.
  formContact_ = copying_.front();
  form_ = Form::kCopy;
  emit changed();
}

void ContactBrowser::SaveCopy(const Contact& typed, StoragePlace target,
                              std::function<void(bool)> done) {
  const auto finish = [done](bool saved) {
    if (done) done(saved);
  };
  // With several contacts only the group typed in the form is used; the other typed fields are
  // ignored.
  if (copying_.size() > 1) {
    CopyMany(target, typed.group, finish);
    return;
  }
  Contact contact = typed;
  contact.place = target;
  // A copy always becomes a new entry in the target.
  contact.key = kNoKey;
  const bool english = context_.settings.English();
  FormCheck check = CheckSavedNumber(contact, english);
  if (!check.problem.isEmpty()) {
    Tell(check.problem);
    finish(false);
    return;
  }
  if (IsCardPlace(target)) {
    // Every copy is new, so any copy to a card is refused while online.
    if (context_.state.modemState == kModemOnline) {
      Tell(Text(text::kSurfingNoStore).arg(Text(PlaceLabel(target))));
      finish(false);
      return;
    }
    const std::optional<Contact> fitted = FitForCardBook(check.contact);
    if (!fitted) {
      finish(false);
      return;
    }
    check.contact = *fitted;
  }
  store_.Save(check.contact, [this, finish](StoreOutcome outcome, Contact) {
    if (!outcome.Done()) {
      Tell(Text(text::kAddFalse) + QLatin1Char('\n') + outcome.message);
      finish(false);
      return;
    }
    if (stored_) stored_();
    context_.prompter.ShowMessage(Text(text::kAddSucceed), Text(text::kTipCaption),
                                  Prompter::Icon::Information);
    // The form closes only after a successful save; on failure it stays open with what was typed.
    CloseForm();
    finish(true);
  });
}

void ContactBrowser::CopyMany(StoragePlace target, const QString& group,
                              std::function<void(bool)> finish) {
  if (IsCardPlace(target) && context_.state.modemState == kModemOnline) {
    Tell(Text(text::kSurfingNoStore).arg(Text(PlaceLabel(target))));
    finish(false);
    return;
  }
  ContactList copies = copying_;
  // Every copy takes the typed group in place of its own.
  for (Contact& copy : copies) copy.group = group;
  store_.Import(target, copies, [this, target, finish](const ImportReport& report) {
    if (report.added > 0 && stored_) stored_();
    Report(report, target, kCopiedTo);
    // The form closes, and done gets true, only when at least one contact was added.
    if (report.added > 0) CloseForm();
    finish(report.added > 0);
  });
}

void ContactBrowser::Report(const ImportReport& report, StoragePlace place, const TwinText& summary) {
  QStringList lines;
  // The message holds any failure first, then the summary, then the heading and up to kShownSkips
  // skipped or noted lines.
  if (!report.outcome.Done()) lines << report.outcome.message;
  lines << Text(summary).arg(report.added).arg(report.offered).arg(Text(PlaceLabel(place)));
  const QStringList details = report.skipped + report.notes;
  if (!details.isEmpty()) lines << Text(kSkippedHeading);
  lines << details.mid(0, kShownSkips);
  if (details.size() > kShownSkips) lines << Text(kMoreSkipped).arg(details.size() - kShownSkips);
  // Information when anything was added, a warning otherwise.
  context_.prompter.ShowMessage(lines.join(QLatin1Char('\n')), Text(text::kTipCaption),
                                report.added > 0 ? Prompter::Icon::Information
                                                 : Prompter::Icon::Warning);
}

void ContactBrowser::DeleteSelected(const ContactList& selected) {
  ContactList kept;
  // Unstored rows are ignored; when nothing stored is selected the user is asked to select.
  for (const Contact& contact : selected)
    if (contact.IsStored()) kept.push_back(contact);
  if (kept.empty()) {
    Tell(Text(text::kSelectToDelete));
    return;
  }
  if (!context_.prompter.AskOkCancel(Text(text::kDeleteSelected), Text(text::kTipCaption),
                                     Prompter::Icon::Warning)) {
    return;
  }
  store_.Delete(kept, [this](DeleteReport report) {
    if (report.deleted > 0 && stored_) stored_();
    if (!report.outcome.Done()) {
      Tell(Text(text::kDeleteFailed) + QLatin1Char('\n') + report.outcome.message);
    }
    // The list reloads whether or not the deletion fully worked, so it shows what is left.
    Reload();
  });
}

void ContactBrowser::DeleteAll() {
  ContactList all;
  // Takes the rows the list shows, so under a group or a search only those are deleted, not the
  // whole place.
  for (const Contact& contact : model_.Contacts())
    if (contact.IsStored()) all.push_back(contact);
  if (all.empty()) {
    Tell(Text(text::kSelectToDelete));
    return;
  }
  const QString question =
      Text(text::kDeleteAll).arg(all.size()).arg(Text(PlaceLabel(place_)));
  if (!context_.prompter.AskOkCancel(question, Text(text::kTipCaption), Prompter::Icon::Warning)) {
    return;
  }
  store_.Delete(all, [this](DeleteReport report) {
    if (report.deleted > 0 && stored_) stored_();
    // Deleted against asked, e.g. 8 of 10, followed by the store's message on a failure.
    QString summary = Text(text::kDeletedOf).arg(report.deleted).arg(report.asked);
    if (!report.outcome.Done()) summary += QLatin1Char('\n') + report.outcome.message;
    context_.prompter.ShowMessage(summary, Text(text::kTipCaption),
                                  report.outcome.Done() ? Prompter::Icon::Information
                                                        : Prompter::Icon::Warning);
    Reload();
  });
}

bool ContactBrowser::CanMessage() const { return links_.composer != nullptr; }
bool ContactBrowser::CanCall() const { return links_.callPage != nullptr; }

void ContactBrowser::MessageTo(const QString& number) { MessageTo(QStringList{number}); }

void ContactBrowser::MessageTo(const QStringList& numbers) {
  const ModemStateValue state = context_.state.modemState;
  // While sending nothing happens; while online the user is told to disconnect first; a missing
  // composer is silent.
  if (state == kModemSending) return;
  if (state == kModemOnline) {
    Tell(Text(kDisconnectFirstText));
    return;
  }
  if (links_.composer == nullptr) return;
  // With nothing listed, NewRecipients only removes repeats among the picked numbers.
  for (const QString& number : NewRecipients({}, numbers)) links_.composer->AddRecipient(number);
}

void ContactBrowser::CallBack(const QString& number) {
  const ModemStateValue state = context_.state.modemState;
  // Same order as MessageTo, but here a call in progress blocks silently; a blank number opens
  // nothing.
  if (state == kModemInCall) return;
  if (state == kModemOnline) {
    Tell(Text(kDisconnectFirstText));
    return;
  }
  if (number.trimmed().isEmpty() || links_.callPage == nullptr) return;
  links_.callPage->OpenCallPage(number.trimmed());
}

void ContactBrowser::ImportFile(const QString& path) {
  const bool english = context_.settings.English();
  const ContactFileRead read = ReadContactFile(path, english);
  if (!read.ok()) {
    Tell(read.error);
    return;
  }
  // The place is taken now, so the import and its report keep the place listed when it started
  // even if the user switches meanwhile.
  const StoragePlace place = place_;
  store_.Import(place, read.contacts, [this, place](const ImportReport& report) {
    if (report.added > 0 && stored_) stored_();
    Report(report, place, kImportedInto);
    Reload();
  });
}

void ContactBrowser::ExportFile(const QString& path) {
  const StoragePlace place = place_;
  // Exports the whole place, every group, whatever group or search is listed.
  store_.Load(place, kAllGroups, [this, place, path](PlaceContents contents) {
    if (!contents.outcome.Done()) {
      Tell(contents.outcome.message);
      return;
    }
    const QString error = WriteContactFile(path, contents.contacts, context_.settings.English());
    if (!error.isEmpty()) {
      Tell(error);
      return;
    }
    context_.prompter.ShowMessage(
        Text(kExportedFrom).arg(contents.contacts.size()).arg(Text(PlaceLabel(place)), path),
        Text(text::kTipCaption), Prompter::Icon::Information);
  });
}

// Numbers are compared in their separator-free form but returned trimmed as typed: listed {"138
// 0013"} and picked {"1380013", "(139)1", "139-1", ""} give {"(139)1"}, since the first is already
// listed, the third repeats the second and the last is empty.
QStringList NewRecipients(const QStringList& listed, const QStringList& picked) {
  QSet<QString> known;
  for (const QString& number : listed) known.insert(ComparableNumber(number.trimmed()));
  QStringList added;
  for (const QString& number : picked) {
    const QString trimmed = number.trimmed();
    const QString comparable = ComparableNumber(trimmed);
    if (comparable.isEmpty() || known.contains(comparable)) continue;
    known.insert(comparable);
    added << trimmed;
  }
  return added;
}

}  // namespace k2760
