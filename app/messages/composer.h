// The composer's state ("Create"): the content and the recipient box, kept here so they stay
// between visits, a ringing call and page changes; the page shows them and hands typing back.
// Send goes to the send engine; Save keeps the content as a draft.
#pragma once

#include "messages/send_engine.h"

#include <QObject>
#include <QString>

namespace k2760 {

class Mailbox;
struct AppContext;

class Composer : public QObject {
  Q_OBJECT

 public:
  Composer(AppContext& context, SendEngine& engine, const Mailbox& mailbox,
           QObject* parent = nullptr);

  QString Content() const { return content_; }
  QString Recipients() const { return recipients_; }
  // As the user typed them.
  void SetContent(const QString& content);
  void SetRecipients(const QString& recipients);
  // Appends a number on a line of its own, unless the box already holds it.
  void AppendRecipient(const QString& number);
  // Opens a text (a draft) for editing: its trailing blanks go.
  void OpenText(const QString& text);

  // "Length:%d/ byte" with the content's GBK bytes.
  QString LengthLabel() const;
  // "%d phone" with the lines of the recipient box that hold something.
  QString RecipientCountLabel() const;

  // Sends the content to the recipients. Without `done` the outcome goes to a message box.
  void Send(SendDone done = {});
  // Keeps the content as a draft dated by the card's clock (the PC's while it is unknown).
  void SaveDraft();

 signals:
  void contentChanged(const QString& content);
  void recipientsChanged(const QString& recipients);
  // A refusal points at the field to correct.
  void focusRequested(k2760::SendOutcome::Field field);

 private:
  AppContext& context_;
  SendEngine& engine_;
  const Mailbox& mailbox_;
  QString content_;
  QString recipients_;
};

}  // namespace k2760
