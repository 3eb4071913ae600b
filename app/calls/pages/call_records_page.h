// The call records page (Expand → "Voice record"): the received, dialled or missed calls of a
// range of days, with Search, Save phone, Delete, Ring back and Send message. Thin: the list is
// the CallRecordsModel, the last search is kept by the calls feature, and the buttons whose
// target another feature provides (call page, composer, contact form) stay disabled until it does.
#pragma once

#include "calls/call_records.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace k2760 {

class CallRecordsModel;
struct AppContext;
struct FeatureLinks;

class CallRecordsPage : public QWidget {
  Q_OBJECT

 public:
  // `filter` is the last search, kept by the feature across visits; the page updates it.
  CallRecordsPage(AppContext& context, const FeatureLinks& links, const CallRecords& records,
                  CallRecordFilter& filter, QWidget* parent = nullptr);

  // Pieces the tests use.
  QComboBox* KindSelector() const { return kind_; }
  QDateEdit* FromDate() const { return from_; }
  QDateEdit* ToDate() const { return to_; }
  QTableView* List() const { return list_; }
  CallRecordsModel* Model() const { return model_; }
  QLabel* NoRecordLabel() const { return noRecord_; }
  QPushButton* SearchButton() const { return search_; }
  QPushButton* SavePhoneButton() const { return savePhone_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* RingBackButton() const { return ringBack_; }
  QPushButton* SendMessageButton() const { return sendMessage_; }

  void Search();
  void DeleteSelected();
  void SavePhone();
  void RingBack();
  void SendMessage();

 private:
  QString Text(const char* english, const char* chinese) const;
  // Selected rows in list order; empty when none.
  std::vector<int> SelectedRows() const;

  AppContext& context_;
  const FeatureLinks& links_;
  const CallRecords& records_;
  CallRecordFilter& filter_;
  CallRecordsModel* model_;
  QComboBox* kind_;
  QDateEdit* from_;
  QDateEdit* to_;
  QTableView* list_;
  QLabel* noRecord_;
  QPushButton* search_;
  QPushButton* savePhone_;
  QPushButton* delete_;
  QPushButton* ringBack_;
  QPushButton* sendMessage_;
};

}  // namespace k2760
