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
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <utility>

#include "tools/fixtures/hang_bound.h"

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
  // Polls a shown dialog may take to come to the front (a display without window activation
  // never brings it): 3 s on a quiet machine. Counted in polls, which the dialog's own event
  // loop runs, so that a busy machine that runs the loop slowly gives the dialog as many
  // turns, not fewer. An answered one that does not close meets the bound that ends a hang.
  static constexpr int kSettlePolls = 300;

  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      shown_polls_ = 0;
      return;
    }
    if (!answered_) {
      if (!modal->isActiveWindow() && ++shown_polls_ < kSettlePolls) return;
      answered_ = true;
      answered_at_ = std::chrono::steady_clock::now();
      act_(modal);
      return;
    }
    if (std::chrono::steady_clock::now() - answered_at_ < kHangBound) return;
    ADD_FAILURE() << "a modal dialog (" << modal->windowTitle().toStdString()
                  << ") is still open after it was answered; closing it";
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  std::function<void(QWidget*)> act_;
  QTimer poll_;
  int shown_polls_ = 0;
  std::chrono::steady_clock::time_point answered_at_;
  bool answered_ = false;
};

}  // namespace varnel::testing
