// Answers a modal dialog that the code under test opens: Qt's dialogs run an event loop of
// their own, so the test acts from a timer that polls for the dialog. It acts once the dialog
// is shown and in front with the keyboard, as the operator first meets it; before that the
// dialog is still settling (a file dialog sets its name box only while that box has no
// focus, so a name given too early is lost and the dialog waits for ever). A dialog left open
// after the answer (the answer went wrong, or a message about it came up) fails the test and
// is closed, so the test ends instead of hanging. The poll stops when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace varnel::testing {

class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
    poll_.start(10);
  }
  ~ModalAnswer() { poll_.stop(); }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool answered() const { return answered_; }

 private:
  // Time a shown dialog may take to come to the front (a display without window activation
  // never brings it), and time an answered one may take to close.
  static constexpr int kSettleMs = 3000;
  static constexpr int kCloseMs = 10000;

  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      shown_.invalidate();
      return;
    }
    if (!answered_) {
      if (!shown_.isValid()) shown_.start();
      if (!modal->isActiveWindow() && shown_.elapsed() < kSettleMs) return;
      answered_ = true;
      since_answer_.start();
      act_(modal);
      return;
    }
    if (since_answer_.elapsed() < kCloseMs) return;
    ADD_FAILURE() << "a modal dialog (" << modal->windowTitle().toStdString()
                  << ") is still open after it was answered; closing it";
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  std::function<void(QWidget*)> act_;
  QTimer poll_;
  QElapsedTimer shown_, since_answer_;
  bool answered_ = false;
};

}  // namespace varnel::testing
