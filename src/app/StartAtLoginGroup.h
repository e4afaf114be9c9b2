#pragma once
// The general settings dialog's group for starting the program at login. It shows and changes
// the system's own record, not the settings file, and only when the dialog is confirmed.
#include <QGroupBox>

class QCheckBox;

class StartAtLoginGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit StartAtLoginGroup(QWidget* parent);

  QCheckBox* CheckBoxStartAtLogin;

  // Brings the record in line with the box: written again while ticked, so that a program
  // moved since points to where it is now; removed once unticked. A failure is shown in a
  // warning box and leaves the record as it was.
  void Apply();

 private:
  bool wasOn_;
};
